/*
 * Checks the building blocks of a message body: arrays, texts, wide texts, 32-bit values and byte
 * blocks. Each add call appends an item and reports its offset, which the caller then stores in an
 * array element so that a reader can find the item again. Numbers are big-endian, and items are
 * padded or moved to keep their alignment. The write tests share one message in the fixture, while
 * the bounds test reads from a fixed byte array.
 */
#include "dante/cmm/dgcp2_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Dgcp2BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dgcp2_message_init(&message, 2, nullptr), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_message_write_head(&message, 0x1001, 0x100), AUD_SUCCESS);
    }

    // The message length includes the head, which has to come off to get the body. The head must
    // have been written first, as SetUp does.
    uint16_t bodyLength() const { return dgcp2_message_get_length(&message) - message.head_size; }
    std::vector<uint8_t> body() const {
        const uint8_t* start = message.data + message.head_size;
        return std::vector<uint8_t>(start, start + bodyLength());
    }
    // Covers what has been written up to the call, so take it after the last item is added.
    dgcp2_body_view view() const { return dgcp2_body_view_of(&message); }

    dgcp2_message message{};
};

}  // namespace

TEST_F(Dgcp2BodyTest, TextsArePaddedToAnEvenLength) {
    struct Case {
        const char* text;
        uint16_t bytes;
    };
    // The terminator counts before rounding up: "abcd" needs 5 bytes and takes 6, "abcde" needs
    // exactly 6, and even an empty text takes 2.
    const Case cases[] = {{"", 2}, {"a", 2}, {"abcd", 6}, {"abcde", 6}, {"abcdef", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new message for each case puts the text at offset 0 and makes the body length that of
        // the one item.
        SetUp();
        uint16_t offset = 99;
        ASSERT_EQ(dgcp2_body_add_text(&message, c.text, &offset), AUD_SUCCESS);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(bodyLength(), c.bytes);
    }
}

TEST_F(Dgcp2BodyTest, LaysOutArraysValuesBlocksAndWideTexts) {
    uint16_t root = 0;
    uint16_t text = 0;
    uint16_t value = 0;
    uint16_t block = 0;
    uint16_t wide = 0;
    ASSERT_EQ(dgcp2_body_add_array(&message, 4, &root), AUD_SUCCESS);    // 10 bytes
    ASSERT_EQ(dgcp2_body_add_text(&message, "ab", &text), AUD_SUCCESS);  // 4 bytes
    ASSERT_EQ(dgcp2_body_add_u32(&message, 0x01020304, &value), AUD_SUCCESS);
    const uint8_t mac[] = {0xA, 0xB, 0xC};
    ASSERT_EQ(dgcp2_body_add_block(&message, mac, sizeof mac, &block), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_add_wide_text(&message, u"Hi", &wide), AUD_SUCCESS);
    // The offsets are known only now, after the items were added, so the array is reserved first
    // and filled in last.
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 0, text), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 1, value), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 2, block), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 3, wide), AUD_SUCCESS);
    // Four elements have the indexes 0 to 3, so index 4 is refused instead of overwriting the text
    // that follows the array.
    EXPECT_EQ(dgcp2_body_set_element(&message, root, 4, 1), AUD_ERR_INVALIDPARAMETER);

    // The value after 14 bytes is moved to offset 16; the wide text after the 4-byte
    // block (at 20) lands at 24.
    EXPECT_EQ(text, 10);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(block, 20);
    EXPECT_EQ(wide, 24);
    // Each wide character takes four bytes here, and so does its terminator: "Hi" fills 3 * 4 =
    // 12. The 3-byte block gets one byte of padding. The body is 36 bytes in all, 56 with the
    // 20-byte head.
    const std::vector<uint8_t> expected = {
        0,   4,   0,   10,  0, 16, 0, 20,  0, 24,        // root array
        'a', 'b', 0,   0,                                // text
        0,   0,                                          // padding
        1,   2,   3,   4,                                // value
        0xA, 0xB, 0xC, 0,                                // block
        0,   0,   0,   'H', 0, 0,  0, 'i', 0, 0,  0, 0,  // wide text
    };
    EXPECT_EQ(body(), expected);
    EXPECT_EQ(dgcp2_message_get_length(&message), 20 + expected.size());
}

