#pragma once

// Dialog 233, "Progress": a status line over a running progress bar.

inline constexpr int kProgressDialog = 233;
inline constexpr int kProgressStatus = 1990;
inline constexpr int kProgressBar = 1991;

// Registers the template (once) and returns its id.
int registerProgressTemplate();
