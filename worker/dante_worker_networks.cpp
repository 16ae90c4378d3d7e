// DanteWorker: the browse's networks, the interface change, and the adapter table with the
// selected interface names.
#include "comm/conmon/link_trace.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"
#include "worker/dante_worker.h"

// ---- The browse and the interface change ---------------------------------------------------

BrowseNetworks DanteWorker::browseNetworks() const {
    debugPrintf("DanteAPI::setBrowseNetworks()\n");
    BrowseNetworks networks;
    // With neither manager interface in the table the returned list stays empty, and that is what
    // selects the browse defaults.
    if (!hasPrimaryInterface() && !hasSecondaryInterface()) {
        debugPrintf("No valide networks, using browse defaults\n");
        return networks;
    }
    // Both checks above lock adapterMutex_ themselves, so it is taken here only after they have
    // returned.
    std::lock_guard lock(adapterMutex_);
    const std::uint32_t primary = adapterTable_.adapterIndex(managerPrimary_);
    networks.interfaceIndexes.push_back(primary);
    debugPrintf("Primary Network Interface Index: %d\n", static_cast<int>(primary));
    // The test of hasSecondaryInterface is written out, since calling that method here would lock
    // adapterMutex_ again while it is held.
    if (adapterTable_.findAdapter(managerSecondary_) + 1 < adapterTable_.size()) {
        const std::uint32_t secondary = adapterTable_.adapterIndex(managerSecondary_);
        networks.interfaceIndexes.push_back(secondary);
        debugPrintf("Secondary Network Interface Index: %d\n", static_cast<int>(secondary));
    }
    return networks;
}

void DanteWorker::startBrowse() {
    if (!browse_.start) return;
    debugPrintf("Setting up browse network.\n");
    const aud_error result = browse_.start(root_, browseNetworks());
    if (result != AUD_SUCCESS) {
        debugPrintf("Error starting browse: %s\n", errorName(result));
        return;
    }
    // Set only after a successful start; after a failure it stays false, so refreshBrowseNetworks
    // comes through here again instead of restarting a browse that was not made.
    browseMade_ = true;
    debugPrintf("Finished Browse Initialization\n");
}

// Moves link and browse to the chosen interfaces. Everything using the old ones is taken down
// first, then the manager gets the new names, and the link comes up before the browse.
void DanteWorker::refreshBrowseNetworks() {
    debugPrintf("DanteAPI::refreshBrowseNetworks()\n");
    const LongWait longWait(*this);
    // Read before connected_ is cleared below. A browse without a connection is removed and made
    // anew by startBrowse; one with a connection is only stopped and started again.
    const bool wasConnected = connected_;
    api_.clearRequests();
    if (browseMade_) {
        if (browse_.stop) browse_.stop();
        if (!wasConnected) {
            if (browse_.remove) browse_.remove();
            browseMade_ = false;
        }
    }
    link_.close();
    connected_ = false;
    // Copied now because refreshAdapterInfo below overwrites the chosen names with those the
    // manager reports.
    const std::wstring primary = primaryInterface();
    const std::wstring secondary = secondaryInterface();
    if (configurationManager_.setInterfaces(primary, secondary) != AUD_SUCCESS) {
        debugPrintf("!! Error setting the interfaces. Restarting !!\n");
        // The browse goes before the manager is shut down and created again. Clearing browseMade_
        // sends the later restart through startBrowse.
        if (browseMade_ && browse_.remove) browse_.remove();
        browseMade_ = false;
        configurationManager_.exit();
        configurationManager_.create(root_);
        if (configurationManager_.setInterfaces(primary, secondary) != AUD_SUCCESS) {
            debugPrintf("!! Error setting the interfaces. !!\n");
            refreshAdapterInfo();
            interfacesChanged_ = false;
            // The link comes back on the interfaces the manager keeps.
            nextReconnect_ = Clock::now();
            return;
        }
    }
    // Must precede the browse start: browseNetworks takes its indexes from the table and manager
    // names stored here.
    refreshAdapterInfo();
    if (link_.Start(root_) == AUD_SUCCESS) {
        connected_ = true;
        if (!browseMade_) {
            startBrowse();
        } else if (browse_.start) {
            const aud_error result = browse_.start(root_, browseNetworks());
            if (result != AUD_SUCCESS)
                debugPrintf("Error starting browse: %s\n", errorName(result));
        }
        setServiceStatus(ServiceStatus::Connected);
    } else {
        nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    }
    interfacesChanged_ = false;
}

