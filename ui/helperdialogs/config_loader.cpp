/*
 * Takes target devices one by one through a chain of states. step() runs runState() until a state
 * has to wait. check() gets the device subscribed and sends the first query; Shared::onReply, on
 * the receiving thread, decodes the answers and moves the state to Updating or Next. In an apply
 * run a target ends in Next, which drops the device, records the outcome and starts the next
 * target, while cancel() goes straight to Idle. A send run uses only the two Sending states and
 * never owns its device.
 */
#include "ui/helperdialogs/config_loader.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>

#include "comm/dante_api.h"
#include "comm/device_requests.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "settings/current_device.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"
#include "settings/trace.h"
#include "ui/framework/message_texts.h"
#include "ui/helperdialogs/decode_reply.h"
#include "ui/helperdialogs/helper_texts.h"

// What the reply callback shares with the loader. The callback runs on the receiving thread and
// may outlive the loader; it holds the state only weakly.
struct ConfigLoader::Shared {
    // Guards `device` while a reply is decoded into it or a request is queued for it.
    // Recursive: a request that cannot be queued is answered at once, on the same thread.
    std::recursive_mutex mutex;
    HarbrookDevice* device = nullptr;
    std::wstring fileVersion;
    std::atomic<int> state{Idle};
    std::atomic<int> outcome{static_cast<int>(Outcome::Updated)};
    std::function<void()> wake;
    DeviceMessageCallback callback;

    void finish(Outcome result) {
        // The outcome is stored before the state: runState() may see Next on the other thread at
        // once and then reads the outcome.
        outcome = static_cast<int>(result);
        state = Next;
    }

    void onReply(const std::wstring& name, int kind, const HBMsgPacket& packet) {
        {
            std::lock_guard lock(mutex);
            // Drops late replies, such as those for a target already finished, and replies from
            // other devices. The device pointer is null between targets.
            if (device == nullptr || state != WaitingForReplies ||
                !equalsIgnoreCase(name, device->deviceName))
                return;
            decodeReplyInto(*device, kind, packet);
            // The two queries form a chain: the manufacturer reply sends the version query, and
            // only the version reply can lead to Updating.
            if (kind == GetManufacturerInfoId) {
                // No protocol support (also when the query timed out): no version will come.
                if (!device->protocolSupported ||
                    !queueDeviceRequest(GetVersionId, device, nullptr, {}, -1, callback))
                    finish(Outcome::NotReachable);
            } else if (kind == GetVersionId) {
                if (packet.responseCode() != 0) {
                    // A comparison below zero ends this target; zero or above lets it be updated.
                    finish(Outcome::NotReachable);
                } else if (DeviceConfigFile::compareVersion(
                               fileVersion, device->getFirmwareVersion().version) < 0) {
                    finish(Outcome::VersionTooOld);
                } else {
                    // Only the state changes here. The file is applied by runState() on the thread
                    // that calls step().
                    state = Updating;
                }
            }
        }
        if (wake) wake();
    }
};

// A subscription the link makes for the loader, shared with the link's thread: the result it
// hands over, and whether the loader still wants it (a cancelled load does not).
struct ConfigLoader::Subscription {
    std::mutex mutex;
    std::optional<ConfigLoadLink::Subscription> result;  // none: under way
    bool wanted = true;
};

ConfigLoader::ConfigLoader(ConfigLoadLink& link, Host& host)
    : link_(link), host_(host), shared_(std::make_shared<Shared>()) {
    shared_->wake = [&host] { host.wake(); };
    // The callback is stored inside Shared itself, so a strong pointer here would form a cycle and
    // Shared would never be freed.
    shared_->callback = [weak = std::weak_ptr<Shared>(shared_)](const std::wstring& name, int kind,
                                                                const HBMsgPacket& packet) {
        if (const auto shared = weak.lock()) shared->onReply(name, kind, packet);
    };
}

ConfigLoader::~ConfigLoader() {
    cancel();
    // A subscription result may still arrive after this, and its callback owns Shared. It takes
    // this lock before it tests wake, so it cannot call a host that is gone.
    std::lock_guard lock(shared_->mutex);
    shared_->wake = nullptr;
}

int ConfigLoader::state() const {
    return shared_->state;
}

