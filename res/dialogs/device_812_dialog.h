#pragma once

// Template 255: the window of the mic and intercom beltpack 812 (DeviceDlg812), and its control
// ids.

inline constexpr int kDevice812Template = 255;

// The main microphone (mic-pre channel 0): phantom power, limiter, the gain slider with its
// value and step buttons, the level meter with its scale and the limiter lamp.
inline constexpr int k812MainMicGroup = 2125;
inline constexpr int k812Phantom = 1001;
inline constexpr int k812Limiter = 2216;
inline constexpr int k812GainSlider = 1017;
inline constexpr int k812GainText = 1041;
inline constexpr int k812GainUp = 1053;
inline constexpr int k812GainDown = 1061;
inline constexpr int k812Meter = 1558;
inline constexpr int k812MeterUnit = 1600;
inline constexpr int k812MeterScale[] = {1595, 1597, 1599};  // top, middle, bottom
inline constexpr int k812LimiterLamp = 1673;
inline constexpr int k812LimiterLampLabel = 1677;
// The headset microphone (mic-pre channel 1): electret power and the gain radio buttons.
inline constexpr int k812HeadsetMicGroup = 2126;
inline constexpr int k812ElectretPower = 1002;
inline constexpr int k812GainLabel = 1274;
inline constexpr int k812GainRadios[] = {1112, 1113, 1114, 1115, 1116};
// Headset phones output (headphone list, rows 0 to 3).
inline constexpr int k812HeadphoneGroup = 1091;
inline constexpr int k812Headphone[] = {1155, 1154, 1166, 1086};
inline constexpr int k812HeadphoneLabels[] = {1152, 1151, 1163, 1263};
// Button operation (button list, row 0).
inline constexpr int k812ButtonGroup = 1293;
inline constexpr int k812Buttons[] = {1101};
inline constexpr int k812ButtonLabels[] = {1867};
// System (system list, row 0).
inline constexpr int k812SystemGroup = 1093;
inline constexpr int k812System[] = {1176};
inline constexpr int k812SystemLabels[] = {1171};

// Registers template 255; later calls change nothing. Returns the template id.
int registerDevice812Dialog();
