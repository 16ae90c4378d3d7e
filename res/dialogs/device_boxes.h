#pragma once

// The small boxes a device window opens: the capability box (template 177), the capability
// check box (178) and the version box (132). Each template is in its own file; its register
// function adds it to the registry (once; later calls change nothing).

inline constexpr int kDeviceCapabilitiesTemplate = 177;
inline constexpr int kDeviceCapabilitiesCheckTemplate = 178;
inline constexpr int kDeviceVersionTemplate = 132;

// Shared by the three: the first group box.
inline constexpr int kBoxGroupFirst = 1080;

// Capability box: three text lines.
inline constexpr int kCapabilityLine1 = 1594;
inline constexpr int kCapabilityLine2 = 1596;
inline constexpr int kCapabilityLine3 = 1598;

// Capability check box: two switches.
inline constexpr int kCapabilityCheckFirst = 1629;
inline constexpr int kCapabilityCheckSecond = 1630;

// Version box.
inline constexpr int kVersionDanteGroup = 1069;
inline constexpr int kVersionName = 1084;
inline constexpr int kVersionProduct = 1075;
inline constexpr int kVersionFirmware = 1077;
inline constexpr int kVersionModel = 1071;
inline constexpr int kVersionProductVersion = 1070;
inline constexpr int kVersionSoftwareVersion = 1073;
inline constexpr int kVersionExtra1 = 1089;
inline constexpr int kVersionExtra2 = 1434;
inline constexpr int kVersionExtra3 = 1437;
inline constexpr int kVersionExtra4 = 1438;

void registerDeviceCapabilitiesDialog();
void registerDeviceCapabilitiesCheckDialog();
void registerDeviceVersionDialog();
