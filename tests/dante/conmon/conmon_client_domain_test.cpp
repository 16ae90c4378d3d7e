// The client on a root handle. With the root handle's Domain Manager client in its ad-hoc
// state the client works through the local ConMon service. For the managed-domain path the
// test stands in for the Domain Manager: it catches what the root handle sends (its
// demultiplexer's send hook), puts the client's component into a managed domain with the
// Domain Manager connected, and feeds DDP messages in as the Domain Manager client would.
#include <cstring>

#include "dante/conmon/conmon_client_domain_internal.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/domain/dante_domain_handler.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_records.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/tls/test_pki.h"
#include "tests/dante/conmon/conmon_client_fixture.h"

namespace {

using Fault = ConMonStandIn::Fault;

// Exactly eight characters, the length of the vendor id that is compared in the messages sent.
constexpr char kVendor[] = "Harbrook";
constexpr uint8_t kManagedDomain[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                        0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};
// The node address that the lookup updates report for dev-b; control messages must then go to it.
constexpr uint32_t kNode = 0x0A000042;

// One DDP message the root handle sent, with its first record.
struct Sent {
    std::vector<uint8_t> bytes;
    ddp_address destination = 0;
    // Stays 0, like the destination and the request id, when the message could not be parsed.
    uint16_t opcode = 0;
    uint16_t requestId = 0;
};

// A reader over a sent message's first record (valid while the Sent lives).
struct SentRecord {
    ddp_packet_reader packet{};
    ddp_record_reader record{};
    // The checked initialisation validates the packet and leaves the record reader on its first
    // record, so a test can read the body directly.
    explicit SentRecord(const Sent& sent) {
        EXPECT_EQ(
            ddp_packet_reader_init_checked(&packet, &record, sent.bytes.data(), sent.bytes.size()),
            AUD_SUCCESS);
    }
};

// Runs the client fixture on a root handle: the handle's environment and runtime replace the
// fixture's own, and clients are made through the handle instead of on a bare environment.
class ConMonRootTest : public ConMonClientFixture {
protected:
    void SetUp() override {
        ConMonClientFixture::SetUp();
        ASSERT_EQ(dapi_new(&handle), AUD_SUCCESS);
        useEnvironment(dapi_get_env(handle), dapi_get_runtime(handle));
    }

    void TearDown() override {
        // The base fixture is taken down first, while the handle whose environment and runtime it
        // uses still exists.
        ConMonClientFixture::TearDown();
        dapi_delete(handle);
    }

    aud_error newClient(const conmon_client_config* config, conmon_client** made) override {
        return conmon_client_new(handle, config, made);
    }

    dapi_handle* handle = nullptr;
};

TEST_F(ConMonRootTest, OnARootHandleInTheAdHocDomainTheServiceCarriesEverything) {
    // A non-null start value, so the check below proves that a failed creation sets the output to
    // null instead of leaving it alone.
    conmon_client* none = reinterpret_cast<conmon_client*>(1);
    conmon_client_config config{};
    conmon_client_config_init(&config, "x");
    EXPECT_EQ(conmon_client_new(nullptr, &config, &none), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(none, nullptr);

    makeClient();
    connect();
    EXPECT_TRUE(conmon_client_is_local_ready(client));
    EXPECT_TRUE(conmon_client_is_remote_ready(client));
    const uint8_t body[] = {0x5A, 0x00, 0x00};
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(conmon_client_send_control_message(client, onResponse, &id, "dev-a",
                                                 CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor, body,
                                                 sizeof body, nullptr),
              AUD_SUCCESS);
    resultOf(id);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_CONTROL), 1u);
}

// ---- The managed-domain path with a stand-in Domain Manager

class ConMonManagedTest : public ConMonRootTest {
protected:
    // The order matters. The send hook is in place before the client exists, so no message escapes
    // it, and the client is connected to the local service before it enters the domain. The events
    // are cleared so that tests see their own, but the sent messages are kept: they contain the
    // domain announcement that the first test examines.
    void SetUp() override {
        ConMonRootTest::SetUp();
        ddp_demux_set_send_hook(handle->demux, catchSent, this);
        makeClient();
        connect();
        component = static_cast<dapi_core_component*>(client->component);
        enterDomain(kManagedDomain);
        events.clear();
    }

