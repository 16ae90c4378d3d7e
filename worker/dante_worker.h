#pragma once

// DanteWorker: the Dante worker thread (DanteWorker::workerThread). The Dante library is
// single-threaded; this thread owns the Dante environment and drives its event loop. It creates
// the environment, the Domain Manager link, the configuration-manager link, the adapter table,
// the HTTP-API discovery, the ConMon link and the browse, then loops: the library's sockets and
// timers, one step of the HTTP-API discovery, the next queued request when no message is in
// flight, the reply deadline and the quiet window, and a change of the Dante interfaces.
//
// Each turn waits at most 30 ms, and its one wait is the library's select(), which also watches
// the wake signal (the request side's g_wakeSemaphore): a queued request and a device's reply
// are both handled the moment they come. The library is stepped also while the ConMon link is
// down (the configuration manager and the interface watch live on it); requests go out only
// while it is up.
//
// The program outlives the local ConMon service: absent at start, or lost later (the link
// reports the service lost or no connection), the worker says
// so in the trace and in serviceStatus(), keeps the queued requests, and connects again every
// reconnect interval until the service is back.
//
// Other threads: pause() (the window's reads of the browse, the Domain Manager dialogs) returns
// once the worker has acknowledged it and is outside the library, or refuses after a short
// bound, at once while the worker is in a long wait of its own (its start-up, an interface
// switch, connecting to the ConMon service); setInterfaces() asks for an interface change; the
// adapter table and the selected names are guarded by one lock. The worker itself never waits
// for the window (its notices to the window are posted).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/callback_slot.h"
#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "dante/root/dapi_handle.h"
#include "settings/ini_store.h"
#include "settings/trace.h"
#include "worker/adapter_table.h"
#include "worker/conmon_mon_api.h"
#include "worker/domain_manager_client.h"
#include "worker/domain_manager_link.h"
#include "worker/recursive_timed_lock.h"

class InterfaceWatch;

// The networks the browse runs on: none selected means the library's defaults.
struct BrowseNetworks {
    std::vector<std::uint32_t> interfaceIndexes;  // primary first
};

// The Dante browse, built elsewhere. Each runs on the worker; any may be left empty.
struct BrowseHooks {
    // Makes the browse when there is none and starts it on the networks; 0 or the error.
    std::function<aud_error(dapi_handle* root, const BrowseNetworks& networks)> start;
    std::function<void()> stop;    // stops it, keeping it for a later start
    std::function<void()> remove;  // deletes it
};

// The HTTP-API device discovery, built elsewhere. Each runs on the worker.
struct HttpDiscoveryHooks {
    std::function<void(dapi_handle* root)> start;  // the DNS-SD browse of "_http._tcp"
    std::function<void()> step;                    // one pipeline step per turn
    std::function<void()> exit;
};

class DanteWorker {
public:
    // Where the ConMon service stands, for the trace and the status line.
    enum class ServiceStatus : int {
        Starting = 0,   // not tried yet
        Connected = 1,  // the ConMon link is up
        Absent = 2,     // no service at start; connecting again
        Lost = 3,       // the service went away; connecting again
    };

    struct Settings {
        ConMonMonAPI::Settings configurationManager;
        std::chrono::milliseconds turnWait{30};
        std::chrono::milliseconds reconnectInterval{2000};
        // The system's adapters (tests give a list of their own).
        std::function<std::vector<SystemAdapter>()> systemAdapters = readSystemAdapters;
        // Watch the kernel's link and address changes (netlink) and rebuild the table.
        bool watchInterfaces = true;
        IniStore* ini = nullptr;  // the INI store (section "ddm"); none: defaults
        // The Domain Manager client's trust material and discovery (DNS server, search domain,
        // times); none: the shipped trust settings and the system resolver.
        std::optional<TlsTrustSettings> domainManagerTrust;
        std::optional<ddm_discovery_settings> domainManagerDiscovery;
    };

    DanteWorker(DanteAPI& api, ConMonAPI& link, Settings settings);
    ~DanteWorker();
    DanteWorker(const DanteWorker&) = delete;
    DanteWorker& operator=(const DanteWorker&) = delete;

    // The seams of the parts built elsewhere; set before start().
    void setBrowseHooks(BrowseHooks hooks) { browse_ = std::move(hooks); }
    void setHttpDiscoveryHooks(HttpDiscoveryHooks hooks) { http_ = std::move(hooks); }
    // The Domain Manager client; none: the root handle's domain handler.
    void setDomainManagerClient(DomainManagerClient* client) { domainClient_ = client; }

