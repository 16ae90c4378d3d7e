// The ConMon link end to end: requests through the request side, the link, the real ConMon
// client and the stand-in ConMon service to simulated Harbrook devices, and their replies and
// messages back.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <ostream>
#include <thread>

#include "comm/device_lists.h"
#include "comm/device_requests.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_ipc.h"
#include "tests/comm/conmon/link_test_support.h"
#include "tests/comm/packet_test_support.h"
#include "tests/platform/stderr_capture.h"

// Names a scripted fault in the test output.
inline void PrintTo(const SimulatedDevice::Fault& fault, std::ostream* out) {
    *out << (fault.kind == SimulatedDevice::Fault::Kind::BadCrc ? "bad CRC" : "other device");
}

namespace commtest {
namespace {

using enum SettingsListType;
using Fault = SimulatedDevice::Fault;

class ConMonLinkTest : public LinkFixture {
protected:
    // Starts the link and subscribes the devices.
    void startWith(std::initializer_list<SimulatedDevice*> subscribed) {
        start();
        for (SimulatedDevice* device : subscribed)
            ASSERT_TRUE(link->subscribeDevice(device->identity()));
    }

    // Queues the change of a system setting of the program's device, its reply recorded.
    void queueSystemChange(HarbrookDevice& device, int settingId, int value) {
        HBSettingsList* system = device.getSettingsList(System, {});
        ASSERT_NE(system, nullptr);
        system->setInt(settingId, value);
        const std::optional<SettingRecord> record =
            system->getRecordAt(system->findIndex(settingId));
        ASSERT_TRUE(record);
        ASSERT_TRUE(
            queueDeviceRequest(record->messageId, &device, &*record, {}, -1, recordInto(replies)));
    }

    // A callback that decodes what it receives into the device, and records it.
    DeviceMessageCallback decodeInto(HarbrookDevice& device) {
        return [this, &device](const std::wstring& name, int kind, const HBMsgPacket& packet) {
            handleDeviceMessage(&device, nullptr, kind, packet);
            recordInto(replies)(name, kind, packet);
        };
    }

    static bool hasKind(const std::vector<Received>& messages, int kind) {
        for (const Received& message : messages) {
            if (message.kind == kind) return true;
        }
        return false;
    }
};

// Every setting of the lists 0 to 11 of `expected` has the same value in `actual`.
void expectSameSettings(const HarbrookDevice& expected, const HarbrookDevice& actual) {
    forEachSettingsList(
        expected, MicPre, Status,
        [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
            const HBSettingsList* other = actual.getSettingsList(type, key);
            ASSERT_NE(other, nullptr);
            for (int position = 0; position < list.getCount(); ++position) {
                const int id = list.getIdAt(position);
                SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type)
                                                << " channel " << key.channel << " id " << id);
                EXPECT_EQ(other->getInt(id), list.getInt(id));
                EXPECT_EQ(other->getStoredText(id), list.getStoredText(id));
            }
        });
}

// ---- The road of one setting change --------------------------------------------------------

TEST_F(ConMonLinkTest, ASettingChangeReachesTheM614AndItsReplyComesBack) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk);
    ASSERT_EQ(desk.model().getSettingsList(System, {})->getInt(kHotMic), 0);

    queueSystemChange(*device, kHotMic, 4);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));

    EXPECT_EQ(desk.model().getSettingsList(System, {})->getInt(kHotMic), 4);
    EXPECT_EQ(desk.receivedCount(SetSystemSettingsId), 1u);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].deviceName, L"desk-614");
    EXPECT_EQ(replies[0].kind, SetSystemSettingsId);
    EXPECT_EQ(replies[0].responseCode(), ResponseOk);
    EXPECT_FALSE(link->isMessageInFlight());
    // The vendor message went under the device's manufacturer id.
    const std::vector<ConMonStandIn::ControlMessage> sent = service.controlMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.back().vendorId.data), 8), "Harbrook");
    EXPECT_EQ(sent.back().targetName, "desk-614");
}

