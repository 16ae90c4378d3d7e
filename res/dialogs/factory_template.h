#pragma once

// Dialog 252, "Factory Mode": what the program knows of a device, its serial number and the
// trace switches.

inline constexpr int kFactoryDialog = 252;
inline constexpr int kFactoryPane = 2115;
inline constexpr int kFactoryDeviceInfo = 2116;
inline constexpr int kFactoryClear = 2117;
inline constexpr int kFactorySerialEdit = 2118;
inline constexpr int kFactorySetSerial = 2119;
inline constexpr int kFactorySerialLabel = 2120;
inline constexpr int kFactoryGetSerial = 2122;
inline constexpr int kFactoryDebug = 2123;
inline constexpr int kFactoryParse = 2124;
inline constexpr int kFactoryEvents = 2125;
inline constexpr int kFactoryVenueViewTrace = 2126;

// Registers the template (once) and returns its id.
int registerFactoryTemplate();
