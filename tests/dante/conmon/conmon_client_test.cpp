// The client end to end against the stand-in service: registrations, subscriptions and
// their status, control messages and the devices' answers, events of the service.
#include <cstring>
#include <string>
#include <vector>

#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/runtime/ddp_byte_order.h"
#include "tests/dante/conmon/conmon_client_fixture.h"

namespace {

using DeviceMessage = ConMonStandIn::DeviceMessage;
using ControlMessage = ConMonStandIn::ControlMessage;

// Eight letters, so the text fills the eight bytes that vendor ids are compared over in these
// tests; the ninth byte of the array is the terminator and is not part of the id.
constexpr char kVendor[] = "Harbrook";
// Shared by the device set up in SetUp and by the entries pushStatus builds, so a pushed status
// for dev-a names the same device id as the messages that device sends.
constexpr aud_id64 kDeviceId{{0x00, 0x1d, 0xc1, 0xaa, 0xbb, 0xcc, 0x01, 0x02}};
const aud_timeval kSevenSeconds{7, 0};

class ConMonClientTest : public ConMonClientFixture {
protected:
    void SetUp() override {
        ConMonClientFixture::SetUp();
        makeStandIn();
        ConMonStandIn::Device device;
        device.name = "dev-a";
        device.deviceId = kDeviceId;
        // pushStatus repeats this process id with kDeviceId; a source is matched on both, so the
        // two places have to change together.
        device.processId = 7;
        device.manufacturerId = ConMonStandIn::idFromText(kVendor);
        // Answers every control message on the status channel with its body reversed.
        device.handler = [](const ControlMessage& control) {
            // Just the body is filled in. The other fields keep their defaults, and the tests see
            // such an answer arrive on the status channel with kVendor as its vendor.
            DeviceMessage answer;
            answer.body.assign(control.body.rbegin(), control.body.rend());
            return std::vector<DeviceMessage>{answer};
        };
        standIn->addDevice(device);
    }

    // Connected, registered for control and status messages, subscribed to dev-a's status.
    void setUpForMessages(const char* device = "dev-a") {
        makeClient();
        connect();
        // Both registrations are sent before either is waited for; the ids let resultOf pick out
        // the right response for each.
        conmon_client_request_id control = nullptr;
        conmon_client_request_id status = nullptr;
        ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, &control, onControl),
                  AUD_SUCCESS);
        ASSERT_EQ(conmon_client_register_monitoring_messages(
                      client, onResponse, &status, CONMON_CHANNEL_TYPE_STATUS,
                      CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
                  AUD_SUCCESS);
        ASSERT_EQ(resultOf(control), AUD_SUCCESS);
        ASSERT_EQ(resultOf(status), AUD_SUCCESS);
        subscribe(CONMON_CHANNEL_TYPE_STATUS, device);
        // The first change is PREPARING and the second is the service's status push. Waiting for
        // the second means the subscription is active before a test sends anything, so that
        // answers can be traced back to the device's name.
        ASSERT_TRUE(runUntil([&] { return rxChanges.size() >= 2; }));
    }

    // A call that fails at once has no request behind it, so its error is returned directly;
    // waiting on the id would then be pointless. Otherwise the result is the one the response
    // brings.
    aud_error subscribe(uint16_t type, const char* device) {
        conmon_client_request_id id = nullptr;
        aud_error result = conmon_client_subscribe(client, onResponse, &id, type, device);
        return result == AUD_SUCCESS ? resultOf(id) : result;
    }

    // Works in the same two steps as subscribe(). AUD_SUCCESS means the service accepted the
    // message, not that the device has answered; for the answer a test waits on delivered.
    aud_error send(const char* device, const void* vendor, const std::vector<uint8_t>& body) {
        conmon_client_request_id id = nullptr;
        aud_error result = conmon_client_send_control_message(
            client, onResponse, &id, device, CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, vendor,
            body.data(), body.size(), &kSevenSeconds);
        return result == AUD_SUCCESS ? resultOf(id) : result;
    }

