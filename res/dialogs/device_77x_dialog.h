#pragma once

// Template 144: the window of the intercom beltpacks 770A and 778A (DeviceDlg77x), and its control
// ids.

inline constexpr int kDevice77xTemplate = 144;

// The microphone strip (mic-pre channel 0).
inline constexpr int k77xMicGroup = 1127;
inline constexpr int k77xPower = 1001;
inline constexpr int k77xGainLabel = 1274;
inline constexpr int k77xGainRadios[] = {1112, 1113, 1114, 1115};
// Headphone output: the route of channels 1 to 4 (headphone list, by the ids of rows 0 to 3),
// channels 1 and 2 in the left column.
inline constexpr int k77xHeadphoneGroup = 1091;
inline constexpr int k77xRoutes[] = {1154, 1166, 1202, 1217};
inline constexpr int k77xRouteLabels[] = {1151, 1163, 1199, 1212};
// The sidetone level (headphone setting 21), in a box of its own.
inline constexpr int k77xSidetone = 1081;
inline constexpr int k77xSidetoneLabel = 1178;
// Button operation (button list, rows 0 to 3), channels 1 and 2 in the left column.
inline constexpr int k77xButtonGroup = 1093;
inline constexpr int k77xButtons[] = {1142, 1149, 1191, 1160};
inline constexpr int k77xButtonLabels[] = {1140, 1147, 1188, 1157};
// System (system list, rows 0 to 3).
inline constexpr int k77xSystemGroup = 1094;
inline constexpr int k77xSystem[] = {1176, 1125, 1129, 1131};
inline constexpr int k77xSystemLabels[] = {1171, 1239, 1243, 1246};

// Registers template 144; later calls change nothing. Returns the template id.
int registerDevice77xDialog();
