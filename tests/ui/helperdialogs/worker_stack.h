// The communication stack of a running program for the helper dialogs' tests and benchmark:
// the stand-in ConMon service with simulated Harbrook devices, a Dante root handle, the ConMon
// link and the request side, and a worker thread that started the link and drives it (one
// library step, the dispatch of the next request, the reply and quiet-window checks) until the
// stack is destroyed. g_danteApi is the stack's while it exists.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/dapi_step.h"
#include "comm/dante_api.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"

class WorkerStack {
public:
    // Shorter waits than the program's: a device that does not answer is given up well within
    // a test's wait (three transmissions), yet a reply delayed by a loaded machine (sanitizer
    // builds, parallel test programs) still counts; a worker held for ever is given up after
    // 3 s.
    static ConMonAPI::Settings quickSettings() {
        ConMonAPI::Settings settings;
        settings.replyTimeout = std::chrono::milliseconds(2000);
        settings.subscribeTimeout = std::chrono::milliseconds(2000);
        settings.heldWorkerLimit = std::chrono::milliseconds(3000);
        return settings;
    }

    // The start's waits for the stand-in service, which always answers: as long as a loaded
    // machine may take to run it (the program's 2 s for the connection and 3 s for the
    // registrations can run out beside busy cores, and the stack never starts).
    static constexpr std::chrono::milliseconds kStartWait{60000};

    explicit WorkerStack(ConMonAPI::Settings settings = quickSettings()) {
        aud_platform_init();
        service.start();
        dapi_new(&root);
        settings.serverPort = service.port();
        settings.connectTimeout = std::max(settings.connectTimeout, kStartWait);
        settings.registrationTimeout = std::max(settings.registrationTimeout, kStartWait);
        link = std::make_unique<ConMonAPI>(settings);
        api.setMessageLink(link.get());
        g_danteApi = &api;
        worker_ = std::thread([this] {
            const bool started = link->Start(root) == AUD_SUCCESS;
            {
                std::lock_guard lock(startMutex_);
                started_ = started;
                ready_ = true;
            }
            startDone_.notify_all();
            while (!stop_)
                turn();
        });
        // The start ends by its two waits, each over within the longer of its time and
        // kHeldWorkerLimit on the clock. This thread asks for no CPU meanwhile (the worker and
        // the service need it on a loaded machine).
        const std::chrono::milliseconds eachWait =
            std::max<std::chrono::milliseconds>(kStartWait, kHeldWorkerLimit);
        std::unique_lock lock(startMutex_);
        startDone_.wait_for(lock, 3 * eachWait, [this] { return ready_; });
    }

    ~WorkerStack() {
        stop_ = true;
        worker_.join();
        g_danteApi = nullptr;
        link->close();
        link.reset();
        devices.clear();
        dapi_delete(root);
        service.stop();
    }

    WorkerStack(const WorkerStack&) = delete;
    WorkerStack& operator=(const WorkerStack&) = delete;

    bool started() const {
        std::lock_guard lock(startMutex_);
        return started_;
    }

    SimulatedDevice& addDevice(const std::wstring& name, const std::wstring& model,
                               FirmwareVersion firmware = {2, 1, 0},
                               std::uint32_t capabilities = 0) {
        SimulatedDevice::Config config;
        config.name = name;
        config.model = model;
        config.facts.firmware = firmware;
        config.facts.capabilities = capabilities;
        devices.push_back(std::make_unique<SimulatedDevice>(service, config));
        return *devices.back();
    }

    ConMonStandIn service;
    // While set, the worker takes no turn (a long turn of its own, or a pause another holds).
    std::atomic<bool> held{false};
    // Sets `held` and waits (at most 10 s) until the worker has ended the turn it was in, so
    // nothing asked from now on runs before `held` is cleared.
    bool hold() {
        held = true;
        heldTurn_ = false;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!heldTurn_) {
            if (std::chrono::steady_clock::now() > bound) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    dapi_handle* root = nullptr;
    std::unique_ptr<ConMonAPI> link;
    DanteAPI api;
    std::vector<std::unique_ptr<SimulatedDevice>> devices;

private:
    void turn() {
        if (held) {
            heldTurn_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        DapiStep(dapi_get_runtime(root), std::chrono::milliseconds(1));
        if (!link->isMessageInFlight() && !api.requestQueue.empty()) api.dispatchRequest();
        if (link->isMessageInFlight()) link->checkReplyTimeout();
        link->checkQuietWindow();
    }

    std::thread worker_;
    // The link's start: whether it has ended, and whether it succeeded.
    mutable std::mutex startMutex_;
    std::condition_variable startDone_;
    bool ready_ = false;
    bool started_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> heldTurn_{false};  // the worker has seen `held` at the start of a turn
};