    // An rx status list event naming one subscription.
    // One RX_STATUS event listing the status channels of the devices.
    void pushStatus(const std::vector<std::string>& devices, uint16_t status, uint8_t connections) {
        // The entries start out zeroed, so fields not set in the loop go out as zero.
        std::vector<conmon_ipc_rx_status_entry> entries(devices.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            conmon_ipc_rx_status_entry& entry = entries[i];
            entry.flags = CONMON_IPC_RX_ENTRY_HAS_IDS;
            entry.channel_type = CONMON_CHANNEL_TYPE_STATUS;
            std::strcpy(entry.device_name, devices[i].c_str());
            // The same ids go into the entry whatever its name is, so in a list of several devices
            // just the names tell the entries apart.
            entry.device_id = kDeviceId;
            entry.process_id = 7;
            entry.rx_status = status;
            // One number serves for both counts: 1 stands for a connection that is available and
            // active, 0 for none.
            entry.connections_available = connections;
            entry.connections_active = connections;
        }
        uint8_t buffer[CONMON_IPC_BUFFER_SIZE];
        size_t length = 0;
        ASSERT_EQ(conmon_ipc_rx_status_list_build(buffer, sizeof buffer, CONMON_IPC_VERSION,
                                                  CONMON_IPC_OPCODE_RX_STATUS, 1, entries.data(),
                                                  static_cast<uint16_t>(entries.size()), &length),
                  AUD_SUCCESS);
        // Only the bytes the builder wrote are sent, not the whole buffer.
        standIn->sendRaw({buffer, buffer + length});
        // The client has handled the event when this returns, so callers can check at once that
        // something changed or that nothing did.
        settle();
    }
    // The vector type has to be spelled out below. With a bare {device} the call would match this
    // const char* overload better than the vector one, and the function would call itself without
    // end.
    void pushStatus(const char* device, uint16_t status, uint8_t connections) {
        pushStatus(std::vector<std::string>{device}, status, connections);
    }
};

// Checks both ends of a registration: it is present at the service once the response is in, and
// registering again with a null handler takes it back.
TEST_F(ConMonClientTest, RegistrationsReachTheService) {
    setUpForMessages();
    EXPECT_TRUE(standIn->isRegistered(CONMON_CHANNEL_TYPE_CONTROL, CONMON_DIRECTION_OTHER_DEVICES));
    EXPECT_TRUE(standIn->isRegistered(CONMON_CHANNEL_TYPE_STATUS, CONMON_DIRECTION_OTHER_DEVICES));
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, &id, nullptr),
              AUD_SUCCESS);
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
    EXPECT_FALSE(
        standIn->isRegistered(CONMON_CHANNEL_TYPE_CONTROL, CONMON_DIRECTION_OTHER_DEVICES));
}

// Follows one subscription through its two reports: PREPARING when the request is accepted, then
// UNICAST with one connection available and active.
TEST_F(ConMonClientTest, ASubscriptionIsPreparingThenActive) {
    makeClient();
    connect();
    EXPECT_EQ(subscribe(CONMON_CHANNEL_TYPE_STATUS, "dev-a"), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return rxChanges.size() == 2; }));
    EXPECT_EQ(rxChanges[0].status, CONMON_RX_STATUS_PREPARING);
    EXPECT_EQ(rxChanges[1].status, CONMON_RX_STATUS_UNICAST);
    EXPECT_EQ(rxChanges[1].deviceName, "dev-a");
    EXPECT_EQ(rxChanges[1].available, 1);
    EXPECT_EQ(rxChanges[1].active, 1);
    // Looked up in capitals although it was subscribed in small letters: device names match
    // without regard to case.
    const conmon_rx_entry* entry =
        conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, "DEV-A");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(conmon_rx_entry_get_status(entry), CONMON_RX_STATUS_UNICAST);
    EXPECT_STREQ(conmon_rx_status_to_string(conmon_rx_entry_get_status(entry)), "unicast");
    // The channel type is part of the key, so the same device under another type is a different
    // entry, and here there is none.
    EXPECT_EQ(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_KEEPALIVE, "dev-a"), nullptr);
}

