#pragma once

// The menu (133) and toolbar (136) of every device window, with their command ids, the
// status-bar indicators and the ids of the toolbar's status text.

inline constexpr int kDeviceWindowMenu = 133;
inline constexpr int kDeviceWindowToolBar = 136;

// Menu commands.
inline constexpr int kCmdExit = 32774;
inline constexpr int kCmdIdentify = 32775;
inline constexpr int kCmdRefresh = 32776;
inline constexpr int kCmdVersionInfo = 32777;
inline constexpr int kCmdFactoryDefaults = 32786;
inline constexpr int kCmdSaveConfiguration = 32795;
inline constexpr int kCmdLoadConfiguration = 32797;
inline constexpr int kCmdProductInfo = 32803;
inline constexpr int kCmdCapabilities = 32805;
inline constexpr int kCmdAudioMeter = 32807;
inline constexpr int kCmdLoadAudioFiles = 32820;
inline constexpr int kCmdSettings = 32821;
inline constexpr int kCmdFactoryMode = 32822;

// Tool buttons (toolbar 136, in button order) and their commands.
inline constexpr int kToolRefresh = 139;
inline constexpr int kToolIdentify = 140;
inline constexpr int kToolAudioMeter = 180;
inline constexpr int kToolSt2110 = 32823;
inline constexpr int kToolWebManagement = 191;
inline constexpr int kToolLink = 156;
inline constexpr int kToolButtonSpacer = 5;      // separator 111: the spacer
inline constexpr int kToolButtonStatusText = 6;  // separator 1476: holds the status text
inline constexpr int kToolButtonLink = 7;
inline constexpr int kToolStatusText = 1476;  // control id of the "Status " text

// Images of the toolbar's image list, by index.
inline constexpr int kImageRefresh = 0;
inline constexpr int kImageIdentify = 1;
inline constexpr int kImageMeterOn = 2;
inline constexpr int kImageMeterOff = 3;
inline constexpr int kImageLinkDisconnected = 4;
inline constexpr int kImageLinkConnected = 5;
inline constexpr int kImageLinkConnecting = 6;
inline constexpr int kImageWebPage = 7;

// The status bar and its panes (indicator ids, in pane order).
inline constexpr int kStatusBarId = 59393;
inline constexpr int kPaneLeft = 32827;
inline constexpr int kPanePrimaryAddress = 32824;
inline constexpr int kPaneManagementAddress = 32825;
inline constexpr int kPaneRest = 32826;

// Registers menu 133 and toolbar 136; later calls change nothing.
void registerDeviceWindowBars();
