/*
 * Builds ConMon IPC receive datagrams in stack buffers, then compares their bytes at fixed
 * offsets, reads them back through the matching reader, or does both. The builder reports the
 * datagram length, and the readers get that length along with the same buffer. Fields of the IPC
 * datagram are little-endian, while a ConMon message embedded in one keeps its own big-endian
 * head. Arguments the API cannot accept are expected to give AUD_ERR_INVALIDPARAMETER, and
 * received bytes that do not hold together AUD_ERR_INVALIDDATA.
 */
#include "dante/conmon/conmon_ipc_rx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dante/conmon/conmon_message.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Combines the bytes by hand, so the result does not depend on host byte order or on p being
// aligned: bytes 10 03 give 0x0310.
uint16_t le16_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

conmon_ipc_rx_status_entry entry(uint8_t n) {
    conmon_ipc_rx_status_entry e{};
    e.flags = CONMON_IPC_RX_ENTRY_HAS_IDS | CONMON_IPC_RX_ENTRY_HAS_ADDRESSES;
    e.channel_type = 6;
    std::snprintf(e.device_name, sizeof e.device_name, "device-%d", n);
    e.device_id.data[0] = n;
    e.process_id = static_cast<uint16_t>(100 + n);
    e.rx_status = 0x0011;
    e.local_port = static_cast<uint16_t>(5000 + n);
    e.connections_available = 3;
    e.connections_active = 1;
    e.addresses.count = 2;
    // One bit per address slot: 0x3 marks slots 0 and 1, in step with the count of 2.
    e.addresses.valid_mask = 0x3;
    const uint8_t primary[4] = {10, 0, 0, n};
    const uint8_t secondary[4] = {10, 1, 0, n};
    // Copied as raw bytes, so the address sits in memory as 10, 0, 0, n on any host. The ports
    // below are plain host integers that the builder has to serialise.
    std::memcpy(&e.addresses.addresses[0].address, primary, 4);
    std::memcpy(&e.addresses.addresses[1].address, secondary, 4);
    e.addresses.addresses[0].port = 8800;
    e.addresses.addresses[1].port = 8801;
    return e;
}

