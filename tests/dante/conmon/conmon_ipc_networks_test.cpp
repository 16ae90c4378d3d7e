/*
 * Builds connect responses and networks events from known interface values, reads them back and
 * compares what each layout can carry. The version picks the layout: 0x1100 uses 88-byte interface
 * entries, while 0x1300 and 0x1503 use 36-byte ones that add flags, gateway and DNS server. Round
 * trips alone would miss a mistake shared by builder and reader, so one test also pins the raw
 * offsets. The remaining tests cover surplus interfaces, undersized entries, and messages or
 * buffers that must be refused.
 */
#include "dante/conmon/conmon_ipc_networks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles the value from single bytes, so the expected byte order does not depend on the host.
uint16_t le16_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32_at(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                 (static_cast<uint32_t>(p[3]) << 24));
}

// An interface whose fields all differ; addresses are stored in network order.
conmon_network_interface interface(uint8_t n) {
    // Zeroed first, so the name stays empty.
    conmon_network_interface i{};
    i.interface_index = 10u + n;
    i.flags = CONMON_NETWORK_FLAG_STATIC;
    i.link_state = 1;
    // Steps of 8 keep the six-byte ranges apart: A0 to A5 for n = 0, A8 to AD for n = 1.
    for (int k = 0; k < 6; ++k)
        i.mac[k] = static_cast<uint8_t>(0xA0 + n * 8 + k);
    i.link_figure = 1000u * (n + 1);
    const uint8_t address[4] = {192, 168, n, 10};
    const uint8_t netmask[4] = {255, 255, 255, 0};
    const uint8_t gateway[4] = {192, 168, n, 1};
    const uint8_t dns[4] = {192, 168, n, 2};
    // Copying the bytes keeps 192 first in memory on any host, which the offset test relies on.
    std::memcpy(&i.address, address, 4);
    std::memcpy(&i.netmask, netmask, 4);
    std::memcpy(&i.gateway, gateway, 4);
    std::memcpy(&i.dns_server, dns, 4);
    return i;
}

// The loop fills count entries, so count must not exceed the interfaces array. The tests ask for
// at most 2 and set the refused count of 3 by hand afterwards.
conmon_ipc_connect_response response_with(uint16_t count) {
    conmon_ipc_connect_response response{};
    response.server_flags = CONMON_IPC_SERVER_FLAG_NO_RESPONSE;
    std::strcpy(response.device_name, "studio-pc");
    std::strcpy(response.dns_domain_name, "example.local");
    // Bytes 1 to 8 make both ends of the id recognisable: one test looks at the first byte,
    // another at the last.
    for (int k = 0; k < 8; ++k)
        response.device_id.data[k] = static_cast<uint8_t>(k + 1);
    response.process_id = 0x4321;
    response.values[0] = 0x11111111;
    response.values[1] = 0x22222222;
    response.networks.interface_count = count;
    for (uint16_t n = 0; n < count; ++n)
        response.networks.interfaces[n] = interface(n);
    return response;
}

// Compares an interface that was read with the one that was built; long_form tells whether the
// entry had 36 bytes and so carried the extra fields.
void expect_interface(const conmon_network_interface& got, const conmon_network_interface& want,
                      bool long_form) {
    EXPECT_EQ(got.name[0], 0);
    EXPECT_EQ(got.interface_index, want.interface_index);
    EXPECT_EQ(got.link_state, want.link_state);
    EXPECT_EQ(std::memcmp(got.mac, want.mac, 6), 0);
    EXPECT_EQ(got.link_figure, want.link_figure);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.netmask, want.netmask);
    // The 88-byte form carries no flags, gateway or DNS server.
    EXPECT_EQ(got.flags, long_form ? want.flags : 0u);
    EXPECT_EQ(got.gateway, long_form ? want.gateway : 0u);
    EXPECT_EQ(got.dns_server, long_form ? want.dns_server : 0u);
}

