#pragma once

// The list dialogs: dialog 217 (a filterable list with "Select All" and "Deselect All"),
// dialog 228 (a list in a fixed order with four reordering buttons) and toolbar 142 (the
// filter bar put above a list dialog's controls).

inline constexpr int kDeviceListDialog = 217;
inline constexpr int kDeviceListSortDialog = 228;
inline constexpr int kListToolBar = 142;

// Controls of both dialogs.
inline constexpr int kListDialogList = 1518;
inline constexpr int kListDialogLabel = 1885;
// Dialog 217.
inline constexpr int kListDialogSelectAll = 32801;
inline constexpr int kListDialogDeselectAll = 32802;
// Dialog 228.
inline constexpr int kListDialogMoveUp = 1988;
inline constexpr int kListDialogMoveDown = 1989;
inline constexpr int kListDialogAddSpacer = 32806;
inline constexpr int kListDialogDeleteSpacer = 32804;
// Toolbar 142: its button, and the controls put into its separators.
inline constexpr int kListToolReload = 32779;
inline constexpr int kListToolFilterLabel = 1873;
inline constexpr int kListToolFilterEdit = 1889;

// Registers both dialogs and the toolbar; later calls change nothing.
void registerListDialogTemplates();
