#pragma once

// Templates 182 and 213: the "General" page of the talk stations 738 (182) and 737A / 738A
// (213), and their control ids. The two differ only in the captions of two monitor labels.

inline constexpr int kDevice738GeneralTemplate = 182;
inline constexpr int kDevice738AGeneralTemplate = 213;

// Microphone input (mic-pre list 0, row 1; row 0 has no window).
inline constexpr int k738MicGroup = 1033;
inline constexpr int k738PreampGain = 1645;
inline constexpr int k738PreampGainLabel = 1644;

// Monitor output (output-bus list 0, rows 0 to 4).
inline constexpr int k738MonitorGroup = 1646;
inline constexpr int k738Monitor[] = {1649, 1653, 1651, 1655, 1657};
inline constexpr int k738MonitorLabels[] = {1648, 1652, 1650, 1654, 1656};

// System (system list, rows 0 to 4).
inline constexpr int k738SystemGroup = 1094;
inline constexpr int k738System[] = {1667, 1665, 1659, 1661, 1663};
inline constexpr int k738SystemLabels[] = {1666, 1664, 1658, 1660, 1662};

// Registers templates 182 and 213; later calls change nothing.
void registerDevice738GeneralDialogs();