    // The component takes the domain (the Domain Manager connection up) and the client
    // hears of it.
    void enterDomain(const uint8_t* domainId) {
        // Copies as many bytes as the component's field holds, so the caller's array must be at
        // least that long.
        std::memcpy(component->domain_id, domainId, sizeof component->domain_id);
        component->ddm_state = DAPI_DDM_STATE_CONNECTED;
        // Comes after the two assignments because the event carries nothing but its type: the
        // client has to read the new domain and connection state from the component.
        notify(DAPI_COMPONENT_EVENT_DOMAIN_CHANGED);
    }

    // Calls the client's handler directly, so its reaction is complete when this returns and no
    // turn of the event loop is needed.
    void notify(uint32_t type) {
        dapi_component_event event{};
        event.type = type;
        conmon_client_on_component_event(component, &event);
    }

    // Records each outgoing message and reports success, so the sending code goes on as if it had
    // left. The bytes are copied because the buffer belongs to the sender.
    static aud_error catchSent(void* context, const uint8_t* message, size_t length) {
        auto* test = static_cast<ConMonManagedTest*>(context);
        Sent sent;
        sent.bytes.assign(message, message + length);
        ddp_packet_reader packet{};
        ddp_record_reader record{};
        ddp_message_addresses addresses{};
        if (ddp_packet_reader_init_checked(&packet, &record, message, length) == AUD_SUCCESS &&
            ddp_message_get_addresses(&packet, &addresses) == AUD_SUCCESS) {
            sent.destination = addresses.destination;
            sent.opcode = record.opcode;
            sent.requestId = ddp_record_get_request_id(&record);
        }
        // A message that could not be parsed is recorded too, with opcode 0, so that checks for an
        // empty list notice it.
        test->sent.push_back(sent);
        return AUD_SUCCESS;
    }

    // Keeps the order of sending, so back() is the latest message with this opcode and the index
    // gives the order of departure.
    std::vector<Sent> sentOf(uint16_t opcode) const {
        std::vector<Sent> found;
        for (const Sent& s : sent) {
            if (s.opcode == opcode) found.push_back(s);
        }
        return found;
    }

    // A message from the Domain Manager to the client's component, one record.
    struct Incoming {
        // The builder and the record are set up over this buffer, so the struct must stay where it
        // is. That is why incoming() returns it through a unique_ptr and does not return it by
        // value.
        uint8_t buffer[1024] = {};
        ddp_builder builder{};
        ddp_record_builder record{};
    };

    // Starts a message and leaves the body to the caller, who adds it through the record before
    // delivering. A response repeats the request id it answers; for a request the test picks the
    // number. The status is used for responses only.
    std::unique_ptr<Incoming> incoming(uint16_t opcode, uint16_t requestId, bool response,
                                       uint16_t status = 0) {
        auto message = std::make_unique<Incoming>();
        EXPECT_EQ(ddp_builder_init_with_options(&message->builder, message->buffer,
                                                sizeof message->buffer, DDP_OPTION_AREA_SIZE),
                  AUD_SUCCESS);
        EXPECT_EQ(ddp_message_add_addresses(&message->builder,
                                            ddp_address_make(1, dapi_component_get_id(component)),
                                            DDP_DOMAIN_MANAGER_ADDRESS),
                  AUD_SUCCESS);
        if (response) {
            EXPECT_EQ(
                ddp_message_add_response_id(&message->builder, &message->record, opcode, requestId),
                AUD_SUCCESS);
            ddp_record_set_status(&message->record, status);
        } else {
            EXPECT_EQ(
                ddp_message_add_request_id(&message->builder, &message->record, opcode, requestId),
                AUD_SUCCESS);
        }
        return message;
    }

    // The packet is handled within this call, so delivered messages, answers and ended requests
    // can be checked right after it. Control messages released by a lookup are the exception: the
    // tests run the loop for those.
    void deliver(const Incoming& message) {
        dapi_on_ddp_packet(handle, message.buffer, message.builder.used);
    }

