/*
 * Checks the DGCP2 status lookups and the making and checking of messages. One table runs status
 * codes through both the text and the error lookup. The other tests initialise a message in head
 * form 2 or 1, write its head and read it back, in that order because the head size comes from the
 * initialisation.
 */
#include "dante/cmm/dgcp2_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StatusCase {
    uint16_t status;
    const char* text;
    aud_error error;
};

}  // namespace

TEST(Dgcp2StatusTest, TextsAndErrors) {
    // A code can lack a text yet have its own error: 16 gives "?" with AUD_ERR_VERSION. The last
    // three rows have neither and fall back to "?" and AUD_ERR_SYSTEM.
    const StatusCase cases[] = {
        {0, "Request", AUD_SUCCESS},
        {1, "Response", AUD_SUCCESS},
        {2, "Event", AUD_SUCCESS},
        {16, "?", AUD_ERR_VERSION},
        {22, "?", AUD_ERR_VERSION},
        {32, "?", AUD_ERR_MSGSIZE},
        {35, "?", AUD_ERR_MSGSIZE},
        {48, "Opcode error", AUD_ERR_INVALIDDATA},
        {49, "Unrecognised opcode", AUD_ERR_INVALIDDATA},
        {50, "Unsupported opcode", AUD_ERR_NOTSUPPORTED},
        {64, "?", AUD_ERR_INVALIDDATA},
        {128, "Server error", AUD_ERR_SYSTEM},
        {129, "Not connected", AUD_ERR_NOTCONN},
        {130, "Too many clients", AUD_ERR_NOBUFS},
        {256, "Invalid API", AUD_ERR_INVALIDDATA},
        {257, "Invalid Data", AUD_ERR_INVALIDDATA},
        {258, "Invalid State", AUD_ERR_INVALIDSTATE},
        {259, "System error", AUD_ERR_SYSTEM},
        {3, "?", AUD_ERR_SYSTEM},
        {17, "?", AUD_ERR_SYSTEM},
        {0xFFFF, "?", AUD_ERR_SYSTEM},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_STREQ(dgcp2_status_to_string(c.status), c.text);
        EXPECT_EQ(dgcp2_status_to_error(c.status), c.error);
    }
}

TEST(Dgcp2MessageTest, Form2HeadCarriesTheClientId) {
    const dgcp2_client_id id{{{1, 2, 3, 4, 5, 6, 7, 8}}, 0xBEEF};
    dgcp2_message message{};
    ASSERT_EQ(dgcp2_message_init(&message, 2, &id), AUD_SUCCESS);
    EXPECT_EQ(message.head_size, 20);
    EXPECT_EQ(message.body_max, 1452);
    ASSERT_EQ(dgcp2_message_write_head(&message, 0x1001, 0x0110), AUD_SUCCESS);
    dgcp2_message_set_seqnum(&message, 0x0203);
    const std::vector<uint8_t> head(message.data, message.data + 20);
    // Fields are big-endian: 0x1001, length 0x0014 (20, a head without body), sequence 0x0203,
    // opcode 0x0110, two zero bytes, then 0xBEEF ahead of the eight id bytes, the reverse of their
    // order in the struct.
    const std::vector<uint8_t> expected = {0x10, 0x01, 0x00, 0x14, 0x02, 0x03, 0x01,
                                           0x10, 0x00, 0x00, 0xBE, 0xEF, 1,    2,
                                           3,    4,    5,    6,    7,    8};
    EXPECT_EQ(head, expected);
    // Starts at 99 so that the 0 below proves that the call wrote it.
    uint16_t length = 99;
    EXPECT_NE(dgcp2_message_get_body(&message, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(Dgcp2MessageTest, Form1HeadAndChecksOfReceivedSizes) {
    dgcp2_message message{};
    ASSERT_EQ(dgcp2_message_init(&message, 1, nullptr), AUD_SUCCESS);
    EXPECT_EQ(message.head_size, 10);
    EXPECT_EQ(message.body_max, 1462);
    ASSERT_EQ(dgcp2_message_write_head(&message, 0x1001, 2), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_message_get_length(&message), 10);
    EXPECT_EQ(dgcp2_message_get_opcode(&message), 2);
    EXPECT_EQ(dgcp2_message_check_received(&message, 10), AUD_SUCCESS);
    // The head says 10 bytes: 9 received are too few, and 12 do not match the length.
    EXPECT_EQ(dgcp2_message_check_received(&message, 9), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dgcp2_message_check_received(&message, 12), AUD_ERR_MSGSIZE);
    EXPECT_EQ(dgcp2_message_init(&message, 3, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dgcp2_message_get_opcode(nullptr), 0);
}
