#pragma once

// Template 209: the window of the announcer's consoles 638A, 632A and 635A (DeviceDlg63xA),
// and its control ids.

inline constexpr int kDevice63xATemplate = 209;

// The microphone strip (mic-pre channel 0): phantom power and the gain slider with its value
// and its step buttons.
inline constexpr int k63xAMicGroup = 1033;
inline constexpr int k63xAPhantom = 1001;
inline constexpr int k63xAGainSlider = 1017;
inline constexpr int k63xAGainText = 1041;
inline constexpr int k63xAGainUp = 1053;
inline constexpr int k63xAGainDown = 1061;

// Headphone output (headphone list, rows 0 and 1) with the routing-modes help mark.
inline constexpr int k63xAHeadphoneGroup = 1091;
inline constexpr int k63xAHeadphone[] = {1872, 1081};  // routing, sidetone
inline constexpr int k63xAHeadphoneLabels[] = {1099, 1100};
inline constexpr int k63xAHelpMark = 1235;
inline constexpr int k63xAGainRangeGroup = 1106;
inline constexpr int k63xAGainRange[] = {1107, 1108};  // headphone setting 16
inline constexpr int k63xAMinimumLevelGroup = 1111;
inline constexpr int k63xAMinimumLevel[] = {1110, 1109};  // headphone setting 19

// Button operation (button list, rows 0 to 3).
inline constexpr int k63xAButtonGroup = 1093;
inline constexpr int k63xAButtons[] = {1101, 1103, 1210, 1105};
inline constexpr int k63xAButtonLabels[] = {1867, 1868, 1869, 1870};

// System (system list, rows 0 to 4).
inline constexpr int k63xASystemGroup = 1094;
inline constexpr int k63xASystem[] = {1104, 1122, 1864, 1866, 1876};
inline constexpr int k63xASystemLabels[] = {1862, 1871, 1863, 1865, 1875};

// Registers template 209; later calls change nothing. Returns the template id.
int registerDevice63xADialog();