    // A response without a body. The tests expect status 0 to become AUD_SUCCESS, 2
    // AUD_ERR_NOTSUPPORTED and 6 AUD_ERR_POLICY.
    void respond(uint16_t opcode, uint16_t requestId, uint16_t status = 0) {
        deliver(*incoming(opcode, requestId, true, status));
    }

    // The lookup id and request id of the last device lookup request.
    std::pair<uint32_t, uint16_t> lastLookup(std::string* name = nullptr) const {
        std::vector<Sent> lookups = sentOf(DDP_OPCODE_DEVICE_LOOKUP);
        EXPECT_FALSE(lookups.empty());
        // The expectation above records the failure but does not stop, and back() on an empty
        // vector would be undefined.
        if (lookups.empty()) return {0, 0};
        SentRecord read(lookups.back());
        if (name != nullptr)
            *name = ddp_packet_get_string(&read.record, ddp_get_u16(read.record.body + 24));
        // The two numbers serve different replies: an update names the lookup id from the body,
        // while a plain response is matched by the request id.
        return {ddp_get_u32(read.record.body + 16), lookups.back().requestId};
    }

    // The Domain Manager's update of a lookup: the device with its DDP node address.
    void lookupUpdate(uint32_t lookupId, const char* name, uint32_t node, bool finished) {
        auto message = incoming(DDP_OPCODE_DEVICE_LOOKUP_UPDATE, 900, false);
        // The body has 24 bytes: domain id at 0, lookup id at 16, result flags at 20 and a
        // reference to the device block at 22. The device block refers in turn to the name and to
        // an info block, which holds the node address.
        ASSERT_EQ(ddp_record_add_body(&message->record, 24), AUD_SUCCESS);
        uint8_t* body = message->record.body;
        std::memcpy(body, kManagedDomain, 16);
        ddp_put_u32(body + 16, lookupId);
        // Without the finished flag the lookup stays open for further updates; with it this is the
        // last one.
        ddp_put_u16(body + 20, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE |
                                   (finished ? DB_DOMAIN_DEVICE_RESULT_FINISHED : 0));
        uint8_t* device = ddp_record_alloc_block(&message->record, body + 22, 8);
        ASSERT_NE(device, nullptr);
        ddp_record_add_string(&message->record, device, name);
        ddp_put_u16(device + 2, DB_DOMAIN_DEVICE_HAS_INFO);
        uint8_t* info = ddp_record_alloc_block(&message->record, device + 4, 16);
        ASSERT_NE(info, nullptr);
        // Marks the value at offset 12 of the info block as present; the node address is written
        // there next.
        ddp_put_u16(info, DB_DOMAIN_INFO_VALUE_12);
        ddp_put_u32(info + 12, node);
        deliver(*message);
    }

    aud_error sendControl(const char* device, const std::vector<uint8_t>& body,
                          const aud_timeval* timeout, conmon_client_request_id* id) {
        return conmon_client_send_control_message(client, onResponse, id, device,
                                                  CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor,
                                                  body.data(), body.size(), timeout);
    }

    conmon_client_domain& path() const { return *client->domain; }

    dapi_core_component* component = nullptr;
    // Grows over the whole test unless it is cleared, so counts include what SetUp caused.
    std::vector<Sent> sent;
};

