#pragma once

// The main window's resources: dialog 102 "Velmora" (the window; its property sheet is made in
// code), page 108 "Device Info" (the device list), the About box 100, menu 129 (the menu bar),
// menu 130 (the device list's context menu) and toolbar 138.

inline constexpr int kMainDialog = 102;
inline constexpr int kDeviceInfoPageTemplate = 108;
inline constexpr int kAboutDialog = 100;
inline constexpr int kMainMenu = 129;
inline constexpr int kDeviceListMenu = 130;
inline constexpr int kMainToolBar = 138;

// Page 108.
inline constexpr int kDeviceList = 1000;
inline constexpr int kDeviceListStatus = 1001;

// About box 100.
inline constexpr int kAboutIcon = 1073;
inline constexpr int kAboutVersion = 1074;
inline constexpr int kAboutYearsLabel = 1078;  // "Copyright", in front of the years
inline constexpr int kAboutYears = 1079;
inline constexpr int kAboutLink = 1091;

// Toolbar slots and their controls.
inline constexpr int kToolBarSpace = 110;
inline constexpr int kFilterLabel = 1873;
inline constexpr int kFilterEdit = 1891;
inline constexpr int kDomainLabel = 1272;
inline constexpr int kDomainCombo = 1890;
inline constexpr int kUserLabel = 1275;

// Commands. Those named like a device window's command (res/dialogs/device_window_bars.h), with
// another id, are kCmdApp...: one program, so one name per value.
inline constexpr int kCmdAboutSystem = 16;
inline constexpr int kCmdLoginButton = 149;
inline constexpr int kCmdAppExit = 32771;
inline constexpr int kCmdAbout = 32772;
inline constexpr int kCmdAppIdentify = 32773;
inline constexpr int kCmdDanteInterfaces = 32782;
inline constexpr int kCmdDemoMode = 32783;
inline constexpr int kCmdOnlineHelp = 32785;
inline constexpr int kCmdGlobalMicKill = 32787;
inline constexpr int kCmdNormalMode = 32788;
inline constexpr int kCmdRefreshDeviceList = 32789;
inline constexpr int kCmdDdmUserLogin = 32790;
inline constexpr int kCmdAppLoadConfiguration = 32800;
inline constexpr int kCmdCreateView = 32812;
inline constexpr int kCmdDeleteView = 32818;
inline constexpr int kCmdShowDanteDevices = 32830;
inline constexpr int kCmdShowSt2110Devices = 32831;
inline constexpr int kCmdShowAllDevices = 32833;

// The VenueView pop-up (the third of menu 129): its two items, then the views of the current
// mode with the commands 34000 to 34050.
inline constexpr int kVenueViewPopup = 2;

// Registers the templates, menus and toolbar (once).
void registerMainDialogTemplates();