void DanteWorker::onBrowseNodeChanged() {
    debugPrintf("Browse Node Changed\n");
    nodeChanged_ = true;
    api_.g_wakeSemaphore.release();
}

void DanteWorker::onBrowseNetworkChanged() {
    debugPrintf("Browse Network Changed\n");
    // The table is rebuilt before the flag is set and the semaphore released, so a thread woken by
    // it finds the new adapters.
    refreshAdapterInfo();
    networkChanged_ = true;
    api_.g_wakeSemaphore.release();
}

// ---- Interfaces ----------------------------------------------------------------------------

void DanteWorker::setInterfaces(const std::wstring& primary, const std::wstring& secondary,
                                bool apply) {
    debugPrintf("DanteAPI::setInterfaces\n");
    debugPrintf("Primary Name: %s\n", toAnsi(primary).c_str());
    debugPrintf("Secondary Name: %s\n", toAnsi(secondary).c_str());
    {
        std::lock_guard lock(adapterMutex_);
        // The "none" entry is stored as an empty name, so readers need not know its display text.
        primary_ = primary == kNoneAdapterName ? std::wstring() : primary;
        secondary_ = secondary == kNoneAdapterName ? std::wstring() : secondary;
    }
    // With apply false the names are only recorded. refreshAdapterInfo relies on this: recording
    // what the manager already uses must not request another interface change.
    if (apply) {
        interfacesChanged_ = true;
        api_.g_wakeSemaphore.release();
    }
}

std::wstring DanteWorker::primaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return primary_;
}

std::wstring DanteWorker::secondaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return secondary_;
}

// Rebuilds the adapter table from the manager's interface names and the system's adapters. On the
// worker the names come from the manager and are cached; another thread uses the names cached
// last, but still reads the system adapters afresh.
void DanteWorker::refreshAdapterInfo() {
    debugPrintf("\nDanteNetwork::refreshAdapterInfo()\n");
    std::vector<std::wstring> names;
    std::wstring managerPrimary;
    std::wstring managerSecondary;
    if (workerId_.load() == std::this_thread::get_id()) {
        // The manager's client lives on the worker: only here is it read.
        names = configurationManager_.interfaceNames();
        managerPrimary = configurationManager_.getInterfaceName(0);
        managerSecondary = configurationManager_.getInterfaceName(1);
        std::lock_guard lock(adapterMutex_);
        managerInterfaces_ = names;
        managerPrimary_ = managerPrimary;
        managerSecondary_ = managerSecondary;
    } else {
        std::lock_guard lock(adapterMutex_);
        names = managerInterfaces_;
        managerPrimary = managerPrimary_;
        managerSecondary = managerSecondary_;
    }
    // Adapters are queried and the table is built without holding adapterMutex_, so readers wait
    // only for the short copy below.
    const AdapterTable table = AdapterTable::build(names, settings_.systemAdapters());
    table.print();
    const std::wstring& primary = table.friendlyName(managerPrimary);
    const std::wstring& secondary = table.friendlyName(managerSecondary);
    {
        // This scope ends before setInterfaces, which locks the same mutex.
        std::lock_guard lock(adapterMutex_);
        adapterTable_ = table;
    }
    setInterfaces(primary, secondary, false);
    adapterTableChanged = true;
}

// Returns a copy made under the lock, so the caller can walk it while refreshAdapterInfo replaces
// the member.
AdapterTable DanteWorker::adapterTable() const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_;
}

std::wstring DanteWorker::adapterFriendlyName(const std::wstring& name) const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.friendlyName(name);
}

std::uint32_t DanteWorker::adapterIndex(const std::wstring& name) const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.adapterIndex(name);
}

// The last row does not count as an interface. In a table of three rows, positions 0 and 1 pass (1
// + 1 < 3) and position 2 fails (2 + 1 = 3); an empty table fails for position 0 too.
bool DanteWorker::hasPrimaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.findAdapter(managerPrimary_) + 1 < adapterTable_.size();
}

bool DanteWorker::hasSecondaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.findAdapter(managerSecondary_) + 1 < adapterTable_.size();
}
