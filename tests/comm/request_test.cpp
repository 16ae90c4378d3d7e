#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "comm/dante_api.h"
#include "comm/device_requests.h"
#include "comm/request_packets.h"
#include "comm/request_queue.h"
#include "comm/vendor_message_ids.h"
#include "comm/wake_signal.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "tests/comm/packet_test_support.h"
#include "tests/comm/test_device.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;
using commtest::Bytes;
using commtest::bytesOf;
using commtest::identity;
using commtest::TestDevice;
using commtest::withCrc;

// What a callback received.
struct Reply {
    std::wstring name;
    int kind;
    Bytes packet;
    bool superseded;
};

// A callback that records its replies.
DeviceMessageCallback recorder(std::vector<Reply>& replies) {
    return [&replies](const std::wstring& name, int kind, const HBMsgPacket& packet) {
        replies.push_back({name, kind, bytesOf(packet), packet.superseded()});
    };
}

DeviceRequest request(int kind, const wchar_t* name = L"Studio-Desk", int index = -1) {
    DeviceRequest r;
    r.kind = kind;
    r.identity = identity(name);
    r.index = index;
    return r;
}

// A probe, told apart from others of its device and kind by `marker` (its index).
DeviceRequest probe(int kind, const wchar_t* name, int marker = -1) {
    DeviceRequest r = request(kind, name, marker);
    r.probe = true;
    return r;
}

DeviceRequest micPreChange(const wchar_t* name, int settingId, int index, int value) {
    DeviceRequest r = request(SetMicPreBusSettingsId, name, index);
    r.setting = commtest::micPreTable[0];
    r.setting->id = settingId;
    r.setting->value = value;
    return r;
}

DeviceRequest channelInfo(const wchar_t* name, std::uint8_t channel, std::uint8_t gain) {
    DeviceRequest r = request(SetChannelInfoId, name);
    r.data = {channel, gain, 0, 0};
    return r;
}

// The link of the worker as the request layer sees it, recording every call.
class FakeLink : public DeviceMessageLink {
public:
    struct Sent {
        std::wstring target;
        Bytes packet;
        int transmissions;
        bool quiet;
        int audinateKind = -1;
        std::uint16_t messageType = 0;
        std::uint16_t replyType = 0;
    };
    void setResponseCallback(DeviceMessageCallback callback) override {
        callback_ = std::move(callback);
    }
    HBMsgPacket& outgoingPacket() override { return outgoing_; }
    void sendPacket(const DeviceIdentity& target, const HBMsgPacket& packet, int transmissions,
                    bool opensQuietWindow) override {
        EXPECT_EQ(&packet, &outgoing_);  // built where it is sent from
        sent.push_back({target.deviceName, bytesOf(packet), transmissions, opensQuietWindow});
    }
    void sendAudinateQuery(const DeviceIdentity& target, int kind, std::uint16_t messageType,
                           std::uint16_t replyType) override {
        sent.push_back({target.deviceName, {}, 3, false, kind, messageType, replyType});
    }
    void endRetransmissions(std::wstring_view deviceName) override {
        ended.emplace_back(deviceName);
    }
    void abandonMessageInFlight() override { ++abandoned; }

    bool hasCallback() const { return static_cast<bool>(callback_); }

    std::vector<Sent> sent;
    std::vector<std::wstring> ended;
    int abandoned = 0;

private:
    DeviceMessageCallback callback_;
    HBMsgPacket outgoing_;
};

class FakeHttpQueue : public HttpApiRequestQueue {
public:
    bool isRegistered(std::wstring_view deviceName) const override {
        return deviceName == registered;
    }
    void queueRequest(DeviceRequest request) override { queued.push_back(std::move(request)); }
    void purgeDeviceRequests(std::wstring_view deviceName) override {
        purged.emplace_back(deviceName);
    }
    std::wstring registered;
    std::vector<DeviceRequest> queued;
    std::vector<std::wstring> purged;
};

// A DanteAPI installed as the program's, with a recording link.
class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        api.setMessageLink(&link);
        // The fake link answers nothing: no window waits between its steps.
        api.setProbeGrace(std::chrono::milliseconds(0));
        g_danteApi = &api;
    }
    void TearDown() override { g_danteApi = nullptr; }

    // Dispatches until the queue is empty.
    void dispatchAll() {
        while (api.dispatchRequest()) {
        }
    }

    DanteAPI api;
    WakeSignal& g_wakeSemaphore = api.g_wakeSemaphore;
    FakeLink link;
    FakeHttpQueue http;
};

