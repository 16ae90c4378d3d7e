#pragma once

// Templates 185 and 247: the windows of the visual indicator unit 837 (DeviceDlg837) and the
// GPI interface 838 (DeviceDlg838), and their control ids.

// --- 837
inline constexpr int kDevice837Template = 185;
inline constexpr int k837ConfigGroup = 1705;  // "Configuration"
// The device-specific list, rows 0 to 4: control source, minimum on time, on intensity, on
// action, off intensity.
inline constexpr int k837Combos[] = {1680, 1685, 1689, 1693, 1709};
inline constexpr int k837ComboLabels[] = {1683, 1687, 1691, 1694, 1707};
inline constexpr int k837Colors[] = {1696, 1712};  // on colour (setting 4), off colour (15)
inline constexpr int k837ColorLabels[] = {1699, 1710};
inline constexpr int k837ButtonGroup = 1093;  // "On/Off Button", a plain frame
inline constexpr int k837Button[] = {1701};   // system row 0
inline constexpr int k837ButtonLabel[] = {1703};
inline constexpr int k837StatusGroup = 1095;  // "Indicator Status"
inline constexpr int k837LampOn = 1783;       // the indicator's state
inline constexpr int k837LampOff = 1784;      // the other one
inline constexpr int k837LampOnLabel = 1785;
inline constexpr int k837LampOffLabel = 1786;

// --- 838
inline constexpr int kDevice838Template = 247;
inline constexpr int k838ModeGroup = 1679;  // "Button Mode", the button list rows 0 and 1
inline constexpr int k838Modes[] = {2021, 2026};
inline constexpr int k838ModeLabels[] = {2019, 2023};
inline constexpr int k838ButtonGroup = 1678;  // "Button Control", the system list rows 0 and 1
inline constexpr int k838Buttons[] = {1833, 1837};
inline constexpr int k838ButtonLabels[] = {1831, 1835};
inline constexpr int k838BusGroup = 1818;  // "Additional Dante Tx Audio Source", a plain frame
inline constexpr int k838Buses[] = {1992, 1995};  // output buses 0 and 1, row 0
inline constexpr int k838BusLabels[] = {1993, 1994};
inline constexpr int k838StatusGroup = 1095;  // "GPI Status", the status list rows 0 and 1
inline constexpr int k838Lamps[] = {1783, 1784};
inline constexpr int k838LampLabels[] = {1785, 1786};

// Register the templates; later calls change nothing. Each returns its template id.
int registerDevice837Dialog();
int registerDevice838Dialog();
