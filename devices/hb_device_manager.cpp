// HBDeviceManager: the entries, their devices and windows, and the seams. The thread's walk is
// in hb_device_manager_thread.cpp.
#include "devices/hb_device_manager.h"

#include <algorithm>
#include <utility>

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "comm/device_request.h"
#include "comm/httpapi/dnssd_api.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "settings/ansi_text.h"
#include "settings/current_device.h"
#include "settings/trace.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/ui_thread.h"

namespace {

int localValue(const HarbrookDevice& device, int id) {
    return device.localList->getInt(id);
}

}  // namespace

HBDeviceManager::HBDeviceManager() : HBDeviceManager(Settings{}) {}

HBDeviceManager::HBDeviceManager(Settings settings) : settings_(std::move(settings)) {}

HBDeviceManager::~HBDeviceManager() {
    stopAndJoin();
}

// ---- Seams ---------------------------------------------------------------------------------

void HBDeviceManager::setWindowFactory(WindowFactory factory) {
    std::lock_guard lock(mutex_);
    windowFactory_ = std::move(factory);
}

void HBDeviceManager::setDeviceListPage(WindowHandle page) {
    std::vector<std::wstring> unanswered;
    {
        std::lock_guard lock(mutex_);
        if (page == page_) return;
        page_ = page;
        for (const auto& [name, entry] : entries_) {
            if (entry.openAnswerPosted) unanswered.push_back(*entry.openName);
        }
    }
    // The page those answers were posted to will never handle them: the opens end here, or
    // their entries would stay claimed for ever.
    for (const std::wstring& name : unanswered)
        abandonOpen(name);
}

void HBDeviceManager::setReconfirmHandler(ReconfirmHandler handler) {
    std::lock_guard lock(mutex_);
    reconfirm_ = std::move(handler);
}

void HBDeviceManager::setConMonLink(ConMonAPI* link) {
    std::lock_guard lock(mutex_);
    link_ = link;
}

void HBDeviceManager::setHttpApiService(DnssdAPI* service) {
    std::lock_guard lock(mutex_);
    httpService_ = service;
}

// ---- The thread ----------------------------------------------------------------------------

void HBDeviceManager::startThread() {
    debugPrintf("\nHBDeviceManager::startThread()\n\n");
    bool running = false;
    {
        // The walk decides to stop under the same lock, so a pass asked for now is either
        // seen by the running walk or starts a new thread.
        std::lock_guard lock(mutex_);
        askPassLocked();
        running = isRunning();
    }
    if (!running) HBBaseThread::startThread();
}

void HBDeviceManager::askPassLocked() {
    // The pass under way and one after it: that one walks every entry as it is then, so it
    // serves every request made before it starts.
    pendingPasses_ = std::min(pendingPasses_ + 1, 2);
}

int HBDeviceManager::pendingPasses() const {
    std::lock_guard lock(mutex_);
    return pendingPasses_;
}

// ---- Entries -------------------------------------------------------------------------------

std::unique_ptr<HarbrookDevice> HBDeviceManager::makeDevice(const DeviceIdentity& identity) const {
    if (settings_.makeDevice) return settings_.makeDevice(identity);
    std::unique_ptr<HarbrookDevice> device = createDeviceModel(identity);
    // The factory makes the new object this thread's decode target; the manager's callers
    // decode nothing, and the object may be deleted on another thread.
    g_currentDevice = nullptr;
    return device;
}

ConMonAPI* HBDeviceManager::currentLink() const {
    std::lock_guard lock(mutex_);
    return link_;
}

