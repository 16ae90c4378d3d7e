#pragma once

// What loading a configuration needs of the communication layer: the ConMon subscription of a
// device, whether the worker is idle, and the refresh of a device's open window. Requests go
// through the program's DanteAPI (g_danteApi) like every other request.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "settings/device_identity.h"

class ConMonAPI;
class DanteAPI;

class ConfigLoadLink {
public:
    virtual ~ConfigLoadLink() = default;
    // Any thread; subscribeDevice may take a few seconds. A subscription that fails leaves
    // nothing it made behind (a subscription the device had already is never its to end).
    // Whether the device is subscribed, or nullopt when that could not be looked at (a link
    // whose look waits for another thread may give up).
    virtual std::optional<bool> checkSubscribed(const DeviceIdentity& identity) = 0;
    virtual bool subscribeDevice(const DeviceIdentity& identity) = 0;
    virtual void unsubscribeDevice(const DeviceIdentity& identity) = 0;
    enum class Subscription { Failed, Made, Held };  // Held: it was subscribed already
    // What a subscription's result is handed to; it answers whether the subscription is still
    // wanted (one made that is not is ended again).
    using SubscriptionDone = std::function<bool(Subscription result)>;
    // Hands `done` Held when the device is subscribed already; otherwise subscribes it and
    // hands the result over. A look that cannot tell is made once more; when it still cannot,
    // the device is not touched and `done` gets Failed, as only a subscription the load made
    // may be ended by it. The base does it on the calling thread before it returns; a link
    // whose calls wait for a service does it on a thread of its own and returns at once.
    virtual void startSubscription(const DeviceIdentity& identity, SubscriptionDone done);
    // No message in flight and the worker's request queue empty.
    virtual bool isIdle() = 0;
    // Asks the device's open window, when it has one, to read the device again.
    virtual void refreshDeviceWindow(const std::wstring& deviceName) = 0;
};

// The link of the program: the ConMon link and the worker's request side. `refreshWindow` is
// the device manager's way to reach a device's open window (none: nothing is refreshed).
// Its subscriptions, with the look at whether the device is subscribed already, run on threads
// of its own (each waits for the worker and the service, at most the ConMon link's
// subscription time-out per call), so a loading window never waits for one; the link waits for
// those still under way when it is destroyed, which end at once once the ConMon link's waits are
// abandoned (the program's stop). Its unsubscriptions never wait.
class ConMonLoadLink : public ConfigLoadLink {
public:
    ConMonLoadLink(ConMonAPI& link, DanteAPI& api,
                   std::function<void(const std::wstring&)> refreshWindow = {});
    ~ConMonLoadLink() override;
    ConMonLoadLink(const ConMonLoadLink&) = delete;
    ConMonLoadLink& operator=(const ConMonLoadLink&) = delete;

    std::optional<bool> checkSubscribed(const DeviceIdentity& identity) override;
    // A failure after the service was asked ends what was asked; a failure before it (the
    // worker did not come to the call, the table full) has made nothing.
    bool subscribeDevice(const DeviceIdentity& identity) override;
    void unsubscribeDevice(const DeviceIdentity& identity) override;
    bool isIdle() override;
    void refreshDeviceWindow(const std::wstring& deviceName) override;
    void startSubscription(const DeviceIdentity& identity, SubscriptionDone done) override;

private:
    struct Subscribing {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    ConMonAPI& link_;
    DanteAPI& api_;
    std::function<void(const std::wstring&)> refreshWindow_;
    std::mutex subscribingMutex_;
    std::vector<Subscribing> subscribing_;
};