// Subscribing to a name the service does not know still succeeds; that the device is missing shows
// in the status instead. settle() leaves time for a second change, which must not come.
TEST_F(ConMonClientTest, AnUnknownDeviceStaysUnresolved) {
    makeClient();
    connect();
    EXPECT_EQ(subscribe(CONMON_CHANNEL_TYPE_KEEPALIVE, "nobody"), AUD_SUCCESS);
    settle();
    ASSERT_EQ(rxChanges.size(), 1u);
    EXPECT_EQ(rxChanges[0].status, CONMON_RX_STATUS_UNRESOLVED);
}

TEST_F(ConMonClientTest, OnlyChangedSubscriptionsAreReported) {
    setUpForMessages();
    // Drops the two changes from the set-up, so the sizes below count just what the pushes cause.
    rxChanges.clear();
    pushStatus("dev-a", CONMON_RX_STATUS_UNICAST, 1);  // as it is
    EXPECT_TRUE(rxChanges.empty());
    // The differing case must still lead to the existing entry. Status and connection count both
    // change here, 1 to 0, yet that makes one report, not two.
    pushStatus("DEV-A", CONMON_RX_STATUS_NO_CONNECTION, 0);
    ASSERT_EQ(rxChanges.size(), 1u);
    EXPECT_EQ(rxChanges[0].status, CONMON_RX_STATUS_NO_CONNECTION);
    EXPECT_EQ(rxChanges[0].active, 0);
}

// A status list may name devices this client did not subscribe to. Such entries must neither be
// reported nor take up room in the client's table.
TEST_F(ConMonClientTest, StatusOfSubscriptionsNobodyMadeIsIgnored) {
    makeClient();
    connect();
    // Two lists of 60 names: more than the table's 96 entries.
    for (int list = 0; list < 2; ++list) {
        std::vector<std::string> names;
        for (int i = 0; i < 60; ++i)
            names.push_back("stranger-" + std::to_string(list) + "-" + std::to_string(i));
        // Each list goes out as one event. After both, 120 names have been seen; had they been
        // stored, the table of 96 would be full.
        pushStatus(names, CONMON_RX_STATUS_UNICAST, 1);
        for (const std::string& name : names)
            ASSERT_EQ(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, name.c_str()),
                      nullptr);
    }
    EXPECT_TRUE(rxChanges.empty());
    // A real subscription must still find a free entry after the strangers, and must still be
    // reported as usual.
    EXPECT_EQ(subscribe(CONMON_CHANNEL_TYPE_STATUS, "dev-a"), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return rxChanges.size() == 2; }));
    EXPECT_EQ(rxChanges[1].status, CONMON_RX_STATUS_UNICAST);
}

// Covers a status push that was on its way when the application unsubscribed. Were the push to
// bring the entry back, nothing would remove it again, and the table would fill up cycle by cycle.
TEST_F(ConMonClientTest, AStatusPushCrossingAnUnsubscribeLeavesNoEntry) {
    makeClient();
    connect();
    constexpr int kCycles = 100;  // more than the table's 96 entries
    for (int i = 0; i < kCycles; ++i) {
        const std::string name = "churn-" + std::to_string(i);
        // Every cycle uses a new name, so an entry left behind could not be reused by the next
        // cycle and the leftovers would add up.
        ConMonStandIn::Device device;
        device.name = name;
        standIn->addDevice(device);
        // The status push that follows the SUBSCRIBE response waits until after the
        // unsubscribe.
        standIn->scriptFault(CONMON_IPC_OPCODE_RX_STATUS, {ConMonStandIn::Fault::Kind::Late});
        // Returns once the SUBSCRIBE response is in, while the status push is still held back by
        // the fault.
        ASSERT_EQ(subscribe(CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str()), AUD_SUCCESS);
        // No callback and no id: the cycle does not wait for this response. What matters is that
        // the client has dropped the entry before the held push is released.
        ASSERT_EQ(conmon_client_unsubscribe(client, nullptr, nullptr, CONMON_CHANNEL_TYPE_KEEPALIVE,
                                            name.c_str()),
                  AUD_SUCCESS);
        standIn->releaseHeld();
        settle();
        ASSERT_EQ(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str()),
                  nullptr);
    }
    // The cycles reported changes of their own; they are cleared so that the wait below counts
    // those of dev-a. With one entry lost per cycle, 100 cycles would have left no room for it.
    rxChanges.clear();
    EXPECT_EQ(subscribe(CONMON_CHANNEL_TYPE_STATUS, "dev-a"), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return rxChanges.size() == 2; }));
    EXPECT_EQ(rxChanges[1].status, CONMON_RX_STATUS_UNICAST);
}

