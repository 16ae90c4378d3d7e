#pragma once

// What loading a configuration needs of the communication layer: the ConMon subscription of a
// device, whether the worker is idle, and the refresh of a device's open window. Requests go
// through the program's DanteAPI (g_danteApi) like every other request.

#include <functional>
#include <string>

#include "settings/device_identity.h"

class ConMonAPI;
class DanteAPI;

class ConfigLoadLink {
public:
    virtual ~ConfigLoadLink() = default;
    // Any thread; subscribeDevice may take a few seconds.
    virtual bool isDeviceSubscribed(const DeviceIdentity& identity) = 0;
    virtual bool subscribeDevice(const DeviceIdentity& identity) = 0;
    virtual void unsubscribeDevice(const DeviceIdentity& identity) = 0;
    // No message in flight and the worker's request queue empty.
    virtual bool isIdle() = 0;
    // Asks the device's open window, when it has one, to read the device again.
    virtual void refreshDeviceWindow(const std::wstring& deviceName) = 0;
};

// The link of the program: the ConMon link and the worker's request side. `refreshWindow` is
// the device manager's way to reach a device's open window (none: nothing is refreshed).
class ConMonLoadLink : public ConfigLoadLink {
public:
    ConMonLoadLink(ConMonAPI& link, DanteAPI& api,
                   std::function<void(const std::wstring&)> refreshWindow = {});

    bool isDeviceSubscribed(const DeviceIdentity& identity) override;
    bool subscribeDevice(const DeviceIdentity& identity) override;
    void unsubscribeDevice(const DeviceIdentity& identity) override;
    bool isIdle() override;
    void refreshDeviceWindow(const std::wstring& deviceName) override;

private:
    ConMonAPI& link_;
    DanteAPI& api_;
    std::function<void(const std::wstring&)> refreshWindow_;
};
