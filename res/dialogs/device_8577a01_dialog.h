#pragma once

// Template 210: the window of the intercom audio engine 8577A-01 (DeviceDlg8577A01); templates
// 211 and 212: the pages "Audio Engine 1" and "Audio Engine 2" of the 8577A-02, with the same
// controls; and their control ids.

inline constexpr int kDevice8577A01Template = 210;
inline constexpr int kDevice8577A02Engine1Template = 211;
inline constexpr int kDevice8577A02Engine2Template = 212;

inline constexpr int k8577GroupBox = 1705;  // "Group Configuration"
inline constexpr int k8577ChannelsPerGroup = 1878;
inline constexpr int k8577ChannelsPerGroupLabel = 1877;

// Column captions and the rows of groups A to H.
inline constexpr int k8577LetterCaption = 1879;
inline constexpr int k8577LabelCaption = 1880;
inline constexpr int k8577ModeCaption = 1881;
inline constexpr int k8577GroupCount = 8;
inline constexpr int k8577Letters[k8577GroupCount] = {1882, 1809, 1812, 1815,
                                                      1819, 1822, 1825, 1828};
inline constexpr int k8577Labels[k8577GroupCount] = {1883, 1830, 1832, 1834,
                                                     1836, 1838, 1840, 1842};
inline constexpr int k8577Modes[k8577GroupCount] = {1884, 1844, 1846, 1848, 1850, 1852, 1854, 1856};

// Registers template 210; later calls change nothing. Returns the template id.
int registerDevice8577A01Dialog();
// Registers templates 211 and 212; later calls change nothing.
void registerDevice8577A02Dialogs();