    // Starts the thread. A pause held then keeps the worker from starting up until it ends (or
    // a stop comes). waitUntilRunning() returns once the start-up is over (false after the
    // time-out, or at once when the worker ended without one).
    void start();
    bool waitUntilRunning(std::chrono::milliseconds timeout);
    // Clears running and waits for exited; every queued request and the message in flight are
    // ended (each callback called once). The waits on the ConMon link end at once
    // (ConMonAPI::abandonWaits), so neither a connect to a service that does not answer nor
    // another thread's subscription keeps the stop. On the worker itself it only asks: the
    // worker closes down after its turn, and the owner's stop joins it.
    void stop();

    // The bound of a wait for a result that the worker's turns bring (ConMonAPI::workerWait): a
    // hold of the worker is no time of it.
    RunTimeWait resultWait(std::chrono::milliseconds timeout) const {
        return link_.workerWait(timeout);
    }

    // The thread procedure.
    void workerThread();

    // --- Flags (atomic, any thread) ---
    bool isRunning() const { return running_; }
    bool hasExited() const { return exited_; }
    bool isConnected() const { return connected_; }
    ServiceStatus serviceStatus() const { return serviceStatus_; }
    // Set when the browse reported a network change; polled and cleared by the main dialog.
    std::atomic<bool> browseChanged{false};
    // Set after every rebuild of the adapter table; read and cleared by the interfaces dialog.
    std::atomic<bool> adapterTableChanged{false};

    // How long the window waits for the worker to pause: a turn of the worker is some 30 ms,
    // and a loaded machine may keep a ready thread from its CPU for a while; a longer wait is a
    // long wait of the worker's own, which the window does not share.
    static constexpr std::chrono::milliseconds kPauseTimeout{500};

    // Pausing (the window's reads of the browse, the Domain Manager dialogs): pause() returns
    // true once the worker is outside the library, and at once when its thread is not started
    // (it then starts up only after the resume) or has ended; the worker stays out until every
    // successful pause has had its resume() (pauses nest: a read while a dialog holds the
    // worker does not let it go). After the time-out, or at once while the worker is starting up
    // or in a long wait of its own, pause() returns false and withdraws its request, so the
    // worker goes on and no resume() is due. On
    // the worker itself it only sets the hold.
    bool pause(std::chrono::milliseconds timeout = kPauseTimeout);
    void resume();
    bool isPaused() const { return pauseAcknowledged_; }
    // The worker's close-down holds this lock from its first step to its last: whatever it
    // closes or frees (the requests, the ConMon link, the HTTP-API discovery, the configuration
    // manager, the browse, the Domain Manager client, the root handle), work holding the lock
    // (whileWorkerPaused, on any path) finds in place or gone, never being closed, and a stop
    // waits for the work under way. The work neither waits for the worker, nor stops it, nor
    // keeps the lock past it. Taken by the thread that holds it at once, by another once it is free
    // before the deadline; not owned after it.
    std::unique_lock<RecursiveTimedLock> lockLibraryObjects(
        RecursiveTimedLock::Clock::time_point deadline) {
        return std::unique_lock(libraryObjectsLock_, deadline);
    }

    // --- Interfaces ---
    // Stores the selected names ("None" as empty); with apply the worker switches to them on
    // its next turn.
    void setInterfaces(const std::wstring& primary, const std::wstring& secondary, bool apply);
    std::wstring primaryInterface() const;
    std::wstring secondaryInterface() const;
    // Rebuilds the adapter table from the manager's interfaces and the system's adapters
    // (any thread; off the worker with the manager's interfaces as last read).
    void refreshAdapterInfo();
    AdapterTable adapterTable() const;
    std::wstring adapterFriendlyName(const std::wstring& name) const;
    std::uint32_t adapterIndex(const std::wstring& name) const;
    bool hasPrimaryInterface() const;
    bool hasSecondaryInterface() const;

    // The browse's change callbacks (on the worker, inside the library step).
    void onBrowseNodeChanged();
    void onBrowseNetworkChanged();

    DomainManagerLink& domainManager() { return domainManager_; }
    dapi_handle* root() const { return root_; }

    // Called on the worker whenever serviceStatus() changes (the main dialog's status line, the
    // device manager re-subscribing devices after a reconnect).
    CallbackSlot<std::function<void(ServiceStatus)>> serviceStatusCallback;

private:
    using Clock = std::chrono::steady_clock;