// --- The queue ---------------------------------------------------------------------------------

TEST(RequestQueue, FirstInFirstOut) {
    RequestQueue queue;
    for (int kind : {0, 8, 10})
        queue.push(request(kind));
    EXPECT_EQ(queue.size(), 3u);
    for (int kind : {0, 8, 10})
        EXPECT_EQ(queue.pop()->kind, kind);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop());
}

// The value a request carries: its setting's value, a channel-info gain, else 0.
int valueOf(const DeviceRequest& r) {
    return r.setting ? r.setting->value.load() : r.data.size() > 1 ? r.data[1] : 0;
}

TEST(RequestQueue, ASettingChangeReplacesTheWaitingChangeOfTheSameSetting) {
    DeviceRequest system1 = micPreChange(L"A", 1, -1, 30);
    system1.kind = SetSystemSettingsId;
    DeviceRequest system2 = system1;
    system2.setting->value = 31;
    DeviceRequest otherList = micPreChange(L"A", 1, 0, 11);
    otherList.setting->channel = 5;
    struct Case {
        const char* what;
        std::vector<DeviceRequest> pushed;
        std::size_t superseded;   // requests the pushes replaced
        std::vector<int> values;  // of the requests left, front first
    };
    // clang-format off
    const Case cases[] = {
        {"slider drag: one setting, one channel", {micPreChange(L"A", 1, 0, 10), micPreChange(L"A", 1, 0, 11), micPreChange(L"A", 1, 0, 12)}, 2, {12}},
        {"other setting id", {micPreChange(L"A", 1, 0, 10), micPreChange(L"A", 2, 0, 11)}, 0, {10, 11}},
        {"other index", {micPreChange(L"A", 1, 0, 10), micPreChange(L"A", 1, 1, 11)}, 0, {10, 11}},
        {"other list", {micPreChange(L"A", 1, 0, 10), otherList}, 0, {10, 11}},
        {"other device", {micPreChange(L"A", 1, 0, 10), micPreChange(L"B", 1, 0, 11)}, 0, {10, 11}},
        {"the newest goes behind what came between", {micPreChange(L"A", 1, 0, 10), request(0, L"A"), micPreChange(L"A", 1, 0, 11)}, 1, {0, 11}},
        {"a system setting: press and release of a momentary control both go", {system1, system2}, 0, {30, 31}},
        {"channel info of one channel", {channelInfo(L"A", 1, 20), channelInfo(L"A", 1, 21)}, 1, {21}},
        {"channel info of another channel", {channelInfo(L"A", 1, 20), channelInfo(L"A", 2, 21)}, 0, {20, 21}},
        {"channel info of another device", {channelInfo(L"A", 1, 20), channelInfo(L"B", 1, 21)}, 0, {20, 21}},
        {"other kinds never merge", {request(9, L"A"), request(9, L"A")}, 0, {0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestQueue queue;
        std::size_t superseded = 0;
        for (const DeviceRequest& r : c.pushed) {
            const RequestQueue::Pushed pushed = queue.push(r);
            EXPECT_TRUE(pushed.queued);
            superseded += pushed.superseded.size();
        }
        EXPECT_EQ(superseded, c.superseded);
        std::vector<int> values;
        while (const std::optional<DeviceRequest> r = queue.pop())
            values.push_back(valueOf(*r));
        EXPECT_EQ(values, c.values);
    }
}

TEST(RequestQueue, EachDevicesShareIsCapped) {
    RequestQueue queue;
    for (std::size_t i = 0; i < RequestQueue::kMaxPerDevice; ++i)
        ASSERT_TRUE(queue.push(request(GetVersionId, L"A")).queued);
    RequestQueue::Pushed refused = queue.push(request(GetVersionId, L"A"));
    EXPECT_FALSE(refused.queued);
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(refused.refused->identity.deviceName, L"A");
    // A change that replaces a waiting one takes no more room; another device has its own
    // share.
    EXPECT_TRUE(queue.push(request(GetVersionId, L"B")).queued);
    queue.pop();
    EXPECT_TRUE(queue.push(request(GetVersionId, L"A")).queued);
    EXPECT_EQ(queue.size(), RequestQueue::kMaxPerDevice + 1);
}

TEST(RequestQueue, PurgeKeepsTheOrderOfTheOthers) {
    RequestQueue queue;
    queue.push(request(0, L"A"));
    queue.push(request(8, L"B"));
    queue.push(request(4, L"A"));
    queue.push(request(6, L"C"));
    const std::vector<DeviceRequest> removed = queue.purge(L"A");
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1].kind, 4);
    EXPECT_EQ(queue.pop()->kind, 8);
    EXPECT_EQ(queue.pop()->kind, 6);
    queue.push(request(0));
    queue.push(request(1));
    EXPECT_EQ(queue.clear().size(), 2u);
    EXPECT_TRUE(queue.empty());
}