TEST(ConmonIpcRx, RxStatusListsByVersion) {
    struct Case {
        const char* name;
        uint16_t version;
        uint16_t opcode;
        size_t length;
        uint16_t subscription_list;
        bool ports;
        bool connections;
    };
    // The version decides the layout. Version 0x1000 has a 12-byte head and 48-byte entries, so
    // two entries take 108 bytes; from the 0x1100 case on it is 16 and 72, so 160. Ports and
    // addresses are expected from 0x1100, but the connection counts only in the 0x1503 case.
    const Case cases[] = {
        {"0x1000 subscribe response", 0x1000, 0x310, 12 + 2 * 48, 1, false, false},
        {"0x1100 rx status event", 0x1100, 0x521, 16 + 2 * 72, 0, true, false},
        {"0x1503 subscribe response", 0x1503, 0x310, 16 + 2 * 72, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const conmon_ipc_rx_status_entry sent[] = {entry(1), entry(2)};
        std::array<uint8_t, 512> buffer{};
        size_t length = 0;
        ASSERT_EQ(conmon_ipc_rx_status_list_build(buffer.data(), buffer.size(), c.version, c.opcode,
                                                  c.subscription_list, sent, 2, &length),
                  AUD_SUCCESS);
        EXPECT_EQ(length, c.length);
        // The builder takes no status argument and has to derive it from the opcode: 1 for the
        // 0x310 response, 2 for the 0x521 event.
        EXPECT_EQ(le16_at(buffer.data() + 8), c.opcode == 0x310 ? 1 : 2);
        conmon_ipc_rx_status_list list{};
        ASSERT_EQ(conmon_ipc_rx_status_list_read(buffer.data(), length, &list), AUD_SUCCESS);
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(list.subscription_list, c.subscription_list);
        for (uint16_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            conmon_ipc_rx_status_entry read{};
            ASSERT_EQ(conmon_ipc_rx_status_entry_read(buffer.data(), length, i, &read),
                      AUD_SUCCESS);
            // The flags come back whole even from a 48-byte entry, which holds no addresses.
            // HAS_ADDRESSES can therefore be set while addresses.count reads 0.
            EXPECT_EQ(read.flags, sent[i].flags);
            EXPECT_EQ(read.channel_type, 6);
            EXPECT_STREQ(read.device_name, sent[i].device_name);
            EXPECT_EQ(read.device_id.data[0], sent[i].device_id.data[0]);
            EXPECT_EQ(read.process_id, sent[i].process_id);
            EXPECT_EQ(read.rx_status, 0x0011);
            // Fields the version does not carry must read as 0, although the sender filled them in
            // for every version.
            EXPECT_EQ(read.local_port, c.ports ? sent[i].local_port : 0);
            EXPECT_EQ(read.connections_available, c.connections ? 3 : 0);
            EXPECT_EQ(read.connections_active, c.connections ? 1 : 0);
            EXPECT_EQ(read.addresses.count, c.ports ? 2 : 0);
            EXPECT_EQ(read.addresses.addresses[1].address,
                      c.ports ? sent[i].addresses.addresses[1].address : 0u);
            EXPECT_EQ(read.addresses.addresses[1].port, c.ports ? 8801 : 0);
        }
        // Valid indexes are 0 and 1 for a count of 2. An index equal to the count is the caller's
        // error, hence invalid parameter and not invalid data.
        conmon_ipc_rx_status_entry beyond{};
        EXPECT_EQ(conmon_ipc_rx_status_entry_read(buffer.data(), length, 2, &beyond),
                  AUD_ERR_INVALIDPARAMETER);
    }
}

// The 72-byte entry, checked against its offsets.
TEST(ConmonIpcRx, RxStatusEntryOffsets) {
    const conmon_ipc_rx_status_entry sent[] = {entry(7)};
    std::array<uint8_t, 256> buffer{};
    size_t length = 0;
    ASSERT_EQ(conmon_ipc_rx_status_list_build(buffer.data(), buffer.size(), 0x1503, 0x521, 1, sent,
                                              1, &length),
              AUD_SUCCESS);
    // Entries start after the 16-byte head. Within one, the name takes bytes 4 to 35, the device
    // id starts at 36, and two 8-byte address slots start at 56, which ends the entry at 56 + 2 *
    // 8 = 72. The 48-byte form of version 0x1000 is as long as the part before local_port.
    const uint8_t* e = buffer.data() + 16;
    EXPECT_EQ(le16_at(buffer.data() + 10), 1);
    EXPECT_EQ(le16_at(buffer.data() + 12), 1);
    EXPECT_EQ(e[0], 0x3);
    EXPECT_EQ(le16_at(e + 2), 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 4), "device-7");
    EXPECT_EQ(e[36], 7);
    EXPECT_EQ(le16_at(e + 44), 107);
    EXPECT_EQ(le16_at(e + 46), 0x0011);
    EXPECT_EQ(le16_at(e + 48), 5007);
    EXPECT_EQ(e[50], 3);
    EXPECT_EQ(e[51], 1);
    EXPECT_EQ(le16_at(e + 52), 2);
    EXPECT_EQ(le16_at(e + 54), 3);
    EXPECT_EQ(Bytes(e + 56, e + 60), (Bytes{10, 0, 0, 7}));
    EXPECT_EQ(le16_at(e + 60), 8800);
    EXPECT_EQ(Bytes(e + 64, e + 68), (Bytes{10, 1, 0, 7}));
    EXPECT_EQ(le16_at(e + 68), 8801);
}