// What goes to the service, to the byte: the vendor packet alone as the body of a
// vendor-specific control message with the 7-s delivery time-out, one message per request.
TEST_F(ConMonLinkTest, AVersionRequestIsThreeBytesInAVendorSpecificControlMessage) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk);
    const std::size_t before = service.controlMessages().size();

    ASSERT_TRUE(api.queueRequest(request(GetVersionId, desk, device.get())));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));

    EXPECT_EQ(replies[0].responseCode(), ResponseOk);
    const std::vector<ConMonStandIn::ControlMessage> sent = service.controlMessages();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().messageType, CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC);
    EXPECT_EQ(sent.back().body, withCrc({0x5A, GetVersionId}));
    EXPECT_EQ(sent.back().timeout.tv_sec, 7);
    EXPECT_EQ(sent.back().timeout.tv_usec, 0);
}

TEST_F(ConMonLinkTest, TheWholeConfigurationGoesToTheDeviceAndComesBack) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk);

    // Read: the device's values land in the program's device.
    desk.model().getSettingsList(System, {})->setInt(kHotMic, 5);
    desk.model().getSettingsList(InputChannel, {-1, -1, 1})->setInt(4, 20);
    DeviceRequest read = request(GetAllDeviceSettingsId, desk, device.get());
    read.callback = decodeInto(*device);
    ASSERT_TRUE(api.queueRequest(std::move(read)));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].responseCode(), ResponseOk);
    EXPECT_EQ(device->getSettingsList(System, {})->getInt(kHotMic), 5);
    expectSameSettings(desk.model(), *device);

    // Write: the program's values land in the device.
    device->getSettingsList(Headphone, {})->setInt(28, 1);
    device->getSettingsList(InputChannel, {-1, -1, 0})->setInt(3, 1);
    sendAllDeviceSettings(device.get());
    ASSERT_TRUE(runUntil([&] { return desk.receivedCount(SetAllDeviceSettingsId) == 1; }));
    ASSERT_TRUE(runUntil([&] { return !link->isMessageInFlight(); }));
    expectSameSettings(*device, desk.model());
}

// ---- Time-out and retransmission -----------------------------------------------------------

TEST_F(ConMonLinkTest, ADeviceThatNeverAnswersGetsThreeTransmissionsThenResponseTimeout) {
    SimulatedDevice& silent = addDevice(L"silent-614");
    silent.scriptFault(Fault::noReply(10));
    startWith({&silent});
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, silent)));

    for (std::size_t sent = 1; sent <= 3; ++sent) {
        SCOPED_TRACE(sent);
        ASSERT_TRUE(runUntil([&] { return silent.receivedCount(GetVersionId) == sent; }));
        settle(2);
        EXPECT_TRUE(replies.empty());
        EXPECT_TRUE(link->isMessageInFlight());
        clock.advance(kReplyTimeout);
    }
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].deviceName, L"silent-614");
    EXPECT_EQ(replies[0].kind, GetVersionId);
    EXPECT_EQ(replies[0].bytes, bytesOf(makeTimeoutReply(GetVersionId)));
    EXPECT_FALSE(link->isMessageInFlight());

    clock.advance(kReplyTimeout);
    settle();
    EXPECT_EQ(silent.receivedCount(GetVersionId), 3u);
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(ConMonLinkTest, WithTheTraceOffNothingIsWrittenButThePaneStillGetsItsLines) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    std::vector<std::wstring> pane;
    link->g_traceCallback.set([&](const std::wstring& text) { pane.push_back(text); });
    StderrCapture capture;
    setTraceEnabled(false);

    ASSERT_TRUE(api.queueRequest(request(GetVersionId, desk)));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(capture.text(), "");
    EXPECT_NE(std::find(pane.begin(), pane.end(), L"Tx Device: desk-614\r\n"), pane.end());
    EXPECT_NE(std::find(pane.begin(), pane.end(), L"Rx Device: desk-614\r\n"), pane.end());
}