TEST_F(ConMonManagedTest, EnteringTheDomainAnnouncesItAndLimitsTheBody) {
    std::vector<Sent> announcements = sentOf(DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT);
    ASSERT_EQ(announcements.size(), 1u);
    SentRecord read(announcements[0]);
    EXPECT_EQ(std::memcmp(read.record.body, kManagedDomain, 16), 0);
    // The path remembers the request id of the announcement while it is unanswered; 0 means that
    // none is pending.
    EXPECT_EQ(path().announcement, announcements[0].requestId);
    respond(DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT, announcements[0].requestId, 5);
    EXPECT_EQ(path().announcement, 0);  // any status ends it

    conmon_client_request_id id = nullptr;
    // Refused at once by its size, before any lookup of the device.
    EXPECT_EQ(sendControl("dev-b", std::vector<uint8_t>(1321, 0), nullptr, &id), AUD_ERR_TRUNCATED);
    // The connection is up and the body is small, so the refusals here and below come from the
    // device name alone.
    EXPECT_EQ(sendControl("", std::vector<uint8_t>(8, 0), nullptr, &id), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(sendControl("standin-host", std::vector<uint8_t>(8, 0), nullptr, &id),
              AUD_ERR_INVALIDSTATE);
}

TEST_F(ConMonManagedTest, RegistrationsFollowTheDomainRules) {
    struct Case {
        uint16_t type;
        uint16_t direction;
        aud_error expected;
    };
    const Case cases[] = {
        {CONMON_CHANNEL_TYPE_STATUS, CONMON_DIRECTION_OWN_DEVICE, AUD_ERR_INVALIDSTATE},
        {CONMON_CHANNEL_TYPE_LOCAL, CONMON_DIRECTION_OTHER_DEVICES, AUD_ERR_INVALIDSTATE},
        {CONMON_CHANNEL_TYPE_STATUS, CONMON_DIRECTION_OTHER_DEVICES, AUD_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(conmon_client_register_monitoring_messages(client, onResponse, nullptr, c.type,
                                                             c.direction, onMonitoring),
                  c.expected);
    }
    // Of the three cases only the accepted one reached the Domain Manager: the refused
    // registrations sent nothing.
    EXPECT_EQ(sentOf(DDP_OPCODE_CONMON_MONITORING_REGISTRATION).size(), 1u);

    // Vendor broadcasts need a configured group inside a managed domain.
    conmon_client_delete(client);
    // Cleared so that nothing uses the deleted client before makeClient sets the new one.
    client = nullptr;
    makeClient([](conmon_client_config& config) {
        conmon_client_config_enable_vendor_broadcast(&config, 1);
    });
    // The old pointer belonged to the deleted client, so the component has to be fetched again
    // before enterDomain writes to it.
    component = static_cast<dapi_core_component*>(client->component);
    enterDomain(kManagedDomain);
    // Entering the domain sends an announcement. It is removed here so that the check for an empty
    // list covers the registration alone.
    sent.clear();
    EXPECT_EQ(conmon_client_register_monitoring_messages(
                  client, onResponse, nullptr, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST,
                  CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
              AUD_ERR_NOTSUPPORTED);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ConMonManagedTest, WithoutAKnownDomainNothingIsSent) {
    const uint8_t unknown[16] = {};
    // enterDomain also marks the Domain Manager as connected, so the refusals below are due to the
    // domain id and not to a missing connection.
    enterDomain(unknown);
    sent.clear();
    conmon_client_request_id id = nullptr;
    EXPECT_EQ(sendControl("dev-b", {1, 2, 3}, nullptr, &id), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(conmon_client_subscribe(client, onResponse, &id, CONMON_CHANNEL_TYPE_STATUS, "dev-b"),
              AUD_ERR_INVALIDSTATE);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ConMonManagedTest, MessagesWaitForTheLookupAndLeaveInOrder) {
    conmon_client_request_id first = nullptr;
    conmon_client_request_id second = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01, 0x02}, nullptr, &first), AUD_SUCCESS);
    // The name differs only in case. Both messages must share one lookup, so names are compared
    // without regard to case.
    ASSERT_EQ(sendControl("DEV-B", {0x5A, 0x03, 0x04}, nullptr, &second), AUD_SUCCESS);
    std::string name;
    auto [lookupId, lookupRequest] = lastLookup(&name);
    EXPECT_EQ(name, "dev-b");
    EXPECT_EQ(sentOf(DDP_OPCODE_DEVICE_LOOKUP).size(), 1u);  // one lookup for both
    EXPECT_TRUE(sentOf(DDP_OPCODE_CONMON_CONTROL).empty());

    lookupUpdate(lookupId, "dev-b", kNode, false);
    // The update resolves the address, but the waiting messages leave on a later turn of the loop.
    ASSERT_TRUE(runUntil([&] { return sentOf(DDP_OPCODE_CONMON_CONTROL).size() == 2; }));
    std::vector<Sent> controls = sentOf(DDP_OPCODE_CONMON_CONTROL);
    // Responses are matched by request id, so two messages to the same device need different ones.
    EXPECT_NE(controls[0].requestId, controls[1].requestId);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].destination, ddp_address_make(kNode, 0));
        SentRecord read(controls[i]);
        // The body starts with the message's length, followed by a reference to the ConMon message
        // itself.
        const uint8_t* message = ddp_record_get_data_at(&read.record, read.record.body + 2,
                                                        ddp_get_u16(read.record.body));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(conmon_message_get_body_size(message), 3);
        // The second body byte tells the messages apart: 0x01 was queued first and must leave
        // first.
        EXPECT_EQ(message[CONMON_MESSAGE_HEAD_SIZE + 1], i == 0 ? 0x01 : 0x03);
        EXPECT_EQ(std::memcmp(conmon_message_get_vendor_id(message), kVendor, 8), 0);
    }
    respond(DDP_OPCODE_CONMON_CONTROL, controls[0].requestId, 0);
    respond(DDP_OPCODE_CONMON_CONTROL, controls[1].requestId, 6);
    EXPECT_EQ(resultOf(first), AUD_SUCCESS);
    EXPECT_EQ(resultOf(second), AUD_ERR_POLICY);

    // The resolved lookup serves the next message at once.
    conmon_client_request_id third = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x05}, nullptr, &third), AUD_SUCCESS);
    // Checked without running the loop: with the address known the message goes out within the
    // call.
    EXPECT_EQ(sentOf(DDP_OPCODE_CONMON_CONTROL).size(), 3u);
    EXPECT_EQ(sentOf(DDP_OPCODE_DEVICE_LOOKUP).size(), 1u);
}

