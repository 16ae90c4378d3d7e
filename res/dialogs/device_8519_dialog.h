#pragma once

// Template 261: the window of the headset beltpack 8519 (DeviceDlg8519), and its control
// ids.

inline constexpr int kDevice8519Template = 261;

// The microphone strip (mic-pre channel 0).
inline constexpr int k8519MicGroup = 1127;
inline constexpr int k8519Power = 1001;
inline constexpr int k8519GainLabel = 1274;
inline constexpr int k8519GainRadios[] = {1112, 1113, 1114, 1115};
// Headphone output (headphone list, row 0).
inline constexpr int k8519HeadphoneGroup = 1293;
inline constexpr int k8519Headphone[] = {1081};
inline constexpr int k8519HeadphoneLabels[] = {1178};
// Button operation (button list, rows 0 and 1).
inline constexpr int k8519ButtonGroup = 1093;
inline constexpr int k8519Buttons[] = {1142, 1149};
inline constexpr int k8519ButtonLabels[] = {1140, 1147};
// System (system list, row 0) and "Aux Power" (system list, row 1).
inline constexpr int k8519SystemGroup = 1094;
inline constexpr int k8519System[] = {1176};
inline constexpr int k8519SystemLabels[] = {2215};
inline constexpr int k8519AuxPower = 2214;

// Registers template 261; later calls change nothing. Returns the template id.
int registerDevice8519Dialog();