TEST_F(ConMonLinkTest, ALateReplyFromAnotherDeviceIsNeverDecodedIntoTheAwaitedOne) {
    SimulatedDevice& awaited = addDevice(L"awaited-614");
    SimulatedDevice& slow = addDevice(L"slow-614");
    startWith({&awaited, &slow});
    awaited.model().getSettingsList(System, {})->setInt(kHotMic, 1);
    slow.model().getSettingsList(System, {})->setInt(kHotMic, 5);
    std::vector<std::wstring> trace;
    link->g_traceCallback.set([&](const std::wstring& text) { trace.push_back(text); });
    const auto traced = [&](const std::wstring& text) {
        for (const std::wstring& line : trace) {
            if (line == text) return true;
        }
        return false;
    };

    // The slow device's read is given up; its reply is held back.
    slow.scriptFault(Fault::late());
    ASSERT_TRUE(api.queueRequest(request(GetSystemSettingsId, slow)));
    ASSERT_TRUE(runUntil([&] { return slow.receivedCount(GetSystemSettingsId) == 1; }));
    api.clearRequests();
    replies.clear();

    awaited.scriptFault(Fault::noReply(1));
    DevicePtr device = programDevice(awaited);
    DeviceRequest read = request(GetSystemSettingsId, awaited, device.get());
    read.callback = decodeInto(*device);
    ASSERT_TRUE(api.queueRequest(std::move(read)));
    ASSERT_TRUE(runUntil([&] { return awaited.receivedCount(GetSystemSettingsId) == 1; }));
    slow.releaseLateReplies();
    ASSERT_TRUE(runUntil([&] { return traced(L"Rx Device: slow-614\r\n"); }));
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(link->isMessageInFlight());
    EXPECT_EQ(device->getSettingsList(System, {})->getInt(kHotMic), 0);

    clock.advance(kReplyTimeout);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].deviceName, L"awaited-614");
    EXPECT_EQ(device->getSettingsList(System, {})->getInt(kHotMic), 1);
}

// A reply that does not end the wait: from another device, or damaged. The message goes again
// at the time-out and the device's good reply ends it.
class IgnoredReplyTest : public ConMonLinkTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(IgnoredReplyTest, TheWaitGoesOnUntilTheDevicesOwnGoodReply) {
    SimulatedDevice& target = addDevice(L"target-614");
    SimulatedDevice& other = addDevice(L"other-614");
    target.scriptFault(GetParam());
    startWith({&target, &other});
    ASSERT_TRUE(api.queueRequest(request(GetSystemSettingsId, target)));

    ASSERT_TRUE(runUntil([&] { return target.receivedCount(GetSystemSettingsId) == 1; }));
    settle();
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(link->isMessageInFlight());

    clock.advance(kReplyTimeout);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(target.receivedCount(GetSystemSettingsId), 2u);
    EXPECT_EQ(replies[0].deviceName, L"target-614");
    EXPECT_EQ(replies[0].responseCode(), ResponseOk);
    EXPECT_EQ(other.receivedCount(GetSystemSettingsId), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, IgnoredReplyTest,
                         ::testing::Values(Fault::fromOtherDevice("other-614"), Fault::badCrc()),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return info.param.kind == Fault::Kind::BadCrc ? "BadCrc"
                                                                           : "OtherDevice";
                         });

class ErrorReplyTest : public ConMonLinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(ErrorReplyTest, EndsTheTransactionAtOnceWithItsCode) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    desk.scriptFault(Fault::errorCode(static_cast<std::uint8_t>(GetParam())));
    startWith({&desk});
    DevicePtr device = programDevice(desk);

    queueSystemChange(*device, kHotMic, 4);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].kind, SetSystemSettingsId);
    EXPECT_EQ(replies[0].responseCode(), GetParam());
    EXPECT_FALSE(link->isMessageInFlight());

    clock.advance(kReplyTimeout);
    settle();
    EXPECT_EQ(desk.receivedCount(SetSystemSettingsId), 1u);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(desk.model().getSettingsList(System, {})->getInt(kHotMic), 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorReplyTest,
                         ::testing::Values(ResponseBadFrame, ResponseUnsupportedCommand,
                                           ResponseNotAResponseCommand));