OpenOutcome HBDeviceManager::subscribe(const DeviceIdentity& identity) {
    if (identity.isVirtual) return OpenOutcome::Opened;
    ConMonAPI* link = currentLink();
    if (link == nullptr) return OpenOutcome::ConnectionFailure;
    ConMonAPI::SubscribeOutcome outcome = ConMonAPI::SubscribeOutcome::NoResult;
    const bool subscribed = link->subscribeDevice(identity, &outcome);
    // It ends only what it made: a request that went out. One that never went out (NotStarted,
    // TableFull) left nothing behind, and a subscription of the device the link holds then is
    // another user's.
    if (!subscribed && outcome == ConMonAPI::SubscribeOutcome::NoResult)
        link->unsubscribeDevice(identity);
    const bool tableFull = outcome == ConMonAPI::SubscribeOutcome::TableFull;
    std::lock_guard lock(mutex_);
    lastFailure_ =
        tableFull ? ConMonAPI::subscriptionTableFullMessage(identity.deviceName) : std::wstring();
    return subscribed  ? OpenOutcome::Opened
           : tableFull ? OpenOutcome::TableFull
                       : OpenOutcome::ConnectionFailure;
}

void HBDeviceManager::unsubscribe(const DeviceIdentity& identity) {
    if (ConMonAPI* link = currentLink()) link->unsubscribeDevice(identity);
}

std::wstring HBDeviceManager::lastFailureMessage() const {
    std::lock_guard lock(mutex_);
    return lastFailure_;
}

bool HBDeviceManager::tellPage(unsigned message, std::intptr_t lParam, const std::wstring& name) {
    WindowHandle page;
    {
        std::lock_guard lock(mutex_);
        page = page_;
    }
    if (!page || !isWindow(page)) return false;
    if (!isUiThread()) return postMessage(page, {message, 0, lParam, name});
    sendMessage(page, {message, 0, lParam, name});
    return true;
}

OpenOutcome HBDeviceManager::openDevice(const DeviceIdentity& identity) {
    // Nothing to wait for (a device that needs no subscription, or is subscribed): the window
    // is made now.
    const OpenOutcome now = prepareOpen(identity, false);
    if (now == OpenOutcome::Opened) {
        return finishOpen(identity.deviceName) ? OpenOutcome::Opened
                                               : OpenOutcome::ConnectionFailure;
    }
    if (now != OpenOutcome::Pending) return now;
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        const bool asked = std::any_of(
            openRequests_.begin(), openRequests_.end(),
            [&](const auto& asking) { return asking.deviceName == identity.deviceName; });
        if (!asked) {
            openRequests_.push_back(identity);
            queued = true;
        }
    }
    if (queued) {
        startThread();
        semaphore.release();  // served at once, not at the end of the tick
    }
    return OpenOutcome::Pending;
}

OpenOutcome HBDeviceManager::prepareOpen(const DeviceIdentity& identity, bool maySubscribe) {
    const std::wstring& name = identity.deviceName;
    const bool httpApi = isHttpApiModel(identity.modelNumber);
    std::shared_ptr<HarbrookDevice> device;
    bool wasSubscribed = false;
    DnssdAPI* registry = nullptr;
    {
        // The entry is claimed (made when there is none) and marked opening before anything is
        // subscribed or registered: no release takes it meanwhile, and no other open of the
        // name runs beside this one.
        std::lock_guard lock(mutex_);
        if (isReleasingLocked(name)) return OpenOutcome::Pending;
        auto [found, inserted] = entries_.try_emplace(name);
        DeviceEntry& entry = found->second;
        if (!inserted && entry.opening()) return OpenOutcome::Pending;
        device = entry.device;
        wasSubscribed = device && localValue(*device, kLocalSubscription) == kSubscribed;
        if (!maySubscribe && !wasSubscribed && !httpApi && !identity.isVirtual) {
            if (inserted) entries_.erase(found);
            return OpenOutcome::Pending;
        }
        if (inserted) {
            entry.identity = identity;
            entry.openMadeEntry = true;
            registry = httpService_;
        }
        entry.openName = name;
    }
    if (!wasSubscribed && !httpApi) {
        const OpenOutcome subscribed = subscribe(identity);
        if (subscribed != OpenOutcome::Opened) {
            abandonOpen(name);
            return subscribed;
        }
    }
    if (!device) {
        std::shared_ptr<HarbrookDevice> made = makeDevice(identity);
        std::unique_lock lock(mutex_);
        // Found by the open, also when the device was renamed meanwhile; none when the open
        // was abandoned meanwhile.
        const auto entry = openEntryLocked(name);
        if (!made || entry == entries_.end()) {
            lock.unlock();
            if (!httpApi) unsubscribe(identity);
            abandonOpen(name);
            return OpenOutcome::ConnectionFailure;
        }
        // A venue view may have given the claimed entry its device meanwhile.
        if (!entry->second.device) entry->second.device = std::move(made);
        device = entry->second.device;
    }
    if (!wasSubscribed) setDeviceStatus(*device, kSubscribed);
    // An HTTP-API model is registered before its window is made: the window's first requests
    // may be answered before the window is handed to the entry, and the answers find their
    // device through the entry and the HTTP-API service.
    if (httpApi && registry != nullptr && !registry->isRegistered(name))
        registry->registerDevice(name, device.get());
    return OpenOutcome::Opened;
}