TEST_F(ConMonManagedTest, ALookupThatFinishesWithItsUpdateStillSendsItsMessages) {
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, nullptr, &id), AUD_SUCCESS);
    // The finished flag arrives together with the address. Ending the lookup must not fail the
    // message that is still waiting to be sent on the next turn of the loop.
    lookupUpdate(lastLookup().first, "dev-b", kNode, true);
    ASSERT_TRUE(runUntil([&] { return sentOf(DDP_OPCODE_CONMON_CONTROL).size() == 1; }));
    EXPECT_TRUE(responses.empty());  // not failed
    respond(DDP_OPCODE_CONMON_CONTROL, sentOf(DDP_OPCODE_CONMON_CONTROL)[0].requestId);
    EXPECT_EQ(resultOf(id), AUD_SUCCESS);
    EXPECT_EQ(path().lookups.count, 1u);  // the address stays known
}

TEST_F(ConMonManagedTest, ARefusedLookupFailsItsMessagesAndIsForgotten) {
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, nullptr, &id), AUD_SUCCESS);
    // Answers the lookup request itself, by its request id, so the refusal comes before any
    // update. Its error, AUD_ERR_POLICY for status 6, is passed on to the waiting message.
    respond(DDP_OPCODE_DEVICE_LOOKUP, lastLookup().second, 6);
    EXPECT_EQ(resultOf(id), AUD_ERR_POLICY);
    // The failed lookup is removed; if it stayed, the next message to dev-b would wait on it
    // instead of starting a new one.
    EXPECT_EQ(path().lookups.count, 0u);
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, nullptr, &id), AUD_SUCCESS);
    EXPECT_EQ(sentOf(DDP_OPCODE_DEVICE_LOOKUP).size(), 2u);  // a new lookup
}

TEST_F(ConMonManagedTest, AMessageWhoseDeadlinePassesEndsWithNotFound) {
    // No other timer of the path runs meanwhile.
    respond(DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT, path().announcement);
    // Seconds and microseconds: 1000 microseconds are one millisecond.
    const aud_timeval oneMillisecond{0, 1000};
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, &oneMillisecond, &id), AUD_SUCCESS);
    // The lookup is never answered, so the message's own deadline is what ends it. The caller gets
    // AUD_ERR_NOTFOUND, since the device's address was never learned.
    EXPECT_EQ(resultOf(id), AUD_ERR_NOTFOUND);
    EXPECT_TRUE(sentOf(DDP_OPCODE_CONMON_CONTROL).empty());
}

