#pragma once

// Templates 107 ("General") and 148 ("Channel Specific") of the intercom station 713, and
// their control ids.

inline constexpr int kDevice713GeneralTemplate = 107;
inline constexpr int kDevice713ChannelTemplate = 148;

// Mic-pre list 0, rows 0 to 5 (group "Microphone Input").
inline constexpr int k713MicGroup = 1033;
inline constexpr int k713MicPre[] = {1287, 1376, 1291, 1381, 1384, 1387};
inline constexpr int k713MicPreLabels[] = {3001, 3002, 3003, 3004, 3005, 3006};
// Headphone list rows 0 and 1 (group "Headset").
inline constexpr int k713HeadsetGroup = 1293;
inline constexpr int k713Headphone[] = {1301, 1303};
inline constexpr int k713HeadphoneLabels[] = {3011, 3012};
// System list rows 0 to 4: "Speaker" source and dim, then three in "System".
inline constexpr int k713SpeakerGroup = 1306;
inline constexpr int k713SystemGroup = 1094;
inline constexpr int k713System[] = {1307, 1322, 1122, 1129, 1131};
inline constexpr int k713SystemLabels[] = {3021, 3022, 3023, 3024, 3025};
// Device-specific list rows 0 to 7: two in "System", six in "Dante Monitor Outputs".
inline constexpr int k713MonitorGroup = 1297;
inline constexpr int k713DeviceSpecific[] = {1328, 1343, 1355, 1366, 1326, 1341, 1365, 1373};
inline constexpr int k713DeviceSpecificLabels[] = {3031, 3032, 3033, 3034, 3035, 3036, 3037, 3038};

// Channels: the combo box of channel c and input-channel list position j.
inline constexpr int k713Channels = 8;
inline constexpr int k713Columns = 7;
// clang-format off
inline constexpr int k713ChannelCombos[k713Channels][k713Columns] = {
    {1333, 1429, 1325, 1162, 1331, 1388, 1461},
    {1339, 1430, 1363, 1170, 1345, 1346, 1463},
    {1372, 1173, 1379, 1177, 1368, 1378, 1470},
    {1392, 1181, 1399, 1185, 1436, 1397, 1471},
    {1405, 1190, 1408, 1195, 1447, 1407, 1472},
    {1413, 1198, 1416, 1204, 1452, 1415, 1473},
    {1421, 1211, 1423, 1220, 1455, 1508, 1474},
    {1425, 1224, 1427, 1230, 1457, 1510, 1475},
};
// clang-format on
inline constexpr int k713ChannelLabelBase = 3100;  // + 10 c + j

// Registers templates 107 and 148; later calls change nothing.
void registerDevice713Dialogs();