TEST(RequestQueue, AProbeWaitsUntilNoOtherRequestDoes) {
    RequestQueue queue;
    queue.push(probe(GetVersionId, L"A"));
    queue.push(probe(GetManufacturerInfoId, L"B"));
    queue.push(request(GetSystemSettingsId, L"C"));
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.pop()->kind, GetSystemSettingsId);
    // Queued after both probes, and still before them.
    queue.push(request(GetHeadphoneSettingsId, L"A"));
    EXPECT_EQ(queue.pop()->kind, GetHeadphoneSettingsId);
    std::optional<DeviceRequest> next = queue.pop();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->probe);
    EXPECT_EQ(next->identity.deviceName, L"A");
    EXPECT_EQ(queue.pop()->kind, GetManufacturerInfoId);
    EXPECT_TRUE(queue.empty());
}

TEST(RequestQueue, ANewerProbeReplacesTheWaitingProbeOfItsDeviceAndKindInItsPlace) {
    struct Case {
        const char* what;
        std::vector<DeviceRequest> pushed;
        std::vector<int> superseded;  // the markers of the requests the pushes replaced
        std::vector<int> left;        // the markers of the requests left, front first
    };
    // clang-format off
    const Case cases[] = {
        {"same device and kind: the newer keeps the older's turn", {probe(0, L"A", 1), probe(0, L"B", 2), probe(0, L"A", 3)}, {1}, {3, 2}},
        {"another kind", {probe(0, L"A", 1), probe(44, L"A", 2)}, {}, {1, 2}},
        {"another device", {probe(0, L"A", 1), probe(0, L"B", 2)}, {}, {1, 2}},
        {"a plain request of the kind", {probe(0, L"A", 1), request(0, L"A", 2)}, {}, {2, 1}},
        {"a probe after a plain request of the kind", {request(0, L"A", 1), probe(0, L"A", 2)}, {}, {1, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestQueue queue;
        std::vector<int> superseded;
        for (const DeviceRequest& r : c.pushed) {
            const RequestQueue::Pushed pushed = queue.push(r);
            EXPECT_TRUE(pushed.queued);
            for (const DeviceRequest& older : pushed.superseded)
                superseded.push_back(older.index);
        }
        EXPECT_EQ(superseded, c.superseded);
        std::vector<int> left;
        while (const std::optional<DeviceRequest> r = queue.pop())
            left.push_back(r->index);
        EXPECT_EQ(left, c.left);
    }
}

TEST(RequestQueue, ProbesTakeTheirDevicesShareAndGoWithAPurgeOrAClear) {
    RequestQueue queue;
    for (std::size_t i = 0; i + 1 < RequestQueue::kMaxPerDevice; ++i)
        ASSERT_TRUE(queue.push(request(GetVersionId, L"A")).queued);
    ASSERT_TRUE(queue.push(probe(GetVersionId, L"A")).queued);
    EXPECT_TRUE(queue.push(probe(GetManufacturerInfoId, L"A")).refused);
    EXPECT_TRUE(queue.push(request(GetVersionId, L"A")).refused);
    EXPECT_TRUE(queue.push(probe(GetVersionId, L"A")).queued);  // replaces: takes no more room
    queue.push(probe(GetVersionId, L"B"));
    queue.push(probe(GetVersionId, L"C"));
    EXPECT_EQ(queue.purge(L"A").size(), RequestQueue::kMaxPerDevice);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.clear().size(), 2u);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop());
}

// One device's requests taken among the others' (the HTTP-API service takes a device's when its
// exchange may start): its plain requests in their order, then its probes; the others keep theirs.
TEST(RequestQueue, ADevicesRequestsAreTakenInTheirOrderPlainBeforeProbes) {
    RequestQueue queue;
    queue.push(probe(GetVersionId, L"A", 1));
    queue.push(request(0, L"B", 2));
    queue.push(request(0, L"A", 3));
    queue.push(request(0, L"B", 4));
    queue.push(request(0, L"A", 5));
    const auto ofA = [](const DeviceRequest& r) { return r.identity.deviceName == L"A"; };
    std::vector<int> taken;
    while (const std::optional<DeviceRequest> r = queue.popFirst(ofA))
        taken.push_back(r->index);
    EXPECT_EQ(taken, (std::vector<int>{3, 5, 1}));
    std::vector<int> left;
    while (const std::optional<DeviceRequest> r = queue.pop())
        left.push_back(r->index);
    EXPECT_EQ(left, (std::vector<int>{2, 4}));
}

