#pragma once

// What the main window's parts share: the program's mode, the services the application made,
// and the device list page's handle for the messages other threads send it.

#include <atomic>
#include <functional>
#include <vector>

#include "app/device_rows.h"
#include "ui/framework/window_messages.h"

class DanteServices;
class HBDeviceManager;

// appMode: written by the main dialog only (user-interface thread), read anywhere.
enum class AppMode : int { Normal = 0, LeavingDemo = 1, Demo = 3 };
extern std::atomic<AppMode> g_appMode;

// The running services the main window reads. Any member may be missing (a test without a
// worker): the window then lists nothing from the network.
struct AppServices {
    DanteServices* dante = nullptr;
    // The device manager; none: no device is opened.
    HBDeviceManager* devices = nullptr;
    // A copy of the browse tree's devices, in tree order; empty without a browse.
    std::function<std::vector<BrowseDeviceInfo>()> browseDevices;
    // Asks the browse for a fresh mDNS query and reconfirms the named devices (all of the
    // list when empty); runs the library calls on the worker.
    std::function<void(const std::vector<std::wstring>& names)> reconfirmDevices;
};
