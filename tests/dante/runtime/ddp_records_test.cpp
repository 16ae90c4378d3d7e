/*
 * Builds records of several types, reads them back, and then gives the readers damaged ones. A
 * Message holds buffer, builder and record builder; start writes the header, both addresses and an
 * open record, a body function fills it, and first_record parses the finished bytes. Some bodies
 * are filled by the tested body functions and compared with expected bytes; others are filled by
 * helpers here and read by the tested readers. The damage tests build a good record first and then
 * overwrite a few of its fields.
 */
#include "dante/runtime/ddp_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dante/runtime/ddp_byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A ConMon message of 24 head bytes and a 2-byte body: type 0xFFFF, length 26.
Bytes conmon_message() {
    // The length field in bytes 2 and 3 counts the whole message, 24 + 2 = 26. The nonzero text
    // and body bytes make a shifted or shortened copy visible.
    Bytes message(26, 0);
    message[0] = 0xFF;
    message[1] = 0xFF;
    message[3] = 26;
    std::memcpy(message.data() + 16, "Harbrook", 8);
    message[24] = 0x5A;
    message[25] = 0x01;
    return message;
}

// Gives each of the 16 positions its own value, 0xD0 to 0xDF, so an id copied from the wrong
// offset is noticed.
uint8_t domain_id_byte(int i) {
    return static_cast<uint8_t>(0xD0 + i);
}

void fill_domain(uint8_t* domain) {
    for (int i = 0; i < 16; ++i)
        domain[i] = domain_id_byte(i);
}

// The builder and the record builder point into buffer, so a Message must not be copied or moved
// after start; the helpers take it by reference. The buffer begins as zeros, which a body left
// unfilled depends on.
struct Message {
    std::array<uint8_t, 512> buffer{};
    ddp_builder builder{};
    ddp_record_builder record{};
};

// Starts a message with options and addresses and a record of the given class.
aud_error start(Message& m, uint16_t opcode, uint16_t request_id, ddp_message_class kind) {
    // The option area is reserved first, then filled with the addresses, and only then is the
    // record opened, at 8 + 16 = 24. The call that opens the record also decides between request
    // and response.
    aud_error result =
        ddp_builder_init_with_options(&m.builder, m.buffer.data(), m.buffer.size(), 16);
    if (result == AUD_SUCCESS) {
        result = ddp_message_add_addresses(&m.builder, ddp_address_make(0xFFFFFFFF, 0),
                                           ddp_address_make(0x0A000001, 4));
    }
    if (result != AUD_SUCCESS) return result;
    return kind == DDP_CLASS_REQUEST
               ? ddp_message_add_request_id(&m.builder, &m.record, opcode, request_id)
               : ddp_message_add_response_id(&m.builder, &m.record, opcode, request_id);
}

