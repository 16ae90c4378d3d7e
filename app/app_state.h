#pragma once

// What the main window's parts share: the program's mode, the services the application made,
// and the device list page's handle for the messages other threads send it.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/device_rows.h"
#include "ui/framework/window_messages.h"

class DanteDnssd;
class DanteServices;
class DnssdAPI;
class HBDeviceManager;
class VenueViewRegistry;

// The program's mode (appMode).
enum class AppMode : int { Normal = 0, LeavingDemo = 1, Demo = 3 };

// The running services the main window reads. Any member may be missing (a test without a
// worker): the window then lists nothing from the network.
struct AppServices {
    DanteServices* dante = nullptr;
    // The device manager; none: no device is opened.
    HBDeviceManager* devices = nullptr;
    // A copy of the browse tree's devices, in tree order; empty without a browse, none when
    // the tree could not be read (the worker did not pause in time).
    std::function<std::optional<std::vector<BrowseDeviceInfo>>()> browseDevices;
    // Reconfirms the named devices with the browse, after a fresh mDNS query when asked; false
    // when it could not be done now (the worker did not pause in time).
    std::function<bool(const std::vector<std::wstring>& names, bool query)> reconfirmDevices;
    // Logged in to a Domain Manager with a managed domain chosen (no HTTP-API rows then); none
    // when it could not be read (the worker did not pause in time).
    std::function<std::optional<bool>()> managedDomainChosen;
    // The HTTP-API device discovery and service; none: no HTTP-API devices.
    DanteDnssd* httpDiscovery = nullptr;
    DnssdAPI* httpService = nullptr;
    // The venue views; none: the program's one registry (VenueViewRegistry::instance).
    VenueViewRegistry* venueViews = nullptr;
    // The program's mode (appMode), written by the main dialog only (user-interface thread) and
    // read by its parts; none: the main dialog keeps its own, starting in normal mode.
    std::atomic<AppMode>* appMode = nullptr;
};
