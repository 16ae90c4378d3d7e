#pragma once

// Template 227: the window of the headset interface 8482 (DeviceDlg8482), and its control
// ids.

inline constexpr int kDevice8482Template = 227;

// The microphone strip (mic-pre channel 0).
inline constexpr int k8482MicGroup = 1127;
inline constexpr int k8482Power = 1001;
inline constexpr int k8482GainLabel = 1274;
inline constexpr int k8482GainRadios[] = {1112, 1113, 1114, 1115, 1116};
// Headphone output: the sidetone and overall levels (headphone list, rows 0 and 1); the
// frame also holds the headphone routes and levels of the inputs (grid columns 0 and 1).
inline constexpr int k8482HeadphoneGroup = 1091;
inline constexpr int k8482Headphone[] = {1081, 1221};
inline constexpr int k8482HeadphoneLabels[] = {1178, 1216};
// The input-channel grid, row by row (channels 0 to 3 of the input-channel lists: Dante inputs
// 1 and 2, analog line inputs 1 and 2), rows 0 to 3 of each list as columns: the headphone
// route and level, then the line outputs' route and level (Dante inputs) or the input level
// (analog line inputs, whose fourth cell has no window).
inline constexpr int k8482GridRows = 4;
inline constexpr int k8482GridColumns = 4;
inline constexpr int k8482Grid[] = {
    1154, 1156, 1155, 1158,  //
    1166, 1168, 1167, 1170,  //
    1202, 1205, 1084, -1,    //
    1217, 1219, 1086, -1,    //
};
inline constexpr int k8482GridLabels[] = {
    1151, 1153, 1152, 1157,  //
    1163, 1165, 1164, 1169,  //
    1199, 1201, 1181, -1,    //
    1212, 1214, 1183, -1,    //
};
inline constexpr int k8482LineOutputsBox = 1092;
inline constexpr int k8482LineInputsBox = 1765;
// Dante outputs (device-specific list, rows 0 to 4).
inline constexpr int k8482OutputGroup = 1764;
inline constexpr int k8482Output[] = {1083, 1085, 1203, 1222, 1987};
inline constexpr int k8482OutputLabels[] = {1180, 1182, 1200, 1218, 1204};
// The help marks beside the headphone and the line output levels.
inline constexpr int k8482HelpMarks[] = {1235, 1236};

// Registers template 227; later calls change nothing. Returns the template id.
int registerDevice8482Dialog();
