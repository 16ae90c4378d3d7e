#pragma once

// Template 196: the window of the leader clocks 8534A and 8537 (DeviceDlg853x), and its
// control ids.

inline constexpr int kDevice853xTemplate = 196;

inline constexpr int k853xTimingGroup = 1095;  // "System Timing", framing rows 0 to 2 and 7
inline constexpr int k853xSyncGroup = 1098;    // "Dante Sync Status", a plain frame (rows 3 to 6)

// Status boxes over the status list, rows 0 to 7, and their labels.
inline constexpr int k853xStatus[] = {1800, 1801, 1803, 1807, 1810, 1813, 1816, 1805};
inline constexpr int k853xStatusLabels[] = {1792, 1793, 1794, 1796, 1797, 1798, 1799, 1795};

// Registers template 196; later calls change nothing. Returns the template id.
int registerDevice853xDialog();