// Channel types the client was not configured for are refused by the call itself, for
// subscriptions and registrations alike. There is no response to wait for, so no id is taken.
TEST_F(ConMonClientTest, ChannelTypesOutsideTheMaskAreRefused) {
    makeClient();
    connect();
    EXPECT_EQ(
        conmon_client_subscribe(client, onResponse, nullptr, CONMON_CHANNEL_TYPE_METERING, "dev-a"),
        AUD_ERR_NOTINITIALISED);
    EXPECT_TRUE(logged("conmon_client_subscribe: not initialised"));
    EXPECT_EQ(conmon_client_register_monitoring_messages(
                  client, onResponse, nullptr, 9, CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
              AUD_ERR_NOTINITIALISED);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_SUBSCRIBE), 0u);
}

TEST_F(ConMonClientTest, UnsubscribingForgetsTheSubscription) {
    setUpForMessages();
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(
        conmon_client_unsubscribe(client, onResponse, &id, CONMON_CHANNEL_TYPE_STATUS, "Dev-A"),
        AUD_SUCCESS);
    // Checked before the response is waited for: the client forgets the entry as soon as the
    // request is sent. The service's side is checked after the response, and the name again
    // matches in another case.
    EXPECT_EQ(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, "dev-a"), nullptr);
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
    EXPECT_FALSE(standIn->isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "dev-a"));
}

// While ten requests await their responses the library has no slot for an eleventh: the
// unsubscription sends nothing, so the subscription stays known (the service keeps it), for
// one that goes to end it; each response frees a slot again.
TEST_F(ConMonClientTest, AnUnsubscriptionWithoutARequestSlotKeepsTheSubscription) {
    setUpForMessages();
    // The starting point of the count: the requests of the set-up have had their responses and
    // hold no slot any more.
    EXPECT_EQ(conmon_client_get_free_request_slots(client), 10u);
    for (int i = 0; i < 10; ++i)
        standIn->scriptFault(CONMON_IPC_OPCODE_CONTROL, {ConMonStandIn::Fault::Kind::Late});
    // Fills the ten slots. The faults scripted above, one per message, hold the responses back, so
    // none of these requests can end early and free a slot.
    for (int i = 0; i < 10; ++i) {
        conmon_client_request_id id = nullptr;
        ASSERT_EQ(conmon_client_send_control_message(client, onResponse, &id, "dev-a",
                                                     CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor,
                                                     kVendor, 8, &kSevenSeconds),
                  AUD_SUCCESS);
    }
    // A slot is taken when the request is made, not when the service reads it, so the count is
    // already zero before the loop runs.
    EXPECT_EQ(conmon_client_get_free_request_slots(client), 0u);
    ASSERT_TRUE(runUntil([&] { return standIn->heldCount() == 10u; }));

    // The lack of a slot is reported by the call itself. The entry must survive this: dropping it
    // would leave the service subscribed to a device the client no longer knows about.
    EXPECT_EQ(
        conmon_client_unsubscribe(client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "dev-a"),
        AUD_ERR_NOBUFS);
    // Gives an UNSUBSCRIBE sent by mistake the time to arrive, without which the zero count below
    // would prove little.
    settle();
    EXPECT_NE(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, "dev-a"), nullptr);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_UNSUBSCRIBE), 0u);
    EXPECT_TRUE(standIn->isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "dev-a"));

    standIn->releaseHeld();
    EXPECT_TRUE(runUntil([&] { return conmon_client_get_free_request_slots(client) == 10u; }));
}