TEST(ConmonIpcNetworks, ConnectResponseInBothLayouts) {
    struct Case {
        const char* name;
        uint16_t version;
        size_t length;
        bool long_form;
        bool values;
    };
    // 56 + 2 × 88 = 232 and 324 + 2 × 36 = 396. The 0x1300 and 0x1503 layouts have equal length,
    // but the two values are expected back only from 0x1503.
    const Case cases[] = {
        {"0x1100 short layout", 0x1100, 56 + 2 * 88, false, false},
        {"0x1300 long layout", 0x1300, 324 + 2 * 36, true, false},
        {"0x1503 long layout with values", 0x1503, 324 + 2 * 36, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 1024> buffer{};
        size_t length = 0;
        conmon_ipc_connect_response sent = response_with(2);
        ASSERT_EQ(conmon_ipc_connect_response_build(buffer.data(), buffer.size(), c.version, &sent,
                                                    &length),
                  AUD_SUCCESS);
        EXPECT_EQ(length, c.length);
        // Starts zeroed, so a field the layout lacks compares as 0 or as an empty string.
        conmon_ipc_connect_response read{};
        ASSERT_EQ(conmon_ipc_connect_response_read(buffer.data(), length, &read), AUD_SUCCESS);
        EXPECT_EQ(read.server_flags, c.long_form ? 1 : 0);
        EXPECT_STREQ(read.device_name, "studio-pc");
        EXPECT_STREQ(read.dns_domain_name, c.long_form ? "example.local" : "");
        EXPECT_EQ(read.device_id.data[7], 8);
        EXPECT_EQ(read.process_id, 0x4321);
        EXPECT_EQ(read.values[1], c.values ? 0x22222222u : 0u);
        // Must stop the test on a mismatch, because the loop below indexes two interfaces.
        ASSERT_EQ(read.networks.interface_count, 2);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n);
            expect_interface(read.networks.interfaces[n], sent.networks.interfaces[n], c.long_form);
        }
    }
}

// Offsets of the two layouts, checked against the bytes.
TEST(ConmonIpcNetworks, ConnectResponseOffsets) {
    std::array<uint8_t, 1024> buffer{};
    size_t length = 0;
    conmon_ipc_connect_response sent = response_with(1);
    ASSERT_EQ(
        conmon_ipc_connect_response_build(buffer.data(), buffer.size(), 0x1503, &sent, &length),
        AUD_SUCCESS);
    const uint8_t* b = buffer.data();
    EXPECT_EQ(le16_at(b + 0), 0x1503);
    // One interface: 324 + 36 = 360.
    EXPECT_EQ(le16_at(b + 2), 360);
    EXPECT_EQ(le16_at(b + 6), 0x100);
    EXPECT_EQ(le16_at(b + 8), 1);  // Response
    EXPECT_EQ(le16_at(b + 10), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 12), "studio-pc");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 44), "example.local");
    EXPECT_EQ(b[300], 1);
    EXPECT_EQ(le16_at(b + 308), 0x4321);
    // Count, entry size and offset of the first entry, the same three words that the length check
    // depends on.
    EXPECT_EQ(le16_at(b + 310), 1);
    EXPECT_EQ(le16_at(b + 312), 36);
    EXPECT_EQ(le16_at(b + 314), 324);
    EXPECT_EQ(le32_at(b + 316), 0x11111111u);
    // The entry starts at 324, so inside it the index is at 0, flags at 4, link state at 8, MAC at
    // 10, link figure at 16, address at 20 and DNS server at 32.
    EXPECT_EQ(le32_at(b + 324), 10u);  // interface index
    EXPECT_EQ(le32_at(b + 328), 2u);   // flags
    EXPECT_EQ(le16_at(b + 332), 1);    // link state
    EXPECT_EQ(b[334], 0xA0);           // MAC
    EXPECT_EQ(le32_at(b + 340), 1000u);
    EXPECT_EQ(Bytes(b + 344, b + 348), (Bytes{192, 168, 0, 10}));
    EXPECT_EQ(Bytes(b + 356, b + 360), (Bytes{192, 168, 0, 2}));

    // Builds into the same buffer, so b now points at the old layout and the length is 56 + 88 =
    // 144.
    ASSERT_EQ(
        conmon_ipc_connect_response_build(buffer.data(), buffer.size(), 0x1100, &sent, &length),
        AUD_SUCCESS);
    EXPECT_EQ(length, 144u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 12), "studio-pc");
    // The device id moves from 300 to 44, and the process id from 308 to 52.
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(le16_at(b + 52), 0x4321);
    EXPECT_EQ(le16_at(b + 54), 1);
    // In the 88-byte entry the index comes only at 64, and the MAC at 68 precedes the link state
    // at 74.
    EXPECT_EQ(le32_at(b + 56 + 64), 10u);
    EXPECT_EQ(b[56 + 68], 0xA0);
    EXPECT_EQ(le16_at(b + 56 + 74), 1);
    EXPECT_EQ(le32_at(b + 56 + 76), 1000u);
    EXPECT_EQ(Bytes(b + 56 + 80, b + 56 + 84), (Bytes{192, 168, 0, 10}));
}

