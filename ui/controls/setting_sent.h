#pragma once

// The notice a bound control gives after it sent a setting: WM_USER+6 sent (blocking) to the
// device list page with the device's Dante name as the message text and the settings type as
// lParam, so the page can tell the open venue views. The page registers itself at start-up.

#include "settings/harbrook_device.h"
#include "ui/framework/window_messages.h"

inline constexpr unsigned kSettingSentMessage = WM_USER + 6;

// The device list page's window; no window (0) until the page registers.
void setDeviceListPage(WindowHandle page);
WindowHandle deviceListPage();

// Sends the notice when the page exists.
void notifySettingSent(const HarbrookDevice& device, SettingsListType type);