std::optional<std::wstring> HBDeviceManager::finishOpen(std::wstring_view deviceName) {
    std::shared_ptr<HarbrookDevice> device;
    WindowHandle window;
    {
        std::lock_guard lock(mutex_);
        const auto found = openEntryLocked(deviceName);
        if (found == entries_.end()) {
            // No open under way (one that needed no subscription ended at once): the entry's
            // window, when it has one.
            const auto entry = entries_.find(deviceName);
            if (entry == entries_.end() || !entry->second.window) return std::nullopt;
            return entry->first;
        }
        device = found->second.device;
        window = found->second.window;
    }
    if (!window && device) window = createDeviceDialog(device.get());
    if (!window) {
        abandonOpen(deviceName);
        return std::nullopt;
    }
    std::unique_lock lock(mutex_);
    const auto found = openEntryLocked(deviceName);
    if (found == entries_.end()) return std::nullopt;
    DeviceEntry& entry = found->second;
    const bool madeEntry = entry.openMadeEntry;
    endOpenLocked(entry);
    entry.window = window;
    std::wstring name = found->first;
    lock.unlock();
    if (madeEntry) notifyDeviceStatus(*device, 1);
    return name;
}

HBDeviceManager::EntryMap::iterator HBDeviceManager::openEntryLocked(std::wstring_view deviceName) {
    const auto isTheOpen = [deviceName](const EntryMap::value_type& entry) {
        return entry.second.openName == deviceName;
    };
    if (const auto found = entries_.find(deviceName); found != entries_.end() && isTheOpen(*found))
        return found;
    // Renamed while it opens: the entry moved to the device's new name.
    return std::find_if(entries_.begin(), entries_.end(), isTheOpen);
}

void HBDeviceManager::endOpenLocked(DeviceEntry& entry) {
    entry.openName.reset();
    entry.openMadeEntry = false;
    entry.openAnswerPosted = false;
}

void HBDeviceManager::serveOpenRequests() {
    std::vector<DeviceIdentity> asked;
    {
        std::lock_guard lock(mutex_);
        asked = openRequests_;
    }
    for (const DeviceIdentity& identity : asked) {
        // The request stays listed while it is served: a double click meanwhile adds none.
        const OpenOutcome outcome = prepareOpen(identity, true);
        // Its name is still being released, or another open of it runs: at the next tick.
        if (outcome == OpenOutcome::Pending) continue;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(openRequests_, [&](const auto& asking) {
                return asking.deviceName == identity.deviceName;
            });
            // Marked before it is posted: a page that goes before it handles the answer
            // abandons the open (setDeviceListPage).
            if (outcome == OpenOutcome::Opened) {
                if (const auto entry = openEntryLocked(identity.deviceName);
                    entry != entries_.end()) {
                    entry->second.openAnswerPosted = true;
                }
            }
        }
        // No page to make the window (it is gone): the open ends here.
        if (!tellPage(kDeviceOpenedMessage, static_cast<std::intptr_t>(outcome),
                      identity.deviceName) &&
            outcome == OpenOutcome::Opened)
            abandonOpen(identity.deviceName);
    }
}

