#pragma once

// Example templates (ids 9001 to 9004): the authoring pattern of res/ templates, used by the
// tests of the dialog layer and the base dialog. Control ids 9100 and up.

inline constexpr int kExampleDialog = 9001;
inline constexpr int kExamplePageGeneral = 9002;
inline constexpr int kExamplePageLevels = 9003;
inline constexpr int kExampleDeviceWindow = 9004;

// Controls of kExampleDialog.
inline constexpr int kExampleNameLabel = 9100;
inline constexpr int kExampleNameEdit = 9101;
inline constexpr int kExampleModeCombo = 9102;
inline constexpr int kExampleEnableCheck = 9103;
inline constexpr int kExampleLatchCheck = 9104;  // push-like
inline constexpr int kExampleRadioOne = 9105;    // first group: 9105 to 9107
inline constexpr int kExampleRadioTwo = 9106;
inline constexpr int kExampleRadioThree = 9107;
inline constexpr int kExampleRadioOther = 9108;   // second group
inline constexpr int kExampleGainSlider = 9109;   // vertical
inline constexpr int kExampleFrame = 9110;        // group box framing the radio buttons
inline constexpr int kExampleStatusLabel = 9111;  // notify style

// Controls of the pages.
inline constexpr int kExamplePageCheck = 9120;  // on both pages
inline constexpr int kExamplePageEdit = 9121;   // on the levels page

// Controls of kExampleDeviceWindow.
inline constexpr int kExampleSystemBox = 9130;
inline constexpr int kExampleSystemLabel = 9131;
inline constexpr int kExampleSystemCombo = 9132;

// An example menu (9050: "&File" with Exit, "&Device" with three commands and a separator)
// and toolbar (9060: two buttons, a separator, one button).
inline constexpr int kExampleMenu = 9050;
inline constexpr int kExampleToolBar = 9060;
inline constexpr int kExampleCommandExit = 9150;
inline constexpr int kExampleCommandIdentify = 9151;
inline constexpr int kExampleCommandRefresh = 9152;
inline constexpr int kExampleCommandMeter = 9153;

// Registers the example templates (once; later calls change nothing).
void registerExampleDialogs();
