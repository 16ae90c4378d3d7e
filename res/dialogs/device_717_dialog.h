#pragma once

// Template 197: the window of the intercom station 717 (DeviceDlg717), and its control
// ids.

inline constexpr int kDevice717Template = 197;

// The microphone strip (mic-pre channel 0).
inline constexpr int k717MicGroup = 1033;
inline constexpr int k717Power = 1001;
inline constexpr int k717GainLabel = 1274;
inline constexpr int k717GainRadios[] = {1112, 1113, 1114, 1115, 1116};
// Headphone output (headphone list, rows 0 to 2).
inline constexpr int k717HeadphoneGroup = 1091;
inline constexpr int k717Headphone[] = {1154, 1166, 1086};
inline constexpr int k717HeadphoneLabels[] = {1151, 1163, 1263};
// Button operation (button list, rows 0 and 1).
inline constexpr int k717ButtonGroup = 1093;
inline constexpr int k717Buttons[] = {1142, 1149};
inline constexpr int k717ButtonLabels[] = {1140, 1147};
// System (system list, rows 0 to 3).
inline constexpr int k717SystemGroup = 1094;
inline constexpr int k717System[] = {1176, 1122, 1739, 1125};
inline constexpr int k717SystemLabels[] = {1171, 1233, 1738, 1239};

// Registers template 197; later calls change nothing. Returns the template id.
int registerDevice717Dialog();