TEST(WakeSignal, ReleasesCoalesce) {
    WakeSignal wake;
    EXPECT_FALSE(wake.waitFor(0ms));
    wake.release();
    wake.release();  // a second release before the wait is no error and no second wake
    EXPECT_TRUE(wake.waitFor(0ms));
    EXPECT_FALSE(wake.waitFor(0ms));
}

TEST(WakeSignal, OnlyTheFirstOfCoalescedReleasesWritesTheDescriptor) {
    WakeSignal wake;
    ASSERT_GE(wake.descriptor(), 0);
    for (int round = 0; round < 2; ++round) {
        wake.release();
        wake.release();
        wake.release();
        std::uint64_t count = 0;
        ASSERT_EQ(::read(wake.descriptor(), &count, sizeof count),
                  static_cast<ssize_t>(sizeof count));
        EXPECT_EQ(count, 1u);  // one write for the three
        EXPECT_TRUE(wake.take());
    }
    // Drained and taken: nothing is left to wake a waiter.
    std::uint64_t count = 0;
    EXPECT_LT(::read(wake.descriptor(), &count, sizeof count), 0);
    EXPECT_FALSE(wake.take());
}

// The queue keeps its order however pushes and pops interleave, also across the moments it
// drops its popped slots.
TEST(RequestQueueTest, OrderHoldsAcrossInterleavedPushesAndPops) {
    RequestQueue queue;
    std::deque<int> expected;
    int next = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < round % 7 + 1; ++i) {
            queue.push(request(next % 40));
            expected.push_back(next++ % 40);
        }
        for (int i = 0; i < round % 5 + 1 && !expected.empty(); ++i) {
            ASSERT_EQ(queue.pop()->kind, expected.front());
            expected.pop_front();
        }
        ASSERT_EQ(queue.size(), expected.size());
    }
    const std::vector<DeviceRequest> rest = queue.clear();
    ASSERT_EQ(rest.size(), expected.size());
    for (std::size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ(rest[i].kind, expected[i]);
    EXPECT_FALSE(queue.pop());
}

// --- Routing -------------------------------------------------------------------------------------

TEST_F(RequestsTest, RouterSendsEachRequestToItsTransport) {
    api.setHttpApiQueue(&http);
    std::vector<Reply> replies;

    DeviceRequest demo = request(GetVersionId, L"Demo");
    demo.identity.isVirtual = true;
    demo.callback = recorder(replies);
    EXPECT_FALSE(api.queueRequest(demo));

    DeviceRequest httpRequest = request(GetVersionId, L"Console");
    httpRequest.identity.modelNumber = L"8637";
    EXPECT_TRUE(api.queueRequest(httpRequest));

    TestDevice virtualHttp(identity(L"Console", L"8637", true));
    httpRequest.device = &virtualHttp;  // identity copied as real, device object virtual
    httpRequest.callback = recorder(replies);
    EXPECT_FALSE(api.queueRequest(httpRequest));

    EXPECT_FALSE(g_wakeSemaphore.waitFor(0ms));
    EXPECT_TRUE(api.queueRequest(request(GetVersionId)));
    EXPECT_TRUE(g_wakeSemaphore.waitFor(0ms));

    EXPECT_EQ(http.queued.size(), 1u);
    EXPECT_EQ(api.requestQueue.size(), 1u);
    // Both dropped requests told their waiters.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].name, L"Demo");
    EXPECT_EQ(replies[0].kind, GetVersionId);
    EXPECT_EQ(replies[0].packet, withCrc({0x5A, 0x80, ResponseTimeout}));
    EXPECT_EQ(replies[1].name, L"Console");
}

TEST_F(RequestsTest, HttpApiRequestWithoutTheServiceIsDropped) {
    std::vector<Reply> replies;
    DeviceRequest r = request(GetVersionId, L"Console");
    r.identity.modelNumber = L"8637";
    r.callback = recorder(replies);
    StderrCapture capture;
    EXPECT_FALSE(api.queueRequest(r));
    EXPECT_EQ(capture.text(), "!! No HTTP-API device service: request 0 to Console dropped\n");
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_TRUE(api.requestQueue.empty());
}