// ---- Dropping the message in flight --------------------------------------------------------

TEST_F(ConMonLinkTest, ClearingRequestsEndsTheMessageInFlightAndTheQueuedOnes) {
    SimulatedDevice& silent = addDevice(L"silent-614");
    silent.scriptFault(Fault::noReply(10));
    startWith({&silent});
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, silent)));
    ASSERT_TRUE(runUntil([&] { return link->isMessageInFlight(); }));
    ASSERT_TRUE(api.queueRequest(request(GetSystemSettingsId, silent)));

    api.clearRequests();
    ASSERT_EQ(replies.size(), 2u);
    for (const Received& reply : replies)
        EXPECT_EQ(reply.responseCode(), ResponseTimeout);
    EXPECT_FALSE(link->isMessageInFlight());
    clock.advance(kReplyTimeout);
    settle();
    EXPECT_EQ(silent.receivedCount(GetVersionId), 1u);
    EXPECT_EQ(replies.size(), 2u);
}

TEST_F(ConMonLinkTest, PurgingADeviceStopsRetransmissionsAndTheTimeOutStillAnswers) {
    SimulatedDevice& silent = addDevice(L"silent-614");
    silent.scriptFault(Fault::noReply(10));
    startWith({&silent});
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, silent)));
    ASSERT_TRUE(runUntil([&] { return silent.receivedCount(GetVersionId) == 1; }));

    api.purgeDeviceRequests(L"silent-614");
    EXPECT_TRUE(replies.empty());
    clock.advance(kReplyTimeout);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].responseCode(), ResponseTimeout);
    EXPECT_EQ(silent.receivedCount(GetVersionId), 1u);
}

// ---- The quiet window ----------------------------------------------------------------------

TEST_F(ConMonLinkTest, AfterASettingChangeOnlyMetersAndStatusChangesPassUntilTheQuietWindowEnds) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    std::vector<Received> messages;
    std::vector<Received> secondary;
    link->g_messageCallback.set(recordInto(messages));
    link->g_secondaryMessageCallback.set(recordInto(secondary));
    DevicePtr device = programDevice(desk);
    queueSystemChange(*device, kHotMic, 1);
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    ASSERT_TRUE(link->isQuietWindowActive());

    HBMsgPacket status;
    status.beginRequest(SetStatusSettingsId);
    status.appendBytes(std::vector<std::uint8_t>{2, 1, 7});  // length 2: setting 1 = 7
    ASSERT_TRUE(status.finish());
    desk.sendSettingChange(System, {}, kHotMic);
    desk.sendPacket(status);
    desk.sendMeters({{0, 40, 45}});
    ASSERT_TRUE(runUntil([&] { return hasKind(messages, SendVuMeterId); }));
    EXPECT_FALSE(hasKind(messages, SetSystemSettingsId));
    EXPECT_TRUE(hasKind(messages, SetStatusSettingsId));
    // The secondary callback takes everything but the meters.
    EXPECT_TRUE(hasKind(secondary, SetSystemSettingsId));
    EXPECT_FALSE(hasKind(secondary, SendVuMeterId));

    clock.advance(kQuietPeriod);
    turn();
    EXPECT_FALSE(link->isQuietWindowActive());
    desk.sendSettingChange(System, {}, kHotMic);
    ASSERT_TRUE(runUntil([&] { return hasKind(messages, SetSystemSettingsId); }));
    EXPECT_EQ(messages.back().deviceName, L"desk-614");
}

// ---- The Audinate-vendor queries -----------------------------------------------------------

