#pragma once

// Template 146: the window of the on-air beltpack 814 (DeviceDlg81x), and its control ids.

inline constexpr int kDevice81xTemplate = 146;

// The microphone strip (mic-pre channel 0): phantom power, high-pass filter, gain radio buttons
// and the level meter with its scale (hidden: this beltpack does not meter).
inline constexpr int k81xMicGroup = 1033;
inline constexpr int k81xPhantom = 1001;
inline constexpr int k81xFilter = 1009;
inline constexpr int k81xGainLabel = 1274;
inline constexpr int k81xGainRadios[] = {1112, 1113, 1114, 1115, 1116};
inline constexpr int k81xMeter = 1558;
inline constexpr int k81xMeterUnit = 1600;
inline constexpr int k81xMeterScale[] = {1595, 1597, 1599};  // top, middle, bottom
// Headphone output (headphone list, rows 0 to 3).
inline constexpr int k81xHeadphoneGroup = 1091;
inline constexpr int k81xHeadphone[] = {1078, 1255, 1260, 1086};
inline constexpr int k81xHeadphoneLabels[] = {1099, 1252, 1257, 1263};
// Talkback button (button list, row 0).
inline constexpr int k81xButtonGroup = 1093;
inline constexpr int k81xButtons[] = {1101};
inline constexpr int k81xButtonLabels[] = {1228};
// System mode (system list, row 0); "Main Output Source" is the template's own label.
inline constexpr int k81xSystemGroup = 1094;
inline constexpr int k81xSystem[] = {1248};
inline constexpr int k81xSystemLabels[] = {-1};
inline constexpr int k81xMainOutputLabel = 1270;

// Registers template 146; later calls change nothing. Returns the template id.
int registerDevice81xDialog();
