#pragma once

// Template 155: the window of the intercom beltpack 753A (DeviceDlg75XA), and its control
// ids.

inline constexpr int kDevice75XATemplate = 155;

// Headphone output (headphone list, row 0); its label is the template's own.
inline constexpr int k75XAHeadphoneGroup = 1091;
inline constexpr int k75XAHeadphone[] = {1255};
inline constexpr int k75XAHeadphoneLabels[] = {-1};
inline constexpr int k75XAControlsLabel = 1252;
// Minimum level (headphone setting 19).
inline constexpr int k75XAMinimumLevelGroup = 1111;
inline constexpr int k75XAMinimumLevel[] = {1110, 1109};

// Registers template 155; later calls change nothing. Returns the template id.
int registerDevice75XADialog();