// Traces one exchange through both directions: the request as the service recorded it, then the
// device's answer as the client delivered it. The bytes 5A 08 6B come back reversed, as 6B 08 5A.
TEST_F(ConMonClientTest, AControlMessageIsAnsweredThroughTheStatusChannel) {
    setUpForMessages();
    const std::vector<uint8_t> packet = {0x5A, 0x08, 0x6B};
    EXPECT_EQ(send("dev-a", kVendor, packet), AUD_SUCCESS);
    // The response to the request and the device's answer are separate datagrams, so the answer
    // needs a wait of its own.
    ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));

    std::vector<ControlMessage> sent = standIn->controlMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].targetName, "dev-a");
    EXPECT_EQ(sent[0].messageType, CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC);
    // Compared as eight raw bytes because the id field has no room for a terminator.
    EXPECT_EQ(std::memcmp(sent[0].vendorId.data, kVendor, 8), 0);
    EXPECT_EQ(sent[0].body, packet);
    EXPECT_EQ(sent[0].timeout.tv_sec, 7);

    const Delivered& answer = delivered[0];
    EXPECT_EQ(answer.channelType, CONMON_CHANNEL_TYPE_STATUS);
    EXPECT_EQ(answer.direction, CONMON_DIRECTION_OTHER_DEVICES);
    EXPECT_EQ(answer.sender, "dev-a");  // found through the subscription's device id
    EXPECT_EQ(answer.vendorId, kVendor);
    EXPECT_EQ(answer.body, (std::vector<uint8_t>{0x6B, 0x08, 0x5A}));
}

// Unlike a subscription to an unknown name, which is accepted and stays unresolved, a control
// message to one fails.
TEST_F(ConMonClientTest, AControlMessageToAnUnknownDeviceEndsWithNotFound) {
    setUpForMessages();
    EXPECT_EQ(send("nobody", kVendor, {0x5A, 0x00, 0x00}), AUD_ERR_NOTFOUND);
}

// These replies do not come from the device's reversing handler: they carry version and model
// fields that the query does not contain. In both pairs the reply type is one below the query's,
// 97 giving 96 and 193 giving 192.
TEST_F(ConMonClientTest, TheAudinateQueriesAreAnsweredWithTheirReplyTypes) {
    setUpForMessages();
    // A query is a body head alone, with no fields after it. The buffer is used again for the
    // second query once the first has been answered.
    uint8_t query[CONMON_AUD_BODY_HEAD_SIZE];

    conmon_aud_body_head_init(query, 97, 1000000);
    ASSERT_EQ(send("dev-a", CONMON_VENDOR_ID_AUDINATE, {query, query + sizeof query}), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return delivered.size() == 1; }));
    // Refers into delivered, so it is read before the second query adds another element there.
    const std::vector<uint8_t>& versions = delivered[0].body;
    EXPECT_EQ(delivered[0].vendorId, "Audinate");
    EXPECT_EQ(conmon_aud_body_get_type(versions.data(), versions.size()), 96);
    conmon_version version{};
    uint32_t build = 0;
    ASSERT_EQ(conmon_versions_body_get_software_version(versions.data(), versions.size(), &version,
                                                        &build),
              AUD_SUCCESS);
    EXPECT_EQ(version.major, 4);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(build, 12u);
    EXPECT_STREQ(conmon_versions_body_get_model_name(versions.data(), versions.size()),
                 "Standin Model");

    conmon_aud_body_head_init(query, 193, 1000000);
    ASSERT_EQ(send("dev-a", CONMON_VENDOR_ID_AUDINATE, {query, query + sizeof query}), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return delivered.size() == 2; }));
    const std::vector<uint8_t>& maker = delivered[1].body;
    EXPECT_EQ(conmon_aud_body_get_type(maker.data(), maker.size()), 192);
    // The model id is a field of eight characters, so the length is given instead of relying on a
    // terminator.
    EXPECT_EQ(std::string(conmon_manufacturer_body_get_model_id(maker.data(), maker.size()), 8),
              "SIMMODEL");
    EXPECT_STREQ(conmon_manufacturer_body_get_model_name(maker.data(), maker.size()),
                 "Standin Device");
    EXPECT_EQ(conmon_manufacturer_body_get_version(maker.data(), maker.size()), 0x02010005u);
}

