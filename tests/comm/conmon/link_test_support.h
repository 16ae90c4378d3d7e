// The whole device-communication stack against the stand-in ConMon service and simulated
// Harbrook devices: a Dante root handle, the ConMon link started on the test thread (which
// then plays the worker), the request side (DanteAPI) sending through it, and a clock the test
// moves on, so reply time-outs and quiet windows pass only when the test says so.
//
// Each turn does what the worker does: one library step (its wait capped at 20 ms), the
// dispatch of the next request when none is in flight, the reply time-out check and the quiet
// window check. Loops of turns are bounded and end as soon as what they wait for has happened.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/dante_api.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "models/model_factory.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "settings/current_device.h"

namespace commtest {

inline constexpr int kHotMic = 11;  // a system setting of the M614

// A steady clock that the test can move forward.
class TestClock {
public:
    std::chrono::steady_clock::time_point now() const {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(offsetMs_.load());
    }
    void advance(std::chrono::milliseconds step) { offsetMs_ += step.count(); }

private:
    std::atomic<std::int64_t> offsetMs_{0};
};

// One message a callback received.
struct Received {
    std::wstring deviceName;
    int kind = -1;
    std::vector<std::uint8_t> bytes;

    int responseCode() const { return bytes.size() > 2 && (bytes[1] & 0x80) != 0 ? bytes[2] : -1; }
};

class LinkFixture : public ::testing::Test {
protected:
    static constexpr int kMaxTurns = 200;
    static constexpr std::chrono::milliseconds kTurnWait{20};
    static constexpr std::chrono::milliseconds kReplyTimeout{7000};
    static constexpr std::chrono::milliseconds kQuietPeriod{2000};

    void SetUp() override {
        ASSERT_EQ(aud_platform_init(), AUD_SUCCESS);
        ASSERT_TRUE(service.isOpen());
        service.start();
        ASSERT_EQ(dapi_new(&root), AUD_SUCCESS);
        link = std::make_unique<ConMonAPI>(settings());
        api.setMessageLink(link.get());
        g_danteApi = &api;
    }

    void TearDown() override {
        g_danteApi = nullptr;
        if (link) {
            // The tests' callbacks capture their locals: none may run while the link closes.
            link->g_messageCallback.set({});
            link->g_secondaryMessageCallback.set({});
            link->g_subscriptionLostCallback.set({});
            link->g_traceCallback.set({});
            link->close();
        }
        link.reset();
        devices.clear();
        dapi_delete(root);
        service.stop();
    }

    // The start waits for the stand-in service, which always answers, as long as a loaded
    // machine may take to run it: the program's 2 s for the connection and 3 s for the
    // registrations can run out beside busy cores. A test of a start that fails sets its own.
    ConMonAPI::Settings settings() {
        ConMonAPI::Settings settings;
        settings.serverPort = service.port();
        settings.clock = [this] { return clock.now(); };
        settings.connectTimeout = std::chrono::seconds(60);
        settings.registrationTimeout = std::chrono::seconds(60);
        return settings;
    }

    void start() { ASSERT_EQ(link->Start(root), AUD_SUCCESS); }

    SimulatedDevice& addDevice(const wchar_t* name, const wchar_t* model = L"614") {
        SimulatedDevice::Config config;
        config.name = name;
        config.model = model;
        devices.push_back(std::make_unique<SimulatedDevice>(service, config));
        return *devices.back();
    }

    // The program's object of a simulated device, protocol verified unless told otherwise.
    DevicePtr programDevice(const SimulatedDevice& device, bool verified = true) {
        DevicePtr made = createDeviceModel(device.identity());
        g_currentDevice = nullptr;  // the test thread decodes into named devices only
        if (made) made->protocolSupported = verified;
        return made;
    }

    // One worker turn.
    void turn() {
        DapiStep(dapi_get_runtime(root), kTurnWait);
        if (!link->isMessageInFlight() && !api.requestQueue.empty()) api.dispatchRequest();
        if (link->isMessageInFlight()) link->checkReplyTimeout();
        link->checkQuietWindow();
    }

    bool runUntil(const std::function<bool()>& done, int maxTurns = kMaxTurns) {
        for (int i = 0; i < maxTurns; ++i) {
            if (done()) return true;
            turn();
        }
        return done();
    }

    // A few turns, for checking that something does not happen.
    void settle(int turns = 5) {
        for (int i = 0; i < turns; ++i)
            turn();
    }

    // A callback that records what it receives into `into`.
    static DeviceMessageCallback recordInto(std::vector<Received>& into) {
        return [&into](const std::wstring& name, int kind, const HBMsgPacket& packet) {
            into.push_back({name, kind, {packet.bytes().begin(), packet.bytes().end()}});
        };
    }

    // Runs the request kind for the device with a callback that records the reply.
    DeviceRequest request(int kind, const SimulatedDevice& device,
                          HarbrookDevice* object = nullptr) {
        DeviceRequest made;
        made.kind = kind;
        made.identity = device.identity();
        made.device = object;
        made.callback = recordInto(replies);
        return made;
    }

    TestClock clock;
    ConMonStandIn service;
    dapi_handle* root = nullptr;
    std::unique_ptr<ConMonAPI> link;
    DanteAPI api;
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::vector<Received> replies;
};

}  // namespace commtest