void HBDeviceManager::abandonOpen(std::wstring_view deviceName) {
    std::unique_lock lock(mutex_);
    const auto found = openEntryLocked(deviceName);
    if (found == entries_.end()) return;
    DeviceEntry& entry = found->second;
    endOpenLocked(entry);
    // An entry nobody uses and without a window goes (the walk would release it too).
    if (!entry.window && (!entry.device || entry.device->referenceCount <= 0))
        releaseLocked(lock, found);
}

bool HBDeviceManager::isReleasingLocked(std::wstring_view deviceName) const {
    return releasing_.find(deviceName) != releasing_.end();
}

HarbrookDevice* HBDeviceManager::acquireDevice(const DeviceIdentity& identity,
                                               const std::optional<DeviceIdentity>& second) {
    DeviceIdentity used = second ? *second : identity;
    if (!isVenueViewModel(used.modelNumber)) return nullptr;
    std::shared_ptr<HarbrookDevice> device;
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(used.deviceName);
        if (used.isVirtual && found != entries_.end() && found->second.device &&
            (!found->second.dialogShown || found->second.device->referenceCount > 1)) {
            // A demo device already in use: this user gets an instance of its own.
            const std::wstring base = used.deviceName;
            for (int suffix = 1;; ++suffix) {
                std::wstring name = base + std::to_wstring(suffix);
                if (!entries_.contains(name)) {
                    used.deviceName = name;
                    used.defaultName = std::move(name);
                    break;
                }
            }
            found = entries_.end();
        }
        if (found != entries_.end()) device = found->second.device;
    }
    if (!device) {
        device = makeDevice(used);
        if (!device) return nullptr;
        notifyDeviceStatus(*device, second ? 1 : 0);
    }
    bool needsWindow = false;
    {
        // The entry's device is the one used, whoever made the entry meanwhile (another thread,
        // or a release and a new entry since the look above); its use is counted under the same
        // lock, so no release takes it before the caller is done.
        std::lock_guard lock(mutex_);
        auto [entry, inserted] = entries_.try_emplace(used.deviceName);
        if (inserted) entry->second.identity = used;
        if (!entry->second.device) entry->second.device = device;
        device = entry->second.device;
        ++device->referenceCount;
        needsWindow = used.isVirtual && !entry->second.window;
    }
    if (needsWindow) {
        setDeviceStatus(*device, kSubscribed);  // a demo device needs no subscription
        const WindowHandle window = createDeviceDialog(device.get());
        std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(used.deviceName);
            found != entries_.end() && found->second.device == device && !found->second.window)
            found->second.window = window;
    }
    return device.get();
}

bool HBDeviceManager::showDeviceDialog(std::wstring_view deviceName) {
    WindowHandle window;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(deviceName);
        if (found == entries_.end() || !found->second.window) return false;
        DeviceEntry& entry = found->second;
        window = entry.window;
        if (!entry.dialogShown && entry.device) ++entry.device->referenceCount;
        entry.dialogShown = true;
    }
    HBBaseDlg::post(window, [](HBBaseDlg& dialog) {
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
    });
    return true;
}

bool HBDeviceManager::hideDeviceDialog(std::wstring_view deviceName) {
    WindowHandle window;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(deviceName);
        if (found == entries_.end() || !found->second.window || !found->second.dialogShown)
            return false;
        DeviceEntry& entry = found->second;
        window = entry.window;
        entry.dialogShown = false;
        if (entry.device && entry.device->referenceCount > 0) --entry.device->referenceCount;
    }
    HBBaseDlg::post(window, [](HBBaseDlg& dialog) { dialog.hide(); });
    return true;
}

