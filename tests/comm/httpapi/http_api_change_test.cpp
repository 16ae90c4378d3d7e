// A change of a window (a mic-pre switch, identify) reaches its HTTP-API device within a read's
// bound of its making, or never: the service serves it before the next read of any device, refuses
// it once it could go out only later, and sends none that its window's purge came for, up to the
// moment its bytes go out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

constexpr char kP48Key[] = "_oem_custom_tree.mic_inputs.p48[0]";
constexpr int kP48Setting = 2;  // of the mic-pre list
// The read's bound the service is given, by which a change goes out or never.
constexpr auto kBound = 1000ms;

class HttpApiChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stack.started());
        ASSERT_TRUE(standIn.ok());
        standIn.setValue(kInterfacesKey, "[]");
        standIn.setValue(kVersionKey, R"("2.3")");
        standIn.setValue(kManagementAddressKey, R"("10.1.1.9")");
        for (int channel = 0; channel < 8; ++channel) {
            const std::string index = "[" + std::to_string(channel) + "]";
            standIn.setValue("_oem_custom_tree.mic_inputs.gain" + index, "20");
            standIn.setValue("_oem_custom_tree.mic_inputs.p48" + index, "false");
            standIn.setValue("_oem_custom_tree.mic_inputs.hpf" + index, "false");
        }
        standIn.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
        ASSERT_TRUE(waitFor([&] {
            const auto record = stack.discovery.findDevice(kDeviceHost);
            return record && record->reachable;
        }));
        const DeviceIdentity identity = deviceIdentity();
        device = createDeviceModel(identity);
        g_currentDevice = nullptr;
        // Its window connecting: the service does not poll it.
        device->localList->setInt(0, 2);
        service.registerDevice(identity.deviceName, device.get());
        service.startThread();
    }

    void TearDown() override {
        service.stopAndJoin();
        service.unregisterDevice(L"HB 8613A Stage");
    }

    DeviceRequest request(int kind) {
        return deviceRequest(kind, device.get(), replies.callback());
    }

    // P48 of channel 0 switched on, as its check box sends it.
    DeviceRequest p48On() {
        DeviceRequest made = request(SetMicPreBusSettingsId);
        const HBSettingsList* list = device->getSettingsList(SettingsListType::MicPre, {-1, -1, 0});
        made.setting = list->getRecordAt(list->findIndex(kP48Setting));
        made.setting->value = 1;
        made.index = 0;
        return made;
    }

    // The outcome of the request of that kind, once it came (none within 30 s).
    std::optional<Inbox::Message> outcomeOf(int kind) {
        std::optional<Inbox::Message> found;
        waitFor(
            [&] {
                for (const Inbox::Message& message : replies.take()) {
                    if (message.kind == kind) found = message;
                }
                return found.has_value();
            },
            30s);
        return found;
    }

    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 2000, kBound.count()})};
    DnssdAPI& service = stack.service;
    HttpApiDevice standIn;
    DevicePtr device;
    Inbox replies;
};

// The device answers every read late and its window's whole settings read (24 keys) is under way,
// while its window connects (not polled) and on a Refresh (polled): P48 clicked then goes out
// within its bound, or is refused and never sent. Before, it waited for the whole read: 24 late
// answers, the whole bound and more.
TEST_F(HttpApiChangeTest, AChangeDuringAWholeReadOfASlowDeviceGoesOutWithinItsBoundOrNever) {
    const struct {
        const char* link;
        int state;
    } cases[] = {{"connecting", 2}, {"connected", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        standIn.setValue(kP48Key, "false");
        device->localList->setInt(0, c.state);
        standIn.setFault(HttpApiDevice::Fault::Slow, 150);
        const std::size_t asked = standIn.requestCount();
        service.queueRequest(request(GetAllDeviceSettingsId));
        ASSERT_TRUE(waitFor([&] { return standIn.requestCount() >= asked + 2; }));

        const std::size_t written = standIn.writes().size();
        DeviceRequest change = p48On();
        const auto made = change.made;
        service.queueRequest(std::move(change));
        const std::optional<Inbox::Message> outcome = outcomeOf(SetMicPreBusSettingsId);
        ASSERT_TRUE(outcome);
        if (outcome->code() == ResponseOk) {
            ASSERT_EQ(standIn.writes().size(), written + 1);
            EXPECT_EQ(standIn.writes().back(), std::string(kP48Key) + "=true");
            // Sent by its bound; taken by the device as soon as a loaded machine lets it.
            EXPECT_LT(standIn.writeTimes().back() - made, kBound + 1000ms);
        } else {
            EXPECT_EQ(outcome->code(), ResponseTimeout);
            // The read's end, when a change held behind it would have gone.
            ASSERT_TRUE(outcomeOf(GetAllDeviceSettingsId));
            EXPECT_EQ(standIn.writes().size(), written);
        }
        // The read, if still under way, ends at once: its device is not registered any more.
        service.unregisterDevice(L"HB 8613A Stage");
        ASSERT_TRUE(outcomeOf(GetAllDeviceSettingsId));
        standIn.setFault(HttpApiDevice::Fault::None);
        service.registerDevice(L"HB 8613A Stage", device.get());
        replies.clear();
    }
}

// A change that could go out only past its bound is refused and never sent, a switch as identify:
// made a bound ago (it waited elsewhere).
TEST_F(HttpApiChangeTest, AChangeThatCouldGoOutOnlyPastItsBoundIsRefusedAndNeverSent) {
    for (const int kind : {int{SetMicPreBusSettingsId}, int{IdentifyDeviceId}}) {
        SCOPED_TRACE(kind);
        DeviceRequest change = kind == SetMicPreBusSettingsId ? p48On() : request(kind);
        change.made -= kBound;
        service.queueRequest(std::move(change));
        const std::optional<Inbox::Message> outcome = outcomeOf(kind);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code(), ResponseTimeout);
        EXPECT_TRUE(standIn.writes().empty()) << standIn.writes().back();
        replies.clear();
    }
}