TEST_F(RequestsTest, PurgeEndsTheDevicesRequests) {
    api.setHttpApiQueue(&http);
    http.registered = L"Console";
    std::vector<Reply> replies;
    for (const wchar_t* name : {L"A", L"B", L"A"}) {
        DeviceRequest r = request(GetSystemSettingsId, name);
        r.callback = recorder(replies);
        api.queueRequest(r);
    }
    api.purgeDeviceRequests(L"A");
    EXPECT_EQ(link.ended, std::vector<std::wstring>{L"A"});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].name, L"A");
    EXPECT_EQ(replies[0].packet, withCrc({0x5A, 0x88, ResponseTimeout}));
    EXPECT_EQ(api.requestQueue.size(), 1u);

    api.purgeDeviceRequests(L"Console");  // registered with the HTTP-API service
    EXPECT_EQ(http.purged, std::vector<std::wstring>{L"Console"});
    EXPECT_EQ(link.ended.size(), 1u);
}

TEST_F(RequestsTest, ClearEndsEveryRequestAndAbandonsTheMessageInFlight) {
    TestDevice device;
    std::vector<Reply> replies;
    DeviceRequest waiting = request(GetAllDeviceSettingsId);
    waiting.callback = recorder(replies);
    api.queueRequest(waiting);
    DeviceRequest legacy = channelInfo(L"Studio-Desk", 1, 30);
    legacy.device = &device;
    device.micPreStatus[1].pending = true;
    api.queueRequest(legacy);

    api.clearRequests();
    EXPECT_TRUE(api.requestQueue.empty());
    EXPECT_EQ(link.abandoned, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].kind, GetAllDeviceSettingsId);
    EXPECT_FALSE(device.micPreStatus[1].pending);  // no channel report is ignored for ever
}

// --- Dispatch ---------------------------------------------------------------------------------

