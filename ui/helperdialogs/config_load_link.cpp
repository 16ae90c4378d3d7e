/*
 * Subscribes a device for a configuration load, reports the result to a callback and ends a new
 * subscription the callback no longer wants. The base class holds that sequence; ConMonLoadLink
 * runs it on one thread per request and supplies the calls it is made of. The list of threads is
 * guarded by a mutex, and each thread stays in it until a later start or the destructor joins it.
 */
#include "ui/helperdialogs/config_load_link.h"

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"

namespace {

// How often the look at the device's subscription is made while it cannot tell.
constexpr int kCheckAttempts = 2;

}  // namespace

void ConfigLoadLink::startSubscription(const DeviceIdentity& identity, SubscriptionDone done) {
    std::optional<bool> subscribedAlready;
    for (int attempt = 0; attempt < kCheckAttempts && !subscribedAlready; ++attempt)
        subscribedAlready = checkSubscribed(identity);
    // Reached with no answer after two looks, or with a yes; in both cases nothing was made here,
    // so the callback's answer is not needed.
    if (!subscribedAlready || *subscribedAlready) {
        done(subscribedAlready ? Subscription::Held : Subscription::Failed);
        return;
    }
    const bool subscribed = subscribeDevice(identity);
    // The callback is called in either case; only a subscription just made and then declined is
    // ended.
    if (!done(subscribed ? Subscription::Made : Subscription::Failed) && subscribed)
        unsubscribeDevice(identity);
}

ConMonLoadLink::ConMonLoadLink(ConMonAPI& link, DanteAPI& api,
                               std::function<void(const std::wstring&)> refreshWindow)
    : link_(link), api_(api), refreshWindow_(std::move(refreshWindow)) {}

// The threads use this object's members, so they must end before those are destroyed.
ConMonLoadLink::~ConMonLoadLink() {
    std::lock_guard lock(subscribingMutex_);
    for (Subscribing& subscribing : subscribing_)
        subscribing.thread.join();
}

void ConMonLoadLink::startSubscription(const DeviceIdentity& identity, SubscriptionDone done) {
    std::lock_guard lock(subscribingMutex_);
    // The threads of earlier subscriptions that have ended are joined (at once) here.
    std::erase_if(subscribing_, [](Subscribing& subscribing) {
        // The flag is the last thing a thread sets, so the join hardly waits. Erasing an entry
        // without joining would terminate the program.
        if (!subscribing.finished->load()) return false;
        subscribing.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, identity, done = std::move(done), finished] {
        // The qualified name picks the base sequence; a plain call would come back to this
        // override and start thread after thread. The identity is a copy, as the caller's may be
        // gone by now.
        ConfigLoadLink::startSubscription(identity, done);
        finished->store(true);
    });
    subscribing_.push_back({std::move(thread), std::move(finished)});
}

std::optional<bool> ConMonLoadLink::checkSubscribed(const DeviceIdentity& identity) {
    switch (link_.checkDeviceSubscription(identity)) {
        case ConMonAPI::SubscriptionCheck::Subscribed:
            return true;
        case ConMonAPI::SubscriptionCheck::NotSubscribed:
            return false;
        case ConMonAPI::SubscriptionCheck::Unknown:
            break;
    }
    return std::nullopt;
}

bool ConMonLoadLink::subscribeDevice(const DeviceIdentity& identity) {
    ConMonAPI::SubscribeOutcome outcome = ConMonAPI::SubscribeOutcome::NotStarted;
    if (link_.subscribeDevice(identity, &outcome)) return true;
    // NotStarted and TableFull have sent nothing (and given back a keep-alive entry made).
    if (outcome == ConMonAPI::SubscribeOutcome::NoResult) link_.unsubscribeDevice(identity);
    return false;
}

void ConMonLoadLink::unsubscribeDevice(const DeviceIdentity& identity) {
    link_.unsubscribeDevice(identity);
}

bool ConMonLoadLink::isIdle() {
    // The queue first: once it is drained, the last request popped is in flight or answered.
    return api_.queueDrained() && !link_.isMessageInFlight();
}

void ConMonLoadLink::refreshDeviceWindow(const std::wstring& deviceName) {
    // Calling an empty std::function would throw.
    if (refreshWindow_) refreshWindow_(deviceName);
}
