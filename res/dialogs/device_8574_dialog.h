#pragma once

// Template 159: the window of the intercom audio engines 8574 and 8574A (DeviceDlg8574), and its
// control ids.

inline constexpr int kDevice8574Template = 159;

inline constexpr int k8574SystemGroup = 1094;  // "System"

// The combo group over the device-specific list, rows 0 to 5: "Channels Per Group", "Auto Mix"
// and the functions of groups A to D; and their labels.
inline constexpr int k8574Combos[] = {1484, 1488, 1495, 1501, 1507, 1511};
inline constexpr int k8574Labels[] = {1482, 1486, 1492, 1498, 1504, 1509};

// Registers template 159; later calls change nothing. Returns the template id.
int registerDevice8574Dialog();
