#pragma once

// Dialog 170, "Loading Configuration": a status line over a running progress bar.

inline constexpr int kLoadingConfigDialog = 170;
inline constexpr int kLoadingConfigProgress = 1521;
inline constexpr int kLoadingConfigStatus = 1524;

// Registers the template (once) and returns its id.
int registerLoadingConfigTemplate();
