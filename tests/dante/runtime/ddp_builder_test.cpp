/*
 * Checks a message builder that writes into a buffer owned by the caller and tracks how much of it
 * is used. A message grows in a fixed order: header, optional option area, then a record with its
 * request id and status, its body, and blocks that the body refers to by offset. Several tests
 * compare the used bytes with a message written out by hand, and one reads the result back with
 * the packet reader. The rest check that a refused call reports the right error and, where it
 * matters, leaves the message as it was.
 */
#include "dante/runtime/ddp_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "dante/runtime/ddp_reader.h"
#include "dante/runtime/ddp_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy, so a snapshot stays valid for comparison after later calls have changed the
// buffer.
Bytes used_bytes(const ddp_builder& builder) {
    return Bytes(builder.buffer, builder.buffer + builder.used);
}

TEST(DdpBuilder, InitNeedsRoomForTheHeader) {
    std::array<uint8_t, 16> buffer{};
    ddp_builder builder{};
    // A buffer that is too small (7 of the 8 header bytes) is reported differently from a size of
    // zero, which counts as a bad argument.
    EXPECT_EQ(ddp_builder_init(&builder, buffer.data(), 7), AUD_ERR_NOMEMORY);
    EXPECT_EQ(ddp_builder_init(&builder, buffer.data(), 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_builder_init(&builder, nullptr, 8), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_builder_init(nullptr, buffer.data(), 8), AUD_ERR_INVALIDPARAMETER);

    // The fill value makes the zero bytes of the header count as written, and shows any write past
    // its end.
    buffer.fill(0xEE);
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), 8), AUD_SUCCESS);
    EXPECT_EQ(used_bytes(builder), (Bytes{0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00}));
    EXPECT_EQ(buffer[8], 0xEE);  // nothing beyond the header
}

// A request with a 16-byte option area, both addresses and a 0x2012 record with a 16-byte
// body, written out by hand.
TEST(DdpBuilder, RequestMessageIsByteExact) {
    std::array<uint8_t, 128> buffer{};
    ddp_builder builder{};
    // 16 bytes are exactly two 8-byte address options, so the area is full once both addresses are
    // in. The header length becomes 8 + 16 = 24 and does not include the record.
    ASSERT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    ASSERT_EQ(ddp_message_add_addresses(&builder, ddp_address_make(7, 3), ddp_address_make(9, 0)),
              AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT,
                                         0x0102),
              AUD_SUCCESS);
    // Every byte differs, so a shifted or swapped byte in the copied id would show.
    uint8_t domain[16];
    for (int i = 0; i < 16; ++i)
        domain[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(ddp_domain_announcement_body_add(&record, domain), AUD_SUCCESS);

    // The record length of 28 is 8 bytes of record header, 4 of request id and status, and 16 of
    // body. The header's class byte is set by adding the request id, with no separate call.
    Bytes expected = {
        0x00, 0x18, 0x00, 0x01, 0x10, 0x00, 0x02, 0x08,  // header: length 24, class 2, options at 8
        0x08, 0x40, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03,  // destination node 7 component 3
        0x08, 0x41, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00,  // source node 9 component 0
        0x00, 0x1C, 0x20, 0x12, 0x00, 0x04, 0x00, 0x10,  // record: length 28, 0x2012, id 4, body 16
        0x01, 0x02, 0x00, 0x00,                          // request id, status
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // domain id
        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    };
    EXPECT_EQ(used_bytes(builder), expected);
}

TEST(DdpBuilder, OptionAreaMustBeWholeWords) {
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    // 6 is not a multiple of four. In the second call the area is valid, but 8 + 16 = 24 bytes do
    // not fit in 20.
    EXPECT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 6),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), 20, 16), AUD_ERR_NOMEMORY);
}

TEST(DdpBuilder, OptionsFillTheAreaThenRunOutOfRoom) {
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    uint8_t* option = nullptr;
    // A length must be a non-zero multiple of four, and the caller must supply a place for the
    // resulting pointer.
    EXPECT_EQ(ddp_option_add(&builder, 0x50, 0, &option), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_option_add(&builder, 0x50, 3, &option), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(ddp_option_add(&builder, 0x50, 8, nullptr), AUD_ERR_INVALIDPARAMETER);
    // The area spans offsets 8 to 23. This option takes 8 to 19 and leaves 4 bytes, so the next
    // 8-byte one is refused; that refusal uses nothing up, and a 4-byte option still fits at
    // offset 20.
    ASSERT_EQ(ddp_option_add(&builder, 0x50, 12, &option), AUD_SUCCESS);
    EXPECT_EQ(option, buffer.data() + 8);
    EXPECT_EQ(ddp_option_add(&builder, 0x51, 8, &option), AUD_ERR_NOMEMORY);
    ASSERT_EQ(ddp_option_add(&builder, 0x51, 4, &option), AUD_SUCCESS);
    EXPECT_EQ(option, buffer.data() + 20);
    EXPECT_EQ(ddp_option_add(&builder, 0x52, 4, &option), AUD_ERR_NOMEMORY);
}

// A new option is placed by stepping over the existing ones by their length byte. A length of 1 to
// 3 is less than one word, so the walk must stop with an error.
TEST(DdpBuilder, OptionWalkRefusesAnOptionItCannotStepPast) {
    for (uint8_t length : {1, 2, 3}) {
        SCOPED_TRACE(length);
        std::array<uint8_t, 64> buffer{};
        ddp_builder builder{};
        ASSERT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
                  AUD_SUCCESS);
        // Offset 8 is the length byte of the first option, directly after the header.
        buffer[8] = length;
        uint8_t* option = nullptr;
        EXPECT_EQ(ddp_option_add(&builder, 0x40, 8, &option), AUD_ERR_INVALIDDATA);
    }
}