TEST_F(ConMonClientTest, ControlBodySizesAreChecked) {
    makeClient();
    connect();
    // One row per limit: 1448 bytes is the largest body accepted and 1449 is refused. The lower
    // limit depends on the vendor id, as the same 7 bytes fail in the third row and pass in the
    // fourth.
    struct Case {
        const char* vendor;
        size_t length;
        aud_error expected;
    };
    const Case cases[] = {
        {kVendor, 1448, AUD_SUCCESS},
        {kVendor, 1449, AUD_ERR_TRUNCATED},
        {CONMON_VENDOR_ID_AUDINATE, 7, AUD_ERR_MSGSIZE},
        {kVendor, 7, AUD_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> body(c.length, 0x11);
        EXPECT_EQ(send("dev-a", c.vendor, body), c.expected);
    }
    EXPECT_TRUE(logged("message (body) size too small 7"));
    // Two of the four rows succeed, and just those reached the service; the refused bodies were
    // not sent.
    EXPECT_EQ(standIn->controlMessages().size(), 2u);
}

// A long run (a benchmark's) costs the service the same per datagram as a short one.
TEST_F(ConMonClientTest, TheServiceKeepsTheLastRecordsAndCountsEveryDatagram) {
    setUpForMessages();
    constexpr std::size_t kKept = RecentRecords<ControlMessage>::kKept;
    // Sends 44 messages more than are kept, so exactly the first 44 must have been dropped at the
    // end.
    constexpr std::size_t kSent = kKept + 44;
    // The expected count is relative to this value, so it does not depend on what the set-up sent.
    const std::size_t before = standIn->count(CONMON_IPC_OPCODE_CONTROL);
    for (std::size_t i = 0; i < kSent; ++i) {
        // The third byte carries the number of the message, modulo 256, so the records that are
        // left can be identified below.
        const std::vector<uint8_t> packet = {0x5A, 0x08, static_cast<uint8_t>(i)};
        ASSERT_EQ(send("dev-a", kVendor, packet), AUD_SUCCESS);
        // The answer has come back, so the client's send queue is empty again.
        ASSERT_TRUE(runUntil([&] { return delivered.size() == i + 1; }));
    }
    const std::vector<ControlMessage> sent = standIn->controlMessages();
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_CONTROL), before + kSent);
    ASSERT_EQ(sent.size(), kKept);
    // Messages are numbered from 0, so the newest is kSent - 1. The oldest one kept is kSent -
    // kKept, which is 44.
    EXPECT_EQ(sent.back().body[2], static_cast<uint8_t>(kSent - 1));
    EXPECT_EQ(sent.front().body[2], static_cast<uint8_t>(kSent - kKept));
    // The list of received datagrams has the same limit, although the requests of the set-up
    // passed through it as well.
    EXPECT_EQ(standIn->received().size(), kKept);
}

TEST_F(ConMonClientTest, SendingWithoutAConnectionIsNotConnected) {
    makeClient();
    // A short body is fine for this vendor id, so the missing connection is the one reason left to
    // refuse the call.
    const uint8_t body[] = {0x5A, 0x00, 0x00};
    EXPECT_EQ(conmon_client_send_control_message(client, onResponse, nullptr, "dev-a",
                                                 CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor, body,
                                                 sizeof body, nullptr),
              AUD_ERR_NOTCONN);
}

// Pairs the way the service delivers a broadcast, with or without the device's name, with the
// sender the client should then report.
struct BroadcastCase {
    bool named;
    const char* sender;  // what conmon_client_device_name_for_id gives
};

class ConMonBroadcastTest : public ConMonClientTest,
                            public ::testing::WithParamInterface<BroadcastCase> {};