bool HBDeviceManager::openDeviceDialog(std::wstring_view deviceName) {
    std::shared_ptr<HarbrookDevice> device;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(deviceName);
        if (found == entries_.end()) return false;
        found->second.windowAsked = false;
        if (found->second.window) return true;
        device = found->second.device;
    }
    const WindowHandle window = createDeviceDialog(device.get());
    if (!window) return false;
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(deviceName);
    if (found == entries_.end()) return false;
    found->second.window = window;
    return true;
}

void HBDeviceManager::detachDeviceDialog(std::wstring_view deviceName) {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(deviceName); found != entries_.end())
        forgetWindowLocked(found->second);
}

void HBDeviceManager::holdClosedDevice(std::wstring_view deviceName) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(deviceName);
    if (found == entries_.end()) return;
    DeviceEntry& entry = found->second;
    if (entry.device && !entry.dialogShown) ++entry.device->referenceCount;
    entry.dialogShown = false;
    forgetWindowLocked(entry);
}

void HBDeviceManager::forgetWindowLocked(DeviceEntry& entry) {
    entry.window = {};
    entry.failedAttempts = 0;
}

void HBDeviceManager::releaseDevice(std::wstring_view deviceName) {
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(deviceName);
    if (found == entries_.end()) return;
    if (const std::shared_ptr<HarbrookDevice>& device = found->second.device) {
        if (device->referenceCount > 0) --device->referenceCount;
        if (device->referenceCount > 0) return;
    }
    // An open under way keeps the entry; it releases the entry itself if nobody uses it then.
    if (found->second.opening()) return;
    releaseLocked(lock, found);
}

void HBDeviceManager::releaseLocked(std::unique_lock<std::mutex>& lock, EntryMap::iterator entry) {
    const std::wstring name = entry->first;
    const DeviceEntry released = std::move(entry->second);
    entries_.erase(entry);
    // Until its unsubscription and unregistration are handed on, a new entry of the name
    // neither subscribes nor registers: they would end the new one's.
    ++releasing_[name];
    DnssdAPI* registry = httpService_;
    lock.unlock();

    // No queued request may refer to the device object once it is deleted.
    if (DanteAPI* api = g_danteApi.load()) api->purgeDeviceRequests(name);
    const bool httpApi = isHttpApiModel(released.identity.modelNumber);
    if (released.device && !httpApi &&
        localValue(*released.device, kLocalSubscription) == kSubscribed)
        unsubscribe(released.identity);
    if (registry != nullptr && registry->isRegistered(name)) registry->unregisterDevice(name);
    lock.lock();
    if (const auto releasing = releasing_.find(name); --releasing->second == 0)
        releasing_.erase(releasing);
    lock.unlock();
    // The device object goes with the last holder: here, or a step of the thread using it.
}

void HBDeviceManager::resubscribeOpenDevices() {
    bool any = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, entry] : entries_) {
            if (!entry.window || entry.identity.isVirtual ||
                isHttpApiModel(entry.identity.modelNumber))
                continue;
            ++entry.resubscribesAsked;
            any = true;
        }
    }
    // The walk subscribes off the calling thread: each subscription waits for the service.
    if (any) startThread();
}

