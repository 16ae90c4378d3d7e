#pragma once

// Template 188: the window of the headset interface 8488 (DeviceDlg8488), and its control
// ids.

inline constexpr int kDevice8488Template = 188;

// The microphone strip (mic-pre channel 0).
inline constexpr int k8488MicGroup = 1127;
inline constexpr int k8488Power = 1001;
inline constexpr int k8488GainLabel = 1274;
inline constexpr int k8488GainRadios[] = {1112, 1113, 1114, 1115, 1116};
// Headphone output: the input routes (input-channel lists of channels 0 to 3, row 0) and the
// sidetone level (headphone list, row 0) in a box of its own.
inline constexpr int k8488HeadphoneGroup = 1091;
inline constexpr int k8488Routes[] = {1154, 1166, 1202, 1217};
inline constexpr int k8488RouteLabels[] = {1151, 1163, 1199, 1212};
inline constexpr int k8488SidetoneBox = 1293;
inline constexpr int k8488Headphone[] = {1081};
inline constexpr int k8488HeadphoneLabels[] = {1178};
// Microphone output (device-specific list, rows 0 to 6) with the mute-level help mark.
inline constexpr int k8488OutputGroup = 1764;
inline constexpr int k8488Output[] = {1083, 1085, 1156, 1168, 1205, 1219, 1221};
inline constexpr int k8488OutputLabels[] = {1180, 1182, 1153, 1165, 1201, 1214, 1216};
inline constexpr int k8488HelpMark = 1235;

// Registers template 188; later calls change nothing. Returns the template id.
int registerDevice8488Dialog();