TEST_F(ConMonLinkTest, TheAudinateQueriesVerifyTheProtocolAndFillTheDanteVersions) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk, /*verified=*/false);

    struct Query {
        int kind;
        std::uint16_t sent;
        std::uint16_t reply;
    };
    const Query queries[] = {{GetManufacturerInfoId, 193, 192},
                             {GetDanteVersionsId, 97, 96},
                             {IdentifyDeviceId, 99, 98}};
    for (const Query& query : queries) {
        SCOPED_TRACE(query.kind);
        replies.clear();
        DeviceRequest made = request(query.kind, desk, device.get());
        made.callback = decodeInto(*device);
        ASSERT_TRUE(api.queueRequest(std::move(made)));
        ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
        EXPECT_EQ(replies[0].kind, query.kind);
        ASSERT_GE(replies[0].bytes.size(), 8u);
        EXPECT_EQ(conmon_aud_body_get_type(replies[0].bytes.data(), replies[0].bytes.size()),
                  query.reply);
        const ConMonStandIn::ControlMessage sent = service.controlMessages().back();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.vendorId.data), 8), "Audinate");
        EXPECT_EQ(sent.body,
                  (Bytes{0x07, 0x39, static_cast<std::uint8_t>(query.sent >> 8),
                         static_cast<std::uint8_t>(query.sent), 0x00, 0x0F, 0x42, 0x40}));
    }
    EXPECT_TRUE(device->protocolSupported);
    EXPECT_EQ(device->getManufacturerVersion().text, L"2.1.0");
    EXPECT_EQ(device->getDanteVersion().text, L"4.2.768.12");
    EXPECT_EQ(device->getDanteModelName(), L"Standin Model");
}

TEST_F(ConMonLinkTest, AnAudinateReplyLongerThanAPacketIsDroppedAndTheTimeOutAnswers) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk, /*verified=*/false);
    struct Case {
        std::size_t size;
        bool accepted;
    };
    for (const Case& test : {Case{1445, true}, Case{1446, false}, Case{1448, false}}) {
        SCOPED_TRACE(test.size);
        service.setAudinateReplySize("desk-614", test.size);
        replies.clear();
        const std::size_t sent = service.controlMessages().size();
        ASSERT_TRUE(api.queueRequest(request(GetManufacturerInfoId, desk, device.get())));
        ASSERT_TRUE(runUntil([&] { return service.controlMessages().size() > sent; }));
        settle();
        if (!test.accepted) {
            EXPECT_TRUE(replies.empty());  // the oversize reply has arrived and was dropped
            clock.advance(kReplyTimeout);
        }
        ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
        ASSERT_EQ(replies.size(), 1u);
        if (test.accepted) {
            EXPECT_EQ(replies[0].bytes.size(), test.size);
        } else {
            EXPECT_EQ(replies[0].bytes, bytesOf(makeTimeoutReply(GetManufacturerInfoId)));
        }
        ASSERT_TRUE(runUntil([&] { return !link->isMessageInFlight(); }));
    }
}

TEST_F(ConMonLinkTest, AQueryToADeviceWithoutKeepAliveSubscriptionIsNotAwaited) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    start();
    DevicePtr device = programDevice(desk, /*verified=*/false);
    DeviceRequest made = request(GetManufacturerInfoId, desk, device.get());
    made.callback = decodeInto(*device);
    ASSERT_TRUE(api.queueRequest(std::move(made)));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].bytes, bytesOf(makeTimeoutReply(GetManufacturerInfoId)));
    EXPECT_FALSE(link->isMessageInFlight());
    EXPECT_FALSE(device->protocolSupported);
}

// ---- Device broadcasts ---------------------------------------------------------------------

