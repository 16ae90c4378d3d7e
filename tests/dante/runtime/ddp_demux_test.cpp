/*
 * Checks how a demultiplexer routes received messages to numbered components and how those
 * components send and reply. The fixture creates the demultiplexer, gives it a transmit buffer,
 * its own number, a lookup function and a send hook, and registers component 5. Incoming bytes go
 * from make_message through receive(), which builds a packet reader for the demultiplexer; lookup
 * finds the component and on_record stores what its handler saw in seen. Outgoing messages end in
 * send_hook, which copies them to sent, where addresses_of reads them back. The callbacks reach
 * the fixture through their context pointer.
 */
#include "dante/runtime/ddp_demux.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "dante/runtime/ddp_byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kOwnAddress = 1;

struct RecordSpec {
    uint16_t opcode;
    uint16_t request_id;
};

// A received message: the options given, the class, and the records with 4-byte bodies.
Bytes make_message(std::optional<ddp_address> destination, std::optional<ddp_address> source,
                   ddp_message_class message_class, const std::vector<RecordSpec>& records) {
    std::array<uint8_t, 512> buffer{};
    ddp_builder builder{};
    // Reserves 16 bytes for two 8-byte options, so the records start at 8 + 16 = 24. EXPECT is
    // used because the ASSERT macros need a function that returns void.
    EXPECT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    uint8_t* option = nullptr;
    if (destination) {
        EXPECT_EQ(ddp_option_add(&builder, DDP_OPTION_DESTINATION, 8, &option), AUD_SUCCESS);
        ddp_address_write(option, *destination);
    }
    if (source) {
        EXPECT_EQ(ddp_option_add(&builder, DDP_OPTION_SOURCE, 8, &option), AUD_SUCCESS);
        ddp_address_write(option, *source);
    }
    EXPECT_EQ(ddp_message_set_class(&builder, message_class), AUD_SUCCESS);
    for (const RecordSpec& spec : records) {
        // Each record takes 16 bytes: 8 for its header, 4 for the id area and 4 for the body. Two
        // records make a message of 24 + 32 = 56 bytes.
        ddp_record_builder record{};
        EXPECT_EQ(ddp_record_start(&builder, &record, spec.opcode, 4), AUD_SUCCESS);
        ddp_put_u16(record.id_area, spec.request_id);
        EXPECT_EQ(ddp_record_add_body(&record, 4), AUD_SUCCESS);
    }
    return Bytes(buffer.data(), buffer.data() + builder.used);
}

Bytes request_to(uint16_t component, std::vector<RecordSpec> records = {{0x2003, 1}}) {
    return make_message(ddp_address_make(0x0A000001, component), ddp_address_make(0xFFFFFFFF, 0),
                        DDP_CLASS_REQUEST, records);
}

// What on_record keeps of one delivered record. Values are copied because the packet reader is a
// local of receive() and is gone when the assertions run.
struct SeenRecord {
    dapi_ddp_component* component;
    uint16_t opcode;
    uint16_t request_id;
    ddp_address source;
    uint16_t target;
};

// A component of some other kind than the demultiplexer's.
struct ForeignComponent final : dapi_ddp_component {
    void set_record_handler(ddp_record_handler, void*) override {}
    aud_error send(ddp_builder*) override { return AUD_SUCCESS; }
    aud_error start_request(ddp_builder*) override { return AUD_SUCCESS; }
    aud_error start_request_to(ddp_builder*, ddp_address) override { return AUD_SUCCESS; }
    aud_error start_reply(const ddp_event*, ddp_builder*) override { return AUD_SUCCESS; }
    aud_error dispatch(const ddp_packet_reader*, const ddp_message_addresses*) override {
        return AUD_SUCCESS;
    }
};

class DdpDemuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ddp_demux_new(&demux), AUD_SUCCESS);
        ASSERT_EQ(ddp_demux_set_tx_buffer(demux, tx.data(), tx.size()), AUD_SUCCESS);
        ASSERT_EQ(ddp_demux_set_address(demux, kOwnAddress), AUD_SUCCESS);
        // The context is a DdpDemuxTest*, the type the static callbacks cast back to, although
        // each test runs in a class derived from it.
        ASSERT_EQ(ddp_demux_set_lookup(demux, lookup, this), AUD_SUCCESS);
        ASSERT_EQ(ddp_demux_set_send_hook(demux, send_hook, this), AUD_SUCCESS);
        component = add(5);
    }
    void TearDown() override {
        // The components go first, so none outlives the demultiplexer it was made with.
        for (auto& [id, c] : components)
            dapi_ddp_component_delete(c);
        ddp_demux_delete(demux);
    }

    // Creates a component, routes its records to on_record and enters it in the map that lookup
    // searches. Use each number once per test: a second add would replace the pointer that
    // TearDown needs to delete the first.
    dapi_ddp_component* add(uint16_t number) {
        dapi_ddp_component* made = dapi_ddp_demux_new(demux, number);
        EXPECT_NE(made, nullptr);
        ddp_component_set_record_handler(made, on_record, this);
        components[number] = made;
        return made;
    }

    static dapi_ddp_component* lookup(void* context, uint16_t id) {
        auto& map = static_cast<DdpDemuxTest*>(context)->components;
        auto it = map.find(id);
        return it != map.end() ? it->second : nullptr;
    }
    // Copies the message, because the bytes can lie in tx, where the next started request is
    // built.
    static aud_error send_hook(void* context, const uint8_t* message, size_t length) {
        static_cast<DdpDemuxTest*>(context)->sent.emplace_back(message, message + length);
        return AUD_SUCCESS;
    }
    // Runs inside receive(), once per delivered record, so the order in seen is the order of
    // delivery.
    static void on_record(const ddp_event* event, void* context) {
        const ddp_record_reader* record = ddp_event_get_record(event);
        const ddp_message_addresses* addresses = ddp_event_get_addresses(event);
        ASSERT_NE(ddp_event_get_packet(event), nullptr);
        static_cast<DdpDemuxTest*>(context)->seen.push_back(
            {ddp_event_get_component(event), record->opcode, ddp_record_get_request_id(record),
             addresses->source, addresses->target_component});
    }

    // Checks the header first and routes second. A header error is returned at once, so the
    // seven-byte message does not reach the demultiplexer.
    aud_error receive(const Bytes& message) {
        ddp_packet_reader reader{};
        const aud_error result = ddp_packet_init_reader(&reader, message.data(), message.size());
        if (result != AUD_SUCCESS) return result;
        return ddp_demux_receive(demux, &reader);
    }

    static ddp_message_addresses addresses_of(const Bytes& message) {
        ddp_packet_reader reader{};
        EXPECT_EQ(ddp_packet_init_reader(&reader, message.data(), message.size()), AUD_SUCCESS);
        ddp_message_addresses addresses{};
        EXPECT_EQ(ddp_message_get_addresses(&reader, &addresses), AUD_SUCCESS);
        return addresses;
    }

    std::array<uint8_t, 1500> tx{};
    ddp_demux* demux = nullptr;
    std::map<uint16_t, dapi_ddp_component*> components;
    dapi_ddp_component* component = nullptr;
    std::vector<SeenRecord> seen;
    std::vector<Bytes> sent;
};

TEST_F(DdpDemuxTest, RecordsReachTheAddressedComponentInOrder) {
    // A second component shows that delivery goes by number and not simply to the only one there.
    add(6);
    ASSERT_EQ(receive(request_to(5, {{0x2003, 11}, {0x2013, 12}})), AUD_SUCCESS);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].opcode, 0x2003);
    EXPECT_EQ(seen[0].request_id, 11);
    EXPECT_EQ(seen[1].opcode, 0x2013);
    EXPECT_EQ(seen[1].request_id, 12);
    for (const SeenRecord& record : seen) {
        EXPECT_EQ(record.component, component);
        EXPECT_EQ(record.source, ddp_address_make(0xFFFFFFFF, 0));
        EXPECT_EQ(record.target, 5);
    }
}

