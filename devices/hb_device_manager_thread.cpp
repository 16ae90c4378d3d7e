// HBDeviceManager: the thread's walk over the entries, one state step per tick.
//
// The walk is at an entry by its name (cursor_). Each step looks the name up under the lock and
// copies what it needs (identity, a share of the device object, the window handle), then works
// without the lock: subscriptions wait for the service. Messages to the page are posted: the
// thread never waits for the window, which joins it.
#include <utility>

#include "comm/conmon/conmon_api.h"
#include "devices/hb_device_manager.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"
#include "ui/devicewindow/hb_base_dlg.h"

namespace {

int localValue(const HarbrookDevice& device, int id) {
    return device.localList->getInt(id);
}

// Whether the device's keep-alive channel is subscribed on the link's connection now; without a
// link nothing is.
ConMonAPI::SubscriptionCheck lookAtKeepAlive(ConMonAPI* link, const DeviceIdentity& identity) {
    return link != nullptr ? link->checkDeviceSubscription(identity)
                           : ConMonAPI::SubscriptionCheck::NotSubscribed;
}

}  // namespace

void HBDeviceManager::run() {
    state_ = MS_CheckDevice;
    countdown_ = 0;
    {
        std::lock_guard lock(mutex_);
        cursor_ = entries_.empty() ? std::nullopt : std::optional(entries_.begin()->first);
    }
    while (isRunning()) {
        semaphore.waitFor(settings_.tick);  // stop() cuts the tick short
        if (!isRunning()) break;
        serveOpenRequests();
        if (countdown_ > 0) --countdown_;
        step();
    }
    state_ = MS_Stopped;
}

HBDeviceManager::DeviceEntry* HBDeviceManager::cursorEntryLocked() {
    if (!cursor_) return nullptr;
    const auto entry = entries_.find(*cursor_);
    return entry == entries_.end() ? nullptr : &entry->second;
}

HBDeviceManager::DeviceEntry* HBDeviceManager::checkedEntryLocked() {
    if (!cursor_) return nullptr;
    // The entry may have been removed (or renamed) since the last step: the next one by name
    // is the one to check now.
    const auto entry = entries_.lower_bound(*cursor_);
    if (entry == entries_.end()) {
        cursor_.reset();
        return nullptr;
    }
    cursor_ = entry->first;
    return &entry->second;
}

void HBDeviceManager::resumeAfterRelease() {
    countdown_ = 0;  // not what a wait of the pass left over
    state_ = MS_CheckDevice;
}

void HBDeviceManager::checkAndRelease() {
    checkDevice();
    if (state_ == MS_ReleaseDevice) releaseUnused();
}

void HBDeviceManager::step() {
    switch (state_.load()) {
        case MS_Stopped:
            break;
        case MS_Restart: {
            std::lock_guard lock(mutex_);
            // A wait for a retry ends when no entry is left to try and nothing else is asked:
            // the pass then ends at once and the thread stops (the program's close waits for it).
            const bool nothingLeft =
                entries_.empty() && pendingPasses_ <= 1 && openRequests_.empty();
            if (countdown_ == 0 || nothingLeft) {
                // The next pass, from the first entry.
                cursor_ = entries_.empty() ? std::nullopt : std::optional(entries_.begin()->first);
                state_ = MS_CheckDevice;
            }
            break;
        }
        case MS_NextDevice: {
            {
                std::lock_guard lock(mutex_);
                // By name: the entry the walk was at may be gone, its successor is still next.
                if (cursor_) {
                    const auto next = entries_.upper_bound(*cursor_);
                    cursor_ = next == entries_.end() ? std::nullopt : std::optional(next->first);
                }
            }
            state_ = MS_CheckDevice;
            checkAndRelease();
            break;
        }
        case MS_CheckDevice:
            checkAndRelease();
            break;
        case MS_ReleaseDevice:
            releaseUnused();
            break;
        case MS_WaitReleased:
            waitReleased();
            break;
        case MS_CheckSubscription:
            checkSubscription();
            break;
        case MS_SubscribeKeepAlive:
            if (subscribeSucceeded_) {
                state_ = MS_SubscribeStatus;
                subscribeStatus();
            } else {
                failAttempt("MS_SubscribeKeepAlive");
            }
            break;
        case MS_SubscribeStatus:
            subscribeStatus();
            break;
        case MS_SubscribeStatusWait:
            if (subscribeSucceeded_) {
                confirmSubscription();
            } else {
                failAttempt("MS_SubscribeStatusWait");
            }
            break;
        case MS_OpenDialog:
            openDialog();
            break;
        case MS_WaitConnected:
            waitConnected();
            break;
    }
}