    // The thread's start: a pause granted before it keeps the worker out of the library until
    // the pause ends; false when a stop came meanwhile.
    bool waitForEarlyPauses();
    void startUp();
    void closeDown();
    void turn();
    // The turn's one wait while the link is up: the library's step, woken by the wake signal.
    void libraryStep();
    void startConMon();
    void startBrowse();
    BrowseNetworks browseNetworks() const;
    void refreshBrowseNetworks();
    void watchService();
    // The link is closed and tried again after `reconnectAfter`.
    void serviceGone(ServiceStatus status, const char* why, Clock::duration reconnectAfter);
    void setServiceStatus(ServiceStatus status);
    void acknowledgePause();
    void releaseHoldLocked();  // one pause ended (stateMutex_ held)
    // Marks, for its scope, a wait of the worker that may last seconds (connecting to the
    // ConMon service, an interface switch): pauses asked meanwhile are refused at once.
    class LongWait {
    public:
        explicit LongWait(DanteWorker& worker) : worker_(worker) { worker_.setInLongWait(true); }
        ~LongWait() { worker_.setInLongWait(false); }
        LongWait(const LongWait&) = delete;
        LongWait& operator=(const LongWait&) = delete;

    private:
        DanteWorker& worker_;
    };
    void setInLongWait(bool inLongWait);
    static void onWakeDescriptor(int cause, aud_socket socket, unsigned setIndex, void* context);

    DanteAPI& api_;
    ConMonAPI& link_;
    const Settings settings_;
    BrowseHooks browse_;
    HttpDiscoveryHooks http_;
    DomainManagerClient* domainClient_ = nullptr;

    // The library and its clients, on the worker.
    dapi_handle* root_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    std::unique_ptr<HandlerDomainClient> handlerClient_;
    ConMonMonAPI configurationManager_;
    DomainManagerLink domainManager_;
    std::unique_ptr<InterfaceWatch> interfaceWatch_;
    bool browseMade_ = false;
    bool wakeWatched_ = false;

    std::thread thread_;
    // Set by start() and cleared once stop() has joined (stateMutex_).
    bool threadStarted_ = false;
    RecursiveTimedLock libraryObjectsLock_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> exited_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> interfacesChanged_{false};
    std::atomic<bool> nodeChanged_{false};
    std::atomic<bool> networkChanged_{false};
    std::atomic<ServiceStatus> serviceStatus_{ServiceStatus::Starting};

    // Pausing, and the end of the start-up.
    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    std::atomic<bool> pauseRequested_{false};
    std::atomic<bool> pauseAcknowledged_{false};
    int pauseHolds_ = 0;       // pauses not yet resumed or withdrawn (stateMutex_)
    bool inLongWait_ = false;  // stateMutex_
    bool startedUp_ = false;
    std::atomic<std::thread::id> workerId_{};

    // When the link is tried again while the ConMon service is away.
    Clock::time_point nextReconnect_{};

    // The adapter table and the selected names.
    mutable std::mutex adapterMutex_;
    AdapterTable adapterTable_;
    std::vector<std::wstring> managerInterfaces_;
    std::wstring managerPrimary_;
    std::wstring managerSecondary_;
    std::wstring primary_;
    std::wstring secondary_;
};

// The trace name of a service status.
const char* serviceStatusName(DanteWorker::ServiceStatus status);

// Runs `work` with the worker out of the library and its library objects locked
// (lockLibraryObjects), all within `timeout`: when the caller already holds a pause, with only
// the lock taken; otherwise between a pause(timeout) and its resume() (which holds at once
// when the worker's thread is not started or has ended; its start-up counts as a long wait).
// When the worker did not pause in time, or the lock stays taken past the time (a close-down
// under way, another thread's work), `work` does not run (it would touch the library beside the
// worker, or what the close-down frees) and the result is none.
template <typename Work>
auto whileWorkerPaused(DanteWorker& worker, Work work, bool alreadyPaused = false,
                       std::chrono::milliseconds timeout = DanteWorker::kPauseTimeout)
    -> std::optional<decltype(work())> {
    const auto deadline = RecursiveTimedLock::Clock::now() + timeout;
    if (!alreadyPaused && !worker.pause(timeout)) {
        debugPrintf(
            "!! The Dante worker did not pause in time: the Dante library is not used now\n");
        return std::nullopt;
    }
    struct Resume {
        DanteWorker* worker;
        ~Resume() {
            if (worker != nullptr) worker->resume();
        }
    } resume{alreadyPaused ? nullptr : &worker};
    const auto held = worker.lockLibraryObjects(deadline);
    if (!held.owns_lock()) {
        debugPrintf(
            "!! The Dante worker's library objects stayed in use (its close-down, or other "
            "work): the Dante library is not used now\n");
        return std::nullopt;
    }
    return work();
}
