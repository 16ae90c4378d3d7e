#pragma once

// Template 260: the window of the announcer consoles 8637, 8638 and 8635 (DeviceDlg863x), and
// its control ids.

inline constexpr int kDevice863xTemplate = 260;

// The microphone strip (mic-pre channel 0).
inline constexpr int k863xMicGroup = 1033;
inline constexpr int k863xPhantom = 1001;
inline constexpr int k863xLimiter = 2216;
inline constexpr int k863xGainSlider = 1017;
inline constexpr int k863xSliderMarks[] = {1554, 1556};  // top, bottom
inline constexpr int k863xGainText = 1041;
inline constexpr int k863xGainUp = 1053;
inline constexpr int k863xGainDown = 1061;

// "Network": the primary (control) and management addresses (device information rows 9 and
// 10), each with a button that opens it in the web browser.
inline constexpr int k863xNetworkGroup = 2207;
inline constexpr int k863xAddresses[] = {2209, 2211};
inline constexpr int k863xAddressLabels[] = {2208, 2210};
inline constexpr int k863xOpenPrimary = 2212;
inline constexpr int k863xOpenManagement = 2213;

// Registers template 260; later calls change nothing. Returns the template id.
int registerDevice863xDialog();