TEST(ConmonIpcRx, RxStatusListReaderRefusesOtherMessages) {
    std::array<uint8_t, 256> buffer{};
    size_t length = 0;
    // A null entry array is accepted when the count is 0, and the result still reads back as a
    // valid, empty list.
    ASSERT_EQ(conmon_ipc_rx_status_list_build(buffer.data(), buffer.size(), 0x1503, 0x310, 1,
                                              nullptr, 0, &length),
              AUD_SUCCESS);
    conmon_ipc_rx_status_list list{};
    ASSERT_EQ(conmon_ipc_rx_status_list_read(buffer.data(), length, &list), AUD_SUCCESS);
    EXPECT_EQ(list.count, 0);
    buffer[2] = 10;  // a bare SUBSCRIBE response carries no list
    EXPECT_EQ(conmon_ipc_rx_status_list_read(buffer.data(), 10, &list), AUD_ERR_INVALIDDATA);
    // Opcode 0x311 is neither of the two list opcodes used above, 0x310 and 0x521, so the builder
    // must refuse it even though the other arguments are the ones that worked before.
    EXPECT_EQ(conmon_ipc_rx_status_list_build(buffer.data(), buffer.size(), 0x1503, 0x311, 1,
                                              nullptr, 0, &length),
              AUD_ERR_INVALIDPARAMETER);
}

// A ConMon message: type 0xFFFF, length 27, vendor id "Harbrook", body 5A 00 C1.
Bytes conmon_message() {
    // 27 is the 24-byte head plus the 3 body bytes. The buffer has to be sized up front, because
    // conmon_message_init gets no buffer size to check against.
    Bytes message(27, 0);
    const uint8_t body[] = {0x5A, 0x00, 0xC1};
    conmon_message_init(message.data(), 0xFFFF, "Harbrook", body, sizeof body);
    return message;
}

TEST(ConmonIpcRx, RxMessageAndNamedRxMessage) {
    Bytes message = conmon_message();
    struct Case {
        const char* name;
        bool named;
        size_t message_offset;
    };
    // The named form puts a 32-byte sender name between the 16-byte head and the message, moving
    // it to offset 48. The totals are 16 + 27 = 43 and 48 + 27 = 75 bytes.
    const Case cases[] = {
        {"RX_MESSAGE", false, 16},
        {"RX_MESSAGE_NAMED", true, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conmon_ipc_rx_message sent{};
        sent.channel_type = 2;
        sent.direction = 1;
        sent.domain_context = CONMON_IPC_CONTEXT_AD_HOC;
        // Name and domain context are set for both forms, though each form carries just one of
        // them. The checks below expect the other to be dropped and read back as empty or 0.
        std::strcpy(sent.sender_name, "mic-1");
        sent.message = message.data();
        sent.message_length = static_cast<uint16_t>(message.size());
        std::array<uint8_t, 256> buffer{};
        size_t length = 0;
        ASSERT_EQ(conmon_ipc_rx_message_build(buffer.data(), buffer.size(), 0x1503, c.named, &sent,
                                              &length),
                  AUD_SUCCESS);
        EXPECT_EQ(length, c.message_offset + message.size());
        EXPECT_EQ(le16_at(buffer.data() + 6), c.named ? 0x511 : 0x510);
        EXPECT_EQ(le16_at(buffer.data() + 8), 2);  // Event
        EXPECT_EQ(le16_at(buffer.data() + 10), 2);
        EXPECT_EQ(le16_at(buffer.data() + 12), 1);
        EXPECT_EQ(buffer[15], c.named ? 0 : 2);  // the domain context of the unnamed form
        if (c.named) {
            EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + 16), "mic-1");
        }
        EXPECT_EQ(Bytes(buffer.data() + c.message_offset, buffer.data() + length), message);

        conmon_ipc_rx_message read{};
        ASSERT_EQ(conmon_ipc_rx_message_read(buffer.data(), length, &read), AUD_SUCCESS);
        EXPECT_EQ(read.channel_type, 2);
        EXPECT_EQ(read.direction, 1);
        EXPECT_EQ(read.domain_context, c.named ? 0 : 2);
        EXPECT_STREQ(read.sender_name, c.named ? "mic-1" : "");
        // The reader returns a pointer into the datagram, not a copy, so read.message is valid
        // only as long as buffer lives and stays unchanged.
        EXPECT_EQ(read.message, buffer.data() + c.message_offset);
        EXPECT_EQ(read.message_length, 27);
        EXPECT_EQ(conmon_message_get_body_size(read.message), 3);
    }
}