TEST_P(ConMonBroadcastTest, VendorBroadcastsArriveUnasked) {
    makeClient([](conmon_client_config& config) {
        conmon_client_config_enable_vendor_broadcast(&config, 1);
    });
    connect();
    // Starts as a non-null value, so the null check after the call shows that the call cleared it
    // and not that it was left alone.
    conmon_client_request_id id = reinterpret_cast<conmon_client_request_id>(1);
    ASSERT_EQ(conmon_client_register_monitoring_messages(
                  client, onResponse, &id, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST,
                  CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
              AUD_SUCCESS);
    EXPECT_EQ(id, nullptr);  // no group: nothing is asked for
    standIn->setNamedDelivery(GetParam().named);
    DeviceMessage broadcast;
    broadcast.channelType = CONMON_CHANNEL_TYPE_VENDOR_BROADCAST;
    broadcast.body = {0x5A, 0x29, 0x00, 0x00};
    standIn->sendFromDevice("dev-a", broadcast);
    ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));
    // The broadcast arrived although no REGISTER was sent: registering on this channel only sets
    // the handler in the client.
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_REGISTER), 0u);
    EXPECT_EQ(delivered[0].channelType, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST);
    // The test makes no subscription to dev-a, so the client cannot find the name by the device
    // id. It knows the sender if the delivery names it, and otherwise the sender is empty.
    EXPECT_EQ(delivered[0].sender, GetParam().sender);
    EXPECT_EQ(delivered[0].body, broadcast.body);
}

INSTANTIATE_TEST_SUITE_P(Delivery, ConMonBroadcastTest,
                         ::testing::Values(BroadcastCase{false, ""}, BroadcastCase{true, "dev-a"}),
                         [](const ::testing::TestParamInfo<BroadcastCase>& info) {
                             // Gives the cases readable names, so that they end in /Unnamed and
                             // /Named instead of /0 and /1.
                             return std::string(info.param.named ? "Named" : "Unnamed");
                         });

// The set-up registers handlers for control and for status messages, so the channel type of the
// delivery shows which way the message went.
TEST_F(ConMonClientTest, ControlChannelMessagesReachTheControlHandler) {
    setUpForMessages();
    DeviceMessage message;
    message.channelType = CONMON_CHANNEL_TYPE_CONTROL;
    message.body = {0x5A, 0x01};
    standIn->sendFromDevice("dev-a", message);
    ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered[0].channelType, CONMON_CHANNEL_TYPE_CONTROL);
    EXPECT_EQ(delivered[0].body, message.body);
}

// Networks, device name and DNS domain name can change while connected. The first two have change
// callbacks, which must run once per real change: each event is sent twice with the same content,
// and the counter has to stay at 1.
TEST_F(ConMonClientTest, TheServiceEventsUpdateTheClient) {
    makeClient();
    connect();
    conmon_network_interface interfaces[3] = {};
    // The indices are 10, 11 and 12. The client keeps two interfaces, so the last one it holds is
    // 11 and the entry with 12 is dropped.
    for (uint32_t i = 0; i < 3; ++i) {
        interfaces[i].interface_index = 10 + i;
        interfaces[i].link_state = 1;
    }
    standIn->sendNetworks({interfaces, interfaces + 3});
    ASSERT_TRUE(runUntil([&] { return networksChanges == 1; }));
    const conmon_network_info* networks = conmon_client_get_networks(client);
    EXPECT_EQ(networks->interface_count, 2);  // the first two are kept
    EXPECT_EQ(networks->interfaces[1].interface_index, 11u);
    EXPECT_TRUE(logged("Error initialising interfaces"));  // no such system interfaces
    standIn->sendNetworks({interfaces, interfaces + 3});   // unchanged
    settle();
    EXPECT_EQ(networksChanges, 1);

    standIn->sendDeviceNameChanged("renamed-host");
    ASSERT_TRUE(runUntil([&] { return nameChanges == 1; }));
    EXPECT_STREQ(conmon_client_get_dante_device_name(client), "renamed-host");
    standIn->sendDeviceNameChanged("renamed-host");
    settle();
    EXPECT_EQ(nameChanges, 1);

    standIn->sendDnsDomainName("example.test");
    // No counter is used for this name, so the test polls the value itself until the new one
    // appears.
    ASSERT_TRUE(runUntil([&] {
        return std::strcmp(conmon_client_get_dns_domain_name(client), "example.test") == 0;
    }));
}