void HBDeviceManager::checkDevice() {
    std::lock_guard lock(mutex_);
    const DeviceEntry* entry = checkedEntryLocked();
    if (entry == nullptr) {
        // Past the last entry: this pass is done. The thread stays while opens wait for it, and
        // while a subscription that never went out is to be tried again (at the slower pace).
        const bool asked = pendingPasses_ > 1 || !openRequests_.empty();
        if (!asked && !retryDue_) {
            pendingPasses_ = 0;
            state_ = MS_Stopped;
            HBBaseThread::stop();
        } else {
            if (pendingPasses_ > 1) --pendingPasses_;
            countdown_ = asked ? settings_.restartTicks : settings_.retryTicks;
            state_ = MS_Restart;
        }
        retryDue_ = false;
        return;
    }
    const HarbrookDevice* device = entry->device.get();
    if (entry->opening()) {
        state_ = MS_NextDevice;
    } else if (device == nullptr || device->referenceCount <= 0) {
        state_ = MS_ReleaseDevice;
    } else if ((!entry->resubscribeDue() &&
                (localValue(*device, kLocalSubscription) == kSubscribed || entry->window)) ||
               localValue(*device, kLocalPresence) != 1 || entry->identity.isVirtual) {
        state_ = MS_NextDevice;
    } else if (isReleasingLocked(*cursor_)) {
        // The name's last entry is still being unsubscribed: this one is subscribed after it.
        askPassLocked();
        state_ = MS_NextDevice;
    } else {
        pairMadeAgain_ = false;
        state_ = MS_CheckSubscription;
    }
}

void HBDeviceManager::releaseUnused() {
    std::unique_lock lock(mutex_);
    DeviceEntry* entry = cursorEntryLocked();
    if (entry == nullptr) {
        resumeAfterRelease();  // released meanwhile
        return;
    }
    if (entry->opening() || (entry->device && entry->device->referenceCount > 0)) {
        // A user came since the check: nothing to release.
        state_ = MS_NextDevice;
        return;
    }
    // A window that is gone already cannot be asked to close: the entry goes without it.
    if (!entry->window || !isWindow(entry->window)) {
        releaseLocked(lock, entries_.find(*cursor_));
        resumeAfterRelease();
        return;
    }
    const CloseState closeState = entry->device && localValue(*entry->device, kLocalWindowLink) == 1
                                      ? CloseStateRequested
                                      : CloseStateConnectionLost;
    const WindowHandle window = entry->window;
    lock.unlock();
    // The state first: whoever sees the window asked to close sees the manager waiting.
    countdown_ = settings_.waitReleasedTicks;
    state_ = MS_WaitReleased;
    // The window closes at its next step and tells the page, which releases the entry.
    HBBaseDlg::post(window, [closeState](HBBaseDlg& dialog) { dialog.requestClose(closeState); });
}

void HBDeviceManager::waitReleased() {
    {
        std::lock_guard lock(mutex_);
        const DeviceEntry* entry = cursorEntryLocked();
        if (entry != nullptr) {
            if (entry->opening() || (entry->device && entry->device->referenceCount > 0)) {
                // Used again before its window closed (the window stays, only hidden).
                state_ = MS_NextDevice;
                return;
            }
            if (isWindow(entry->window)) {
                if (countdown_ > 0) return;
                askPassLocked();  // the window is asked again in the next pass
                debugPrintf("Failed, MS_WaitReleased: %s\n", toAnsi(*cursor_).c_str());
                state_ = MS_NextDevice;
                return;
            }
        }
    }
    // Released, or its window went without the entry hearing of it (then the check releases
    // it without the window): the walk goes on at once.
    resumeAfterRelease();
    checkAndRelease();
}

