#pragma once

// Templates 201 ("General"), 203 ("Channel Specific") and 208 (the scrolling channel grid
// inside 203) of the intercom station 8467, and their control ids.

inline constexpr int kDevice8467GeneralTemplate = 201;
inline constexpr int kDevice8467ChannelTemplate = 203;
inline constexpr int kDevice8467GridTemplate = 208;

// Mic-pre list 0, rows 0 to 4 (group "Talk Audio").
inline constexpr int k8467TalkGroup = 1033;
inline constexpr int k8467MicPre[] = {1287, 1376, 1291, 1381, 1384};
inline constexpr int k8467MicPreLabels[] = {3001, 3002, 3003, 3004, 3005};
// Headphone list row 0 (group "Headset").
inline constexpr int k8467HeadsetGroup = 1293;
inline constexpr int k8467Headphone[] = {1301};
inline constexpr int k8467HeadphoneLabels[] = {3011};
// System list rows 0 to 5: "Speaker" source and dim, three in "System", the speaker's dim by
// aux input D.
inline constexpr int k8467SpeakerGroup = 1306;
inline constexpr int k8467SystemGroup = 1094;
inline constexpr int k8467System[] = {1307, 1322, 1122, 1129, 1131, 1344};
inline constexpr int k8467SystemLabels[] = {3021, 3022, 3023, 3024, 3025, 3026};
// Device-specific list rows 0 to 8: one in "System", six in "Dante Monitor Outputs", two in
// "Monitor Outputs".
inline constexpr int k8467DanteMonitorGroup = 1297;
inline constexpr int k8467MonitorGroup = 1299;
inline constexpr int k8467DeviceSpecific[] = {1343, 1355, 1326, 1341, 1365, 1373, 1330, 1356, 1357};
inline constexpr int k8467DeviceSpecificLabels[] = {3031, 3032, 3033, 3034, 3035,
                                                    3036, 3037, 3038, 3039};

// The frame of "Channel Specific" that the scrolling grid covers.
inline constexpr int k8467GridFrame = 1861;

// The grid: the combo box of channel c and input-channel list position j.
inline constexpr int k8467Channels = 12;
inline constexpr int k8467Columns = 8;
// clang-format off
inline constexpr int k8467ChannelCombos[k8467Channels][k8467Columns] = {
    {1333, 1429, 1325, 1162, 1334, 1331, 1388, 1461},
    {1339, 1430, 1363, 1170, 1336, 1345, 1346, 1463},
    {1372, 1173, 1379, 1177, 1342, 1368, 1378, 1470},
    {1392, 1181, 1399, 1185, 1350, 1436, 1397, 1471},
    {1405, 1190, 1408, 1195, 1353, 1447, 1407, 1472},
    {1413, 1198, 1416, 1204, 1356, 1452, 1415, 1473},
    {1421, 1211, 1423, 1220, 1362, 1455, 1508, 1474},
    {1425, 1224, 1427, 1230, 1371, 1457, 1510, 1475},
    {1431, 1226, 1435, 1232, 1377, 1481, 1513, 1500},
    {1440, 1234, 1446, 1238, 1385, 1515, 1526, 1520},
    {1453, 1240, 1530, 1247, 1391, 1535, 1541, 1539},
    {1543, 1249, 1547, 1253, 1402, 1551, 1559, 1555},
};
// clang-format on
inline constexpr int k8467ChannelLabelBase = 3100;  // + 10 c + j

// Registers templates 201, 203 and 208; later calls change nothing.
void registerDevice8467Dialogs();
