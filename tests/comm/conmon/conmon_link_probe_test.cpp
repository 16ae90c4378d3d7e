// Probes on the ConMon link: devices that answer nothing, asked again and again as their
// windows do, hold the one message in flight for one reply wait at a time and never before
// another device's requests.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/device_requests.h"
#include "comm/vendor_message_ids.h"
#include "tests/comm/conmon/link_test_support.h"
#include "tests/comm/packet_test_support.h"

namespace commtest {
namespace {

using Fault = SimulatedDevice::Fault;

class ConMonProbeTest : public LinkFixture {
protected:
    // The clock moves on by this much in a turn while a silent device's probe is in flight,
    // and only then: the answering device's exchanges take no time of the test's clock, however
    // slowly the machine runs them.
    static constexpr std::chrono::milliseconds kStep{1000};
    static constexpr int kMaxProbeTurns = 600;

    // A device that answers none of its vendor messages, subscribed, with its program object.
    void addSilentDevice(const std::wstring& name) {
        SimulatedDevice& device = addDevice(name.c_str());
        device.scriptFault(Fault::noReply(100000));
        ASSERT_TRUE(link->subscribeDevice(device.identity()));
        silent.push_back({&device, programDevice(device)});
    }

    // Vendor messages the silent devices received: every transmission of a probe.
    std::size_t silentTransmissions() const {
        std::size_t count = 0;
        for (const Silent& device : silent)
            count += device.simulated->receivedCount(GetVersionId);
        return count;
    }

    // Probes ended (their time-out reply came).
    std::size_t probesEnded() const {
        std::size_t count = 0;
        for (const Silent& device : silent)
            count += device.ended;
        return count;
    }

    // A worker turn, with every silent device whose last probe has ended probed again at once
    // (a window relinking without pause: a probe of each always waits or is in flight).
    void probingTurn() {
        for (std::size_t i = 0; i < silent.size(); ++i) {
            if (silent[i].waiting) continue;
            silent[i].waiting = true;
            ASSERT_TRUE(queueDeviceProbe(GetVersionId, silent[i].object.get(),
                                         [this, i](const std::wstring&, int, const HBMsgPacket&) {
                                             silent[i].waiting = false;
                                             ++silent[i].ended;
                                         }));
        }
        turn();
        if (silentTransmissions() > probesEnded()) {
            clock.advance(kStep);
            advanced += kStep;
        }
    }

    bool probeUntil(const std::function<bool()>& done) {
        for (int i = 0; i < kMaxProbeTurns; ++i) {
            if (done()) return true;
            probingTurn();
        }
        return done();
    }

    // A callback that records the answer with the time the clock was moved on since `since`
    // (the `advanced` of its queueing) and the probes sent since (`sentBefore` of them then).
    DeviceMessageCallback recordAnswer(std::chrono::milliseconds since, std::size_t sentBefore) {
        return [this, since, sentBefore](const std::wstring& name, int kind,
                                         const HBMsgPacket& packet) {
            answers.push_back({{name, kind, {packet.bytes().begin(), packet.bytes().end()}},
                               advanced - since,
                               silentTransmissions() - sentBefore});
        };
    }

    struct Silent {
        SimulatedDevice* simulated;
        DevicePtr object;
        bool waiting = false;
        std::size_t ended = 0;
    };
    struct Answer {
        Received reply;
        std::chrono::milliseconds waited;  // the clock's time from its queueing
        std::size_t probesSentMeanwhile;
    };
    std::vector<Silent> silent;
    std::chrono::milliseconds advanced{0};  // by probingTurn
    std::vector<Answer> answers;
};

TEST_F(ConMonProbeTest, AProbeOfASilentDeviceGoesOnceAndEndsAfterOneReplyWait) {
    start();
    SimulatedDevice& device = addDevice(L"silent-614");
    device.scriptFault(Fault::noReply(10));
    ASSERT_TRUE(link->subscribeDevice(device.identity()));
    DevicePtr object = programDevice(device);

    ASSERT_TRUE(queueDeviceProbe(GetVersionId, object.get(), recordInto(replies)));
    ASSERT_TRUE(runUntil([&] { return device.receivedCount(GetVersionId) == 1; }));
    settle(2);
    EXPECT_TRUE(replies.empty());
    clock.advance(kReplyTimeout);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].kind, GetVersionId);
    EXPECT_EQ(replies[0].bytes, bytesOf(makeTimeoutReply(GetVersionId)));
    EXPECT_FALSE(link->isMessageInFlight());

    clock.advance(kReplyTimeout);
    settle();
    EXPECT_EQ(device.receivedCount(GetVersionId), 1u);
    EXPECT_EQ(replies.size(), 1u);
}

// With 0, 2 and 5 silent devices probed without pause, another device's read and change, queued
// while a probe is in flight, are answered once that probe's one reply wait is over, before
// any further probe; the silent devices are then probed in turn, each probe sent once. Sent
// as plain requests (three transmissions, first in, first out), the probes would hold the
// device's requests for over 21 s of the clock with two silent devices, 84 s with five.
class ConMonSilentDevicesTest : public ConMonProbeTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(ConMonSilentDevicesTest, CostAnotherDeviceOneReplyWaitAtMost) {
    start();
    SimulatedDevice& desk = addDevice(L"desk-614");
    ASSERT_TRUE(link->subscribeDevice(desk.identity()));
    DevicePtr deskObject = programDevice(desk);
    for (int i = 0; i < GetParam(); ++i)
        addSilentDevice(L"silent-614-" + std::to_wstring(i));

    // The silent devices' windows have been probing for a while: a probe is in flight.
    ASSERT_TRUE(
        probeUntil([&] { return silent.empty() || silentTransmissions() > silent.size(); }));

    // The answering device's window reads it and the user changes a setting.
    const DeviceMessageCallback answered = recordAnswer(advanced, silentTransmissions());
    ASSERT_TRUE(queueDeviceRequest(GetVersionId, deskObject.get(), nullptr, {}, -1, answered));
    HBSettingsList* system = deskObject->getSettingsList(SettingsListType::System, {});
    ASSERT_NE(system, nullptr);
    system->setInt(kHotMic, 4);
    const std::optional<SettingRecord> change = system->getRecordAt(system->findIndex(kHotMic));
    ASSERT_TRUE(change);
    ASSERT_TRUE(
        queueDeviceRequest(change->messageId, deskObject.get(), &*change, {}, -1, answered));

    ASSERT_TRUE(probeUntil([&] { return answers.size() == 2; }));
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.reply.kind);
        EXPECT_EQ(answer.reply.responseCode(), ResponseOk);
        EXPECT_LE(answer.waited, kReplyTimeout + kStep);
        EXPECT_EQ(answer.probesSentMeanwhile, 0u);
    }
    EXPECT_EQ(desk.model().getSettingsList(SettingsListType::System, {})->getInt(kHotMic), 4);

    // Every silent device is asked again in its turn, each probe sent once.
    std::vector<std::size_t> endedBefore;
    for (const Silent& device : silent)
        endedBefore.push_back(device.ended);
    const std::size_t allEndedBefore = probesEnded();
    ASSERT_TRUE(probeUntil([&] { return probesEnded() >= allEndedBefore + silent.size(); }));
    for (std::size_t i = 0; i < silent.size(); ++i) {
        SCOPED_TRACE(silent[i].simulated->name());
        EXPECT_GT(silent[i].ended, endedBefore[i]);
        EXPECT_LE(silent[i].simulated->receivedCount(GetVersionId), silent[i].ended + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(SilentDevices, ConMonSilentDevicesTest, ::testing::Values(0, 2, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "With" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace commtest
