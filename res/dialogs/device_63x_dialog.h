#pragma once

// Template 145: the window of the announcer's consoles 638, 632 and 635 (DeviceDlg63x), and
// its control ids.

inline constexpr int kDevice63xTemplate = 145;

// The microphone strip (mic-pre channel 0): phantom power, the filter switch (hidden: these
// consoles have none) and the gain slider with its value and its step buttons.
inline constexpr int k63xMicGroup = 1033;
inline constexpr int k63xPhantom = 1001;
inline constexpr int k63xFilter = 1009;
inline constexpr int k63xGainSlider = 1017;
inline constexpr int k63xGainText = 1041;
inline constexpr int k63xGainUp = 1053;
inline constexpr int k63xGainDown = 1061;

// Headphone output: the gain range (headphone setting 16).
inline constexpr int k63xHeadphoneGroup = 1242;
inline constexpr int k63xGainRangeLabel = 1529;
inline constexpr int k63xGainRange[] = {1107, 1108};

// Registers template 145; later calls change nothing. Returns the template id.
int registerDevice63xDialog();
