/*
 * Checks how interface, process, state and configuration records are written into the body of a
 * message and read back. A test fills the fixture's message, copies the body to the heap and reads
 * the record through a view of that copy. Array elements hold plain 16-bit values or the offsets
 * of further items, so a record is built by adding an array, adding an item and storing the item's
 * offset in its slot. The cmmStandIn functions supply the opposite direction for the state and
 * set-config records.
 */
#include "dante/cmm/cmm_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "peers/cmm/cmm_stand_in.h"
#include "tests/platform/stderr_capture.h"

namespace {

// Copies the name with its terminator, hence size() + 1. No length is checked, so the caller must
// pass a name that fits entry.name. Entries are told apart by mac[5], the one byte that varies.
cmm_interface makeInterface(const char16_t* name, uint8_t last) {
    cmm_interface entry{};
    std::u16string text(name);
    std::memcpy(entry.name, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    const uint8_t mac[CMM_MAC_SIZE] = {0x00, 0x1d, 0xc1, 0x00, 0x00, last};
    std::memcpy(entry.mac, mac, CMM_MAC_SIZE);
    return entry;
}

class CmmRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dgcp2_message_init(&message, 2, nullptr), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_message_write_head(&message, CMM_PROTOCOL_VERSION, 0x101), AUD_SUCCESS);
    }

    // The body on the heap, exactly as long as the message says, so that any read past
    // its end is caught.
    std::vector<uint8_t> body(size_t cut = 0) const {
        // cut drops bytes from the end and must not exceed the body's length, or the copied range
        // would end before it starts.
        uint16_t length = 0;
        const uint8_t* start = dgcp2_message_get_body(&message, &length);
        return std::vector<uint8_t>(start, start + length - cut);
    }
    // The view borrows the vector's bytes, so the vector has to outlive it.
    static dgcp2_body_view view(const std::vector<uint8_t>& bytes) {
        return dgcp2_body_view{bytes.data(), static_cast<uint16_t>(bytes.size())};
    }

    // A list of count interfaces named "if0", "if1", ... inside the given root array slot.
    void writeList(uint16_t root, uint16_t slot, uint16_t count) {
        // The letters run from 'a', so i = 15 gives "ifp". A failed ASSERT in here returns from
        // the helper and does not stop the test that called it.
        uint16_t list = 0;
        ASSERT_EQ(dgcp2_body_add_array(&message, count, &list), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, slot, list), AUD_SUCCESS);
        for (uint16_t i = 0; i < count; ++i) {
            const std::u16string name = u"if" + std::u16string(1, char16_t(u'a' + i));
            const cmm_interface entry = makeInterface(name.c_str(), static_cast<uint8_t>(i));
            // Writing the entries one at a time allows lists longer than the readers keep, such as
            // 20 against 16.
            cmm_interface_list one{};
            one.count = 1;
            one.entries[0] = entry;
            // One entry written through a one-entry list: take its entry offset.
            uint16_t single = 0;
            ASSERT_EQ(cmm_interface_list_write(&message, &one, 1, &single), AUD_SUCCESS);
            // Taken anew after each write, because the body has grown and the new list must lie
            // inside the viewed length.
            const dgcp2_body_view v = dgcp2_body_view_of(&message);
            dgcp2_array array{};
            ASSERT_EQ(dgcp2_body_read_array(&v, single, &array), AUD_SUCCESS);
            ASSERT_EQ(dgcp2_body_set_element(&message, list, i, dgcp2_array_get(&v, &array, 0)),
                      AUD_SUCCESS);
        }
    }

    dgcp2_message message{};
};

}  // namespace

TEST_F(CmmRecordsTest, OptionsKeepTheFirstSixteenInterfaces) {
    uint16_t root = 0;
    ASSERT_EQ(dgcp2_body_add_array(&message, 1, &root), AUD_SUCCESS);
    // Four more than are kept: the read still succeeds and drops the tail. Index 15 is the last
    // one kept, with 'a' + 15 = 'p' in its name.
    writeList(root, 0, 20);
    const std::vector<uint8_t> bytes = body();
    const dgcp2_body_view v = view(bytes);
    cmm_interface_list options{};
    ASSERT_EQ(cmm_options_read(&v, &options), AUD_SUCCESS);
    EXPECT_EQ(options.count, 16);
    EXPECT_EQ(std::u16string(options.entries[15].name), u"ifp");
    EXPECT_EQ(options.entries[15].mac[5], 15);
}