void ConfigLoader::setState(int state) {
    shared_->state = state;
}

// Only prepares the run; the first work happens in step(). With no targets the state stays Idle,
// so the run counts as finished with empty results.
void ConfigLoader::startApply(DeviceConfigFile& file, std::vector<DeviceIdentity> targets) {
    file_ = &file;
    shared_->fileVersion = file.version();
    targets_ = std::move(targets);
    targetIndex_ = 0;
    results_.clear();
    if (targets_.empty()) return;
    current_ = targets_.front();
    setState(Checking);
}

// Leaves ownDevice_ empty, which is why dropDevice() does nothing in this kind of run and the
// device is not deleted.
void ConfigLoader::startSend(HarbrookDevice& device) {
    results_.clear();
    current_ = identityOf(device);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->device = &device;
    }
    setState(Sending);
}

bool ConfigLoader::step() {
    while (runState()) {
    }
    return isFinished();
}

void ConfigLoader::showForTarget(const wchar_t* format) {
    host_.showStatus(formatPrintf(std::wstring_view(format), {current_.deviceName}));
}

void ConfigLoader::startWait() {
    // Restarted for the queries and again for the send. Both queries share one period: with the
    // limit at 60 s, a manufacturer reply after 50 s leaves 10 s for the version.
    waitStart_ = std::chrono::steady_clock::now();
}

bool ConfigLoader::waitExpired() const {
    return std::chrono::steady_clock::now() - waitStart_ >= waitLimit;
}

void ConfigLoader::finishDevice(Outcome outcome) {
    shared_->finish(outcome);
}

// Returns true when another state can run at once, false when the loader has to wait or is
// finished.
bool ConfigLoader::runState() {
    switch (state()) {
        case Checking:
            check();
            return state() != Checking;
        case WaitingForReplies:
            if (!waitExpired()) return false;
            finishDevice(Outcome::NotReachable);
            return true;
        case Updating:
            showForTarget(kTextUpdatingDevice);
            // The file has to point at this device before its settings are applied, and they have
            // to be in the model before it is sent.
            file_->setDevice(ownDevice_.get());
            file_->applyAllSettings();
            sendAllDeviceSettings(ownDevice_.get());
            startWait();
            setState(WaitingForSend);
            return true;
        case WaitingForSend:
            // Goes on when the link is idle or the time is up; both count as Updated.
            if (!link_.isIdle() && !waitExpired()) return false;
            showForTarget(kTextDeviceUpdated);
            // A subscription made here is ended. Otherwise it existed before this run, so it is
            // kept and the device's window is refreshed instead.
            if (subscribedHere_) {
                endSubscription();
            } else {
                link_.refreshDeviceWindow(current_.deviceName);
            }
            finishDevice(Outcome::Updated);
            return true;
        case Next: {
            // Cleanup comes before the warnings, as warn() returns only when the user has closed
            // it. Both cleanup calls use current_, so they must run before it moves to the next
            // target.
            const auto outcome = static_cast<Outcome>(shared_->outcome.load());
            dropDevice();
            endSubscription();
            if (outcome == Outcome::NotReachable) {
                host_.warn(kTextDeviceConnectionFailure, std::wstring(kTitleWarningDevicePrefix) +
                                                             current_.deviceName +
                                                             kTitleWarningDeviceSuffix);
            } else if (outcome == Outcome::VersionTooOld) {
                host_.warn(kTextDeviceVersionsDifferent, kTitleWarning);
            }
            // NoModel gets no warning and shows up only in the results.
            results_.push_back({current_.deviceName, outcome});
            // With three targets the index goes to 1 and 2 and starts a check each time; at 3 the
            // run ends.
            if (++targetIndex_ < targets_.size()) {
                current_ = targets_[targetIndex_];
                setState(Checking);
                return true;
            }
            setState(Idle);
            // Shown once, after the last target.
            if (file_ != nullptr && !file_->unmatchedSettings().empty()) {
                host_.warn(unmatchedSettingsText(file_->unmatchedSettings()),
                           kTitleLoadConfiguration);
            }
            return false;
        }
        case Sending:
            showForTarget(kTextUpdatingDevice);
            sendAllDeviceSettings(shared_->device);
            startWait();
            setState(WaitingForOwnSend);
            return true;
        case WaitingForOwnSend:
            if (!link_.isIdle() && !waitExpired()) return false;
            showForTarget(kTextDeviceUpdated);
            {
                std::lock_guard lock(shared_->mutex);
                shared_->device = nullptr;  // the window's device
            }
            results_.push_back({current_.deviceName, Outcome::Updated});
            setState(Idle);
            return false;
        default:
            return false;
    }
}

