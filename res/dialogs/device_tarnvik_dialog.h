#pragma once

// Template 172: the window of the Tarnvik audio interface "Solna" (DeviceDlgTarnvik), and its
// control ids.

inline constexpr int kDeviceTarnvikTemplate = 172;

// The microphone strip (mic-pre channel 0).
inline constexpr int kTarnvikMicGroup = 1033;
inline constexpr int kTarnvikPhantom = 1001;
inline constexpr int kTarnvikGainSlider = 1017;
inline constexpr int kTarnvikGainText = 1041;
inline constexpr int kTarnvikGainUp = 1053;
inline constexpr int kTarnvikGainDown = 1061;

// The tally sources (system list, rows 0 and 1).
inline constexpr int kTarnvikTallyGroup = 1639;
inline constexpr int kTarnvikTally[] = {1632, 1634};
inline constexpr int kTarnvikTallyLabels[] = {1631, 1633};

// Registers template 172; later calls change nothing. Returns the template id.
int registerDeviceTarnvikDialog();
