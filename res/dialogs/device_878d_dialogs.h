#pragma once

// Templates 199 ("General") and 200 ("GPO") of the audio interface 878D, and their control
// ids.

inline constexpr int kDevice878DGeneralTemplate = 199;
inline constexpr int kDevice878DGpoTemplate = 200;

// General: system list rows 0 and 1; output-bus lists 0 to 3, row 0.
inline constexpr int k878DLevelsGroup = 1855;
inline constexpr int k878DLevels[] = {1858, 1860};
inline constexpr int k878DLevelLabels[] = {3201, 3202};
inline constexpr int k878DSourceGroup = 1818;
inline constexpr int k878DBuses[] = {1849, 1853, 1841, 1845};
inline constexpr int k878DBusLabels[] = {3211, 3212, 3213, 3214};

// GPO: system list rows 2 and 3 (sources), rows 4 and 5 (on/off buttons).
inline constexpr int k878DGpoSources[] = {1824, 1829};
inline constexpr int k878DGpoSourceLabels[] = {3221, 3222};
inline constexpr int k878DButtonGroup = 1678;
inline constexpr int k878DGpoButtons[] = {1833, 1837};
inline constexpr int k878DGpoButtonLabels[] = {3231, 3232};

// Registers templates 199 and 200; later calls change nothing.
void registerDevice878DDialogs();
