#pragma once

// Template 134: the window of the announcer's consoles 613, 618, 612 and 615 (DeviceDlg613),
// and its control ids.

inline constexpr int kDevice613Template = 134;

// The microphone strip (mic-pre channel 0).
inline constexpr int k613MicGroup = 1033;
inline constexpr int k613Phantom = 1001;
inline constexpr int k613Filter = 1009;
inline constexpr int k613GainRadios[] = {1112, 1113, 1114, 1115};

// Headphone output: a plain frame around the controls bound by headphone setting id.
inline constexpr int k613HeadphoneFrame = 1091;
inline constexpr int k613RoutingLabel = 1099;
inline constexpr int k613Routing = 1078;  // headphone setting 17
inline constexpr int k613HelpMark = 1235;
inline constexpr int k613SidetoneLabel = 1100;
inline constexpr int k613Sidetone = 1082;  // headphone setting 18
inline constexpr int k613GainRangeGroup = 1106;
inline constexpr int k613GainRange[] = {1107, 1108};  // headphone setting 16
inline constexpr int k613MinimumLevelGroup = 1111;
inline constexpr int k613MinimumLevel[] = {1110, 1109};  // headphone setting 19

// Button operation (button list, rows 0 to 3).
inline constexpr int k613ButtonGroup = 1093;
inline constexpr int k613Buttons[] = {1101, 1103, 1210, 1105};
inline constexpr int k613ButtonLabels[] = {1228, 1213, 1218, 1222};

// System (system list, rows 0 to 3); "Operating Mode" is the template's own label (no id).
inline constexpr int k613SystemGroup = 1094;
inline constexpr int k613System[] = {1104, 1118, 1120, 1122};
inline constexpr int k613SystemLabels[] = {-1, 1223, 1225, 1233};

// Registers template 134; later calls change nothing. Returns the template id.
int registerDevice613Dialog();