TEST_F(CmmRecordsTest, ConfigKeepsTwoEntries) {
    uint16_t root = 0;
    uint16_t config = 0;
    ASSERT_EQ(dgcp2_body_add_array(&message, 5, &root), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 0, CMM_SYSTEM_STATUS_READY), AUD_SUCCESS);
    ASSERT_EQ(dgcp2_body_add_array(&message, 1, &config), AUD_SUCCESS);
    // Slot 2 leads to the current config, itself an array of one element holding the list's
    // offset. The slots left alone stay 0, which reads as nothing there.
    ASSERT_EQ(dgcp2_body_set_element(&message, root, 2, config), AUD_SUCCESS);
    writeList(config, 0, 3);
    const std::vector<uint8_t> bytes = body();
    const dgcp2_body_view v = view(bytes);
    cmm_state state{};
    ASSERT_EQ(cmm_state_read(&v, &state), AUD_SUCCESS);
    EXPECT_EQ(state.current_config.count, 2);
    EXPECT_EQ(std::u16string(state.current_config.entries[1].name), u"ifb");
    EXPECT_EQ(state.pending_config.count, 0);  // offset 0: none
    EXPECT_EQ(state.process_count, 0);
    EXPECT_STREQ(state.device_name, "");
}

TEST_F(CmmRecordsTest, ShortRootArraysAreNoData) {
    struct Case {
        const char* record;
        uint16_t elements;
        aud_error (*read)(const dgcp2_body_view*);
    };
    const Case cases[] = {
        {"info", 3,
         [](const dgcp2_body_view* v) {
             cmm_info info{};
             return cmm_info_read(v, &info);
         }},
        {"options", 0,
         [](const dgcp2_body_view* v) {
             cmm_interface_list options{};
             return cmm_options_read(v, &options);
         }},
        {"state", 4,
         [](const dgcp2_body_view* v) {
             cmm_state state{};
             return cmm_state_read(v, &state);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Starts the message afresh, so that each round's array is the root at offset 0.
        SetUp();
        ASSERT_EQ(dgcp2_body_add_array(&message, c.elements, nullptr), AUD_SUCCESS);
        const std::vector<uint8_t> bytes = body();
        const dgcp2_body_view v = view(bytes);
        EXPECT_EQ(c.read(&v), AUD_ERR_NODATA);
    }
}

// Each item a state record names is checked against the received length: every cut of a
// full record is refused, and nothing is read past the end (the bytes live on the heap).
TEST_F(CmmRecordsTest, CutStateRecordsAreRefused) {
    cmm_state state{};
    state.system_status = CMM_SYSTEM_STATUS_CHANGING;
    std::strcpy(state.device_name, "studio-a");
    state.current_config.count = 2;
    state.current_config.entries[0] = makeInterface(u"eth0", 1);
    state.current_config.entries[1] = makeInterface(u"eth1", 2);
    state.pending_config.count = 1;
    state.pending_config.entries[0] = makeInterface(u"eth2", 3);
    state.process_count = 2;
    std::strcpy(state.processes[0].name, "recorder");
    state.processes[0].id = 77;
    std::strcpy(state.processes[1].name, "vendor_controller_cmm");
    state.processes[1].id = 4242;
    state.processes[1].locked = true;
    ASSERT_EQ(cmmStandInWriteState(&message, state), AUD_SUCCESS);

    // Reading the whole record first shows that it is valid, so a refusal in the loop comes from
    // the cut alone. It also leaves two processes in read, which gives the later check for 0 its
    // meaning.
    const std::vector<uint8_t> full = body();
    const dgcp2_body_view whole = view(full);
    cmm_state read{};
    ASSERT_EQ(cmm_state_read(&whole, &read), AUD_SUCCESS);
    EXPECT_TRUE(cmm_state_equal(&read, &state));

    // Even cut = 1 must fail, because the last item uses the body up to its final byte.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes = body(cut);
        const dgcp2_body_view v = view(bytes);
        EXPECT_NE(cmm_state_read(&v, &read), AUD_SUCCESS);
        EXPECT_EQ(read.process_count, 0);  // a refused record leaves nothing behind
    }
}

TEST_F(CmmRecordsTest, OffsetsBeyondTheBodyAreInvalidData) {
    uint16_t root = 0;
    ASSERT_EQ(dgcp2_body_add_array(&message, 5, &root), AUD_SUCCESS);
    struct Case {
        uint16_t slot;
        uint16_t offset;
    };
    // The root array takes 2 + 5 * 2 = 12 bytes, so all four offsets lie outside the body. They
    // are even, which rules out a refusal for alignment. 0xFFFE plus the 2 bytes of an array count
    // is 0x10000, or 0 in 16 bits, so a range check needs wider arithmetic.
    const Case cases[] = {{1, 0x400}, {2, 0x400}, {3, 0x0102}, {4, 0xFFFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, 1, 0), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, 2, 0), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, 3, 0), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, 4, 0), AUD_SUCCESS);
        ASSERT_EQ(dgcp2_body_set_element(&message, root, c.slot, c.offset), AUD_SUCCESS);
        const std::vector<uint8_t> bytes = body();
        const dgcp2_body_view v = view(bytes);
        cmm_state state{};
        EXPECT_EQ(cmm_state_read(&v, &state), AUD_ERR_INVALIDDATA);
    }
}

