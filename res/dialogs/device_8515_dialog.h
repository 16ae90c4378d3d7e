#pragma once

// Template 262: the window of the headset beltpack 8515 (DeviceDlg8515), and its control
// ids.

inline constexpr int kDevice8515Template = 262;

// The microphone strip (mic-pre channel 0).
inline constexpr int k8515MicGroup = 1127;
inline constexpr int k8515Power = 1001;
inline constexpr int k8515GainLabel = 1274;
inline constexpr int k8515GainRadios[] = {1112, 1113, 1114, 1115};
// Headphone output (headphone list, rows 0 to 2).
inline constexpr int k8515HeadphoneGroup = 1091;
inline constexpr int k8515Headphone[] = {1154, 1166, 1081};
inline constexpr int k8515HeadphoneLabels[] = {1151, 1163, 1178};
// Button operation (button list, rows 0 and 1).
inline constexpr int k8515ButtonGroup = 1093;
inline constexpr int k8515Buttons[] = {1142, 1149};
inline constexpr int k8515ButtonLabels[] = {1140, 1147};
// System (system list, row 0) and "Aux Power" (system list, row 1).
inline constexpr int k8515SystemGroup = 1094;
inline constexpr int k8515System[] = {1176};
inline constexpr int k8515SystemLabels[] = {1171};
inline constexpr int k8515AuxPower = 2214;

// Registers template 262; later calls change nothing. Returns the template id.
int registerDevice8515Dialog();
