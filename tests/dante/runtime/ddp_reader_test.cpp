/*
 * Checks the functions that read a message: the header check, the walk from record to record, the
 * rules for a single record, texts and data found by offset, addresses held in options, and an
 * address with port. The helpers put messages together byte by byte without checking the values,
 * so that wrong lengths can be written on purpose. Message tests begin with
 * ddp_packet_init_reader, or with ddp_packet_reader_init_checked, which also yields the first
 * record. Text and data offsets count from the start of the record.
 */
#include "dante/runtime/ddp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A message with header only: length 8, format 1, class 3, no options.
Bytes header_only() {
    return {0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x03, 0x00};
}

// header_only followed by the record bytes.
Bytes with_record(const Bytes& record) {
    // The header length stays 8: it covers the header and options but not the records, so the
    // first record sits at offset 8.
    Bytes message = header_only();
    message.insert(message.end(), record.begin(), record.end());
    return message;
}

// A record {length, opcode, id-area 4, body length} with request id 0x0102 and status 0,
// then the body and further bytes.
Bytes record_bytes(uint16_t length, uint16_t opcode, uint16_t body_length, const Bytes& rest) {
    // The fixed part is 12 bytes, 8 of record header and 4 of id area, so a consistent length is
    // 12 plus the size of rest. Lengths are written as given, even when they are false.
    Bytes record = {static_cast<uint8_t>(length >> 8),
                    static_cast<uint8_t>(length),
                    static_cast<uint8_t>(opcode >> 8),
                    static_cast<uint8_t>(opcode),
                    0x00,
                    0x04,
                    static_cast<uint8_t>(body_length >> 8),
                    static_cast<uint8_t>(body_length),
                    0x01,
                    0x02,
                    0x00,
                    0x00};
    record.insert(record.end(), rest.begin(), rest.end());
    return record;
}

