#pragma once

#include <array>

#include "settings/device_identity.h"

inline constexpr int kDemoDeviceCount = 62;

// The virtual devices the device list shows in demo mode: one per supported model, in catalogue
// order, without "753A", "KX-9", "xBeam" and the second "QRT-01" row. Every one is virtual and
// reachable, so it is listed and its window can be opened, but nothing is ever sent to it.
// Built before the program runs and never changed.
extern const std::array<DeviceIdentity, kDemoDeviceCount> g_demoDevices;