// Adds a 0x2003 body: message length, message block, channel type, sender name.
aud_error add_rx_message_body(Message& m, uint16_t channel_type, const Bytes& message,
                              const char* name) {
    aud_error result = ddp_record_add_body(&m.record, DDP_RX_MESSAGE_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = m.record.body;
    ddp_put_u16(body, static_cast<uint16_t>(message.size()));
    ddp_put_u16(body + 4, channel_type);
    // The block's offset goes into the field at body + 2. The message is added before the name, so
    // it comes right after the 12-byte body, at 8 + 4 + 12 = 24 from the record's start; the
    // damage tests count on that position.
    if (ddp_record_add_block(&m.record, body + 2, message.size(), message.data()) == nullptr) {
        return AUD_ERR_NOMEMORY;
    }
    ddp_record_add_string(&m.record, body + 6, name);
    return AUD_SUCCESS;
}

// Adds a 48-byte subscription status body for device "dev-7" on channel 6.
aud_error add_status_body(Message& m, uint32_t validity) {
    aud_error result = ddp_record_add_body(&m.record, DDP_SUBSCRIPTION_STATUS_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = m.record.body;
    // Positions in the body: entry index 0, channel type 2, name offset 6, domain id 8 to 23,
    // rx_status 24, process id 26, device id 28 to 35, value 36, validity 40, and the connection
    // counts at 44 and 45.
    ddp_put_u16(body, 3);
    ddp_put_u16(body + 2, 6);
    ddp_put_u16(body + 4, 0);
    fill_domain(body + 8);
    ddp_put_u16(body + 24, 0x0011);
    ddp_put_u16(body + 26, 0x1234);
    std::memcpy(body + 28, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    ddp_put_u32(body + 36, 0xCAFEF00D);
    ddp_put_u32(body + 40, validity);
    body[44] = 3;
    body[45] = 1;
    ddp_record_add_string(&m.record, body + 6, "dev-7");
    return AUD_SUCCESS;
}

// The message's first record.
::testing::AssertionResult first_record(const Message& m, ddp_packet_reader* reader,
                                        ddp_record_reader* record) {
    // Parses only the bytes up to builder.used, the message as it would be sent, and not the whole
    // buffer. The result type lets ASSERT_TRUE print the error code.
    aud_error result =
        ddp_packet_reader_init_checked(reader, record, m.builder.buffer, m.builder.used);
    if (result != AUD_SUCCESS) return ::testing::AssertionFailure() << "error " << result;
    return ::testing::AssertionSuccess();
}

// The subscription response and the status record share one body layout, so the reader under test
// comes in as a function pointer. An ASSERT that fails in here ends this function, not the calling
// test.
void expect_status_record(const ddp_record_reader& record,
                          aud_error (*read)(const ddp_record_reader*, uint16_t*,
                                            ddp_subscription_status*)) {
    uint16_t request_id = 0;
    ddp_subscription_status status{};
    ASSERT_EQ(read(&record, &request_id, &status), AUD_SUCCESS);
    EXPECT_EQ(request_id, 0x0042);
    EXPECT_EQ(status.rx_entry_index, 3);
    EXPECT_EQ(status.channel_type, 6);
    ASSERT_NE(status.device_name, nullptr);
    EXPECT_STREQ(status.device_name, "dev-7");
    EXPECT_EQ(status.domain_id[15], domain_id_byte(15));
    EXPECT_EQ(status.rx_status, 0x0011);
    EXPECT_EQ(status.process_id, 0x1234);
    EXPECT_EQ(status.device_id.data[7], 8);
    EXPECT_EQ(status.value, 0xCAFEF00D);
    // With validity 0x1, bit 0 is set and the available count 3 comes through. The active count
    // was written as 1 but is reported as 0.
    EXPECT_EQ(status.connections_available, 3);
    EXPECT_EQ(status.connections_active, 0);  // flag bit 1 clear
}

// Every record type this system exchanges, built and read back.
TEST(DdpRecords, EveryRecordTypeBuildsAndReadsBack) {
    struct Case {
        const char* name;
        std::function<aud_error(Message&)> build;
        std::function<void(const ddp_record_reader&)> check;
    };
    const Case cases[] = {
        {"0x2002 control message",
         [](Message& m) {
             Bytes message = conmon_message();
             aud_error r = start(m, DDP_OPCODE_CONMON_CONTROL, 5, DDP_CLASS_REQUEST);
             // The 26 bytes are passed in two parts, 20 and 6, and must come out as one unbroken
             // block with a single length of 26.
             return r != AUD_SUCCESS ? r
                                     : ddp_control_message_body_add(&m.record, 0, message.data(),
                                                                    20, message.data() + 20, 6);
         },
         [](const ddp_record_reader& record) {
             EXPECT_EQ(ddp_get_u16(record.body), 26);
             EXPECT_EQ(ddp_get_u16(record.body + 4), 0);
             const uint8_t* block = ddp_record_get_data_at(&record, record.body + 2, 26);
             ASSERT_NE(block, nullptr);
             EXPECT_EQ(Bytes(block, block + 26), conmon_message());
         }},
        {"0x2003 received message",
         [](Message& m) {
             aud_error r = start(m, DDP_OPCODE_CONMON_RX_MESSAGE, 9, DDP_CLASS_REQUEST);
             return r != AUD_SUCCESS ? r : add_rx_message_body(m, 2, conmon_message(), "mic-1");
         },
         [](const ddp_record_reader& record) {
             uint16_t request_id = 0;
             ddp_rx_message message{};
             ASSERT_EQ(ddp_rx_message_read(&record, &request_id, &message), AUD_SUCCESS);
             EXPECT_EQ(request_id, 9);
             EXPECT_EQ(message.channel_type, 2);
             ASSERT_NE(message.sender_name, nullptr);
             EXPECT_STREQ(message.sender_name, "mic-1");
             ASSERT_NE(message.message, nullptr);
             EXPECT_EQ(Bytes(message.message, message.message + message.message_length),
                       conmon_message());
         }},
        {"0x2010 monitoring registration",
         [](Message& m) {
             // The last field, 0x010000EF, leaves as the bytes EF 00 00 01, lowest byte first,
             // while 8707 = 0x2203 leaves as 22 03, highest byte first.
             ddp_monitoring_registration registration{true, 7, 1, 8707, {}, 0x010000EF};
             fill_domain(registration.domain_id);
             aud_error r =
                 start(m, DDP_OPCODE_CONMON_MONITORING_REGISTRATION, 6, DDP_CLASS_REQUEST);
             return r != AUD_SUCCESS
                        ? r
                        : ddp_monitoring_registration_body_add(&m.record, &registration);
         },
         [](const ddp_record_reader& record) {
             ASSERT_EQ(record.body_length, 32);
             Bytes expected = {0x00, 0x01, 0x00, 0x07, 0x00, 0x01, 0x22, 0x03};
             for (int i = 0; i < 16; ++i)
                 expected.push_back(domain_id_byte(i));
             Bytes tail = {0x00, 0x00, 0x00, 0x01, 0xEF, 0x00, 0x00, 0x01};
             expected.insert(expected.end(), tail.begin(), tail.end());
             EXPECT_EQ(Bytes(record.body, record.body + 32), expected);
         }},
        {"0x2011 subscription",
         [](Message& m) {
             ddp_subscription subscription{true, 6, 0, "dev-7", {}, 0x0200A8C0};
             fill_domain(subscription.domain_id);
             aud_error r = start(m, DDP_OPCODE_CONMON_SUBSCRIPTION, 7, DDP_CLASS_REQUEST);
             return r != AUD_SUCCESS ? r : ddp_subscription_body_add(&m.record, 96, &subscription);
         },
         [](const ddp_record_reader& record) {
             // 0x60 is the 96 passed to the body function, and 0x30 = 48 is the name's offset, 8 +
             // 4 + 36, right after the body. The name takes 6 bytes with its terminator, rounded
             // up to 8, so the record ends at 56.
             ASSERT_EQ(record.body_length, 36);
             Bytes expected = {0x00, 0x60, 0x00, 0x01, 0x00, 0x06,
                               0x00, 0x00, 0x00, 0x30, 0x00, 0x00};
             for (int i = 0; i < 16; ++i)
                 expected.push_back(domain_id_byte(i));
             Bytes tail = {0xC0, 0xA8, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00};
             expected.insert(expected.end(), tail.begin(), tail.end());
             EXPECT_EQ(Bytes(record.body, record.body + 36), expected);
             ASSERT_NE(ddp_packet_get_string(&record, 48), nullptr);
             EXPECT_STREQ(ddp_packet_get_string(&record, 48), "dev-7");
             EXPECT_EQ(record.record_length, 56);
         }},
        {"0x2011 subscription response",
         [](Message& m) {
             aud_error r = start(m, DDP_OPCODE_CONMON_SUBSCRIPTION, 0x42, DDP_CLASS_RESPONSE);
             return r != AUD_SUCCESS ? r : add_status_body(m, 0x1);
         },
         [](const ddp_record_reader& record) {
             expect_status_record(record, ddp_subscription_response_read);
         }},
        {"0x2012 domain announcement",
         [](Message& m) {
             uint8_t domain[16];
             fill_domain(domain);
             aud_error r = start(m, DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT, 8, DDP_CLASS_REQUEST);
             return r != AUD_SUCCESS ? r : ddp_domain_announcement_body_add(&m.record, domain);
         },
         [](const ddp_record_reader& record) {
             ASSERT_EQ(record.body_length, 16);
             EXPECT_EQ(record.body[0], domain_id_byte(0));
             EXPECT_EQ(record.body[15], domain_id_byte(15));
         }},
        {"0x2013 subscription status",
         [](Message& m) {
             aud_error r = start(m, DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, 0x42, DDP_CLASS_REQUEST);
             return r != AUD_SUCCESS ? r : add_status_body(m, 0x1);
         },
         [](const ddp_record_reader& record) {
             expect_status_record(record, ddp_subscription_status_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message m;
        ASSERT_EQ(c.build(m), AUD_SUCCESS);
        ddp_packet_reader reader{};
        ddp_record_reader record{};
        ASSERT_TRUE(first_record(m, &reader, &record));
        // 8 bytes of header plus 16 of options. The addresses are read again for each record type,
        // because adding a body must not disturb what start wrote.
        EXPECT_EQ(record.offset, 24);
        ddp_message_addresses addresses{};
        ASSERT_EQ(ddp_message_get_addresses(&reader, &addresses), AUD_SUCCESS);
        EXPECT_EQ(addresses.destination, DDP_DOMAIN_MANAGER_ADDRESS);
        EXPECT_EQ(addresses.source, ddp_address_make(0x0A000001, 4));
        c.check(record);
    }
}

// The control record, written out by hand.
TEST(DdpRecords, ControlMessageIsByteExact) {
    std::array<uint8_t, 128> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, DDP_OPCODE_CONMON_CONTROL, 5),
              AUD_SUCCESS);
    Bytes message = conmon_message();
    ASSERT_EQ(ddp_control_message_body_add(&record, 0, message.data(), message.size(), nullptr, 0),
              AUD_SUCCESS);
    // There are no options, so the record starts at 8. Its parts add up to 8 + 4 + 12 + 26 = 50,
    // rounded up to 52: the record length counts the two zero bytes at the end, the message length
    // 26 does not.
    Bytes expected = {
        0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00,  // header, class 2
        0x00, 0x34, 0x20, 0x02, 0x00, 0x04, 0x00, 0x0C,  // record length 52, 0x2002, body 12
        0x00, 0x05, 0x00, 0x00,                          // request id 5, status 0
        0x00, 0x1A, 0x00, 0x18, 0x00, 0x00,              // length 26, block at 24, type 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // zero
    };
    expected.insert(expected.end(), message.begin(), message.end());
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + builder.used), expected);
}

TEST(DdpRecords, ControlMessageRefusesBadParts) {
    Message m;
    ASSERT_EQ(start(m, DDP_OPCODE_CONMON_CONTROL, 1, DDP_CLASS_REQUEST), AUD_SUCCESS);
    uint8_t part[4] = {};
    // The first part needs both a pointer and a size. The second may be left out as null and 0,
    // but null with a size of 2 is refused.
    EXPECT_EQ(ddp_control_message_body_add(&m.record, 0, nullptr, 4, nullptr, 0),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_control_message_body_add(&m.record, 0, part, 0, nullptr, 0),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_control_message_body_add(&m.record, 0, part, 4, nullptr, 2),
              AUD_ERR_INVALIDPARAMETER);
    // 600 bytes exceed the 512-byte buffer. The used count must stay as it was, so a refused body
    // leaves no partial bytes counted in the message.
    uint16_t used = m.builder.used;
    std::vector<uint8_t> big(600);
    EXPECT_EQ(ddp_control_message_body_add(&m.record, 0, big.data(), big.size(), nullptr, 0),
              AUD_ERR_NOMEMORY);
    EXPECT_EQ(m.builder.used, used);
}

TEST(DdpRecords, SubscriptionNameThatDoesNotFitIsRefused) {
    // The header takes 8 bytes and the record up to the end of its body 8 + 4 + 36 = 48, which
    // leaves 12 of the 68. The name needs 21 characters and a terminator.
    std::array<uint8_t, 68> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, DDP_OPCODE_CONMON_SUBSCRIPTION, 1),
              AUD_SUCCESS);
    ddp_subscription subscription{true, 6, 0, "a-name-of-some-length", {}, 0};
    EXPECT_EQ(ddp_subscription_body_add(&record, 96, &subscription), AUD_ERR_NOBUFS);
    subscription.device_name = "";
    // The same record is used again. This works only if the refused call gave back its 36-byte
    // body, since a second one would not fit in the 12 bytes left.
    ASSERT_EQ(ddp_subscription_body_add(&record, 96, &subscription), AUD_SUCCESS);
    EXPECT_EQ(ddp_get_u16(record.body + 8), 0);  // no name, offset 0
}