TEST_F(RequestsTest, EveryRequestKindIsSentAsItsMessage) {
    TestDevice device;
    const SettingRecord system = commtest::systemTable[0];
    struct Case {
        int kind;
        Bytes data;
        bool withSetting;
        Bytes payload;  // sent packet without start byte, id and CRC; ignored for -1 below
        int id;         // id sent; -1: nothing sent; 100: an Audinate query
        int transmissions;
        bool quiet;
    };
    const Bytes systemTlv = {3, 2, 0x34, 0x12};
    const Case cases[] = {
        {0, {}, false, {}, 0, 3, false},
        {1, {2}, false, {2}, 1, 3, false},
        {2, {1, 40, 48, 1}, false, {1, 40, 48, 1}, 2, 3, true},
        {3, {1}, false, {1}, 3, 3, false},
        {3, {4}, false, {4}, 3, 0, false},
        {4, {}, false, {}, 4, 3, false},
        {5, {}, true, systemTlv, 9, 3, true},  // the setting's own message id
        {6, {}, false, {}, 6, 3, false},
        {7, {}, true, systemTlv, 9, 3, true},
        {8, {}, false, {}, 8, 3, false},
        {9, {}, true, systemTlv, 9, 3, true},
        {10, {}, false, {}, 10, 3, false},
        {12, {}, false, {}, 12, 3, false},
        {13, {}, true, systemTlv, 9, 3, true},
        {14, {1}, false, {1}, 14, 3, false},
        {15, {}, false, {}, -1, 0, false},
        {16, {}, false, {}, 16, 3, false},
        {17, {}, false, {}, 17, 3, false},
        {18, {}, true, systemTlv, 9, 3, true},
        {19, {}, false, {}, 19, 3, false},
        {20, {}, true, systemTlv, 9, 3, true},
        {21, {2, 0, 5, 9}, false, {2, 0, 5}, 21, 3, false},
        {22, {}, false, {}, -1, 0, false},
        {23, {}, false, {}, -1, 0, false},
        {24, {}, false, {}, -1, 0, false},
        {25, {}, false, {}, -1, 0, false},
        {26, {}, false, {}, -1, 0, false},
        {27, {}, false, {}, 27, 3, false},
        {28, {}, true, systemTlv, 9, 3, true},
        {29, {}, false, {}, 29, 3, false},
        {30, {}, true, systemTlv, 9, 3, true},
        {31, {1, 3}, false, {1, 3}, 31, 3, false},
        {32, {}, false, {}, 32, 3, false},
        {34, {}, false, {}, -1, 0, false},
        {35, {}, true, systemTlv, 9, 3, true},
        {36, {}, true, systemTlv, 9, 3, true},
        {37, {}, false, {}, 37, 3, false},
        {38, {}, true, systemTlv, 9, 3, true},
        {39, {}, false, {}, 39, 3, false},
        {40, {}, true, systemTlv, 9, 3, true},
        {41, {}, false, {}, -1, 0, false},
        {42, {}, false, {}, 100, 3, false},
        {43, {}, false, {}, 100, 3, false},
        {44, {}, false, {}, 100, 3, false},
        {45, {}, false, {}, -1, 0, false},
        {-1, {}, false, {}, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        link.sent.clear();
        std::vector<Reply> replies;
        DeviceRequest r = request(c.kind);
        r.device = &device;
        r.data = c.data;
        if (c.withSetting) r.setting = system;
        r.callback = recorder(replies);
        api.queueRequest(r);
        ASSERT_TRUE(api.dispatchRequest());
        if (c.id == -1) {
            EXPECT_TRUE(link.sent.empty());
            ASSERT_EQ(replies.size(), 1u);  // nothing goes out, so the waiter is told at once
            EXPECT_FALSE(link.hasCallback());
            continue;
        }
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_TRUE(replies.empty());
        EXPECT_TRUE(link.hasCallback());
        const FakeLink::Sent& sent = link.sent[0];
        EXPECT_EQ(sent.target, L"Studio-Desk");
        if (c.id == 100) {
            EXPECT_EQ(sent.audinateKind, c.kind);
            EXPECT_EQ(sent.replyType, audinateQueryFor(c.kind)->replyType);
            continue;
        }
        Bytes expected = {0x5A, static_cast<std::uint8_t>(c.id)};
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(sent.packet, withCrc(expected));
        EXPECT_EQ(commtest::received(sent.packet).checkReceived(), ResponseOk);
        EXPECT_EQ(sent.transmissions, c.transmissions);
        EXPECT_EQ(sent.quiet, c.quiet);
    }
}

TEST_F(RequestsTest, WholeConfigurationAndAudioEnginePartsAreSentAsId11) {
    TestDevice device;
    DeviceRequest all = request(SetAllDeviceSettingsId);
    all.device = &device;
    api.queueRequest(all);
    DeviceRequest part = request(SetAudioEngineSettingsId, L"Studio-Desk", 0);
    part.device = &device;
    api.queueRequest(part);
    dispatchAll();
    ASSERT_EQ(link.sent.size(), 2u);
    HBMsgPacket expected;
    writeAllDeviceSettings(expected, device);
    EXPECT_EQ(link.sent[0].packet, bytesOf(expected));
    writeAudioEngineSettings(expected, device, 0);
    EXPECT_EQ(link.sent[1].packet, bytesOf(expected));
    EXPECT_EQ(link.sent[1].packet[1], SetAllDeviceSettingsId);
}

TEST_F(RequestsTest, RequestThatCannotBeBuiltIsEndedWithATrace) {
    struct Case {
        int kind;
        Bytes data;
        const char* trace;
    };
    const Case cases[] = {
        {GetChannelInfoId,
         {},
         "!! HBMsgPacket: GetChannelInfoId not built: the request lacks the data its message "
         "needs\n"},
        {SetChannelInfoId, {1, 2}, nullptr},
        {SetSystemSettingsId, {}, nullptr},     // no setting
        {GetDeviceInfoId, {3, 1}, nullptr},     // block shorter than its count
        {SetAllDeviceSettingsId, {}, nullptr},  // no device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        link.sent.clear();
        std::vector<Reply> replies;
        DeviceRequest r = request(c.kind);
        r.data = c.data;
        r.callback = recorder(replies);
        api.queueRequest(r);
        StderrCapture capture;
        api.dispatchRequest();
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(replies.size(), 1u);
        EXPECT_NE(capture.text().find("not built"), std::string::npos);
        if (c.trace) {
            EXPECT_EQ(capture.text(), c.trace);
        }
    }
}

TEST_F(RequestsTest, ASupersededRequestIsEndedAndThePendingMarkWaitsForTheNewer) {
    TestDevice device;
    std::vector<Reply> replies;
    DeviceRequest first = channelInfo(L"Studio-Desk", 1, 20);
    first.device = &device;
    first.callback = recorder(replies);
    DeviceRequest second = channelInfo(L"Studio-Desk", 1, 25);
    second.device = &device;
    device.micPreStatus[1].pending = true;
    api.queueRequest(first);
    api.queueRequest(second);
    // The superseded request's waiter is told at once, and that it was replaced: no failure,
    // and no status a device sends.
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].superseded);
    EXPECT_EQ(replies[0].packet, withCrc({0x5A, 0x82, ResponseTimeout}));
    EXPECT_TRUE(device.micPreStatus[1].pending);
    ASSERT_TRUE(api.dispatchRequest());
    EXPECT_FALSE(api.dispatchRequest());
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].packet, withCrc({0x5A, 2, 1, 25, 0, 0}));
    EXPECT_EQ(replies.size(), 1u);  // the superseded request's waiter is told
    EXPECT_FALSE(device.micPreStatus[1].pending);
}

