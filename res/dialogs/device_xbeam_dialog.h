#pragma once

// Template 173: the window of the xBeam interface (DeviceDlgXBeam): sixteen level meters, each in
// its group box "Mic 01" to "Mic 16"; and their ids.

inline constexpr int kDeviceXBeamTemplate = 173;

inline constexpr int kXBeamMeterCount = 16;
inline constexpr int kXBeamFirstGroup = 1578;  // 1578 to 1593
inline constexpr int kXBeamMeters[kXBeamMeterCount] = {
    1558, 1560, 1562, 1564, 1566, 1567, 1568, 1569, 1570, 1571, 1572, 1573, 1574, 1575, 1576, 1577};

// Registers template 173; later calls change nothing. Returns the template id.
int registerDeviceXBeamDialog();
