#pragma once

// Template 152: the window of the intercom beltpack 774A (DeviceDlg774A), and its control
// ids.

inline constexpr int kDevice774ATemplate = 152;

// The microphone strip (mic-pre channel 0).
inline constexpr int k774AMicGroup = 1127;
inline constexpr int k774APower = 1001;
inline constexpr int k774AGainLabel = 1274;
inline constexpr int k774AGainRadios[] = {1112, 1113, 1114, 1115};
// Sidetone (headphone list, row 0), in a box of its own.
inline constexpr int k774AHeadphone[] = {1081};
inline constexpr int k774AHeadphoneLabels[] = {1178};
// Button operation (button list, rows 0 and 1).
inline constexpr int k774AButtonGroup = 1093;
inline constexpr int k774AButtons[] = {1142, 1149};
inline constexpr int k774AButtonLabels[] = {1140, 1147};
// System (system list, row 0); "Mic Kill" is the template's own label.
inline constexpr int k774ASystem[] = {1176};
inline constexpr int k774ASystemLabels[] = {-1};
inline constexpr int k774AMicKillLabel = 1174;

// Registers template 152; later calls change nothing. Returns the template id.
int registerDevice774ADialog();