// --- Entry points -----------------------------------------------------------------------------

TEST_F(RequestsTest, RequestsWaitForTheVerifiedProtocol) {
    TestDevice device;
    device.protocolSupported = false;
    std::vector<Reply> replies;
    EXPECT_FALSE(queueDeviceRequest(GetVersionId, &device, nullptr, {}, -1, recorder(replies)));
    EXPECT_FALSE(queueDeviceRequest(GetVersionId, nullptr, nullptr, {}, -1, recorder(replies)));
    EXPECT_TRUE(api.requestQueue.empty());
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].name, L"Studio-Desk");

    device.protocolSupported = true;
    const std::uint8_t argument[] = {2};
    EXPECT_TRUE(queueDeviceRequest(GetChannelInfoId, &device, nullptr, argument, -1));
    const std::optional<DeviceRequest> popped = api.requestQueue.pop();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->identity.deviceName, L"Studio-Desk");
    EXPECT_EQ(popped->device, &device);
    EXPECT_EQ(popped->data, Bytes{2});
}

TEST_F(RequestsTest, AProbeIsSentOnceAfterEveryOtherRequest) {
    TestDevice device;
    device.protocolSupported = false;
    std::vector<Reply> replies;
    // Of an unverified device only the manufacturer query, which verifies it, is asked.
    EXPECT_FALSE(queueDeviceProbe(GetVersionId, &device, recorder(replies)));
    EXPECT_FALSE(queueDeviceProbe(GetManufacturerInfoId, nullptr, recorder(replies)));
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_TRUE(queueDeviceProbe(GetManufacturerInfoId, &device, recorder(replies)));
    device.protocolSupported = true;
    EXPECT_TRUE(queueDeviceProbe(GetVersionId, &device, recorder(replies)));
    // Asked again before it went: the waiting probe is ended as replaced.
    EXPECT_TRUE(queueDeviceProbe(GetVersionId, &device, recorder(replies)));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[2].superseded);
    EXPECT_EQ(replies[2].packet, withCrc({0x5A, 0x80, ResponseTimeout}));
    EXPECT_TRUE(queueDeviceRequest(GetSystemSettingsId, &device, nullptr, {}, -1));

    dispatchAll();
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[0].packet, withCrc({0x5A, GetSystemSettingsId}));
    EXPECT_EQ(link.sent[0].transmissions, 3);
    EXPECT_EQ(link.sent[1].audinateKind, GetManufacturerInfoId);
    EXPECT_EQ(link.sent[2].packet, withCrc({0x5A, GetVersionId}));
    EXPECT_EQ(link.sent[2].transmissions, 1);

    // An HTTP-API model's probe goes to its queue like any request.
    api.setHttpApiQueue(&http);
    TestDevice console(identity(L"Console", L"8637"));
    console.protocolSupported = true;
    EXPECT_TRUE(queueDeviceProbe(GetVersionId, &console, {}));
    ASSERT_EQ(http.queued.size(), 1u);
    EXPECT_TRUE(http.queued[0].probe);
}

TEST_F(RequestsTest, VirtualDeviceRequestsNeverReachAQueue) {
    TestDevice demo(identity(L"Demo", L"614", true));
    EXPECT_FALSE(queueDeviceRequest(GetVersionId, &demo, nullptr, {}, -1));
    EXPECT_TRUE(api.requestQueue.empty());
}