TEST_F(CmmRecordsTest, ProcessRecordRoundTrip) {
    cmm_process process{};
    std::memset(process.name, 'p', sizeof process.name);  // no terminator: 63 are written
    process.id = 0x01020304;
    process.locked = true;
    uint16_t offset = 99;
    ASSERT_EQ(cmm_process_write(&message, &process, &offset), AUD_SUCCESS);
    EXPECT_EQ(offset, 0);
    const std::vector<uint8_t> bytes = body();
    // The root array [text, value, 1], the name and its terminator, then the 4-aligned id.
    EXPECT_EQ(bytes[0], 0);
    // The array takes 2 + 3 * 2 = 8 bytes, so the name starts at 8. Its 63 characters and
    // terminator end at 72, already a multiple of 4, and the id brings the body to 76.
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[5], 72);
    EXPECT_EQ(bytes[7], 1);
    EXPECT_EQ(bytes.size(), 76u);
    const dgcp2_body_view v = view(bytes);
    cmm_process read{};
    ASSERT_EQ(cmm_process_read(&v, 0, &read), AUD_SUCCESS);
    EXPECT_EQ(std::string(read.name), std::string(63, 'p'));
    EXPECT_EQ(read.id, 0x01020304u);
    EXPECT_TRUE(read.locked);
}

TEST_F(CmmRecordsTest, SetConfigRecord) {
    cmm_set_config_request request{};
    request.flags = CMM_SET_CONFIG_FLAG_CONFIG | CMM_SET_CONFIG_FLAG_LOCK;
    // Two entries are counted but one is filled in: the zeroed second must come back as present
    // yet not set.
    request.config.count = 2;
    request.config.entries[0] = makeInterface(u"eth0", 1);
    request.lock = 1;
    StderrCapture capture;
    ASSERT_EQ(cmm_set_config_request_write(&message, &request), AUD_SUCCESS);
    EXPECT_EQ(capture.text(), "writing lock value 1\n");

    const std::vector<uint8_t> bytes = body();
    cmm_set_config_request read{};
    ASSERT_EQ(cmmStandInReadSetConfig(bytes.data(), static_cast<uint16_t>(bytes.size()), &read),
              AUD_SUCCESS);
    EXPECT_EQ(read.flags, request.flags);
    EXPECT_EQ(read.lock, 1);
    EXPECT_TRUE(cmm_interface_list_equal(&read.config, &request.config));
    EXPECT_FALSE(cmm_interface_is_set(&read.config.entries[1]));

    // Without the flags, slots 1 and 2 hold 0 and nothing is printed.
    SetUp();
    // The config and the lock value are still filled in, so it is the flags that decide what gets
    // written.
    request.flags = 0;
    StderrCapture quiet;
    ASSERT_EQ(cmm_set_config_request_write(&message, &request), AUD_SUCCESS);
    EXPECT_EQ(quiet.text(), "");
    const std::vector<uint8_t> empty = body();
    EXPECT_EQ(empty, (std::vector<uint8_t>{0, 3, 0, 0, 0, 0, 0, 0}));
}
