#pragma once

// Template 153: the window of the intercom beltpacks 777A and 771A (DeviceDlg77XA), and its control
// ids.

inline constexpr int kDevice77XATemplate = 153;

// The microphone strip (mic-pre channel 0).
inline constexpr int k77XAMicGroup = 1033;
inline constexpr int k77XAPower = 1001;
inline constexpr int k77XAGainLabel = 1274;
inline constexpr int k77XAGainRadios[] = {1112, 1113, 1114, 1115, 1116};
// Headphone output (headphone list, rows 0 to 2); "Level" is the template's own label.
inline constexpr int k77XAHeadphoneGroup = 1091;
inline constexpr int k77XAHeadphone[] = {1154, 1166, 1086};
inline constexpr int k77XAHeadphoneLabels[] = {1151, 1163, -1};
inline constexpr int k77XALevelLabel = 1263;
// Button operation (button list, row 0).
inline constexpr int k77XAButtonGroup = 1093;
inline constexpr int k77XAButtons[] = {1101};
inline constexpr int k77XAButtonLabels[] = {1228};

// Registers template 153; later calls change nothing. Returns the template id.
int registerDevice77XADialog();