TEST_F(Dgcp2BodyTest, ReadsBackWhatWasWritten) {
    uint16_t root = 0, text = 0, value = 0, block = 0, wide = 0;
    ASSERT_EQ(dgcp2_body_add_array(&message, 4, &root), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_add_text(&message, "velmora", &text), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_add_u32(&message, 0xCAFEF00D, &value), AUD_SUCCESS);
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(dgcp2_body_add_block(&message, mac, 6, &block), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_add_wide_text(&message, u"eth0", &wide), AUD_SUCCESS);
    // An element is a bare 16-bit number to the array functions, so a value that is no valid
    // offset can be stored and read back.
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 0, 0xABCD), AUD_SUCCESS);

    const dgcp2_body_view body = view();
    dgcp2_array array{};
    ASSERT_EQ(dgcp2_body_read_array(&body, 0, &array), AUD_SUCCESS);
    EXPECT_EQ(array.count, 4);
    EXPECT_EQ(dgcp2_array_get(&body, &array, 0), 0xABCD);
    EXPECT_EQ(dgcp2_array_get(&body, &array, 4), 0);  // beyond the count
    char narrow[16];
    ASSERT_EQ(dgcp2_body_read_text(&body, text, narrow, sizeof narrow), AUD_SUCCESS);
    EXPECT_STREQ(narrow, "velmora");
    ASSERT_EQ(dgcp2_body_read_text(&body, text, narrow, 4), AUD_SUCCESS);
    EXPECT_STREQ(narrow, "vel");  // cut to fit
    uint32_t number = 0;
    ASSERT_EQ(dgcp2_body_read_u32(&body, value, &number), AUD_SUCCESS);
    EXPECT_EQ(number, 0xCAFEF00D);
    uint8_t read_mac[6] = {};
    ASSERT_EQ(dgcp2_body_read_block(&body, block, read_mac, 6), AUD_SUCCESS);
    EXPECT_EQ(std::memcmp(read_mac, mac, 6), 0);
    char16_t name[8];
    ASSERT_EQ(dgcp2_body_read_wide_text(&body, wide, name, 8), AUD_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"eth0");
    // The capacity counts characters, not bytes, and includes the terminator: 3 leaves room for
    // two letters. A text that is too long is shortened and still reported as success.
    ASSERT_EQ(dgcp2_body_read_wide_text(&body, wide, name, 3), AUD_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"et");
}

TEST_F(Dgcp2BodyTest, AnItemThatDoesNotFitLeavesTheBodyAlone) {
    std::vector<char> text(1400, 'x');
    text.push_back(0);
    // 1400 characters and the terminator make 1401 bytes, padded to 1402. That leaves 50 of the
    // body's 1452. A null offset pointer is accepted when the caller has no use for the offset.
    ASSERT_EQ(dgcp2_body_add_text(&message, text.data(), nullptr), AUD_SUCCESS);
    const uint16_t before = bodyLength();
    // This array would need 2 + 30 * 2 = 62 bytes, and the wide text below 21 * 4 = 84, both more
    // than the 50 left.
    EXPECT_EQ(dgcp2_body_add_array(&message, 30, nullptr), AUD_ERR_MSGSIZE);
    EXPECT_EQ(dgcp2_body_add_text(&message, text.data(), nullptr), AUD_ERR_MSGSIZE);
    std::vector<char16_t> wide(20, u'w');
    wide.push_back(0);
    EXPECT_EQ(dgcp2_body_add_wide_text(&message, wide.data(), nullptr), AUD_ERR_MSGSIZE);
    EXPECT_EQ(bodyLength(), before);
    // What still fits is taken, up to the last byte of the body.
    EXPECT_EQ(dgcp2_body_add_array(&message, (1452 - before - 2) / 2, nullptr), AUD_SUCCESS);
    EXPECT_EQ(bodyLength(), 1452);
    EXPECT_EQ(dgcp2_body_add_array(&message, 0, nullptr), AUD_ERR_MSGSIZE);
}

// Every item is checked against the received length before it is read.
TEST(Dgcp2BodyReadTest, ItemsOutsideTheBodyAreInvalidData) {
    // An array of 3 elements, a text, a wide text and the end of the body.
    const uint8_t bytes[] = {0, 3, 0, 6, 0, 8, 'a', 'b', 0, 0, 0, 'c', 0, 0};
    const dgcp2_body_view body{bytes, sizeof bytes};
    const dgcp2_body_view short_body{bytes, 6};  // the array's last element is missing
    const dgcp2_body_view cut_text{bytes, 8};    // the text's terminator is missing
    dgcp2_array array{};
    char text[8];
    char16_t wide[8];
    uint32_t value = 0;
    uint8_t block[4];
    // Three elements and the count need 8 bytes, but this view ends after 6.
    EXPECT_EQ(dgcp2_body_read_array(&short_body, 0, &array), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(dgcp2_body_read_text(&cut_text, 6, text, sizeof text), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dgcp2_body_read_array(&body, 0, &array), AUD_SUCCESS);
    EXPECT_EQ(dgcp2_body_read_array(&body, 14, &array), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dgcp2_body_read_array(&body, 3, &array), AUD_ERR_INVALIDDATA);  // odd offset
    EXPECT_EQ(dgcp2_body_read_text(&body, 6, text, sizeof text), AUD_SUCCESS);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(dgcp2_body_read_text(&body, 200, text, sizeof text), AUD_ERR_INVALIDDATA);
    // The character at 8 is complete, but its terminator would take bytes 12 to 15 and the body
    // ends at 14.
    EXPECT_EQ(dgcp2_body_read_wide_text(&body, 8, wide, 8), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dgcp2_body_read_u32(&body, 12, &value), AUD_ERR_INVALIDDATA);
    // 0xFFFE + 4 wraps to 2 in 16 bits, so a sum kept that narrow would pass for an offset inside
    // the body.
    EXPECT_EQ(dgcp2_body_read_u32(&body, 0xFFFE, &value), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dgcp2_body_read_block(&body, 12, block, 4), AUD_ERR_INVALIDDATA);
    // Bytes 10 to 13 are the last four of the body: ending exactly at its end is allowed.
    EXPECT_EQ(dgcp2_body_read_block(&body, 10, block, 4), AUD_SUCCESS);
    const dgcp2_body_view empty{nullptr, 0};
    EXPECT_EQ(dgcp2_body_read_array(&empty, 0, &array), AUD_ERR_INVALIDDATA);
}