TEST_F(ConMonLinkTest, ABroadcastIsNamedByItsSenderOrByTheNameItCarries) {
    SimulatedDevice& known = addDevice(L"known-614");
    SimulatedDevice& stranger = addDevice(L"stranger-614");
    startWith({&known});
    std::vector<Received> messages;
    link->g_messageCallback.set(recordInto(messages));

    stranger.sendBroadcast(/*withName=*/false);  // nobody to name it after: dropped
    stranger.sendBroadcast(/*withName=*/true);
    known.sendBroadcast(/*withName=*/false);
    ASSERT_TRUE(runUntil([&] { return messages.size() == 2; }));
    settle(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].deviceName, L"stranger-614");
    EXPECT_EQ(messages[1].deviceName, L"known-614");
    for (const Received& message : messages)
        EXPECT_EQ(message.kind, DeviceBroadcastId);
}

// ---- Threads -------------------------------------------------------------------------------

TEST_F(ConMonLinkTest, AMessageAbandonedWhileItsReplyArrivesEndsOnce) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ends{0};
        DeviceRequest made = request(GetVersionId, desk, device.get());
        made.callback = [&ends](const std::wstring&, int, const HBMsgPacket&) { ++ends; };
        ASSERT_TRUE(api.queueRequest(std::move(made)));
        // Another thread abandons the message once it is in flight, a little later each round:
        // before, while or after the worker takes its reply.
        std::thread abandoner([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!link->isMessageInFlight() && ends == 0 &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(25 * round));
            link->abandonMessageInFlight();
        });
        const bool ended = runUntil([&] { return ends > 0; });
        abandoner.join();
        ASSERT_TRUE(ended);
        settle(2);
        EXPECT_EQ(ends.load(), 1);
        EXPECT_FALSE(link->isMessageInFlight());
    }
}

// ---- Loss of the service ------------------------------------------------------------------

TEST_F(ConMonLinkTest, AHungServiceIsReportedLostAndTheMessageInFlightEnds) {
    ConMonAPI::Settings watched = settings();
    watched.serviceKeepAlive = std::chrono::milliseconds(20);
    watched.serviceTimeout = std::chrono::milliseconds(200);
    link = std::make_unique<ConMonAPI>(watched);
    api.setMessageLink(link.get());
    int lostCalls = 0;
    link->setServiceLostCallback([&] { ++lostCalls; });
    SimulatedDevice& desk = addDevice(L"desk-614");
    startWith({&desk});
    DevicePtr device = programDevice(desk);

    service.setSilent(true);
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, desk, device.get())));
    ASSERT_TRUE(runUntil([&] { return link->isServiceLost(); }));
    EXPECT_EQ(lostCalls, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, bytesOf(makeTimeoutReply(GetVersionId)));
    EXPECT_FALSE(link->isMessageInFlight());
    EXPECT_EQ(conmon_client_get_connection_state(link->client()), CONMON_CLIENT_NO_CONNECTION);

    // What the worker does: close and start again, once the service is back.
    service.setSilent(false);
    link->close();
    start();
    EXPECT_FALSE(link->isServiceLost());
    replies.clear();
    ASSERT_TRUE(link->subscribeDevice(desk.identity()));
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, desk, device.get())));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].responseCode(), ResponseOk);
}

// ---- Holds of the worker -------------------------------------------------------------------

// The worker held (as a modal dialog holds it) for longer than the request time-out but less
// than two keep-alive intervals, just after a burst of releases whose answers come during the
// hold (at once, or halfway through it), at several phases of the watch: the answers are read
// before any request is judged and the hold counts as no time, so the service, which answered
// everything, is kept. One that really fell silent is still found lost after the hold.
struct HoldCase {
    const char* name;
    int phaseMs;       // the hold begins this long after a KEEPALIVE went out
    bool lateAnswers;  // the answers come halfway through the hold, not at once
    bool silent;       // the service answers nothing from the burst on
};

class ConMonLinkHoldTest : public ConMonLinkTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    static constexpr std::chrono::milliseconds kKeepAlive{600};
    static constexpr std::chrono::milliseconds kHold{1100};
};