TEST_F(ConMonClientTest, MessagesFromTheOwnDeviceAreNamedAfterIt) {
    makeClient();
    connect();
    ConMonStandIn::Host host = standIn->host();
    // No subscription is made here, so the name can come only from what the client learned about
    // its own host on connecting. Device id and process id both have to match.
    conmon_message_source own{host.deviceId, host.processId};
    EXPECT_STREQ(conmon_client_device_name_for_id(client, &own), "standin-host");
    own.process_id = 99;  // another process of the own device: not known without a subscription
    EXPECT_EQ(conmon_client_device_name_for_id(client, &own), nullptr);
    EXPECT_EQ(conmon_client_device_name_for_id(client, nullptr), nullptr);
}

// Nothing learned over a connection may outlive it: subscriptions, device name and networks all
// read as absent afterwards, and a new connection has to report readiness afresh.
TEST_F(ConMonClientTest, DisconnectForgetsSubscriptionsAndNames) {
    setUpForMessages();
    ASSERT_NE(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, "dev-a"), nullptr);
    EXPECT_EQ(conmon_client_disconnect(client), AUD_SUCCESS);
    EXPECT_EQ(conmon_client_find_rx_entry(client, CONMON_CHANNEL_TYPE_STATUS, "dev-a"), nullptr);
    EXPECT_EQ(conmon_client_get_dante_device_name(client), nullptr);
    EXPECT_EQ(conmon_client_get_networks(client), nullptr);
    EXPECT_FALSE(conmon_client_is_local_ready(client));
    standIn->step(0);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_DISCONNECT), 1u);
    EXPECT_EQ(standIn->clientCount(), 0u);
    // Connecting again reports the client ready again.
    ASSERT_EQ(conmon_client_connect(client, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
    // An event value can combine several flags, so the ready flag is tested as a bit and not by
    // equality.
    EXPECT_TRUE(events.back() & CONMON_CLIENT_EVENT_LOCAL_READY_CHANGED);
}

// Received-message events whose fields lie outside what the client handles, or whose
// embedded message does not fit the datagram, reach no handler.
TEST_F(ConMonClientTest, MalformedReceivedMessagesReachNoHandler) {
    setUpForMessages();
    // Exactly a message head and a two-byte body, with nothing to spare, so a length field that is
    // one too large already points past the end.
    uint8_t conmon[CONMON_MESSAGE_HEAD_SIZE + 2] = {};
    const uint8_t body[] = {0x5A, 0x01};
    conmon_message_init(conmon, CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor, body, sizeof body);

    struct Case {
        const char* what;
        uint16_t channelType;
        uint16_t direction;
        int lengthChange;  // added to the embedded message's length field
    };
    // Each row spoils one thing and leaves the rest valid; channel type 2 with direction 1 is the
    // good combination. For the last row, the length is the head plus 2, and adding -3 makes it
    // one byte less than a head.
    const Case cases[] = {
        {"channel type 9", 9, 1, 0},
        {"direction 2", 2, 2, 0},
        {"embedded message longer than the datagram", 2, 1, 1},
        {"embedded message shorter than a head", 2, 1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conmon_ipc_rx_message rx{};
        rx.channel_type = c.channelType;
        rx.direction = c.direction;
        rx.message = conmon;
        rx.message_length = sizeof conmon;
        uint8_t buffer[CONMON_IPC_BUFFER_SIZE];
        size_t length = 0;
        ASSERT_EQ(conmon_ipc_rx_message_build(buffer, sizeof buffer, CONMON_IPC_VERSION, false, &rx,
                                              &length),
                  AUD_SUCCESS);
        // The length is patched after building, because the builder is given a consistent message.
        // The embedded message starts 16 bytes into the datagram, and its length field lies at its
        // own offset from there.
        uint8_t* field = buffer + 16 + CONMON_MESSAGE_LENGTH_OFFSET;
        // The sum is worked out as an int, so the negative change is applied correctly before the
        // result is cut back to 16 bits.
        ddp_put_u16(field, static_cast<uint16_t>(ddp_get_u16(field) + c.lengthChange));
        standIn->sendRaw({buffer, buffer + length});
        settle(3);
        // The list is not cleared between rows, so a message that slipped through would fail this
        // row and the ones after it; the first failing trace names the cause.
        EXPECT_TRUE(delivered.empty());
    }
}

}  // namespace