TEST_F(ConMonManagedTest, LookupsCancelledWhenTheConnectionDropsStartAgainWhenItReturns) {
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, nullptr, &id), AUD_SUCCESS);
    // Changes the state alone and leaves the domain id in place, so this is a lost connection and
    // not a change of domain.
    component->ddm_state = DAPI_DDM_STATE_DISCONNECTED;
    notify(DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED);
    EXPECT_EQ(sentOf(DDP_OPCODE_DEVICE_LOOKUP_CANCEL).size(), 1u);
    // Inside a managed domain remote readiness follows the connection to the Domain Manager; the
    // local service is still connected here.
    EXPECT_FALSE(conmon_client_is_remote_ready(client));

    component->ddm_state = DAPI_DDM_STATE_CONNECTED;
    notify(DAPI_COMPONENT_EVENT_DDM_STATE_CHANGED);
    // Two in total, the cancelled lookup and its replacement, because the sent messages were not
    // cleared in between.
    EXPECT_EQ(sentOf(DDP_OPCODE_DEVICE_LOOKUP).size(), 2u);
    EXPECT_TRUE(conmon_client_is_remote_ready(client));

    // The waiting message goes out once the new lookup answers.
    lookupUpdate(lastLookup().first, "dev-b", kNode, false);
    ASSERT_TRUE(runUntil([&] { return sentOf(DDP_OPCODE_CONMON_CONTROL).size() == 1; }));
    // The message survived the interruption: it was neither failed when the connection dropped nor
    // answered yet.
    EXPECT_TRUE(responses.empty());
}

TEST_F(ConMonManagedTest, ADomainChangeEndsWaitingMessages) {
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(sendControl("dev-b", {0x5A, 0x01}, nullptr, &id), AUD_SUCCESS);
    // Unlike a lost connection, a coming change of domain ends waiting messages and drops the
    // lookups, since an address found in the old domain means nothing in the new one.
    notify(DAPI_COMPONENT_EVENT_DOMAIN_CHANGING);
    EXPECT_EQ(resultOf(id), AUD_ERR_NOTFOUND);
    EXPECT_EQ(path().lookups.count, 0u);
    // Events are bit masks, so the flag is tested with & and not compared.
    EXPECT_TRUE(events.back() & CONMON_CLIENT_EVENT_DOMAIN_CHANGING);
}