// Malformed 0x2003 records: each is refused.
TEST(DdpRecords, MalformedReceivedMessagesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Message&)> spoil;
    };
    // The limits are tried from both sides: a message needs its full 24-byte head, so 20 is too
    // short, and the length inside it, at record + 24 + 2, must lie between 24 and the 26 bytes
    // given, so 23 and 27 both fail.
    const Case cases[] = {
        {"other opcode", [](Message& m) { ddp_put_u16(m.record.record + 2, 0x2007); }},
        {"message beyond the record", [](Message& m) { ddp_put_u16(m.record.body, 200); }},
        {"message shorter than a ConMon head", [](Message& m) { ddp_put_u16(m.record.body, 20); }},
        {"ConMon length beyond the message",
         [](Message& m) { ddp_put_u16(m.record.record + 24 + 2, 27); }},
        {"ConMon length below its head",
         [](Message& m) { ddp_put_u16(m.record.record + 24 + 2, 23); }},
        {"name without terminator",
         [](Message& m) {
             // The record's end as a position in the buffer. The last 8 bytes hold the name, its
             // terminator and two padding bytes, so filling them with 'x' leaves no zero before
             // the end.
             size_t end = m.record.record + ddp_get_u16(m.record.record) - m.builder.buffer;
             std::memset(m.builder.buffer + end - 8, 'x', 8);
         }},
        {"name offset outside the record", [](Message& m) { ddp_put_u16(m.record.body + 6, 400); }},
        {"error response",
         [](Message& m) {
             m.builder.buffer[6] = DDP_CLASS_RESPONSE;
             ddp_record_set_status(&m.record, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message m;
        ASSERT_EQ(start(m, DDP_OPCODE_CONMON_RX_MESSAGE, 9, DDP_CLASS_REQUEST), AUD_SUCCESS);
        ASSERT_EQ(add_rx_message_body(m, 2, conmon_message(), "mic-1"), AUD_SUCCESS);
        c.spoil(m);
        ddp_packet_reader reader{};
        ddp_record_reader record{};
        // The general record check still accepts each spoiled record, so the refusal below comes
        // from ddp_rx_message_read. The request id pointer is null there, because a caller may
        // leave it out.
        ASSERT_TRUE(first_record(m, &reader, &record));
        ddp_rx_message message{};
        EXPECT_EQ(ddp_rx_message_read(&record, nullptr, &message), AUD_ERR_INVALIDDATA);
    }
}

TEST(DdpRecords, ReceivedMessageWithoutMessageOrName) {
    Message m;
    ASSERT_EQ(start(m, DDP_OPCODE_CONMON_RX_MESSAGE, 0, DDP_CLASS_RESPONSE), AUD_SUCCESS);
    // The body stays zero, so its length and offsets are 0. That counts as absent and reads as
    // success with null pointers, whereas a length of 20 is refused in the test above.
    ASSERT_EQ(ddp_record_add_body(&m.record, DDP_RX_MESSAGE_BODY_SIZE), AUD_SUCCESS);
    ddp_packet_reader reader{};
    ddp_record_reader record{};
    ASSERT_TRUE(first_record(m, &reader, &record));
    ddp_rx_message message{};
    ASSERT_EQ(ddp_rx_message_read(&record, nullptr, &message), AUD_SUCCESS);
    EXPECT_EQ(message.message, nullptr);
    EXPECT_EQ(message.sender_name, nullptr);
}

TEST(DdpRecords, MalformedSubscriptionStatesAreRefused) {
    struct Case {
        const char* name;
        uint16_t opcode;
        ddp_message_class kind;
        std::function<void(Message&)> spoil;
    };
    // The record is 8 + 4 + 48 + 8 = 68 bytes long, so a name offset of 300 lies past its end, and
    // 8 lies before the body, which starts at 12.
    const Case cases[] = {
        {"error response", DDP_OPCODE_CONMON_SUBSCRIPTION, DDP_CLASS_RESPONSE,
         [](Message& m) { ddp_record_set_status(&m.record, 2); }},
        {"short record", DDP_OPCODE_CONMON_SUBSCRIPTION, DDP_CLASS_RESPONSE,
         [](Message& m) {
             // A 44-byte body: the record is 56 bytes long.
             ddp_put_u16(m.record.record, 56);
             // Both lengths change together, so the record stays consistent and passes the general
             // check. What refuses it is the subscription reader, which needs the full 48-byte
             // body.
             ddp_put_u16(m.record.record + 6, 44);
         }},
        {"name offset outside the record", DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, DDP_CLASS_REQUEST,
         [](Message& m) { ddp_put_u16(m.record.body + 6, 300); }},
        {"name offset inside the id area", DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, DDP_CLASS_REQUEST,
         [](Message& m) { ddp_put_u16(m.record.body + 6, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message m;
        ASSERT_EQ(start(m, c.opcode, 0x42, c.kind), AUD_SUCCESS);
        ASSERT_EQ(add_status_body(m, 0x3), AUD_SUCCESS);
        c.spoil(m);
        ddp_packet_reader reader{};
        ddp_record_reader record{};
        ddp_subscription_status status{};
        ASSERT_TRUE(first_record(m, &reader, &record));
        auto read = c.opcode == DDP_OPCODE_CONMON_SUBSCRIPTION ? ddp_subscription_response_read
                                                               : ddp_subscription_status_read;
        EXPECT_EQ(read(&record, nullptr, &status), AUD_ERR_INVALIDDATA);
    }
    // Each reader reads only its own opcode.
    Message m;
    // This record is undamaged, so the refusal rests on the opcode: the two types share a body
    // layout, and only the opcode keeps a status record from being read as a subscription
    // response.
    ASSERT_EQ(start(m, DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS, 1, DDP_CLASS_REQUEST), AUD_SUCCESS);
    ASSERT_EQ(add_status_body(m, 0), AUD_SUCCESS);
    ddp_packet_reader reader{};
    ddp_record_reader record{};
    ddp_subscription_status status{};
    ASSERT_TRUE(first_record(m, &reader, &record));
    EXPECT_EQ(ddp_subscription_response_read(&record, nullptr, &status), AUD_ERR_INVALIDDATA);
}

}  // namespace
