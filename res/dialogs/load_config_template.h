#pragma once

// Dialog 169, "Load Configuration": the devices a configuration file can be loaded into.

inline constexpr int kLoadConfigDialog = 169;
inline constexpr int kLoadConfigDeviceList = 1518;
inline constexpr int kLoadConfigSelectAll = 32801;
inline constexpr int kLoadConfigDeselectAll = 32802;

// Registers the template (once) and returns its id.
int registerLoadConfigTemplate();
