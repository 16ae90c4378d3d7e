#pragma once

// Template 194: the window of the announcer's console 611 (DeviceDlg611), and its control ids.

inline constexpr int kDevice611Template = 194;

// The microphone strip (mic-pre channel 0).
inline constexpr int k611MicGroup = 1033;
inline constexpr int k611Phantom = 1001;
inline constexpr int k611GainLabel = 1274;
inline constexpr int k611GainRadios[] = {1112, 1113, 1114, 1115, 1116};

// Headphone output (headphone list, rows 0 to 3).
inline constexpr int k611HeadphoneGroup = 1091;
inline constexpr int k611Headphone[] = {1078, 1255, 1260, 1086};
inline constexpr int k611HeadphoneLabels[] = {1099, 1252, 1257, 1263};

// Button operation (button list, rows 0 and 1).
inline constexpr int k611ButtonGroup = 1093;
inline constexpr int k611Buttons[] = {1101, 1103};
inline constexpr int k611ButtonLabels[] = {1228, 1213};

// System (system list, rows 0 to 2).
inline constexpr int k611SystemGroup = 1094;
inline constexpr int k611System[] = {1789, 1788, 1122};
inline constexpr int k611SystemLabels[] = {1787, 1270, 1233};

// Registers template 194; later calls change nothing. Returns the template id.
int registerDevice611Dialog();