// The device's address in question: a read failed there (its server stopped, then started again)
// and its host's answer to the confirmation that follows is late. Nothing is sent there meanwhile.
class HttpApiChangeInQuestionTest : public HttpApiChangeTest {
protected:
    void SetUp() override {
        HttpApiChangeTest::SetUp();
        stack.responder->setDelayMilliseconds(60000);
        standIn.stop();
        HttpApiTransport transport({500, 1000, 1000});
        bool reached = true;
        stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached);
        ASSERT_FALSE(reached);
        ASSERT_TRUE(standIn.start());
    }
};

// A change made most of a bound before it was taken ends by its own bound, unsent, and one made
// once the host answered goes out.
TEST_F(HttpApiChangeInQuestionTest, AChangeEndsByItsOwnBoundUnsentAndGoesOutOnceItsHostAnswers) {
    for (const int kind : {int{SetMicPreBusSettingsId}, int{IdentifyDeviceId}}) {
        SCOPED_TRACE(kind);
        DeviceRequest change = kind == SetMicPreBusSettingsId ? p48On() : request(kind);
        change.made -= kBound * 9 / 10;
        const auto made = change.made;
        service.queueRequest(std::move(change));
        const std::optional<Inbox::Message> outcome = outcomeOf(kind);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code(), ResponseTimeout);
        EXPECT_LT(std::chrono::steady_clock::now() - made, kBound * 3 / 2);
        replies.clear();
    }
    EXPECT_TRUE(standIn.writes().empty()) << standIn.writes().front();

    stack.responder->setDelayMilliseconds(0);
    ASSERT_TRUE(waitFor([&] {
        service.queueRequest(p48On());
        const std::optional<Inbox::Message> outcome = outcomeOf(SetMicPreBusSettingsId);
        replies.clear();
        return outcome && outcome->code() == ResponseOk;
    }));
    EXPECT_EQ(standIn.writes().size(), 1u);
}

// The window's purge comes while the write waits for its host's answer: the write is not sent
// once that answer comes.
TEST_F(HttpApiChangeInQuestionTest, APurgeWhileTheAddressIsInQuestionLeavesTheWriteUnsent) {
    StderrCapture trace;
    service.queueRequest(p48On());
    std::this_thread::sleep_for(100ms);
    service.purgeDeviceRequests(L"HB 8613A Stage");
    stack.responder->setDelayMilliseconds(0);
    const std::optional<Inbox::Message> outcome = outcomeOf(SetMicPreBusSettingsId);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code(), ResponseTimeout);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(standIn.writes().empty()) << standIn.writes().front() << trace.text();
}

// P48 switched on while its window reads all the device's settings, after the read asked for it:
// the reply carries it on, as a read after the change does, not the value read before the change.
TEST_F(HttpApiChangeTest, AWindowsReadUnderWayCarriesAChangeConfirmedAfterItReadTheKey) {
    standIn.setFault(HttpApiDevice::Fault::Slow, 50);
    service.queueRequest(request(GetAllDeviceSettingsId));
    // The read asked for P48 and goes no further until the change is queued.
    ASSERT_TRUE(waitFor([&] { return standIn.readsOf(kP48Key) == 1; }));
    standIn.holdReplies();
    service.queueRequest(p48On());
    standIn.letGo();
    const std::optional<Inbox::Message> outcome = outcomeOf(SetMicPreBusSettingsId);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->code(), ResponseOk);
    const std::optional<Inbox::Message> during = outcomeOf(GetAllDeviceSettingsId);
    ASSERT_TRUE(during);
    EXPECT_EQ(standIn.readsOf(kP48Key), 1u);  // not read again after the change
    standIn.setFault(HttpApiDevice::Fault::None);
    replies.clear();
    service.queueRequest(request(GetAllDeviceSettingsId));
    const std::optional<Inbox::Message> after = outcomeOf(GetAllDeviceSettingsId);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->code(), ResponseOk);
    EXPECT_EQ(during->bytes, after->bytes);
}

}  // namespace