bool HBDeviceManager::subscribeEntry(std::uint16_t channelType, const DeviceIdentity& identity,
                                     HarbrookDevice& device) {
    subscribeSucceeded_ = false;
    if (identity.isVirtual) {
        subscribeSucceeded_ = true;
        return true;
    }
    ConMonAPI* link = currentLink();
    ConMonAPI::SubscribeOutcome outcome = ConMonAPI::SubscribeOutcome::NotStarted;
    if (link != nullptr) outcome = link->subscribeDeviceChannel(identity, channelType);
    {
        std::lock_guard lock(mutex_);
        lastFailure_ = outcome == ConMonAPI::SubscribeOutcome::TableFull
                           ? ConMonAPI::subscriptionTableFullMessage(identity.deviceName)
                           : std::wstring();
    }
    if (outcome == ConMonAPI::SubscribeOutcome::Subscribed ||
        outcome == ConMonAPI::SubscribeOutcome::NoResult) {
        // Started: the next step judges the result.
        if (channelType == CONMON_CHANNEL_TYPE_KEEPALIVE) keepAliveSent_ = true;
        subscribeSucceeded_ = outcome == ConMonAPI::SubscribeOutcome::Subscribed;
        return true;
    }
    if (link == nullptr) {
        debugPrintf(channelType == CONMON_CHANNEL_TYPE_KEEPALIVE
                        ? "!! failed to subscribe to conmon keep alive.\n"
                        : "!! failed to subscribe to conmon status messages.\n");
    }
    notSent(identity, device);
    return false;
}

void HBDeviceManager::notSent(const DeviceIdentity& identity, HarbrookDevice& device) {
    setDeviceStatus(device, kSubscriptionFailed);
    // The walk ends only what it made: its keep-alive subscription, when that went out. A
    // subscription of the device the link holds otherwise is another user's (a configuration
    // load's).
    if (std::exchange(keepAliveSent_, false)) unsubscribe(identity);
    // Not the device's failure (the worker held past the link's wait, no connection, a full
    // table): no attempt counts, and a later pass tries again while the entry still needs it.
    retryDue_ = true;
}

std::shared_ptr<HarbrookDevice> HBDeviceManager::cursorDevice(DeviceIdentity& identity) {
    std::lock_guard lock(mutex_);
    DeviceEntry* entry = cursorEntryLocked();
    if (entry == nullptr) return nullptr;
    identity = entry->identity;
    return entry->device;
}

void HBDeviceManager::checkSubscription() {
    DeviceIdentity identity;
    const std::shared_ptr<HarbrookDevice> device = cursorDevice(identity);
    if (!device) {
        state_ = MS_NextDevice;
        return;
    }
    {
        // The requests to subscribe again that this subscription serves; one made from now on
        // is served by the next.
        std::lock_guard lock(mutex_);
        if (const DeviceEntry* entry = cursorEntryLocked())
            resubscribesAsked_ = entry->resubscribesAsked;
    }
    keepAliveSent_ = false;
    const ConMonAPI::SubscriptionCheck look = lookAtKeepAlive(currentLink(), identity);
    if (look == ConMonAPI::SubscriptionCheck::Subscribed) {
        state_ = MS_SubscribeStatus;
        return;
    }
    if (look == ConMonAPI::SubscriptionCheck::Unknown) {
        // The worker never came to the look: a subscription would not go out either.
        notSent(identity, *device);
        state_ = MS_NextDevice;
        return;
    }
    state_ = subscribeEntry(CONMON_CHANNEL_TYPE_KEEPALIVE, identity, *device)
                 ? MS_SubscribeKeepAlive
                 : MS_NextDevice;
}

void HBDeviceManager::subscribeStatus() {
    DeviceIdentity identity;
    const std::shared_ptr<HarbrookDevice> device = cursorDevice(identity);
    if (!device) {
        state_ = MS_NextDevice;
        return;
    }
    state_ = subscribeEntry(CONMON_CHANNEL_TYPE_STATUS, identity, *device) ? MS_SubscribeStatusWait
                                                                           : MS_NextDevice;
}

void HBDeviceManager::confirmSubscription() {
    DeviceIdentity identity;
    const std::shared_ptr<HarbrookDevice> device = cursorDevice(identity);
    if (!device) {
        state_ = MS_NextDevice;
        return;
    }
    // Each channel is made on the connection current when it is asked for: the service may
    // have restarted between them, and the keep-alive channel gone with the old connection.
    switch (lookAtKeepAlive(currentLink(), identity)) {
        case ConMonAPI::SubscriptionCheck::Subscribed:
            markSubscribed();
            break;
        case ConMonAPI::SubscriptionCheck::NotSubscribed:
            keepAliveSent_ = false;  // it went with its connection
            // Made again once in a pass: a service whose keep-alive channel is never there
            // after it was made costs an attempt, not a walk that never moves on.
            if (std::exchange(pairMadeAgain_, true)) {
                failAttempt("MS_SubscribeStatusWait");
                break;
            }
            debugPrintf("Keep-alive of %s went with its connection: subscribing again\n",
                        toAnsi(identity.deviceName).c_str());
            state_ = MS_CheckSubscription;
            break;
        case ConMonAPI::SubscriptionCheck::Unknown:
            // The worker never came to the look: a later pass looks again, and makes what is
            // missing then. Nothing is ended meanwhile.
            keepAliveSent_ = false;
            notSent(identity, *device);
            state_ = MS_NextDevice;
            break;
    }
}