TEST(DdpBuilder, OptionNeedsAnOptionArea) {
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    uint8_t* option = nullptr;
    // Plain init leaves the options offset in the header at zero. That is reported as invalid
    // data, unlike an area that exists but is full.
    EXPECT_EQ(ddp_option_add(&builder, 0x40, 8, &option), AUD_ERR_INVALIDDATA);
}

TEST(DdpBuilder, MessageClassIsSetOnce) {
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, 0x2010, 1), AUD_SUCCESS);
    // Setting the same class again is accepted; only a change to a different one is refused.
    EXPECT_EQ(ddp_message_set_class(&builder, DDP_CLASS_REQUEST), AUD_SUCCESS);
    uint16_t used = builder.used;
    EXPECT_EQ(ddp_message_add_response_id(&builder, &record, 0x2010, 1), AUD_ERR_INVALIDDATA);
    // The refusal must come before anything is appended, or a partial response record would be
    // left behind the request.
    EXPECT_EQ(builder.used, used);
    EXPECT_EQ(buffer[6], DDP_CLASS_REQUEST);
}

TEST(DdpBuilder, ReplyAddressesSwapTheReceivedOnes) {
    ddp_message_addresses received{};
    received.destination = ddp_address_make(7, 3);
    received.source = ddp_address_make(9, 0);
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    // A message from node 9 to node 7 component 3 is answered from node 7 component 3 to node 9,
    // so the two addresses trade places.
    ASSERT_EQ(ddp_message_add_reply_addresses(&builder, &received), AUD_SUCCESS);

    ddp_packet_reader reader{};
    ASSERT_EQ(ddp_packet_reader_from_builder(&reader, &builder), AUD_SUCCESS);
    ddp_message_addresses reply{};
    ASSERT_EQ(ddp_message_get_addresses(&reader, &reply), AUD_SUCCESS);
    EXPECT_EQ(reply.destination, ddp_address_make(9, 0));
    EXPECT_EQ(reply.source, ddp_address_make(7, 3));
}

TEST(DdpBuilder, BlocksAreWordAlignedAndReferencedFromTheBody) {
    std::array<uint8_t, 64> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_response_id(&builder, &record, 0x2009, 0x0A0B), AUD_SUCCESS);
    ASSERT_EQ(ddp_record_set_status(&record, 5), AUD_SUCCESS);
    ASSERT_EQ(ddp_record_add_body(&record, 4), AUD_SUCCESS);
    // The text and its terminator take 6 bytes, padded to 8. The offset counts from the start of
    // the record: 8 + 4 + 4 = 16, and the record length grows from 16 to 24.
    uint8_t* text = ddp_record_add_string(&record, record.body, "abcde");
    ASSERT_NE(text, nullptr);
    // A null string adds no block and leaves its offset field at zero, which a reader can take as
    // "no text".
    EXPECT_EQ(ddp_record_add_string(&record, record.body + 2, nullptr), nullptr);

    Bytes expected = {
        0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x03, 0x00,  // header, class 3, no options
        0x00, 0x18, 0x20, 0x09, 0x00, 0x04, 0x00, 0x04,  // record length 24, body 4
        0x0A, 0x0B, 0x00, 0x05,                          // request id, status 5
        0x00, 0x10, 0x00, 0x00,                          // body: text offset 16, no second text
        'a',  'b',  'c',  'd',  'e',  0x00, 0x00, 0x00,  // the text block, padded
    };
    EXPECT_EQ(used_bytes(builder), expected);
}

TEST(DdpBuilder, BlockThatDoesNotFitLeavesTheMessageIntact) {
    // Header, record header, id with status, and body take 8 + 8 + 4 + 4 = 24 bytes. That leaves
    // 8, so the 9-byte block cannot fit.
    std::array<uint8_t, 32> buffer{};
    ddp_builder builder{};
    ASSERT_EQ(ddp_builder_init(&builder, buffer.data(), buffer.size()), AUD_SUCCESS);
    ddp_record_builder record{};
    ASSERT_EQ(ddp_message_add_request_id(&builder, &record, 0x2011, 1), AUD_SUCCESS);
    ASSERT_EQ(ddp_record_add_body(&record, 4), AUD_SUCCESS);
    // A non-zero value is planted in the offset field so that its clearing by the failed call can
    // be seen.
    record.body[0] = 0xFF;
    Bytes before = used_bytes(builder);
    EXPECT_EQ(ddp_record_alloc_block(&record, record.body, 9), nullptr);
    EXPECT_EQ(record.body[0], 0);  // the offset field says "none"
    // Puts the planted value back, since the snapshot was taken with it; the comparison then
    // covers the lengths and all other used bytes.
    record.body[0] = 0xFF;
    EXPECT_EQ(used_bytes(builder), before);
    EXPECT_EQ(ddp_record_alloc_block(&record, nullptr, 0), nullptr);
    EXPECT_EQ(ddp_record_alloc_block(nullptr, nullptr, 4), nullptr);
    EXPECT_EQ(ddp_record_add_body(nullptr, 4), AUD_ERR_INVALIDPARAMETER);
}

}  // namespace
