#pragma once

// Templates 187 ("General") and 186 ("Channel Specific") of the intercom station 8448, and
// their control ids.

inline constexpr int kDevice8448GeneralTemplate = 187;
inline constexpr int kDevice8448ChannelTemplate = 186;

// The microphone strip (mic-pre channel 0): electret power, gain as five radio buttons.
inline constexpr int k8448Power = 1001;
inline constexpr int k8448GainLabel = 1274;
inline constexpr int k8448GainRadios[] = {1112, 1113, 1114, 1115, 1116};

// Headphone list rows 0 to 2, button list rows 0 and 1, system list rows 0 to 6.
inline constexpr int k8448SidetoneGroup = 1459;
inline constexpr int k8448Headphone[] = {1301, 1735, 1742};
inline constexpr int k8448HeadphoneLabels[] = {2801, 2802, 2803};
inline constexpr int k8448AuxButtonGroup = 1093;
inline constexpr int k8448Buttons[] = {1733, 1747};
inline constexpr int k8448ButtonLabels[] = {2811, 2812};
inline constexpr int k8448RemoteGroup = 1734;
inline constexpr int k8448System[] = {1122, 1343, 1643, 1739, 1176, 1129, 1131};
inline constexpr int k8448SystemLabels[] = {2821, 2822, 2823, 2824, 2825, 2826, 2827};

// Channels: the combo box of channel c and input-channel list position j.
inline constexpr int k8448Channels = 4;
inline constexpr int k8448Columns = 4;
// clang-format off
inline constexpr int k8448ChannelCombos[k8448Channels][k8448Columns] = {
    {1333, 1724, 1429, 1461},
    {1339, 1725, 1430, 1463},
    {1372, 1726, 1173, 1470},
    {1392, 1727, 1181, 1471},
};
// clang-format on
inline constexpr int k8448ChannelLabelBase = 2900;  // + 10 c + j

// Registers templates 187 and 186; later calls change nothing.
void registerDevice8448Dialogs();
