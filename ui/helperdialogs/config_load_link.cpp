#include "ui/helperdialogs/config_load_link.h"

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"

void ConfigLoadLink::startSubscription(const DeviceIdentity& identity, SubscriptionDone done) {
    if (isDeviceSubscribed(identity)) {
        done(Subscription::Held);
        return;
    }
    const bool subscribed = subscribeDevice(identity);
    if (!subscribed) unsubscribeDevice(identity);
    if (!done(subscribed ? Subscription::Made : Subscription::Failed) && subscribed)
        unsubscribeDevice(identity);
}

ConMonLoadLink::ConMonLoadLink(ConMonAPI& link, DanteAPI& api,
                               std::function<void(const std::wstring&)> refreshWindow)
    : link_(link), api_(api), refreshWindow_(std::move(refreshWindow)) {}

ConMonLoadLink::~ConMonLoadLink() {
    std::lock_guard lock(subscribingMutex_);
    for (Subscribing& subscribing : subscribing_)
        subscribing.thread.join();
}

void ConMonLoadLink::startSubscription(const DeviceIdentity& identity, SubscriptionDone done) {
    std::lock_guard lock(subscribingMutex_);
    // The threads of earlier subscriptions that have ended are joined (at once) here.
    std::erase_if(subscribing_, [](Subscribing& subscribing) {
        if (!subscribing.finished->load()) return false;
        subscribing.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, identity, done = std::move(done), finished] {
        ConfigLoadLink::startSubscription(identity, done);
        finished->store(true);
    });
    subscribing_.push_back({std::move(thread), std::move(finished)});
}

bool ConMonLoadLink::isDeviceSubscribed(const DeviceIdentity& identity) {
    return link_.isDeviceSubscribed(identity);
}

bool ConMonLoadLink::subscribeDevice(const DeviceIdentity& identity) {
    return link_.subscribeDevice(identity);
}

void ConMonLoadLink::unsubscribeDevice(const DeviceIdentity& identity) {
    link_.unsubscribeDevice(identity);
}

bool ConMonLoadLink::isIdle() {
    // The queue first: once it is drained, the last request popped is in flight or answered.
    return api_.queueDrained() && !link_.isMessageInFlight();
}

void ConMonLoadLink::refreshDeviceWindow(const std::wstring& deviceName) {
    if (refreshWindow_) refreshWindow_(deviceName);
}