// Pushes of the subscription state number the table's 96 entries from 1.
TEST_F(ConMonManagedTest, SubscriptionStatusPushesWriteTheEntryTheyName) {
    struct Case {
        uint16_t index;
        bool written;
    };
    // Both ends of the valid range and the first value beyond each. Index 0 would become -1 when
    // turned into a table index, and 97 would lie one past the last entry.
    const Case cases[] = {{1, true}, {96, true}, {0, false}, {97, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        rxChanges.clear();
        sent.clear();
        // The request id differs in each case, from 300 to 397, so an answer cannot be mistaken
        // for that of another push.
        auto message = incoming(DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, 300 + c.index, false);
        ASSERT_EQ(ddp_record_add_body(&message->record, 48), AUD_SUCCESS);
        uint8_t* body = message->record.body;
        // The index is at offset 0, the channel type at 2, the reference to the device name at 6
        // and the status at 24.
        ddp_put_u16(body, c.index);
        ddp_put_u16(body + 2, CONMON_CHANNEL_TYPE_STATUS);
        ddp_record_add_string(&message->record, body + 6, "dev-b");
        ddp_put_u16(body + 24, CONMON_RX_STATUS_DOMAIN);
        ddp_put_u32(body + 40, 0x3);
        body[44] = 1;
        body[45] = 1;
        deliver(*message);
        EXPECT_EQ(rxChanges.size(), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_EQ(rxChanges[0].status, CONMON_RX_STATUS_DOMAIN);
            EXPECT_EQ(rxChanges[0].deviceName, "dev-b");
            // Numbers in the push start at 1 and those of the table at 0: push 1 writes entry 0,
            // push 96 entry 95.
            const conmon_rx_entry* entry = conmon_rx_table_get_entry(
                client->subscriptions, static_cast<uint16_t>(c.index - 1));
            EXPECT_EQ(conmon_rx_entry_get_status(entry), CONMON_RX_STATUS_DOMAIN);
        }
        // Every push is answered.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].requestId, 300 + c.index);
    }
}

TEST_F(ConMonManagedTest, AReceivedMessageIsAnsweredAndDeliveredWithItsSender) {
    // The handler is put straight into the client's table, by channel type and direction, so no
    // registration has to be sent and answered first.
    client->handlers[CONMON_CHANNEL_TYPE_STATUS][CONMON_DIRECTION_OTHER_DEVICES].monitoring =
        onMonitoring;
    uint8_t conmon[CONMON_MESSAGE_HEAD_SIZE + 2] = {};
    const uint8_t body[] = {0x5A, 0x81};
    conmon_message_init(conmon, CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor, body, sizeof body);
    // Gives the message a device id that is not all zero. The sender's name does not come from it
    // but from the DDP record below.
    conmon[CONMON_MESSAGE_DEVICE_ID_OFFSET] = 0x42;

    auto message = incoming(DDP_OPCODE_CONMON_RX_MESSAGE, 55, false);
    ASSERT_EQ(ddp_record_add_body(&message->record, 12), AUD_SUCCESS);
    uint8_t* fields = message->record.body;
    // The fields are the message's size at 0, a reference to its bytes at 2, the channel type at 4
    // and a reference to the sender's name at 6.
    ddp_put_u16(fields, sizeof conmon);
    ddp_record_add_block(&message->record, fields + 2, sizeof conmon, conmon);
    ddp_put_u16(fields + 4, CONMON_CHANNEL_TYPE_STATUS);
    ddp_record_add_string(&message->record, fields + 6, "dev-b");
    deliver(*message);

    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].sender, "dev-b");
    EXPECT_EQ(delivered[0].body, (std::vector<uint8_t>{0x5A, 0x81}));
    std::vector<Sent> answers = sentOf(DDP_OPCODE_CONMON_RX_MESSAGE);
    // The answer has the opcode of the push and repeats its request id, 55.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId, 55);
}

// A response of the local IPC never ends a request of the managed-domain path with the
// same number, nor the reverse.
TEST_F(ConMonManagedTest, ResponsesEndOnlyRequestsOfTheirOwnKind) {
    // Both kinds of request get the same number.
    path().ddp_request_id = client->connection->sequence;
    standIn->scriptFault(CONMON_IPC_OPCODE_REGISTER, {Fault::Kind::Silent});
    conmon_client_request_id local = nullptr;
    // Control messages are registered with the local service even inside a managed domain, which
    // gives a local request beside the remote one.
    ASSERT_EQ(conmon_client_register_control_messages(client, onResponse, &local, onControl),
              AUD_SUCCESS);
    ASSERT_TRUE(runUntil([&] { return standIn->count(CONMON_IPC_OPCODE_REGISTER) == 1; }));
    conmon_client_request_id remote = nullptr;
    ASSERT_EQ(conmon_client_register_monitoring_messages(
                  client, onResponse, &remote, CONMON_CHANNEL_TYPE_STATUS,
                  CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
              AUD_SUCCESS);
    uint16_t number = standIn->last(CONMON_IPC_OPCODE_REGISTER)->sequence;
    ASSERT_EQ(sentOf(DDP_OPCODE_CONMON_MONITORING_REGISTRATION).back().requestId, number);

    // The Domain Manager's response ends the registration with it, not the local one.
    respond(DDP_OPCODE_CONMON_MONITORING_REGISTRATION, number, 2);
    // One response only: the local request with the same number is still waiting.
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].id, remote);
    EXPECT_EQ(responses[0].result, AUD_ERR_NOTSUPPORTED);

    // A local response ends the local request only, not a DDP request with its number.
    path().ddp_request_id = number;
    ASSERT_EQ(conmon_client_register_monitoring_messages(
                  client, onResponse, &remote, CONMON_CHANNEL_TYPE_STATUS,
                  CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
              AUD_SUCCESS);
    sendResponse(CONMON_IPC_OPCODE_REGISTER, number);
    EXPECT_EQ(resultOf(local), AUD_SUCCESS);
    // Gives the loop time to end the remote request by mistake, which would show as a third
    // response.
    settle();
    EXPECT_EQ(responses.size(), 2u);
    // The remote request is still pending and ends normally with its own kind of response.
    respond(DDP_OPCODE_CONMON_MONITORING_REGISTRATION, number);
    EXPECT_EQ(resultOf(remote), AUD_SUCCESS);
}

}  // namespace