// Runs more than once for a target: the first call starts the subscription, later ones look for
// its result and go on when it is there.
void ConfigLoader::check() {
    if (!subscription_) {
        showForTarget(kTextCheckingDevice);
        // Whether the device is subscribed, and subscribing it, wait for the worker and the
        // service: the link does both off the user-interface thread and hands the result over.
        subscription_ = std::make_shared<Subscription>();
        link_.startSubscription(current_, [subscription = subscription_,
                                           shared = shared_](ConfigLoadLink::Subscription result) {
            bool wanted = false;
            {
                // Storing the result and reading wanted under one lock settles who ends the
                // subscription. If cancel() came first, the link is told false; if the result came
                // first, cancel() finds it and ends it.
                std::lock_guard lock(subscription->mutex);
                subscription->result = result;
                wanted = subscription->wanted;
            }
            std::lock_guard lock(shared->mutex);
            if (shared->wake) shared->wake();
            return wanted;
        });
        return;
    }
    std::optional<ConfigLoadLink::Subscription> result;
    {
        std::lock_guard lock(subscription_->mutex);
        result = subscription_->result;
    }
    if (!result) return;
    // The lock above is released by now, as this may free the mutex it used.
    subscription_.reset();
    subscribedHere_ = *result == ConfigLoadLink::Subscription::Made;
    if (*result == ConfigLoadLink::Subscription::Failed) {
        finishDevice(Outcome::NotReachable);
        return;
    }

    ownDevice_ = createDeviceModel(current_);
    g_currentDevice = nullptr;  // the device is this loader's, not the thread's
    if (!ownDevice_) {
        finishDevice(Outcome::NoModel);
        return;
    }
    DanteAPI* const api = g_danteApi;
    std::lock_guard lock(shared_->mutex);
    shared_->device = ownDevice_.get();
    // Set before the request is queued, because onReply drops replies in any other state, even one
    // given at once.
    setState(WaitingForReplies);
    startWait();
    DeviceRequest request;
    request.kind = GetManufacturerInfoId;
    request.identity = current_;
    request.device = ownDevice_.get();
    request.callback = shared_->callback;
    // The device is not verified yet: the query goes to the router directly.
    if (api == nullptr || !api->queueRequest(std::move(request)))
        if (state() == WaitingForReplies) finishDevice(Outcome::NotReachable);
}

// Queued requests hold a raw pointer to the device, so they are purged before it is deleted. The
// lock waits for a decode still writing into it.
void ConfigLoader::dropDevice() {
    if (!ownDevice_) return;
    if (DanteAPI* const api = g_danteApi) api->purgeDeviceRequests(current_.deviceName);
    std::lock_guard lock(shared_->mutex);
    shared_->device = nullptr;
    ownDevice_.reset();
}

void ConfigLoader::endSubscription() {
    if (subscribedHere_) link_.unsubscribeDevice(current_);
    // Makes a second call harmless: after a successful update, Next calls this again.
    subscribedHere_ = false;
}

void ConfigLoader::cancel() {
    // A finished run gets no Cancelled entry. In a running one only the current target gets it;
    // those after it are not listed.
    if (isFinished()) return;
    if (subscription_) {
        // A result handed over already is this loader's to end; one still to come the link
        // ends, as nobody wants it now.
        std::lock_guard lock(subscription_->mutex);
        subscription_->wanted = false;
        subscribedHere_ = subscription_->result == ConfigLoadLink::Subscription::Made;
    }
    subscription_.reset();
    dropDevice();
    endSubscription();
    {
        std::lock_guard lock(shared_->mutex);
        // Needed for a send run, where dropDevice() returns early.
        shared_->device = nullptr;
    }
    results_.push_back({current_.deviceName, Outcome::Cancelled});
    setState(Idle);
}