void HBDeviceManager::markSubscribed() {
    std::shared_ptr<HarbrookDevice> device;
    WindowHandle resumed;
    {
        std::lock_guard lock(mutex_);
        if (DeviceEntry* entry = cursorEntryLocked()) {
            entry->failedAttempts = 0;
            if (entry->resubscribesServed != resubscribesAsked_) {
                entry->resubscribesServed = resubscribesAsked_;
                resumed = entry->window;
            }
            device = entry->device;
        }
    }
    if (device) setDeviceStatus(*device, kSubscribed);
    // A window whose device is subscribed again reads it afresh and links again.
    if (resumed) HBBaseDlg::post(resumed, [](HBBaseDlg& window) { window.refreshDevice(); });
    state_ = MS_OpenDialog;
    openDialog();
}

void HBDeviceManager::failAttempt(const char* stateName) {
    std::wstring name;
    DeviceIdentity identity;
    std::shared_ptr<HarbrookDevice> device;
    int attempts = 0;
    bool reconfirm = false;
    ReconfirmHandler reconfirmHandler;
    WindowHandle page;
    {
        std::lock_guard lock(mutex_);
        DeviceEntry* entry = cursorEntryLocked();
        if (entry == nullptr) {
            state_ = MS_NextDevice;
            return;
        }
        name = *cursor_;
        identity = entry->identity;
        device = entry->device;
        if (entry->failedAttempts < settings_.maxFailedAttempts) {
            ++entry->failedAttempts;
            askPassLocked();  // the device is tried again on the next pass
        } else {
            reconfirm = true;
            entry->failedAttempts = 0;
            reconfirmHandler = reconfirm_;
            page = page_;
        }
        attempts = entry->failedAttempts;
    }
    if (reconfirm && reconfirmHandler) {
        // The browse is the page's, on the user-interface thread: the handler runs only while
        // the page is there (it may be gone before the post is served).
        postToWindow(page, [reconfirmHandler, name](DialogCore&) { reconfirmHandler(name); });
    }
    debugPrintf("Failed, %s: %s, Attempts: %d\n", stateName, toAnsi(name).c_str(), attempts);
    if (device) setDeviceStatus(*device, kSubscriptionFailed);
    // Only the walk's own keep-alive subscription ends; one it found is another user's.
    if (std::exchange(keepAliveSent_, false)) unsubscribe(identity);
    countdown_ = 0;
    state_ = MS_NextDevice;
}

void HBDeviceManager::openDialog() {
    std::wstring name;
    {
        std::lock_guard lock(mutex_);
        DeviceEntry* entry = cursorEntryLocked();
        if (entry == nullptr || entry->window) {
            state_ = MS_NextDevice;
            return;
        }
        name = *cursor_;
        entry->windowAsked = true;
    }
    // The page makes the window (openDeviceDialog) on the user-interface thread.
    if (!tellPage(kOpenDeviceWindowMessage, 0, name)) {
        std::lock_guard lock(mutex_);
        if (DeviceEntry* entry = cursorEntryLocked()) entry->windowAsked = false;
    }
    countdown_ = settings_.waitConnectedTicks;
    state_ = MS_WaitConnected;
}

void HBDeviceManager::waitConnected() {
    std::wstring name;
    std::shared_ptr<HarbrookDevice> device;
    int attempts = 0;
    bool windowAsked = false;
    {
        std::lock_guard lock(mutex_);
        if (DeviceEntry* entry = cursorEntryLocked()) {
            name = *cursor_;
            device = entry->device;
            attempts = entry->failedAttempts;
            windowAsked = entry->windowAsked;
        }
    }
    // The window is still to be made by the page, or made and linking to its device.
    if (device && (windowAsked || localValue(*device, kLocalWindowLink) == kWindowLinkWaiting)) {
        if (countdown_ > 0) return;
        debugPrintf("Failed, MS_WaitConnected: %s, Attempts: %d\n", toAnsi(name).c_str(), attempts);
    }
    state_ = MS_NextDevice;
}
