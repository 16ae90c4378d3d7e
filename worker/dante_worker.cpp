#include "worker/dante_worker.h"

#include <utility>

#include "comm/dapi_step.h"
#include "comm/link_trace.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_event_loop.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"
#include "worker/interface_watch.h"

namespace {

// The name the service probe unsubscribes: no device has it, so the service only answers.
constexpr char kProbeDeviceName[] = "velmora-service-probe";

// The worker of the running thread: the probe's answer reaches it through the library, which
// calls back on the worker only.
thread_local DanteWorker* t_worker = nullptr;

}  // namespace

const char* serviceStatusName(DanteWorker::ServiceStatus status) {
    switch (status) {
        case DanteWorker::ServiceStatus::Starting:
            return "starting";
        case DanteWorker::ServiceStatus::Connected:
            return "connected";
        case DanteWorker::ServiceStatus::Absent:
            return "absent";
        case DanteWorker::ServiceStatus::Lost:
            return "lost";
    }
    return "unknown";
}

DanteWorker::DanteWorker(DanteAPI& api, ConMonAPI& link, Settings settings)
    : api_(api),
      link_(link),
      settings_(std::move(settings)),
      configurationManager_(settings_.configurationManager) {}

DanteWorker::~DanteWorker() {
    stop();
}

// ---- Life ----------------------------------------------------------------------------------

void DanteWorker::start() {
    if (thread_.joinable()) return;
    stopRequested_ = false;
    exited_ = false;
    thread_ = std::thread([this] { workerThread(); });
}

bool DanteWorker::waitUntilRunning(std::chrono::milliseconds timeout) {
    std::unique_lock lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [this] { return startedUp_; });
}

void DanteWorker::stop() {
    if (!thread_.joinable()) return;
    stopRequested_ = true;
    running_ = false;
    g_wakeSemaphore.release();
    thread_.join();
}

void DanteWorker::workerThread() {
    workerId_ = std::this_thread::get_id();
    t_worker = this;
    startUp();
    while (!stopRequested_)
        turn();
    closeDown();
    t_worker = nullptr;
}

void DanteWorker::startUp() {
    const aud_error result = dapi_new(&root_);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error initialising environment: %s\n", errorName(result));
        root_ = nullptr;
    } else {
        runtime_ = dapi_get_runtime(root_);
        debugPrintf("Created Dante Environment\n");
    }
    if (root_ != nullptr) {
        if (domainClient_ == nullptr) {
            handlerClient_ = std::make_unique<HandlerDomainClient>(dapi_get_domain_handler(root_));
            domainClient_ = handlerClient_.get();
        }
        domainManager_.initDomainManager(domainClient_, settings_.ini);
        configurationManager_.create(root_);
        aud_event_loop* loop = aud_env_get_event_loop(dapi_get_env(root_));
        // The wake signal also wakes the library's select(), so the turn has one wait.
        wakeWatched_ =
            g_wakeSemaphore.descriptor() >= 0 &&
            aud_event_loop_set_socket_callback(loop, g_wakeSemaphore.descriptor(),
                                               AUD_SOCKET_SET_READ, onWakeDescriptor, this,
                                               AUD_SOCKET_CALLBACK_ADD_OR_REPLACE) == AUD_SUCCESS;
        if (settings_.watchInterfaces) {
            interfaceWatch_ = std::make_unique<InterfaceWatch>(loop, [this] {
                refreshAdapterInfo();
                networkChanged_ = true;
            });
            if (interfaceWatch_->status() != AUD_SUCCESS) {
                debugPrintf("Interface changes are not watched: %s\n",
                            errorName(interfaceWatch_->status()));
            }
        }
    }
    refreshAdapterInfo();
    if (root_ != nullptr) {
        if (http_.start) http_.start(root_);
        link_.setNetworksChangedCallback([this] { refreshAdapterInfo(); });
        startConMon();
    }
    debugPrintf("Running main loop\n");
    running_ = true;
    {
        std::lock_guard lock(stateMutex_);
        startedUp_ = true;
    }
    stateChanged_.notify_all();
}

