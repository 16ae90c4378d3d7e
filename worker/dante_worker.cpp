#include "worker/dante_worker.h"

#include <utility>

#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_trace.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_event_loop.h"
#include "settings/trace.h"
#include "worker/interface_watch.h"

DanteWorker::DanteWorker(DanteAPI& api, ConMonAPI& link, Settings settings)
    : api_(api),
      link_(link),
      settings_(std::move(settings)),
      configurationManager_(settings_.configurationManager) {
    // The waits for the configuration manager end with a stop, so stop() joins within a step.
    configurationManager_.setAbandon([this] { return stopRequested_.load(); });
}

DanteWorker::~DanteWorker() {
    stop();
}

// ---- Life ----------------------------------------------------------------------------------

void DanteWorker::start() {
    if (thread_.joinable()) return;
    stopRequested_ = false;
    exited_ = false;
    {
        // Under the lock with the pauses' count: a pause that found the thread not started is
        // counted before the thread looks at the count.
        std::lock_guard lock(stateMutex_);
        startedUp_ = false;
        threadStarted_ = true;
    }
    thread_ = std::thread([this] { workerThread(); });
}

bool DanteWorker::waitUntilRunning(std::chrono::milliseconds timeout) {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_for(lock, timeout, [this] { return startedUp_ || exited_; });
    return startedUp_;
}

void DanteWorker::stop() {
    const bool onWorker = workerId_.load() == std::this_thread::get_id();
    if (!onWorker && !thread_.joinable()) return;
    stopRequested_ = true;
    running_ = false;
    link_.abandonWaits();
    api_.g_wakeSemaphore.release();
    // The worker cannot wait for itself: it closes down after this turn.
    if (onWorker) return;
    thread_.join();
    workerId_ = std::thread::id{};
    std::lock_guard lock(stateMutex_);
    threadStarted_ = false;
}

void DanteWorker::workerThread() {
    workerId_ = std::this_thread::get_id();
    if (waitForEarlyPauses()) {
        startUp();
        while (!stopRequested_)
            turn();
    }
    closeDown();
}

bool DanteWorker::waitForEarlyPauses() {
    while (pauseRequested_ && !stopRequested_)
        acknowledgePause();
    return !stopRequested_;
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
        dante_domain_handler* handler = dapi_get_domain_handler(root_);
        if (settings_.domainManagerTrust)
            dante_domain_handler_set_trust_settings(handler, *settings_.domainManagerTrust);
        if (settings_.domainManagerDiscovery)
            dante_domain_handler_set_discovery_settings(handler, *settings_.domainManagerDiscovery);
        if (domainClient_ == nullptr) {
            handlerClient_ = std::make_unique<HandlerDomainClient>(handler);
            domainClient_ = handlerClient_.get();
        }
        domainManager_.initDomainManager(domainClient_, settings_.ini);
        configurationManager_.create(root_);
        aud_event_loop* loop = aud_env_get_event_loop(dapi_get_env(root_));
        // The wake signal also wakes the library's select(), so the turn has one wait.
        wakeWatched_ =
            api_.g_wakeSemaphore.descriptor() >= 0 &&
            aud_event_loop_set_socket_callback(loop, api_.g_wakeSemaphore.descriptor(),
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
        // A lost service is handled on the worker's next turn, at once.
        link_.setServiceLostCallback([&wake = api_.g_wakeSemaphore] { wake.release(); });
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
    // A pause may be held still (a stop from another thread): nothing that work under it may
    // use is closed or freed until that work is done, and work after it finds it gone.
    std::unique_lock held(libraryObjectsLock_);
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
                                           api_.g_wakeSemaphore.descriptor(), AUD_SOCKET_SET_READ,
                                           nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        wakeWatched_ = false;
    }
    domainManager_.initDomainManager(nullptr, nullptr);
    domainClient_ = nullptr;
    handlerClient_.reset();
    dapi_delete(root_);
    root_ = nullptr;
    runtime_ = nullptr;
    held.unlock();
    {
        // Under the lock, so a thread about to wait for a pause sees it.
        std::lock_guard lock(stateMutex_);
        exited_ = true;
    }
    stateChanged_.notify_all();
}

// ---- The turn ------------------------------------------------------------------------------

void DanteWorker::onWakeDescriptor(int cause, aud_socket, unsigned, void* context) {
    if (cause == AUD_CAUSE_FIRED)
        static_cast<DanteWorker*>(context)->api_.g_wakeSemaphore.drainDescriptor();
}

void DanteWorker::libraryStep() {
    if (runtime_ == nullptr || !wakeWatched_) {
        api_.g_wakeSemaphore.waitFor(settings_.turnWait);
        if (runtime_ != nullptr) DapiStep(runtime_, std::chrono::milliseconds(0));
        return;
    }
    DapiStep(runtime_, settings_.turnWait);
    // The release that woke the step is taken.
    api_.g_wakeSemaphore.take();
}

void DanteWorker::acknowledgePause() {
    bool acknowledged = false;
    {
        // Under the lock: a request withdrawn meanwhile is not acknowledged.
        std::lock_guard lock(stateMutex_);
        if (pauseHolds_ > 0 && !pauseAcknowledged_) {
            pauseAcknowledged_ = true;
            acknowledged = true;
        }
    }
    if (acknowledged) stateChanged_.notify_all();
    api_.g_wakeSemaphore.waitFor(settings_.turnWait);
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
        link_.retryRegistrations();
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
    {
        std::lock_guard lock(stateMutex_);
        ++pauseHolds_;
        pauseRequested_ = true;
        // Not started: the worker, once started, stays out of the library until the resume.
        if (!threadStarted_) return true;
    }
    if (workerId_.load() == std::this_thread::get_id()) return true;
    api_.g_wakeSemaphore.release();
    std::unique_lock lock(stateMutex_);
    const auto pausedOrEnded = [this] { return pauseAcknowledged_ || exited_; };
    // Its start-up and its long waits keep the worker in the library for seconds: no use
    // waiting for them.
    stateChanged_.wait_for(lock, timeout,
                           [&] { return pausedOrEnded() || !startedUp_ || inLongWait_; });
    if (pausedOrEnded()) return true;
    // The worker did not come out in time: this request is withdrawn, so that it goes on.
    releaseHoldLocked();
    return false;
}

void DanteWorker::setInLongWait(bool inLongWait) {
    {
        std::lock_guard lock(stateMutex_);
        inLongWait_ = inLongWait;
    }
    stateChanged_.notify_all();
}

void DanteWorker::resume() {
    {
        std::lock_guard lock(stateMutex_);
        releaseHoldLocked();
    }
    api_.g_wakeSemaphore.release();
}

void DanteWorker::releaseHoldLocked() {
    if (pauseHolds_ > 0) --pauseHolds_;
    if (pauseHolds_ > 0) return;
    pauseRequested_ = false;
    pauseAcknowledged_ = false;
}