bool HBDeviceManager::updateDevicePresence(const std::vector<DeviceIdentity>& listed) {
    struct Change {
        std::shared_ptr<HarbrookDevice> device;
        int presence;
        WindowHandle reconnect;  // a window to read its device afresh
    };
    std::vector<Change> changes;
    {
        std::lock_guard lock(mutex_);
        for (const DeviceIdentity& identity : listed) {
            auto found = entries_.find(identity.deviceName);
            bool renamed = false;
            if (found == entries_.end() && identity.deviceName != identity.defaultName) {
                // The device's Dante name changed: its entry is still under the old name.
                found = entries_.find(identity.defaultName);
                renamed = found != entries_.end();
            }
            if (found == entries_.end() || !found->second.device ||
                localValue(*found->second.device, kLocalPresence) == 1)
                continue;
            if (renamed) {
                auto node = entries_.extract(found);
                node.key() = identity.deviceName;
                found = entries_.insert(std::move(node)).position;
            }
            DeviceEntry& entry = found->second;
            entry.identity.deviceName = identity.deviceName;
            entry.device->setDanteName(identity.deviceName);
            entry.failedAttempts = 0;
            // A window still shown stays shown, and counted: its close gives the use back.
            // An HTTP-API device needs no subscription: its open window links again by reading
            // the device, wherever its advert says it is now.
            const WindowHandle reconnect =
                isHttpApiModel(entry.identity.modelNumber) ? entry.window : WindowHandle{};
            changes.push_back({entry.device, 1, reconnect});
        }
        for (auto& [name, entry] : entries_) {
            if (!entry.device || localValue(*entry.device, kLocalPresence) != 1) continue;
            const bool isListed = std::any_of(
                listed.begin(), listed.end(),
                [&entryName = name](const auto& id) { return id.deviceName == entryName; });
            if (!isListed) changes.push_back({entry.device, 0, {}});
        }
    }
    for (const Change& change : changes) {
        notifyDeviceStatus(*change.device, change.presence);
        if (change.reconnect)
            HBBaseDlg::post(change.reconnect, [](HBBaseDlg& window) { window.refreshDevice(); });
    }
    debugPrintf("\nHBDeviceManager::updateDevicePresence, Changes: %d\n\n",
                static_cast<int>(!changes.empty()));
    return !changes.empty();
}

std::optional<HBDeviceManager::EntryInfo> HBDeviceManager::findEntry(
    std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(deviceName);
    if (found == entries_.end()) return std::nullopt;
    const DeviceEntry& entry = found->second;
    return EntryInfo{entry.dialogShown, entry.identity, entry.device, entry.window,
                     entry.failedAttempts};
}

std::shared_ptr<HarbrookDevice> HBDeviceManager::findDevice(std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(deviceName);
    return found == entries_.end() ? nullptr : found->second.device;
}

WindowHandle HBDeviceManager::findDialog(std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(deviceName);
    return found == entries_.end() ? WindowHandle{} : found->second.window;
}

std::optional<std::wstring> HBDeviceManager::findDialogOwner(WindowHandle window) const {
    if (!window) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& [name, entry] : entries_) {
        if (entry.window == window) return name;
    }
    return std::nullopt;
}

std::size_t HBDeviceManager::deviceCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::vector<std::wstring> HBDeviceManager::deviceNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::wstring> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_)
        names.push_back(name);
    return names;
}

WindowHandle HBDeviceManager::createDeviceDialog(HarbrookDevice* device) {
    if (device == nullptr || localValue(*device, kLocalSubscription) != kSubscribed) return {};
    WindowFactory factory;
    DeviceIdentity identity = identityOf(*device);
    {
        std::lock_guard lock(mutex_);
        factory = windowFactory_;
        for (const auto& [name, entry] : entries_) {
            if (entry.device.get() == device) identity = entry.identity;
        }
    }
    if (!factory) return {};
    const DeviceCatalogEntry* row = findCatalogEntry(device->modelNumber);
    const int templateId = row != nullptr ? row->windowTemplateId : kPlainDeviceWindowTemplate;
    const HBBaseDlg* window = factory(identity, device, templateId);
    return window != nullptr ? window->handle() : WindowHandle{};
}

void HBDeviceManager::setDeviceStatus(HarbrookDevice& device, int value) {
    device.localList->setInt(kLocalSubscription, value);
    tellPage(kDeviceStatusChangedMessage, kStatusSubscription, device.getDanteName());
}

void HBDeviceManager::notifyDeviceStatus(HarbrookDevice& device, int value) {
    device.localList->setInt(kLocalPresence, value);
    tellPage(kDeviceStatusChangedMessage, kStatusPresence, device.getDanteName());
}