TEST_F(DdpDemuxTest, MessagesThatCannotBeDeliveredAreRefused) {
    const ddp_address from = ddp_address_make(0xFFFFFFFF, 0);
    Bytes bad_option = request_to(5);
    bad_option[8] = 2;  // destination option length 2: the option walk could not advance
    Bytes no_options = request_to(5);
    // An option offset of 0 means that there is no option area, even though the option bytes are
    // still in place.
    no_options[DDP_HEADER_OPTION_OFFSET] = 0;
    Bytes too_short = request_to(5);
    too_short.resize(7);
    struct Case {
        const char* what;
        Bytes message;
        aud_error expected;
    };
    const Case cases[] = {
        {"no destination option",
         make_message(std::nullopt, from, DDP_CLASS_REQUEST, {{0x2003, 1}}), AUD_ERR_NOTFOUND},
        {"no option area", no_options, AUD_ERR_NOTFOUND},
        {"destination node 0",
         make_message(ddp_address_make(0, 5), from, DDP_CLASS_REQUEST, {{0x2003, 1}}),
         AUD_ERR_INVALIDDATA},
        {"destination component 0xFFFF", request_to(0xFFFF), AUD_ERR_INVALIDDATA},
        {"destination component 0", request_to(0), AUD_ERR_INVALIDDATA},
        {"no source option",
         make_message(ddp_address_make(7, 5), std::nullopt, DDP_CLASS_REQUEST, {{0x2003, 1}}),
         AUD_ERR_INVALIDDATA},
        {"malformed option", bad_option, AUD_ERR_INVALIDDATA},
        {"no such component", request_to(9), AUD_ERR_NOTFOUND},
        {"shorter than a header", too_short, AUD_ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(receive(c.message), c.expected);
    }
    // seen collects over all cases, so a stray delivery in any of them fails here.
    EXPECT_TRUE(seen.empty());
}

TEST_F(DdpDemuxTest, MessageForTheDemultiplexerItselfIsAcceptedAndNotDelivered) {
    // Registered under the demultiplexer's own number, so that a wrong delivery would show in seen
    // and not just fail in lookup.
    add(kOwnAddress);
    EXPECT_EQ(receive(request_to(kOwnAddress)), AUD_SUCCESS);
    EXPECT_TRUE(seen.empty());
}

// The message is 56 bytes long and the spoiled record would end at 40 + 64 = 104. Records are
// handed over as the walk meets them, so the first one is already delivered when the error comes
// back: an error from receive() does not mean that nothing was handled.
TEST_F(DdpDemuxTest, MalformedRecordStopsTheDispatchAfterTheGoodOnes) {
    Bytes message = request_to(5, {{0x2003, 1}, {0x2013, 2}});
    // The second record (at 24 + 16) claims more bytes than the message holds.
    ddp_put_u16(message.data() + 40, 64);
    EXPECT_EQ(receive(message), AUD_ERR_INVALIDDATA);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].opcode, 0x2003);
}

TEST_F(DdpDemuxTest, ComponentWithoutHandlerOrOfAnotherKind) {
    ddp_component_set_record_handler(component, nullptr, nullptr);
    EXPECT_EQ(receive(request_to(5)), AUD_ERR_DONE);

    ForeignComponent foreign;
    components[8] = &foreign;
    EXPECT_EQ(receive(request_to(8)), AUD_ERR_INVALIDPARAMETER);
    // foreign lives on the stack, so it must leave the map before TearDown deletes whatever the
    // map holds.
    components.erase(8);
}

TEST_F(DdpDemuxTest, RequestToTheDomainManagerLeavesWithTheSendersNumber) {
    ddp_builder builder{};
    ASSERT_EQ(ddp_component_start_request(component, &builder), AUD_SUCCESS);
    EXPECT_EQ(builder.buffer, tx.data());
    EXPECT_EQ(ddp_get_u16(tx.data()), 24);  // header with a 16-byte option area
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, 0x2012, 77), AUD_SUCCESS);
    ASSERT_EQ(ddp_record_add_body(&record, 16), AUD_SUCCESS);
    ASSERT_EQ(ddp_component_send(component, &builder), AUD_SUCCESS);

    ASSERT_EQ(sent.size(), 1u);
    const ddp_message_addresses addresses = addresses_of(sent[0]);
    EXPECT_EQ(addresses.message_class, DDP_CLASS_REQUEST);
    EXPECT_EQ(addresses.destination, DDP_DOMAIN_MANAGER_ADDRESS);
    EXPECT_EQ(addresses.source, ddp_address_make(0, 5));
    // 24 bytes of header and options, then a record of 8 + 4 + 16 = 28.
    EXPECT_EQ(sent[0].size(), 24u + 28u);
}