void DanteWorker::closeDown() {
    running_ = false;
    // Every queued request and the message in flight end here, each callback called once.
    api_.clearRequests();
    link_.close();
    connected_ = false;
    if (http_.exit) http_.exit();
    configurationManager_.exit();
    if (browseMade_ && browse_.remove) browse_.remove();
    browseMade_ = false;
    interfaceWatch_.reset();
    if (wakeWatched_) {
        aud_event_loop_set_socket_callback(aud_env_get_event_loop(dapi_get_env(root_)),
                                           g_wakeSemaphore.descriptor(), AUD_SOCKET_SET_READ,
                                           nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        wakeWatched_ = false;
    }
    domainManager_.initDomainManager(nullptr, nullptr);
    domainClient_ = nullptr;
    handlerClient_.reset();
    dapi_delete(root_);
    root_ = nullptr;
    runtime_ = nullptr;
    exited_ = true;
    stateChanged_.notify_all();
}

// ---- The turn ------------------------------------------------------------------------------

void DanteWorker::onWakeDescriptor(int cause, aud_socket, unsigned, void*) {
    if (cause == AUD_CAUSE_FIRED) g_wakeSemaphore.drainDescriptor();
}

void DanteWorker::libraryStep() {
    if (runtime_ == nullptr || !wakeWatched_) {
        g_wakeSemaphore.waitFor(settings_.turnWait);
        if (runtime_ != nullptr) DapiStep(runtime_, std::chrono::milliseconds(0));
        return;
    }
    DapiStep(runtime_, settings_.turnWait);
    // The release that woke the step is taken.
    g_wakeSemaphore.take();
}

void DanteWorker::acknowledgePause() {
    if (!pauseAcknowledged_) {
        {
            std::lock_guard lock(stateMutex_);
            pauseAcknowledged_ = true;
        }
        stateChanged_.notify_all();
    }
    g_wakeSemaphore.waitFor(settings_.turnWait);
}

void DanteWorker::turn() {
    if (pauseRequested_) {
        acknowledgePause();
        return;
    }
    libraryStep();
    if (pauseRequested_) return;
    if (connected_) {
        if (http_.step) http_.step();
        if (!link_.isMessageInFlight() && !api_.requestQueue.empty()) api_.dispatchRequest();
        if (link_.isMessageInFlight()) link_.checkReplyTimeout();
        link_.checkQuietWindow();
    }
    if (interfacesChanged_) {
        refreshBrowseNetworks();
    } else if (connected_) {
        watchService();
    } else if (root_ != nullptr && Clock::now() >= nextReconnect_) {
        startConMon();
    }
    nodeChanged_ = false;
    if (networkChanged_.exchange(false)) browseChanged = true;
}

// ---- Pausing -------------------------------------------------------------------------------

bool DanteWorker::pause(std::chrono::milliseconds timeout) {
    pauseRequested_ = true;
    if (workerId_.load() == std::this_thread::get_id()) return true;
    if (!thread_.joinable()) return true;
    g_wakeSemaphore.release();
    std::unique_lock lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [this] { return pauseAcknowledged_ || exited_; });
}

void DanteWorker::resume() {
    {
        std::lock_guard lock(stateMutex_);
        pauseRequested_ = false;
        pauseAcknowledged_ = false;
    }
    g_wakeSemaphore.release();
}

aud_error DanteWorker::stepLibrary() {
    if (runtime_ == nullptr) return AUD_ERR_NOTCONN;
    return DapiStep(runtime_);
}

// ---- The ConMon link and the service watch -------------------------------------------------

void DanteWorker::setServiceStatus(ServiceStatus status) {
    if (serviceStatus_.exchange(status) == status) return;
    if (const auto callback = serviceStatusCallback.get()) callback(status);
}

void DanteWorker::startConMon() {
    const ServiceStatus before = serviceStatus_;
    if (link_.Start(root_) == AUD_SUCCESS) {
        connected_ = true;
        probeOutstanding_ = false;
        nextProbe_ = Clock::now() + settings_.serviceProbeInterval;
        if (before == ServiceStatus::Absent || before == ServiceStatus::Lost)
            debugPrintf("ConMon service is back: connected again\n");
        setServiceStatus(ServiceStatus::Connected);
        startBrowse();
        return;
    }
    connected_ = false;
    nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    if (before == ServiceStatus::Starting || before == ServiceStatus::Connected) {
        debugPrintf("ConMonAPI Failed connection\n");
        debugPrintf("No ConMon service: running without it, connecting again every %d ms\n",
                    static_cast<int>(settings_.reconnectInterval.count()));
        setServiceStatus(ServiceStatus::Absent);
    }
}

void DanteWorker::serviceGone(ServiceStatus status, const char* why) {
    debugPrintf("ConMon service lost (%s): running without it, connecting again every %d ms\n", why,
                static_cast<int>(settings_.reconnectInterval.count()));
    // The message in flight ends with its time-out reply; queued requests wait for the service.
    link_.close();
    if (browseMade_ && browse_.stop) browse_.stop();
    connected_ = false;
    probeOutstanding_ = false;
    nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    setServiceStatus(status);
}

void DanteWorker::onProbeAnswer(conmon_client*, conmon_client_request_id, aud_error) {
    // Any answer, whatever its result, shows the service is there.
    if (DanteWorker* worker = t_worker) {
        worker->probeOutstanding_ = false;
        worker->nextProbe_ = Clock::now() + worker->settings_.serviceProbeInterval;
    }
}

