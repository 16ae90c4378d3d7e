#pragma once

// Template 195: the window of the listen-only beltpack 757A (DeviceDlg757A), and its control
// ids.

inline constexpr int kDevice757ATemplate = 195;

// Headphone output (headphone list, rows 0 to 2).
inline constexpr int k757AHeadphoneGroup = 1459;
inline constexpr int k757AHeadphone[] = {1429, 1430, 1791};
inline constexpr int k757AHeadphoneLabels[] = {1728, 1729, 1790};
// Minimum level (headphone setting 19).
inline constexpr int k757AMinimumLevelGroup = 1111;
inline constexpr int k757AMinimumLevel[] = {1110, 1109};

// Registers template 195; later calls change nothing. Returns the template id.
int registerDevice757ADialog();
