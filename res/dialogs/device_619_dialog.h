#pragma once

// Template 151: the window of the console 619 (DeviceDlg619), and its control
// ids.

inline constexpr int kDevice619Template = 151;

// The microphone strip (mic-pre channel 0).
inline constexpr int k619MicGroup = 1033;
inline constexpr int k619Power = 1001;
inline constexpr int k619GainLabel = 1274;
inline constexpr int k619GainRadios[] = {1112, 1113, 1114, 1115, 1116};
// The stereo line input (mic-pre channel 1): its gain combo.
inline constexpr int k619LineGroup = 1096;
inline constexpr int k619LineGainLabel = 1444;
inline constexpr int k619LineGain = 1449;
// Headphone output (headphone list, rows 0 to 4).
inline constexpr int k619HeadphoneGroup = 1091;
inline constexpr int k619Headphone[] = {1078, 1255, 1260, 1086, 1087};
inline constexpr int k619HeadphoneLabels[] = {1099, 1252, 1257, 1263, 1267};
// Button operation (button list, rows 0 and 1).
inline constexpr int k619ButtonGroup = 1093;
inline constexpr int k619Buttons[] = {1101, 1103};
inline constexpr int k619ButtonLabels[] = {1228, 1213};
// System (system list, rows 0 to 2); the labels of rows 0 and 2 are the template's own.
inline constexpr int k619SystemGroup = 1094;
inline constexpr int k619System[] = {1104, 1122, 1124};
inline constexpr int k619SystemLabels[] = {-1, 1233, -1};
inline constexpr int k619UnderglowLabel = 1237;

// Registers template 151; later calls change nothing. Returns the template id.
int registerDevice619Dialog();
