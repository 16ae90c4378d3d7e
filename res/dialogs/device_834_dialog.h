#pragma once

// Template 143: the window of the alerting unit 834 (DeviceDlg834), and its control ids.

inline constexpr int kDevice834Template = 143;

inline constexpr int k834ActiveMode[] = {1146, 1148};  // "Mode 1", "Mode 2" (setting 0)
inline constexpr int k834DisableMode2 = 1207;          // setting 12
inline constexpr int k834Colors[] = {1194, 1196};      // visual colours (settings 4 and 15)

// The combo group over the device-specific list, rows 4 to 23: mode 1's call source, visual
// status, intensity, visual action, audio status, audio action, line out, visual minimum on
// time, on delay, audio minimum on time (rows 4 to 13), then mode 2's (rows 14 to 23).
inline constexpr int k834Combos[] = {1143, 1152, 1145, 1138, 1139, 1137, 1141, 1158, 1161, 1159,
                                     1144, 1155, 1150, 1136, 1132, 1135, 1134, 1167, 1164, 1160};
// The exchanged labels of the audio alerts' "Minimum On Time" (1159 and 1160).
inline constexpr int k834AudioMinimumLabels[] = {2197, 2198};

// Registers template 143; later calls change nothing. Returns the template id.
int registerDevice834Dialog();