TEST(DdpReader, InitChecksTheHeader) {
    Bytes message = header_only();
    ddp_packet_reader reader{};
    EXPECT_EQ(ddp_packet_init_reader(&reader, message.data(), 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_packet_init_reader(nullptr, message.data(), 8), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_packet_init_reader(&reader, message.data(), 7), AUD_ERR_INVALIDDATA);
    message[1] = 7;
    EXPECT_EQ(ddp_packet_init_reader(&reader, message.data(), 8), AUD_ERR_INVALIDDATA);
    message[1] = 8;
    ASSERT_EQ(ddp_packet_init_reader(&reader, message.data(), 8), AUD_SUCCESS);
    EXPECT_EQ(reader.header_word, 0x1000);
    EXPECT_EQ(ddp_packet_get_class(&reader), DDP_CLASS_RESPONSE);
}

TEST(DdpReader, HeaderOnlyHasNoRecords) {
    Bytes message = header_only();
    ddp_packet_reader reader{};
    ASSERT_EQ(ddp_packet_init_reader(&reader, message.data(), message.size()), AUD_SUCCESS);
    uint16_t next = 0;
    // Offset 0 asks for the first record. A message that stops after its header gives
    // AUD_ERR_NOTFOUND, which is the normal end and not a format error.
    EXPECT_EQ(ddp_packet_next_record(&reader, &next, 0), AUD_ERR_NOTFOUND);
    ddp_record_reader record{};
    EXPECT_EQ(ddp_packet_reader_init_checked(&reader, &record, message.data(), message.size()),
              AUD_ERR_NOTFOUND);
}

TEST(DdpReader, WalksEveryRecordInOrder) {
    Bytes message = with_record(record_bytes(16, 0x2003, 4, {1, 2, 3, 4}));
    Bytes second = record_bytes(12, 0x2013, 0, {});
    message.insert(message.end(), second.begin(), second.end());
    ddp_packet_reader reader{};
    ASSERT_EQ(ddp_packet_init_reader(&reader, message.data(), message.size()), AUD_SUCCESS);

    std::vector<uint16_t> opcodes;
    uint16_t offset = 0;
    aud_error result;
    // offset goes in by value and comes back through the pointer: 0 gives 8, 8 gives 8 + 16 = 24,
    // and 24 + 12 = 36 is the end of the message. The result is kept so that the check below can
    // tell a normal end from a broken record.
    while ((result = ddp_packet_next_record(&reader, &offset, offset)) == AUD_SUCCESS) {
        ddp_record_reader record{};
        ASSERT_EQ(ddp_packet_get_record(&reader, &record, offset), AUD_SUCCESS);
        opcodes.push_back(record.opcode);
    }
    EXPECT_EQ(result, AUD_ERR_NOTFOUND);
    EXPECT_EQ(opcodes, (std::vector<uint16_t>{0x2003, 0x2013}));
}

TEST(DdpReader, WalkRefusesARecordItCannotStepPast) {
    // A length of 0 would keep the walk at offset 8 for ever, so it has to end in an error.
    Bytes message = with_record({0x00, 0x00, 0x20, 0x03, 0x00, 0x00, 0x00, 0x00});
    ddp_packet_reader reader{};
    ASSERT_EQ(ddp_packet_init_reader(&reader, message.data(), message.size()), AUD_SUCCESS);
    uint16_t next = 0;
    EXPECT_EQ(ddp_packet_next_record(&reader, &next, 8), AUD_ERR_INVALIDDATA);
    // Offset 6 lies inside the header, so the argument is at fault. Offset 16 is the end of the
    // message, with no record header to read there.
    EXPECT_EQ(ddp_packet_next_record(&reader, &next, 6), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_packet_next_record(&reader, &next, 16), AUD_ERR_INVALIDDATA);
}

TEST(DdpReader, RecordCheckRefusesMalformedRecords) {
    struct Case {
        const char* name;
        Bytes record;
        aud_error expected;
    };
    // Length 20 with only 16 bytes present runs past the message, and a body of 8 needs 12 + 8 =
    // 20 bytes in a record of 16. A body length of 6 is refused for 0x2003 but accepted for
    // 0x8005, so that rule depends on the opcode.
    const Case cases[] = {
        {"well formed", record_bytes(16, 0x2003, 4, {0, 0, 0, 0}), AUD_SUCCESS},
        {"length not a multiple of 4", record_bytes(14, 0x2003, 0, {0, 0}), AUD_ERR_INVALIDDATA},
        {"length below 8", {0x00, 0x04, 0x20, 0x03, 0x00, 0x00, 0x00, 0x00}, AUD_ERR_INVALIDDATA},
        {"length beyond the message", record_bytes(20, 0x2003, 4, {0, 0, 0, 0}),
         AUD_ERR_INVALIDDATA},
        {"body length 6", record_bytes(20, 0x2003, 6, {0, 0, 0, 0, 0, 0, 0, 0}),
         AUD_ERR_INVALIDDATA},
        {"body length 6 with opcode 0x8005", record_bytes(20, 0x8005, 6, {0, 0, 0, 0, 0, 0, 0, 0}),
         AUD_SUCCESS},
        {"body beyond the record", record_bytes(16, 0x2003, 8, {0, 0, 0, 0}), AUD_ERR_INVALIDDATA},
        {"shorter than a record header", {0x00, 0x08, 0x20, 0x03, 0x00, 0x00}, AUD_ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes message = with_record(c.record);
        ddp_packet_reader reader{};
        ddp_record_reader record{};
        EXPECT_EQ(ddp_packet_reader_init_checked(&reader, &record, message.data(), message.size()),
                  c.expected);
    }
}

TEST(DdpReader, TextsAndDataMustLieInsideTheRecordBody) {
    // Body: a text offset field and a data offset field; then "hi" and a block of 4 bytes.
    Bytes message = with_record(
        record_bytes(24, 0x2003, 4, {0x00, 0x10, 0x00, 0x14, 'h', 'i', 0, 0, 9, 8, 7, 6}));
    // In this 24-byte record the header takes bytes 0 to 7, the id area 8 to 11, the body 12 to
    // 15, the text 16 to 19 and the data 20 to 23.
    ddp_packet_reader reader{};
    ddp_record_reader record{};
    ASSERT_EQ(ddp_packet_reader_init_checked(&reader, &record, message.data(), message.size()),
              AUD_SUCCESS);
    EXPECT_EQ(ddp_record_get_request_id(&record), 0x0102);
    EXPECT_EQ(ddp_record_get_status(&record), 0);
    ASSERT_NE(ddp_packet_get_string(&record, 16), nullptr);
    EXPECT_STREQ(ddp_packet_get_string(&record, 16), "hi");
    EXPECT_EQ(ddp_packet_get_string(&record, 0), nullptr);
    EXPECT_EQ(ddp_packet_get_string(&record, 8), nullptr);   // before the body
    EXPECT_EQ(ddp_packet_get_string(&record, 24), nullptr);  // at the record's end
    EXPECT_EQ(ddp_packet_get_string(&record, 20), nullptr);  // no terminator before the end
    // Takes the offset from the body's second field, 0x0014 = 20, and returns the 4 bytes there.
    const uint8_t* data = ddp_record_get_data_at(&record, record.body + 2, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 9);
    // 20 + 5 = 25 passes the record's end at 24, while 12 + 12 = 24 ends exactly on it and is
    // allowed.
    EXPECT_EQ(ddp_packet_get_data(&record, 20, 5), nullptr);
    EXPECT_NE(ddp_packet_get_data(&record, 12, 12), nullptr);
    EXPECT_EQ(ddp_packet_get_data(&record, 8, 4), nullptr);
}

TEST(DdpReader, RecordWithoutBodyHoldsNoTexts) {
    // Four bytes follow the id area (16 - 12), but with a body length of 0 they do not count as
    // room for texts, so offset 12 is refused even though "hi" stands there.
    Bytes message = with_record(record_bytes(16, 0x2003, 0, {'h', 'i', 0, 0}));
    ddp_packet_reader reader{};
    ddp_record_reader record{};
    ASSERT_EQ(ddp_packet_reader_init_checked(&reader, &record, message.data(), message.size()),
              AUD_SUCCESS);
    EXPECT_EQ(record.body, nullptr);
    EXPECT_EQ(record.remaining, 4);
    EXPECT_EQ(ddp_packet_get_string(&record, 12), nullptr);
}

// A header with a 16-byte option area holding the given option bytes.
Bytes with_options(const Bytes& options) {
    Bytes message = {0x00, 0x18, 0x00, 0x01, 0x10, 0x00, 0x02, 0x08};
    message.insert(message.end(), options.begin(), options.end());
    message.resize(24, 0);
    return message;
}

TEST(DdpReader, AddressesFromTheOptions) {
    struct Case {
        const char* name;
        Bytes message;
        aud_error expected;
    };
    // An address option is a length byte, a code, a 4-byte node and a 2-byte component; the length
    // counts all 8 bytes.
    const Bytes destination = {0x08, 0x40, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03};
    const Bytes source = {0x08, 0x41, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00};
    Bytes both = destination;
    both.insert(both.end(), source.begin(), source.end());
    Bytes no_area = header_only();
    Bytes header_too_long = with_options(both);
    // Cuts the message to 20 bytes under a header length of 24. ddp_packet_init_reader still
    // accepts it, and the error comes from ddp_message_get_addresses.
    header_too_long.resize(20);
    // A lone source option is followed by eight zero bytes, which count as a missing destination
    // and not as a broken option. Length 0x14 = 20 exceeds the 16-byte area, and length 4 is too
    // little for an address.
    const Case cases[] = {
        {"both", with_options(both), AUD_SUCCESS},
        {"source only", with_options(source), AUD_ERR_NOTFOUND},
        {"no option area", no_area, AUD_ERR_NOTFOUND},
        {"header beyond the message", header_too_long, AUD_ERR_INVALIDDATA},
        {"length byte 1", with_options({0x01, 0x40}), AUD_ERR_INVALIDDATA},
        {"length byte 2", with_options({0x02, 0x40}), AUD_ERR_INVALIDDATA},
        {"length byte 3", with_options({0x03, 0x40}), AUD_ERR_INVALIDDATA},
        {"option past the header", with_options({0x14, 0x40}), AUD_ERR_INVALIDDATA},
        {"address option too short", with_options({0x04, 0x40, 0, 0}), AUD_ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ddp_packet_reader reader{};
        ASSERT_EQ(ddp_packet_init_reader(&reader, c.message.data(), c.message.size()), AUD_SUCCESS);
        ddp_message_addresses addresses{};
        EXPECT_EQ(ddp_message_get_addresses(&reader, &addresses), c.expected);
        if (c.expected == AUD_SUCCESS) {
            EXPECT_EQ(addresses.destination, ddp_address_make(7, 3));
            EXPECT_EQ(addresses.source, ddp_address_make(9, 0));
            EXPECT_EQ(addresses.message_class, DDP_CLASS_REQUEST);
            EXPECT_EQ(ddp_address_get_node(addresses.destination), 7u);
            EXPECT_EQ(ddp_address_get_component(addresses.destination), 3);
        }
    }
}

}  // namespace

TEST(DdpReader, AddressAndPortAreReadBigEndian) {
    struct Case {
        uint8_t bytes[6];
        uint32_t address;
        uint16_t port;
    };
    // The port has its high byte first: 0x115C is 17 * 256 + 92 = 4444.
    const Case cases[] = {
        {{192, 168, 1, 5, 0x11, 0x5C}, 0xC0A80105u, 4444},
        {{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, 0xFFFFFFFEu, 0xFFFF},  // no sign extension
        {{0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const ddp_address_port read = ddp_read_address_port(c.bytes);
        EXPECT_EQ(read.address, c.address);
        EXPECT_EQ(read.port, c.port);
    }
}
