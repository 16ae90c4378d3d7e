#pragma once

// Templates 184 and 231: the "Channel Specific" page of the talk stations, one group of seven
// combo boxes per input channel, each under its own label: four channels (184: 738, 738A) or
// two (231: 737A).

inline constexpr int kDevice738ChannelTemplate = 184;
inline constexpr int kDevice737AChannelTemplate = 231;

inline constexpr int k738GridChannels = 4;
inline constexpr int k738GridColumns = 7;

// The combo box of channel c (row) and input-channel list position j (column).
// clang-format off
inline constexpr int k738ChannelCombos[k738GridChannels][k738GridColumns] = {
    {1333, 1162, 1669, 1331, 1671, 1674, 1681},
    {1339, 1170, 1676, 1345, 1684, 1688, 1697},
    {1372, 1177, 1692, 1368, 1700, 1704, 1713},
    {1392, 1185, 1708, 1436, 1715, 1717, 1721},
};
// clang-format on

// The label above the combo box of channel c and position j: base + 10 c + j.
inline constexpr int k738ChannelLabelBase = 2300;

// Registers templates 184 and 231; later calls change nothing.
void registerDevice738ChannelDialogs();