TEST(ConmonIpcNetworks, NetworksEventKeepsTheFirstTwoInterfaces) {
    for (uint16_t version : {uint16_t{0x1100}, uint16_t{0x1503}}) {
        SCOPED_TRACE(version);
        const conmon_network_interface three[] = {interface(0), interface(1), interface(2)};
        std::array<uint8_t, 1024> buffer{};
        size_t length = 0;
        ASSERT_EQ(
            conmon_ipc_networks_build(buffer.data(), buffer.size(), version, three, 3, &length),
            AUD_SUCCESS);
        // The length counts all three interfaces, 276 or 124 bytes, so it is the reader that drops
        // the third one.
        EXPECT_EQ(length, version < 0x1200 ? 12u + 3 * 88 : 16u + 3 * 36);
        conmon_network_info info{};
        ASSERT_EQ(conmon_ipc_networks_read(buffer.data(), length, &info), AUD_SUCCESS);
        // Two are reported although the message holds three; the loop-free comparisons below
        // depend on this count.
        ASSERT_EQ(info.interface_count, 2);
        expect_interface(info.interfaces[0], three[0], version >= 0x1200);
        expect_interface(info.interfaces[1], three[1], version >= 0x1200);
    }
}

TEST(ConmonIpcNetworks, SmallEntriesAreLeftEmpty) {
    const conmon_network_interface one[] = {interface(0)};
    std::array<uint8_t, 256> buffer{};
    size_t length = 0;
    ASSERT_EQ(conmon_ipc_networks_build(buffer.data(), buffer.size(), 0x1503, one, 1, &length),
              AUD_SUCCESS);
    // Offset 12 holds the entry size. With 32 the entry ends at 48, still inside the 52-byte
    // message, so the read succeeds.
    buffer[12] = 32;  // entry size below 36
    conmon_network_info info{};
    ASSERT_EQ(conmon_ipc_networks_read(buffer.data(), length, &info), AUD_SUCCESS);
    // The entry still counts, but none of its fields are taken over.
    EXPECT_EQ(info.interface_count, 1);
    EXPECT_EQ(info.interfaces[0].interface_index, 0u);
    EXPECT_EQ(info.interfaces[0].address, 0u);
}

TEST(ConmonIpcNetworks, ReadersRefuseOtherMessages) {
    std::array<uint8_t, 1024> buffer{};
    size_t length = 0;
    // No interfaces are needed here: the message is just the 324-byte fixed part.
    conmon_ipc_connect_response sent = response_with(0);
    ASSERT_EQ(
        conmon_ipc_connect_response_build(buffer.data(), buffer.size(), 0x1503, &sent, &length),
        AUD_SUCCESS);
    conmon_network_info info{};
    // A well-formed message of another opcode must not be read as networks.
    EXPECT_EQ(conmon_ipc_networks_read(buffer.data(), length, &info), AUD_ERR_INVALIDDATA);
    conmon_ipc_connect_response read{};
    // One byte less than the head claims.
    EXPECT_EQ(conmon_ipc_connect_response_read(buffer.data(), length - 1, &read),
              AUD_ERR_INVALIDDATA);
    buffer[8] = 4;  // an "Invalid size" answer carries no connect response
    EXPECT_EQ(conmon_ipc_connect_response_read(buffer.data(), length, &read), AUD_ERR_INVALIDDATA);
    sent = response_with(2);
    // Raised after filling, since response_with would write a third entry.
    sent.networks.interface_count = 3;
    EXPECT_EQ(
        conmon_ipc_connect_response_build(buffer.data(), buffer.size(), 0x1503, &sent, &length),
        AUD_ERR_INVALIDPARAMETER);
    sent.networks.interface_count = 2;
    // Two interfaces need 396 bytes, so 395 is one too few.
    EXPECT_EQ(conmon_ipc_connect_response_build(buffer.data(), 395, 0x1503, &sent, &length),
              AUD_ERR_NOMEMORY);
}

}  // namespace
