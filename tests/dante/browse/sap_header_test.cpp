// The SAP header reader.

#include "dante/browse/sap_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds SAP datagrams byte by byte and checks what parse_sap_header reads from them or which
// error it gives. Both tests walk a table, so a new case is one more row made with datagram(). The
// payload type is built with an explicit length of 16, which keeps its closing zero byte; a plain
// literal would lose it.
const std::string kType("application/sdp\0", 16);
const std::string kSdp = "v=0\r\no=- 1 2 IN IP4 10.0.0.5\r\n";

// Bits of the first byte as the cases use them: 0x20 is version 1, 0x10 an IPv6 source, 0x04 a
// deletion, 0x02 encrypted, 0x01 compressed. The source must fit the address bit, 4 or 16 bytes.
// With authWords 2, eight bytes of filler precede the payload type.
std::string datagram(uint8_t first, uint8_t authWords,
                     const std::string& source = std::string("\x0a\x00\x00\x05", 4)) {
    std::string out;
    out.push_back(static_cast<char>(first));
    out.push_back(static_cast<char>(authWords));
    out += "\x12\x34";
    out += source;
    out += std::string(authWords * 4u, 'A');
    return out + kType + kSdp;
}

aud_error parse(const std::string& data, sap_header* header) {
    return parse_sap_header(reinterpret_cast<const uint8_t*>(data.data()), data.size(), header);
}

TEST(SapHeader, AnnouncementsAndDeletions) {
    struct Case {
        std::string data;
        bool deletion;
    };
    const Case cases[] = {
        {datagram(0x20, 0), false},
        {datagram(0x24, 2), true},  // two 32-bit words of authentication
        {datagram(0x30, 0, std::string(15, '\0') + "\x01"), false},  // an IPv6 source
    };
    for (const auto& c : cases) {
        sap_header header{};
        ASSERT_EQ(parse(c.data, &header), AUD_SUCCESS);
        EXPECT_EQ(header.deletion, c.deletion);
        EXPECT_EQ(header.hash, 0x3412);  // low byte first
        EXPECT_EQ(std::string(header.sdp, header.sdp_length), kSdp);
    }
}

TEST(SapHeader, RefusedDatagrams) {
    struct Case {
        std::string data;
        aud_error error;
    };
    std::string zeroHash = datagram(0x20, 0);
    zeroHash[2] = zeroHash[3] = 0;
    std::string otherType = datagram(0x20, 0);
    // Four fixed bytes and a four-byte source come first, so index 8 is the first letter of the
    // payload type.
    otherType[8] = 'x';
    const Case cases[] = {
        {datagram(0x20, 0).substr(0, 8), AUD_ERR_NODATA},
        {datagram(0x00, 0), AUD_ERR_NOTSUPPORTED},  // version 0
        {datagram(0x40, 0), AUD_ERR_NOTSUPPORTED},  // version 2
        {datagram(0x22, 0), AUD_ERR_NOTSUPPORTED},  // encrypted
        {datagram(0x21, 0), AUD_ERR_NOTSUPPORTED},  // compressed
        {zeroHash, AUD_ERR_INVALIDDATA},
        {datagram(0x20, 0, std::string(4, '\0')), AUD_ERR_INVALIDDATA},
        {otherType, AUD_ERR_INVALIDDATA},
        {datagram(0x20, 0).substr(0, 8 + 16), AUD_ERR_INVALIDDATA},  // no SDP text
        {datagram(0x20, 200).substr(0, 40), AUD_ERR_INVALIDDATA},    // authentication past the end
    };
    for (const auto& c : cases) {
        sap_header header{};
        EXPECT_EQ(parse(c.data, &header), c.error) << ::testing::PrintToString(c.data);
    }
}

}  // namespace