// A request must carry the sending component's number as its source, or nothing reaches the hook.
// A response may carry another source, since a reply uses the address that the request was sent
// to.
TEST_F(DdpDemuxTest, SendChecksTheSourceOfRequests) {
    struct Case {
        const char* what;
        std::optional<ddp_address> source;
        ddp_message_class message_class;
        aud_error expected;
    };
    const Case cases[] = {
        {"own number", ddp_address_make(0, 5), DDP_CLASS_REQUEST, AUD_SUCCESS},
        {"another component's number", ddp_address_make(0, 6), DDP_CLASS_REQUEST,
         AUD_ERR_INVALIDDATA},
        {"a response keeps its source", ddp_address_make(3, 6), DDP_CLASS_RESPONSE, AUD_SUCCESS},
        {"no source option", std::nullopt, DDP_CLASS_REQUEST, AUD_ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        Bytes message =
            make_message(ddp_address_make(9, 2), c.source, c.message_class, {{0x2011, 1}});
        // Wraps a finished message in a builder by hand. Both numbers after the pointer are the
        // message size, so all its bytes count as used.
        ddp_builder builder{message.data(), static_cast<uint16_t>(message.size()),
                            static_cast<uint16_t>(message.size())};
        EXPECT_EQ(ddp_component_send(component, &builder), c.expected);
        EXPECT_EQ(sent.size(), c.expected == AUD_SUCCESS ? 1u : 0u);
        if (!sent.empty()) {
            EXPECT_EQ(addresses_of(sent[0]).source, *c.source);
        }
    }

    // The source in request_to has component 0, not 5, yet the missing hook is what gets reported,
    // so that check comes before the source check.
    ddp_demux_set_send_hook(demux, nullptr, nullptr);
    Bytes message = request_to(2);
    ddp_builder builder{message.data(), static_cast<uint16_t>(message.size()),
                        static_cast<uint16_t>(message.size())};
    EXPECT_EQ(ddp_component_send(component, &builder), AUD_ERR_NOTINITIALISED);
}

TEST_F(DdpDemuxTest, ReplySwapsTheReceivedAddresses) {
    // Carries the result out of the lambda, which captures nothing so that it converts to a plain
    // function pointer. The object must live until receive() returns. result starts as
    // AUD_ERR_DONE, so a handler that is not called fails the test.
    struct Replier {
        DdpDemuxTest* test;
        aud_error result = AUD_ERR_DONE;
    } replier{this};
    ddp_component_set_record_handler(
        component,
        [](const ddp_event* event, void* context) {
            auto* self = static_cast<Replier*>(context);
            ddp_builder builder{};
            // The received destination 7/5 becomes the reply's source, and the received source 9/0
            // its destination.
            self->result = ddp_event_start_reply(event, &builder);
            ddp_record_builder record{};
            if (self->result == AUD_SUCCESS) {
                // The opcode comes from the request and 4 repeats its request id, so the sender
                // can match the response.
                self->result = ddp_message_add_response_id(&builder, &record,
                                                           ddp_event_get_record(event)->opcode, 4);
            }
            if (self->result == AUD_SUCCESS) {
                self->result = ddp_component_send(ddp_event_get_component(event), &builder);
            }
        },
        &replier);
    ASSERT_EQ(receive(make_message(ddp_address_make(7, 5), ddp_address_make(9, 0),
                                   DDP_CLASS_REQUEST, {{0x2013, 4}})),
              AUD_SUCCESS);
    ASSERT_EQ(replier.result, AUD_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);
    const ddp_message_addresses addresses = addresses_of(sent[0]);
    EXPECT_EQ(addresses.message_class, DDP_CLASS_RESPONSE);
    EXPECT_EQ(addresses.destination, ddp_address_make(9, 0));
    EXPECT_EQ(addresses.source, ddp_address_make(7, 5));
}

// Runs without the fixture, because it needs a demultiplexer with nothing set on it. Both buffer
// calls are refused and leave none behind, which the later start_request check depends on.
TEST(DdpDemuxSetUp, RefusesMissingParts) {
    ddp_demux* demux = nullptr;
    EXPECT_EQ(ddp_demux_new(nullptr), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ(ddp_demux_new(&demux), AUD_SUCCESS);
    uint8_t buffer[8];
    EXPECT_EQ(ddp_demux_set_tx_buffer(demux, nullptr, 8), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_demux_set_tx_buffer(demux, buffer, 0), AUD_ERR_INVALIDPARAMETER);
    // Without a transmit buffer no message can be started.
    dapi_ddp_component* component = dapi_ddp_demux_new(demux, 3);
    ddp_builder builder{};
    EXPECT_EQ(ddp_component_start_request(component, &builder), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ(ddp_event_start_reply(nullptr, &builder), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_event_get_record(nullptr), nullptr);
    dapi_ddp_component_delete(component);
    ddp_demux_delete(demux);
}

}  // namespace