TEST_P(ConMonLinkHoldTest, AHoldAfterABurstIsNoSilence) {
    const HoldCase& c = GetParam();
    ConMonAPI::Settings watched = settings();
    watched.serviceKeepAlive = kKeepAlive;
    watched.serviceTimeout = std::chrono::milliseconds(2000);
    watched.requestTimeout = std::chrono::milliseconds(1000);
    link = std::make_unique<ConMonAPI>(watched);
    api.setMessageLink(link.get());
    std::vector<SimulatedDevice*> subscribed;
    for (const wchar_t* name : {L"held-1", L"held-2", L"held-3", L"held-4"})
        subscribed.push_back(&addDevice(name));
    start();
    for (SimulatedDevice* device : subscribed)
        ASSERT_TRUE(link->subscribeDevice(device->identity()));
    ASSERT_EQ(service.subscriptionCount(), 8u);

    const std::size_t keepalives = service.count(CONMON_IPC_OPCODE_KEEPALIVE);
    ASSERT_TRUE(runUntil([&] { return service.count(CONMON_IPC_OPCODE_KEEPALIVE) > keepalives; }));
    const auto phaseEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.phaseMs);
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() >= phaseEnd; }));
    if (c.silent) service.setSilent(true);
    for (std::size_t i = 0; c.lateAnswers && i < 2 * subscribed.size(); ++i)
        service.scriptFault(CONMON_IPC_OPCODE_UNSUBSCRIBE, {ConMonStandIn::Fault::Kind::Late});
    const std::size_t unsubscriptions = service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);
    // On the worker the releases go at once, all eight: the link keeps one of the library's ten
    // request slots free.
    for (SimulatedDevice* device : subscribed)
        link->unsubscribeDevice(device->identity());
    ASSERT_TRUE(service.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, unsubscriptions + 8,
                                     std::chrono::seconds(10)));
    if (c.lateAnswers) {
        std::this_thread::sleep_for(kHold / 2);
        service.releaseHeld();
        std::this_thread::sleep_for(kHold - kHold / 2);
    } else {
        std::this_thread::sleep_for(kHold);
    }

    if (c.silent) {
        ASSERT_TRUE(runUntil([&] { return link->isServiceLost(); }, 4 * kMaxTurns));
        return;
    }
    const std::size_t resumed = service.count(CONMON_IPC_OPCODE_KEEPALIVE);
    ASSERT_TRUE(runUntil([&] {
        return link->isServiceLost() || service.count(CONMON_IPC_OPCODE_KEEPALIVE) >= resumed + 2;
    }));
    EXPECT_FALSE(link->isServiceLost());
    EXPECT_EQ(service.clientCount(), 1u);
    EXPECT_EQ(service.subscriptionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, ConMonLinkHoldTest,
    ::testing::Values(HoldCase{"JustAfterTheWatchAnswersAtOnce", 0, false, false},
                      HoldCase{"JustAfterTheWatchAnswersLate", 0, true, false},
                      HoldCase{"HalfwayAnswersLate", 300, true, false},
                      HoldCase{"ServiceFellSilent", 0, false, true}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// ---- Registrations -------------------------------------------------------------------------

// The domain the root handle's components follow: unknown while set, else ad hoc.
std::atomic<bool> g_domainUnknown{false};
void testDomainInfo(void*, dapi_domain_info* info) {
    std::memset(info->domain_id, g_domainUnknown ? 0x00 : 0xFF, sizeof info->domain_id);
    info->capability_mask = DAPI_DEFAULT_CAPABILITY_MASK;
    info->policy_flags = DAPI_DEFAULT_POLICY_FLAGS;
}

// The client is not ready for a moment (its domain unknown) and then ready again: the service
// refuses both registrations it asks for then. Each is asked again on the worker's turns, not
// only at the next ready change, which may never come.
TEST_F(ConMonLinkTest, RegistrationsRefusedAtAReadyChangeAreAskedAgain) {
    start();
    root->registry.hooks.get_domain_info = testDomainInfo;
    g_domainUnknown = true;
    ASSERT_EQ(dapi_registry_notify_domain(&root->registry), AUD_SUCCESS);
    ASSERT_FALSE(conmon_client_is_local_ready(link->client()));
    const std::size_t registers = service.count(CONMON_IPC_OPCODE_REGISTER);
    for (int i = 0; i < 2; ++i) {
        service.scriptFault(CONMON_IPC_OPCODE_REGISTER, {ConMonStandIn::Fault::Kind::ErrorStatus,
                                                         CONMON_IPC_STATUS_INTERNAL_ERROR});
    }
    g_domainUnknown = false;
    ASSERT_EQ(dapi_registry_notify_domain(&root->registry), AUD_SUCCESS);
    ASSERT_TRUE(conmon_client_is_remote_ready(link->client()));

    // The worker's turns: the two refused, then the two asked again.
    const auto asked = [&](std::size_t count) {
        return runUntil([&] {
            link->retryRegistrations();
            return service.count(CONMON_IPC_OPCODE_REGISTER) >= registers + count;
        });
    };
    ASSERT_TRUE(asked(2));
    EXPECT_TRUE(asked(4));
    settle();
    EXPECT_EQ(service.count(CONMON_IPC_OPCODE_REGISTER), registers + 4);  // and no more
}

// ---- Subscriptions -------------------------------------------------------------------------

TEST_F(ConMonLinkTest, ALostSubscriptionIsReportedAlsoDuringAnotherDevicesHandshake) {
    SimulatedDevice& first = addDevice(L"first-614");
    SimulatedDevice& second = addDevice(L"second-614");
    start();
    ASSERT_TRUE(link->subscribeDevice(first.identity()));
    EXPECT_TRUE(link->isDeviceSubscribed(first.identity()));
    EXPECT_FALSE(link->isDeviceSubscribed(second.identity()));
    std::vector<std::wstring> lost;
    link->g_subscriptionLostCallback.set([&](const std::wstring& name) { lost.push_back(name); });

    // The loss of the first device arrives while the second device's handshake waits.
    service.removeDevice("first-614");
    EXPECT_TRUE(link->subscribeDevice(second.identity()));
    ASSERT_TRUE(runUntil([&] { return !lost.empty(); }));
    EXPECT_EQ(lost, std::vector<std::wstring>{L"first-614"});
}

TEST_F(ConMonLinkTest, AnotherThreadSubscribesWhileTheWorkerDrivesTheLibrary) {
    SimulatedDevice& desk = addDevice(L"desk-614");
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    aud_error startResult = AUD_ERR_NOTCONN;
    std::thread worker([&] {
        startResult = link->Start(root);
        started = true;
        for (int i = 0; i < 5000 && !stop; ++i)
            turn();
    });
    // The start ends by its own waits; this thread leaves the CPU to it and to the service.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(startResult, AUD_SUCCESS);

    EXPECT_TRUE(link->subscribeDevice(desk.identity()));
    EXPECT_TRUE(link->isDeviceSubscribed(desk.identity()));
    link->unsubscribeDevice(desk.identity());
    EXPECT_FALSE(link->isDeviceSubscribed(desk.identity()));
    stop = true;
    worker.join();
    EXPECT_FALSE(service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
}

TEST_F(ConMonLinkTest, StartFailsWhenTheServiceNeverAnswers) {
    service.scriptFault(CONMON_IPC_OPCODE_CONNECT, {ConMonStandIn::Fault::Kind::Silent});
    ConMonAPI::Settings quick = settings();
    quick.connectTimeout = std::chrono::milliseconds(100);
    link = std::make_unique<ConMonAPI>(quick);
    api.setMessageLink(link.get());
    EXPECT_EQ(link->Start(root), AUD_ERR_TIMEDOUT);
    EXPECT_FALSE(link->isStarted());
    // Nothing can be sent: a request ends at once.
    SimulatedDevice& desk = addDevice(L"desk-614");
    ASSERT_TRUE(api.queueRequest(request(GetVersionId, desk)));
    turn();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].responseCode(), ResponseTimeout);
}

}  // namespace
}  // namespace commtest
