#pragma once

// Templates 190 ("General") and 192 ("Interpret") of the interpreter's console 614, and their
// control ids.

inline constexpr int kDevice614GeneralTemplate = 190;
inline constexpr int kDevice614ChannelTemplate = 192;

// The microphone strip (mic-pre channel 0): electret power, gain as five radio buttons.
inline constexpr int k614MicGroup = 1033;
inline constexpr int k614Power = 1001;
inline constexpr int k614GainLabel = 1274;
inline constexpr int k614GainRadios[] = {1112, 1113, 1114, 1115, 1116};

// Headphone list rows 0 to 3, button list rows 0 and 1, system list rows 0 to 3.
inline constexpr int k614HeadphoneGroup = 1459;
inline constexpr int k614Headphone[] = {1155, 1154, 1166, 1525};
inline constexpr int k614HeadphoneLabels[] = {2601, 2602, 2603, 2604};
inline constexpr int k614Buttons[] = {1759, 1761};
inline constexpr int k614ButtonLabels[] = {2611, 2612};
inline constexpr int k614SystemGroup = 1094;
inline constexpr int k614System[] = {1739, 1341, 1763, 1342};
inline constexpr int k614SystemLabels[] = {2621, 2622, 2623, 2624};

// Interpret channels: the combo box of channel c and input-channel list position j.
inline constexpr int k614Channels = 2;
inline constexpr int k614Columns = 6;
// clang-format off
inline constexpr int k614ChannelCombos[k614Channels][k614Columns] = {
    {1749, 1743, 1745, 1746, 1757, 1762},
    {1753, 1751, 1760, 1752, 1759, 1764},
};
// clang-format on
inline constexpr int k614ChannelLabelBase = 2700;  // + 10 c + j

// Registers templates 190 and 192; later calls change nothing.
void registerDevice614Dialogs();
