#pragma once

// Templates 221, 193 and 198: the windows of the IFB interface 871D (DeviceDlg871D) and the
// intercom interfaces 872DR (DeviceDlg872DR) and 872DC (DeviceDlg872DC), and their control ids.

// --- 871D: the DC power status of its two outputs (status list rows 0 and 1).
inline constexpr int kDevice871DTemplate = 221;
inline constexpr int k871DPowerGroup = 1095;  // "DC Power Status"
inline constexpr int k871DLamps[] = {1985, 1986};
inline constexpr int k871DLampLabels[] = {1887, 1888};

// --- 872DR: one party-line channel.
inline constexpr int kDevice872DRTemplate = 193;
inline constexpr int k872SystemGroup = 1780;  // "System", framing the switches and choices
// Push-like switches (system rows 0 and 1): local power, auto null.
inline constexpr int k872DRSwitches[] = {1766, 1770};
inline constexpr int k872DRSwitchLabels[] = {1765, 1768};
// Choices (system rows 2 and 3 on the 872DR, 4 and 5 on the 872DC): call light support, PL
// active detection.
inline constexpr int k872Choices[] = {1778, 1782};
inline constexpr int k872ChoiceLabels[] = {1777, 1781};
inline constexpr int k872DRLampGroup = 1779;  // "Party-Line (PL)"
// Lamps (status rows 0 to 2): PL active, call light on channel 1 and on channel 2.
inline constexpr int k872DRLamps[] = {1767, 1772, 1773};
inline constexpr int k872DRLampLabels[] = {1774, 1775, 1776};

// --- 872DC: two party-line channels A and B.
inline constexpr int kDevice872DCTemplate = 198;
// Push-like switches (system rows 0 to 3): local power A, B, auto null A, B.
inline constexpr int k872DCSwitches[] = {1808, 1817, 1770, 1771};
inline constexpr int k872DCSwitchLabels[] = {1806, 1820, 1768, 1769};
inline constexpr int k872DCLampGroupA = 1802;  // "Party-Line (PL) Ch A"
inline constexpr int k872DCLampGroupB = 1804;  // "Party-Line (PL) Ch B", a plain frame
// Lamps (status rows 0 to 3): PL active A, B, call light A, B.
inline constexpr int k872DCLamps[] = {1814, 1823, 1772, 1773};
inline constexpr int k872DCLampLabels[] = {1811, 1826, 1775, 1776};

// Register the templates; later calls change nothing. Each returns its template id.
int registerDevice871DDialog();
int registerDevice872DRDialog();
int registerDevice872DCDialog();
