#pragma once

// Template 154: the window of the audio interface QRT-01 (DeviceDlgQRT), and its control ids.

inline constexpr int kDeviceQrtTemplate = 154;

// The microphone strip (mic-pre channel 0): a gain slider with its text and step buttons.
inline constexpr int kQrtMicGroup = 1033;
inline constexpr int kQrtGainSlider = 1017;
inline constexpr int kQrtGainText = 1041;
inline constexpr int kQrtGainUp = 1053;
inline constexpr int kQrtGainDown = 1061;

inline constexpr int kQrtHeadphoneGroup = 1459;  // "Headphone Output"
inline constexpr int kQrtSidetoneLevel = 1301;
inline constexpr int kQrtSidetoneLevelLabel = 1298;

inline constexpr int kQrtGainRangeGroup = 1106;  // "Gain Range"
inline constexpr int kQrtGainRange[] = {1107, 1108};

inline constexpr int kQrtButtonGroup = 1093;  // "Button Operation"
inline constexpr int kQrtSidebar = 1102;
inline constexpr int kQrtSidebarLabel = 1231;

inline constexpr int kQrtSystemGroup = 1094;  // "System"
inline constexpr int kQrtLedIntensity = 1122;
inline constexpr int kQrtLedIntensityLabel = 1233;

inline constexpr int kQrtAutoSubscribe = 1480;
inline constexpr int kQrtAutoSubscribeLabel = 1478;

// Registers template 154; later calls change nothing. Returns the template id.
int registerDeviceQrtDialog();
