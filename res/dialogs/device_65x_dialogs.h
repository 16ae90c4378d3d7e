#pragma once

// Templates of the announcer's consoles 657, 658 and 655 (DeviceDlg65x), by the model's
// input-channel count: the "General" page (166, 168, 160; the same controls) and the
// "Talkback Channels" page (164, 167, 161: two, four or six channel columns), and their
// control ids.

inline constexpr int kDevice65xGeneralTemplates[] = {166, 168, 160};  // 2, 4, 6 inputs
inline constexpr int kDevice65xChannelTemplates[] = {164, 167, 161};

// The microphone strip (mic-pre channel 0).
inline constexpr int k65xSource = 1287;
inline constexpr int k65xPhantom = 1552;  // "Analog Mic In P48"
inline constexpr int k65xLimiter = 1563;  // "Analog Mic In Limiter"
inline constexpr int k65xLimiterLabel = 1562;
inline constexpr int k65xGainLabel = 1550;
inline constexpr int k65xGainSlider = 1017;
inline constexpr int k65xSliderMarks[] = {1018, 1019, 1020};  // top, middle, bottom
inline constexpr int k65xGainText = 1041;
inline constexpr int k65xGainUp = 1053;
inline constexpr int k65xGainDown = 1061;
inline constexpr int k65xMeter = 1558;
inline constexpr int k65xLimiterLamp = 1673;

// System list, rows 0 to 13, and the labels beside them.
inline constexpr int k65xSystem[] = {1343, 1341, 1122, 1128, 1514, 1361, 1118,
                                     1120, 1534, 1538, 1525, 1445, 1448, 1364};
inline constexpr int k65xSystemLabels[] = {2401, 2402, 2403, 2404, 2405, 2406, 2407,
                                           2408, 2409, 2410, 2411, 2412, 2413, 2414};

// Button list row 0 ("Main"); rows 1 to 3 have no window.
inline constexpr int k65xMainGroup = 1097;
inline constexpr int k65xButtonMode = 1442;
inline constexpr int k65xButtonModeLabel = 1441;
// "Activate Main Output" in the "Main" group, a momentary button.
inline constexpr int k65xActivateMain = 2111;

// Talkback channels: the combo box of channel c and input-channel list position j.
inline constexpr int k65xChannels = 6;
inline constexpr int k65xColumns = 7;
// clang-format off
inline constexpr int k65xChannelCombos[k65xChannels][k65xColumns] = {
    {1429, 1388, 1321, 1333, 1490, 1323, 1544},
    {1430, 1346, 1348, 1339, 1493, 1351, 1546},
    {1173, 1378, 1380, 1372, 1496, 1383, 1390},
    {1181, 1397, 1400, 1392, 1499, 1401, 1404},
    {1190, 1407, 1409, 1405, 1502, 1410, 1412},
    {1198, 1415, 1417, 1413, 1505, 1418, 1420},
};
// clang-format on
inline constexpr int k65xChannelLabelBase = 2500;  // + 10 c + j

// The General and Talkback Channels templates of an input count (2, 4 or 6); -1 for another.
int device65xGeneralTemplate(int inputChannels);
int device65xChannelTemplate(int inputChannels);

// Registers the six templates; later calls change nothing.
void registerDevice65xDialogs();