TEST_F(RequestsTest, LegacyMicPreChangeTravelsAsChannelInfo) {
    TestDevice device;
    device.legacyMicPre = true;
    HBSettingsList& channel1 = *device.micPreLists[1];
    channel1.setInt(1, 33);  // gain
    const SettingRecord gain = *channel1.getRecordAt(0);
    EXPECT_TRUE(queueDeviceRequest(SetMicPreBusSettingsId, &device, &gain, {}, 1));
    EXPECT_TRUE(device.micPreStatus[1].pending);
    channel1.setInt(1, 34);
    EXPECT_TRUE(queueDeviceRequest(SetMicPreBusSettingsId, &device, &gain, {}, 1));
    EXPECT_FALSE(queueDeviceRequest(SetMicPreBusSettingsId, &device, &gain, {}, 7));

    dispatchAll();
    ASSERT_EQ(link.sent.size(), 1u);  // the two changes of channel 1 merged
    EXPECT_EQ(link.sent[0].packet, withCrc({0x5A, SetChannelInfoId, 1, 34, 48, 75}));
    EXPECT_FALSE(device.micPreStatus[1].pending);
}

TEST_F(RequestsTest, SendEachSettingWalksTheListsInOrder) {
    TestDevice device;
    sendEachSetting(&device);
    std::vector<std::pair<int, int>> kinds;  // kind, index
    std::vector<int> settingIds;
    while (std::optional<DeviceRequest> popped = api.requestQueue.pop()) {
        kinds.emplace_back(popped->kind, popped->index);
        if (popped->setting) settingIds.push_back(popped->setting->id);
    }
    const std::vector<std::pair<int, int>> expected = {
        {18, 0},  {18, 0},  {18, 0},  {18, 1},  {18, 1}, {18, 1},  // mic-pre channels 0, 1
        {28, 5},  {28, 9},                                         // buses 5 and 9
        {9, -1},  {9, -1},  {9, -1},                               // system
        {33, 0},                                                   // engine lists
        {33, 1},  {33, 2},                                         // groups of engine 0
        {33, 9},  {33, 10}, {33, 11}, {33, 12},                    // channels of engine 0
        {36, -1}, {36, -1},                                        // notification
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(settingIds, (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 4, 2, 7, 9, 0, 1}));
}

TEST_F(RequestsTest, SendAllDeviceSettingsUsesTheWholeConfigurationWhenTheDeviceTakesIt) {
    TestDevice device;
    device.useSetAll = true;
    sendAllDeviceSettings(&device);
    ASSERT_EQ(api.requestQueue.size(), 1u);
    EXPECT_EQ(api.requestQueue.pop()->kind, SetAllDeviceSettingsId);

    device.protocolSupported = false;  // takes it but is not verified: nothing
    sendAllDeviceSettings(&device);
    EXPECT_TRUE(api.requestQueue.empty());

    TestDevice each;
    sendAllDeviceSettings(&each);
    EXPECT_EQ(api.requestQueue.size(), 20u);

    queueAudioEngineRequest(&device, 3);  // not verified
    queueAudioEngineRequest(nullptr, 3);
    EXPECT_EQ(api.requestQueue.size(), 20u);
}

TEST_F(RequestsTest, ARequestPastTheDevicesShareIsEndedWithAFailure) {
    for (std::size_t i = 0; i < RequestQueue::kMaxPerDevice; ++i)
        ASSERT_TRUE(api.queueRequest(request(GetVersionId)));
    std::vector<Reply> replies;
    DeviceRequest refused = request(GetVersionId);
    refused.callback = recorder(replies);
    StderrCapture capture;
    EXPECT_FALSE(api.queueRequest(refused));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].packet, bytesOf(makeTimeoutReply(GetVersionId)));
    EXPECT_NE(capture.text().find("!! Request queue full for Studio-Desk: request 0 dropped"),
              std::string::npos);
}

TEST_F(RequestsTest, EveryModelsSettingsSentOneByOneFitItsShare) {
    for (const DeviceCatalogEntry& row : g_deviceCatalog) {
        SCOPED_TRACE(std::string(row.modelNumber.begin(), row.modelNumber.end()));
        DevicePtr device = createDeviceModel(
            {L"Harbrook", L"dev", L"dev", std::wstring(row.modelNumber), L"product", false, true});
        if (!device) continue;
        device->protocolSupported = true;
        sendEachSetting(device.get());
        EXPECT_LE(api.requestQueue.size(), RequestQueue::kMaxPerDevice / 2);
        api.requestQueue.clear();
    }
}

TEST(RequestsWithoutDanteApi, AreEndedAtOnce) {
    TestDevice device;
    std::vector<Reply> replies;
    EXPECT_FALSE(queueDeviceRequest(GetVersionId, &device, nullptr, {}, -1, recorder(replies)));
    EXPECT_EQ(replies.size(), 1u);
}

}  // namespace