// ---- The managed-domain path through the root handle's Domain Manager client, logged in to
// the stand-in Domain Manager over its TLS channel.

namespace {

class ConMonThroughDomainManager : public ConMonRootTest {
protected:
    // The test PKI is made once and shared by the tests of this suite, which is why the pointer is
    // static.
    static void SetUpTestSuite() { pki_ = new TestPki; }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }
    void TearDown() override {
        // The root handle goes before the server, so its connection is closed while the peer still
        // exists.
        ConMonRootTest::TearDown();
        server.reset();
    }
    static inline TestPki* pki_ = nullptr;
    std::unique_ptr<DdmStandIn> server;
};

TEST_F(ConMonThroughDomainManager, ControlMessagesTravelAsDdpRequestsToTheDevicesNode) {
    ASSERT_TRUE(pki_->ok());
    const TestPki::Files& files = pki_->server(TestPki::Server::kTrusted);
    server = std::make_unique<DdmStandIn>(files.certificate, files.key);
    ASSERT_TRUE(server->ok());
    server->setJsonDomainList(DdmStandIn::studioDomainList(0x4));
    DdmDevice device;
    device.name = "dev-a";
    device.defaultName = "dev-a";
    device.address = 0x0A000009;
    device.node = 0x0A000009;
    device.conmonTxt = {"txtvers=2"};
    server->lookups().setDevice(device);

    makeClient();
    connect();
    dante_domain_handler* handler = dapi_get_domain_handler(handle);
    ASSERT_EQ(dante_domain_handler_set_trust_settings(handler, pki_->settings()), AUD_SUCCESS);
    ASSERT_EQ(dante_domain_handler_connect_to_host(handler, "localhost", server->httpsPort()),
              AUD_SUCCESS);
    ASSERT_EQ(dante_domain_handler_login(handler, "admin", "secret"), AUD_SUCCESS);
    // Login completes in the background, so the loop runs until the handler is connected; a domain
    // is selected only after that.
    ASSERT_TRUE(runUntil([&] {
        return dante_domain_handler_get_state(handler) == DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    }));
    uint8_t studio[16];
    std::memset(studio, 0x11, sizeof studio);
    ASSERT_EQ(dante_domain_handler_select_domain(handler, studio), AUD_SUCCESS);
    // Lets the selected domain reach the client. A control message sent too early could still take
    // the path through the local service.
    settle();

    // Counted beforehand, so that the comparison at the end shows whether this message added a
    // request to the local service.
    const size_t controlStandIn = standIn->count(CONMON_IPC_OPCODE_CONTROL);
    const uint8_t body[] = {0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    conmon_client_request_id id = nullptr;
    ASSERT_EQ(conmon_client_send_control_message(client, onResponse, &id, "dev-a",
                                                 CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor, body,
                                                 sizeof body, nullptr),
              AUD_SUCCESS);
    const auto sentControl = [&] {
        for (const uint16_t opcode : server->lookups().otherRequests()) {
            if (opcode == DDP_OPCODE_CONMON_CONTROL) return true;
        }
        return false;
    };
    ASSERT_TRUE(runUntil(sentControl));
    EXPECT_EQ(server->lookups().lastOtherDestination(), device.node);
    // The device was looked up by its name, and nothing went through the local service.
    EXPECT_GE(server->lookups().startsServed(), 1);
    EXPECT_EQ(standIn->count(CONMON_IPC_OPCODE_CONTROL), controlStandIn);
}

}  // namespace
