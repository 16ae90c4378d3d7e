/*
 * Checks the small containers and identifiers of the runtime: the linked list, the growable byte
 * buffer, the 64-bit id with its text forms, and the ordering of address lists. The list tests
 * link nodes embedded in fixture items and read the result back as a digit string, walking the
 * links both ways. The id and address tests run tables of cases, converting or comparing in both
 * directions so that each case also checks the reverse operation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dante/runtime/aud_buffer.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/aud_list.h"
#include "dante/runtime/conmon_address_list.h"

namespace {

// The node sits inside the item, so linking allocates nothing, and the item must stay at its
// address while it is in a list.
struct Item {
    int value;
    aud_list_node node;
};

// Returns the values from head to tail as digits, such as 012, and checks the links on the way.
// The length equals the node count only because each value is a single digit.
std::string values_of(const aud_list& list) {
    std::string text;
    for (const aud_list_node* node = list.head; node != nullptr; node = node->next) {
        text += std::to_string(static_cast<const Item*>(node->item)->value);
    }
    std::string backwards;
    for (const aud_list_node* node = list.tail; node != nullptr; node = node->prev) {
        // Inserting at the front turns the tail-to-head walk round, so both strings match when the
        // prev links mirror the next links.
        backwards.insert(0, std::to_string(static_cast<const Item*>(node->item)->value));
    }
    EXPECT_EQ(text, backwards);
    EXPECT_EQ(text.size(), list.count);
    return text;
}

class AudListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The node's item pointer has to name the array element, not the temporary being copied
        // in, because values_of follows it to reach the value.
        for (int i = 0; i < 4; ++i)
            items[i] = Item{i, aud_list_node{&items[i], nullptr, nullptr, nullptr}};
    }
    Item items[4];
    aud_list list{};
    aud_list other{};
};

TEST_F(AudListTest, PushesInsertsAndRemoves) {
    aud_list_push_back(&list, &items[1].node);
    aud_list_push_back(&list, &items[2].node);
    aud_list_push_front(&list, &items[0].node);
    EXPECT_EQ(values_of(list), "012");
    aud_list_insert_after(&items[2].node, &items[3].node);  // after the tail
    EXPECT_EQ(values_of(list), "0123");
    // Node 3 is taken from the tail before it goes in behind node 0, so 0123 becomes 0312 with the
    // count still 4 and node 2 as the tail again.
    aud_list_insert_after(&items[0].node, &items[3].node);  // moves within the list
    EXPECT_EQ(values_of(list), "0312");
    aud_list_remove(&items[0].node);
    EXPECT_EQ(values_of(list), "312");
    EXPECT_EQ(items[0].node.list, nullptr);
    EXPECT_EQ(items[0].node.next, nullptr);
}

TEST_F(AudListTest, InsertionUnlinksFromTheOtherList) {
    aud_list_push_back(&list, &items[0].node);
    aud_list_push_back(&other, &items[1].node);
    aud_list_push_back(&list, &items[1].node);
    EXPECT_EQ(values_of(list), "01");
    EXPECT_EQ(values_of(other), "");
    EXPECT_EQ(other.head, nullptr);
    EXPECT_EQ(other.tail, nullptr);
}

TEST_F(AudListTest, RemovingUnlinkedNodeOrLastNode) {
    aud_list_remove(&items[0].node);  // in no list: nothing happens
    EXPECT_EQ(list.count, 0u);
    aud_list_push_back(&list, &items[0].node);
    // The only node is head and tail at once, so its removal has to clear both ends.
    aud_list_remove(&items[0].node);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0u);
}

TEST(AudBufferTest, GrowsExactlyAndEdits) {
    aud_buffer buffer;
    aud_buffer_init(&buffer);
    const aud_buffer_ops* ops = buffer.ops;
    EXPECT_EQ(ops->is_empty(&buffer), 1);
    EXPECT_EQ(ops->insert(&buffer, 0, "abc", 3), 1);
    EXPECT_EQ(aud_buffer_get_capacity(&buffer), 3u);  // exactly what is needed
    EXPECT_EQ(ops->insert(&buffer, 99, "de", 2), 1);  // beyond the end: appended
    EXPECT_EQ(ops->insert_byte(&buffer, 1, 'X'), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ops->at(&buffer, 0)), ops->size(&buffer)),
              "aXbcde");
    // Erases two bytes from offset 1: aXbcde loses X and b and becomes acde. Dropping byte 0 then
    // leaves cde.
    ops->erase(&buffer, 1, 2);
    ops->erase_byte(&buffer, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ops->at(&buffer, 0)), ops->size(&buffer)), "cde");
    // The size is 3, so offset 4 is outside the contents and gives null instead of a pointer.
    EXPECT_EQ(ops->at(&buffer, 4), nullptr);
    EXPECT_EQ(ops->reserve(&buffer, 10), 1);
    EXPECT_EQ(ops->capacity(&buffer), 10u);
    EXPECT_EQ(ops->shrink_to_fit(&buffer), 1);
    EXPECT_EQ(ops->capacity(&buffer), 3u);
    EXPECT_EQ(ops->assign(&buffer, "hello", 5), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ops->at(&buffer, 0)), ops->size(&buffer)),
              "hello");
    EXPECT_EQ(ops->resize(&buffer, 2), 1);
    EXPECT_EQ(ops->size(&buffer), 2u);
    // Clearing gives up the storage too, unlike a resize to a smaller size, so the data pointer is
    // null and the capacity 0 afterwards.
    ops->clear(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(ops->capacity(&buffer), 0u);
    EXPECT_EQ(aud_buffer_get_capacity(nullptr), 0u);
}

TEST(AudBufferTest, DestroyFreesTheRecordAndClearsThePointer) {
    // destroy frees the record as well as its bytes, so the record must come from malloc; the
    // stack buffer of the previous test could not be passed to it.
    auto* buffer = static_cast<aud_buffer*>(std::malloc(sizeof(aud_buffer)));
    aud_buffer_init(buffer);
    buffer->ops->assign(buffer, "x", 1);
    buffer->ops->destroy(&buffer);
    EXPECT_EQ(buffer, nullptr);
}

TEST(AudId64Test, TextForms) {
    struct Case {
        aud_id64 id;
        const char* text;
    };
    // Ids made of letters, digits, '-' and '_' appear as plain text. A leading '_' (0x5F), a space
    // or a zero before the last used byte forces the hex form, which starts with '_' so the parser
    // can tell the two apart. Trailing zeros are dropped, but one byte is kept for the all-zero
    // id, giving _00.
    const Case cases[] = {
        {{{0x41, 0x42, 0, 0, 0, 0, 0, 0}}, "AB"},
        {{{0x5F, 0x41, 0, 0, 0, 0, 0, 0}}, "_5f41"},
        {{{1, 0, 0, 0, 0, 0, 0, 2}}, "_0100000000000002"},
        {{{0, 0, 0, 0, 0, 0, 0, 0}}, "_00"},
        {{{'a', '-', 'Z', '_', '9', 0, 0, 0}}, "a-Z_9"},
        {{{'a', ' ', 0, 0, 0, 0, 0, 0}}, "_6120"},
        {{{0, 'a', 0, 0, 0, 0, 0, 0}}, "_0061"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[AUD_ID64_TEXT_SIZE];
        EXPECT_STREQ(aud_id64_to_text(&c.id, text), c.text);
        aud_id64 back{};
        EXPECT_EQ(aud_id64_from_text(&back, c.text), 1);
        // The text form drops trailing zero bytes, which the id holds anyway.
        EXPECT_EQ(std::memcmp(back.data, c.id.data, 8), 0);
    }
}

TEST(AudId64Test, FromTextRefusesMalformedTexts) {
    struct Case {
        const char* text;
        int result;
    };
    // Hex text needs whole pairs of valid digits, at least one and at most eight: _012 has an odd
    // count, _0g a bad digit, and the longest has nine pairs. Plain text may fill all 8 bytes, but
    // a ninth character is refused.
    const Case cases[] = {
        {"_0102", 1},    {"_012", 0},      {"_", 0},
        {"", 0},         {"_0g", 0},       {"_010203040506070809", 0},
        {"ABCDEFGH", 1}, {"ABCDEFGHI", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        aud_id64 id{};
        EXPECT_EQ(aud_id64_from_text(&id, c.text), c.result);
    }
    aud_id64 id{};
    ASSERT_EQ(aud_id64_from_text(&id, "_0102"), 1);
    EXPECT_EQ(id.data[0], 1);
    EXPECT_EQ(id.data[1], 2);
    EXPECT_EQ(id.data[2], 0);
    EXPECT_EQ(aud_id64_from_text(nullptr, "x"), 0);
}

TEST(AudId64Test, FromHexAndInstanceText) {
    aud_id64 id{};
    // Leading blanks and the 0x prefix are skipped; the 16 digits after them fill the 8 bytes in
    // reading order.
    EXPECT_EQ(aud_id64_from_hex(&id, "  0x001dc1fffe123456"), AUD_SUCCESS);
    const uint8_t expected[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56};
    EXPECT_EQ(std::memcmp(id.data, expected, 8), 0);
    // Six digits make only 3 bytes. Short input is refused, not padded.
    EXPECT_EQ(aud_id64_from_hex(&id, "001dc1"), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(aud_id64_from_hex(nullptr, "00"), AUD_ERR_INVALIDPARAMETER);
    char text[AUD_INSTANCE_ID_TEXT_SIZE];
    EXPECT_STREQ(aud_instance_id_to_text(&id, 65535, text), "001dc1fffe123456:65535");
}

TEST(ConmonAddressListTest, OrdersByCountValidityAddressAndPort) {
    // The second field is a bit mask of valid entries: 0x3 marks both, 0x1 only the first.
    const conmon_address_list base{2, 0x3, {{0x0100000A, 8700}, {0x0200000A, 8700}}};
    struct Case {
        const char* label;
        conmon_address_list other;
        int expected;  // base compared with other
    };
    // A result of 1 puts base after the other list. The count decides first, then validity, then
    // address and port: with equal addresses, port 8700 against 8000 gives 1.
    const Case cases[] = {
        {"equal", base, 0},
        {"fewer entries", {1, 0x1, {{0x0100000A, 8700}}}, 1},
        {"other's second entry invalid", {2, 0x1, {{0x0100000A, 8700}, {0x0200000A, 8700}}}, 1},
        {"larger address", {2, 0x3, {{0x0100000B, 8700}, {0x0200000A, 8700}}}, -1},
        {"smaller port", {2, 0x3, {{0x0100000A, 8700}, {0x0200000A, 8000}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(conmon_address_list_compare(&base, &c.other), c.expected);
        // Swapping the arguments must flip the sign, which any sort using this comparison relies
        // on.
        EXPECT_EQ(conmon_address_list_compare(&c.other, &base), -c.expected);
    }
    const conmon_address_list empty{};
    EXPECT_EQ(conmon_address_list_compare(&empty, &empty), 0);
}

}  // namespace
