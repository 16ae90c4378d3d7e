#pragma once

// Templates 253 ("General") and 254 ("GPO Settings") of the GPO interface 832, and their
// control ids.

inline constexpr int kDevice832GeneralTemplate = 253;
inline constexpr int kDevice832GpoTemplate = 254;

// General: button list rows 0 and 1; system rows 2 and 3 (on/off buttons); output-bus lists 0
// and 1, row 0; status list rows 0 and 1 (lamps).
inline constexpr int k832ModeGroup = 1679;
inline constexpr int k832Modes[] = {2021, 2026};
inline constexpr int k832ModeLabels[] = {3301, 3302};
inline constexpr int k832ButtonGroup = 1678;
inline constexpr int k832Buttons[] = {1833, 1837};
inline constexpr int k832ButtonLabels[] = {3311, 3312};
inline constexpr int k832BusGroup = 1818;
inline constexpr int k832Buses[] = {1992, 1995};
inline constexpr int k832BusLabels[] = {3321, 3322};
inline constexpr int k832StatusGroup = 1095;
inline constexpr int k832Lamps[] = {1783, 1784};
inline constexpr int k832LampLabels[] = {3331, 3332};

// GPO Settings: system rows 0 and 1.
inline constexpr int k832TypeGroup = 2124;
inline constexpr int k832Types[] = {2013, 2017};
inline constexpr int k832TypeLabels[] = {3341, 3342};

// Registers templates 253 and 254; later calls change nothing.
void registerDevice832Dialogs();