void DanteWorker::watchService() {
    conmon_client* client = link_.client();
    if (client == nullptr ||
        conmon_client_get_connection_state(client) != CONMON_CLIENT_CONNECTED) {
        serviceGone(ServiceStatus::Lost, "the link has no connection");
        return;
    }
    const Clock::time_point now = Clock::now();
    if (probeOutstanding_) {
        if (now >= probeDeadline_) serviceGone(ServiceStatus::Lost, "the service does not answer");
        return;
    }
    if (now < nextProbe_) return;
    conmon_client_request_id id = nullptr;
    const aud_error result = conmon_client_unsubscribe(
        client, onProbeAnswer, &id, CONMON_CHANNEL_TYPE_KEEPALIVE, kProbeDeviceName);
    if (result == AUD_SUCCESS) {
        probeOutstanding_ = true;
        probeDeadline_ = now + settings_.serviceProbeTimeout;
    } else if (result == AUD_ERR_NOBUFS) {
        nextProbe_ = now + settings_.serviceProbeInterval;  // busy, not gone
    } else {
        serviceGone(ServiceStatus::Lost, errorName(result));
    }
}

// ---- The browse and the interface change ---------------------------------------------------

BrowseNetworks DanteWorker::browseNetworks() const {
    debugPrintf("DanteAPI::setBrowseNetworks()\n");
    BrowseNetworks networks;
    if (!hasPrimaryInterface() && !hasSecondaryInterface()) {
        debugPrintf("No valide networks, using browse defaults\n");
        return networks;
    }
    std::lock_guard lock(adapterMutex_);
    const std::uint32_t primary = adapterTable_.adapterIndex(managerPrimary_);
    networks.interfaceIndexes.push_back(primary);
    debugPrintf("Primary Network Interface Index: %d\n", static_cast<int>(primary));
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
    browseMade_ = true;
    debugPrintf("Finished Browse Initialization\n");
}

void DanteWorker::refreshBrowseNetworks() {
    debugPrintf("DanteAPI::refreshBrowseNetworks()\n");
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
    const std::wstring primary = primaryInterface();
    const std::wstring secondary = secondaryInterface();
    if (configurationManager_.setInterfaces(primary, secondary) != AUD_SUCCESS) {
        debugPrintf("!! Error setting the interfaces. Restarting !!\n");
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
    refreshAdapterInfo();
    if (link_.Start(root_) == AUD_SUCCESS) {
        connected_ = true;
        probeOutstanding_ = false;
        nextProbe_ = Clock::now() + settings_.serviceProbeInterval;
        setServiceStatus(ServiceStatus::Connected);
        if (!browseMade_) {
            startBrowse();
        } else if (browse_.start) {
            const aud_error result = browse_.start(root_, browseNetworks());
            if (result != AUD_SUCCESS)
                debugPrintf("Error starting browse: %s\n", errorName(result));
        }
    } else {
        nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    }
    interfacesChanged_ = false;
}

void DanteWorker::onBrowseNodeChanged() {
    debugPrintf("Browse Node Changed\n");
    nodeChanged_ = true;
    g_wakeSemaphore.release();
}

void DanteWorker::onBrowseNetworkChanged() {
    debugPrintf("Browse Network Changed\n");
    refreshAdapterInfo();
    networkChanged_ = true;
    g_wakeSemaphore.release();
}

// ---- Interfaces ----------------------------------------------------------------------------

void DanteWorker::setInterfaces(const std::wstring& primary, const std::wstring& secondary,
                                bool apply) {
    debugPrintf("DanteAPI::setInterfaces\n");
    debugPrintf("Primary Name: %s\n", toAnsi(primary).c_str());
    debugPrintf("Secondary Name: %s\n", toAnsi(secondary).c_str());
    {
        std::lock_guard lock(adapterMutex_);
        primary_ = primary == kNoneAdapterName ? std::wstring() : primary;
        secondary_ = secondary == kNoneAdapterName ? std::wstring() : secondary;
    }
    if (apply) {
        interfacesChanged_ = true;
        g_wakeSemaphore.release();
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
    const AdapterTable table = AdapterTable::build(names, settings_.systemAdapters());
    table.print();
    const std::wstring& primary = table.friendlyName(managerPrimary);
    const std::wstring& secondary = table.friendlyName(managerSecondary);
    {
        std::lock_guard lock(adapterMutex_);
        adapterTable_ = table;
    }
    setInterfaces(primary, secondary, false);
    adapterTableChanged = true;
}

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

bool DanteWorker::hasPrimaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.findAdapter(managerPrimary_) + 1 < adapterTable_.size();
}

bool DanteWorker::hasSecondaryInterface() const {
    std::lock_guard lock(adapterMutex_);
    return adapterTable_.findAdapter(managerSecondary_) + 1 < adapterTable_.size();
}
