#pragma once

// What a device window tells the device list page about its device: the window's link state
// and the venue-view device state, each written into the device's local settings (0 and 3)
// and reported with WM_USER+5 (wParam text the Dante name; lParam 0 for the link state, 3 for
// the device state). The page is the one registered with setDeviceListPage; without one only
// the settings are written. User-interface thread (the page handles the notice directly).

#include "settings/harbrook_device.h"
#include "ui/devicewindow/window_link.h"

inline constexpr int kLocalDeviceState = 3;

// Local setting 0 := state, then the notice with lParam 0.
void setDeviceLinkState(HarbrookDevice& device, int state);
// Local setting 3 := state, then the notice with lParam 3.
void setDeviceState(HarbrookDevice& device, int state);
