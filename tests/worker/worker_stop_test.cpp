// The worker's stop and start beside work that other threads run under a pause: what the work
// uses stays until it ends, whichever way it holds the worker; a worker started while a pause
// is held starts up only once it ends; a stop asked on the worker itself ends it without
// waiting for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "dante/conmon/conmon_client.h"
#include "tests/worker/worker_test_support.h"
#include "worker/dante_browse.h"
#include "worker/dante_services.h"

namespace {

using namespace std::chrono_literals;
using workertest::eventually;

// How long work under a pause gives a stop to run its course beside it, were it not held back.
constexpr auto kStopsCourse = 300ms;

class WorkerStopTest : public workertest::PeeredWorkerTest {
protected:
    // The worker's owner and the browse, the worker not started.
    void makeServices() {
        services = std::make_unique<DanteServices>(peerSettings());
        browse = std::make_unique<DanteBrowse>(worker());
        worker().setBrowseHooks(browse->hooks());
    }

    std::unique_ptr<DanteBrowse> browse;
};

// Work under a pause, held by the work's own call or before it, while another thread stops the
// worker: the Domain Manager client (the root handle's domain handler), the browse and the
// ConMon client it uses stay in place until it ends, and work after the stop finds them gone.
TEST_F(WorkerStopTest, WhatWorkUnderAPauseUsesStaysUntilItEnds) {
    struct Case {
        const char* name;
        bool heldBefore;  // the pause is taken before the work, which runs as already paused
    };
    for (const Case c : {Case{"pause of its own", false}, Case{"pause held before", true}}) {
        SCOPED_TRACE(c.name);
        makeServices();
        ASSERT_TRUE(services->start());
        ASSERT_TRUE(eventually([&] { return worker().isConnected(); }));
        std::thread stopper;
        const auto work = [&] {
            const DomainManagerClient* client = worker().domainManager().client();
            db_browse* made = browse->browse();
            conmon_client* conmon = services->link().client();
            if (client == nullptr || made == nullptr || conmon == nullptr) return false;
            stopper = std::thread([&] { services->stop(); });
            eventually([&] { return worker().hasExited() || services->link().client() != conmon; },
                       kStopsCourse);
            client->state();
            db_browse_get_tree(made);
            conmon_client_get_dante_device_name(conmon);
            return !worker().hasExited() && services->link().client() == conmon;
        };
        if (c.heldBefore) {
            ASSERT_TRUE(worker().pause());
        }
        EXPECT_EQ(whileWorkerPaused(worker(), work, c.heldBefore), true);
        if (c.heldBefore) worker().resume();
        stopper.join();
        EXPECT_TRUE(worker().hasExited());
        EXPECT_EQ(whileWorkerPaused(worker(),
                                    [&] {
                                        return worker().domainManager().client() == nullptr &&
                                               browse->browse() == nullptr &&
                                               services->link().client() == nullptr;
                                    }),
                  true);
        services.reset();
    }
}

// A pause taken before the worker's thread starts holds at once; the worker then starts up only
// once the pause ends, and a stop meanwhile ends it without a start-up.
TEST_F(WorkerStopTest, AWorkerStartedDuringAPauseStartsUpOnlyOnceItEnds) {
    struct Case {
        const char* name;
        bool stopDuringThePause;
    };
    for (const Case c : {Case{"resumed", false}, Case{"stopped", true}}) {
        SCOPED_TRACE(c.name);
        makeServices();
        std::atomic<bool> startingUp{false};
        worker().setHttpDiscoveryHooks({[&](dapi_handle*) { startingUp = true; }, {}, {}});
        ASSERT_TRUE(worker().pause());
        worker().start();
        const std::optional<bool> besideTheWork = whileWorkerPaused(
            worker(),
            [&] {
                eventually([&] { return startingUp.load(); }, kStopsCourse);
                return startingUp.load();
            },
            true);
        EXPECT_EQ(besideTheWork, false);
        if (c.stopDuringThePause) {
            services->stop();
            worker().resume();
            EXPECT_FALSE(startingUp);
            EXPECT_TRUE(worker().hasExited());
        } else {
            worker().resume();
            EXPECT_TRUE(worker().waitUntilRunning(10s));
            EXPECT_TRUE(startingUp);
        }
        services.reset();
    }
}

// A stop asked on the worker (here in a step of its turn) does not wait for the worker: the
// turn goes on, the worker closes down, and its owner's stop then joins it.
TEST_F(WorkerStopTest, AStopAskedOnTheWorkerEndsItWithoutWaitingForItself) {
    makeServices();
    std::atomic<bool> stopAsked{false};
    worker().setHttpDiscoveryHooks({{},
                                    [&] {
                                        if (stopAsked.exchange(true)) return;
                                        worker().stop();
                                    },
                                    {}});
    ASSERT_TRUE(services->start());
    EXPECT_TRUE(eventually([&] { return worker().hasExited(); }));
    services->stop();
    EXPECT_TRUE(worker().hasExited());
}

}  // namespace
