#pragma once

// Template 223: the window of the console 619A (DeviceDlg619A), and its control
// ids.

inline constexpr int kDevice619ATemplate = 223;

// The microphone strip (mic-pre channel 0).
inline constexpr int k619AMicGroup = 1033;
inline constexpr int k619APower = 1001;
inline constexpr int k619AGainLabel = 1274;
inline constexpr int k619AGainRadios[] = {1112, 1113, 1114, 1115, 1116};
// The stereo line input (mic-pre channel 1): its gain combo.
inline constexpr int k619ALineGroup = 1096;
inline constexpr int k619ALineGainLabel = 1444;
inline constexpr int k619ALineGain = 1449;
// Headset and phones outputs (headphone list, rows 0 and 1).
inline constexpr int k619AHeadphoneGroup = 1091;
inline constexpr int k619AHeadphone[] = {1260, 1296};
inline constexpr int k619AHeadphoneLabels[] = {1257, 1294};
// Button operation (button list, rows 0 and 1).
inline constexpr int k619AButtonGroup = 1093;
inline constexpr int k619AButtons[] = {1101, 1103};
inline constexpr int k619AButtonLabels[] = {1228, 1213};
// System (system list, rows 0 to 3).
inline constexpr int k619ASystemGroup = 1094;
inline constexpr int k619ASystem[] = {1104, 1122, 1124, 1126};
inline constexpr int k619ASystemLabels[] = {1888, 1233, 1237, 1241};
// Audio sources and destinations (device-specific list, rows 0 to 7), without a frame; the
// sidetone source (row 2) is shown, never changed here.
inline constexpr int k619ARouting[] = {1262, 1266, 1271, 1276, 1280, 1284, 1288, 1292};
inline constexpr int k619ARoutingLabels[] = {1259, 1264, 1269, 1273, 1278, 1282, 1286, 1290};

// Registers template 223; later calls change nothing. Returns the template id.
int registerDevice619ADialog();