TEST(ConmonIpcRx, RxMessageRefusesABadEmbeddedMessage) {
    Bytes message = conmon_message();
    conmon_ipc_rx_message sent{};
    sent.message = message.data();
    sent.message_length = 26;  // shorter than the message's own length
    std::array<uint8_t, 256> buffer{};
    size_t length = 0;
    EXPECT_EQ(
        conmon_ipc_rx_message_build(buffer.data(), buffer.size(), 0x1503, false, &sent, &length),
        AUD_ERR_INVALIDPARAMETER);
    sent.message_length = 27;
    ASSERT_EQ(
        conmon_ipc_rx_message_build(buffer.data(), buffer.size(), 0x1503, false, &sent, &length),
        AUD_SUCCESS);
    // Offset 16 is where the unnamed form's message starts, and byte 3 is the low byte of its
    // big-endian length. The datagram has 43 - 16 = 27 bytes left for it, so a claim of 28 runs
    // one byte past the end.
    buffer[16 + 3] = 28;  // the embedded message claims more than the datagram holds
    conmon_ipc_rx_message read{};
    EXPECT_EQ(conmon_ipc_rx_message_read(buffer.data(), length, &read), AUD_ERR_INVALIDDATA);
}

TEST(ConmonIpcRx, NameMessages) {
    struct Case {
        const char* name;
        uint16_t opcode;
        uint16_t status;
        size_t length;
        std::string text;
        std::string read_back;
    };
    // The length depends on the opcode alone, not on the text: a 10-byte head plus a 32-byte name
    // field is 42, plus a 256-byte domain field is 266. One byte of each field is kept for the
    // terminator, so longer text is cut to 31 or 255 characters without an error.
    const Case cases[] = {
        {"DEVICE_NAME", 0x200, 1, 42, "studio-pc", "studio-pc"},
        {"DEVICE_NAME_CHANGED cut to 31", 0x501, 2, 42, std::string(40, 'n'), std::string(31, 'n')},
        {"DNS_DOMAIN_NAME", 0x502, 2, 266, "example.local", "example.local"},
        {"DNS_DOMAIN_NAME cut to 255", 0x502, 2, 266, std::string(300, 'd'), std::string(255, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 512> buffer{};
        size_t length = 0;
        ASSERT_EQ(conmon_ipc_name_build(buffer.data(), buffer.size(), 0x1503, c.opcode,
                                        c.text.c_str(), &length),
                  AUD_SUCCESS);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(le16_at(buffer.data() + 8), c.status);
        char out[256];
        ASSERT_EQ(conmon_ipc_name_read(buffer.data(), length, out, sizeof out), AUD_SUCCESS);
        EXPECT_EQ(std::string(out), c.read_back);
    }
    // A name that fills its field without a terminator is cut to 31 characters.
    std::array<uint8_t, 64> buffer{};
    size_t length = 0;
    ASSERT_EQ(conmon_ipc_name_build(buffer.data(), buffer.size(), 0x1503, 0x501, "x", &length),
              AUD_SUCCESS);
    // Overwrites the whole field, bytes 10 to 41, including the terminator the builder wrote. The
    // reader must stop at the field's end by itself.
    std::memset(buffer.data() + 10, 'z', 32);
    char out[64];
    ASSERT_EQ(conmon_ipc_name_read(buffer.data(), length, out, sizeof out), AUD_SUCCESS);
    EXPECT_EQ(std::string(out), std::string(31, 'z'));
    // A small output buffer also cuts the name and still succeeds: 8 bytes hold 7 characters and
    // the terminator.
    char small[8];
    ASSERT_EQ(conmon_ipc_name_read(buffer.data(), length, small, sizeof small), AUD_SUCCESS);
    EXPECT_EQ(std::string(small), std::string(7, 'z'));
    EXPECT_EQ(conmon_ipc_name_build(buffer.data(), buffer.size(), 0x1503, 0x500, "x", &length),
              AUD_ERR_INVALIDPARAMETER);
    buffer[8] = 1;  // DEVICE_NAME_CHANGED must be an event
    EXPECT_EQ(conmon_ipc_name_read(buffer.data(), length, out, sizeof out), AUD_ERR_INVALIDDATA);
}

}  // namespace
