// The session description parser: a real AES67 description, the line order, skipped lines and
// groups, and the refusals.

#include "dante/browse/sdp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// As an AES67 sender announces a stereo stream (CR LF line ends).
const std::string kAes67 =
    "v=0\r\n"
    "o=- 1311738121 1311738122 IN IP4 192.168.1.10\r\n"
    "s=Stage left\r\n"
    "i=2 channels: Left, Right\r\n"
    "c=IN IP4 239.69.1.1/32\r\n"
    "t=0 0\r\n"
    "a=keywds:Dante\r\n"
    "a=recvonly\r\n"
    "m=audio 5004 RTP/AVP 96\r\n"
    "a=rtpmap:96 L24/48000/2\r\n"
    "a=ptime:1\r\n"
    "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:domain-nmbr=0\r\n"
    "a=mediaclk:direct=142\r\n";

// Holds the outcome by value, so a test can read it after the description itself has been deleted.
struct Parsed {
    aud_error error = AUD_SUCCESS;
    sdp_session session{};
};

// Copies the session out before sdp_delete. The tests read names from the copy afterwards, so
// sdp_session has to hold its text inside itself; a pointer into the description would dangle. If
// no description comes back, the session stays zeroed and error tells why.
Parsed parse(const std::string& text) {
    Parsed out;
    sdp* description = nullptr;
    out.error = sdp_from_text(text.data(), text.size(), &description);
    if (description != nullptr) {
        out.session = *sdp_get_session(description);
        sdp_delete(description);
    }
    return out;
}

// Gives the address in network byte order, as inet_pton writes it. The parser's addresses are
// compared with it directly, so they have to be kept in the same order.
uint32_t ipv4(const char* text) {
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

TEST(Sdp, Aes67Description) {
    const Parsed p = parse(kAes67);
    ASSERT_EQ(p.error, AUD_SUCCESS);
    const sdp_session& s = p.session;
    EXPECT_EQ(s.origin.session_id, 1311738121u);
    EXPECT_EQ(s.origin.session_version, 1311738122u);
    EXPECT_EQ(s.origin.unicast_address, ipv4("192.168.1.10"));
    EXPECT_STREQ(s.origin.user, "-");
    EXPECT_STREQ(s.name, "Stage left");
    EXPECT_STREQ(s.information, "2 channels: Left, Right");
    EXPECT_TRUE(s.dante_keyword);
    // An exact comparison: the i= line and the Dante keyword are read as well but set no flag
    // here.
    EXPECT_EQ(s.flags,
              SDP_SESSION_ORIGIN | SDP_SESSION_CONNECTION | SDP_SESSION_TIMING | SDP_SESSION_MEDIA);
    ASSERT_EQ(s.media_count, 1u);
    const sdp_media& m = s.media[0];
    EXPECT_EQ(m.connection_address, ipv4("239.69.1.1"));
    EXPECT_EQ(m.ttl, 32);
    EXPECT_EQ(m.address_count, 1);
    // a=recvonly stands before the m= line, so it too reaches the section as a session default.
    EXPECT_EQ(m.direction, SDP_DIRECTION_RECVONLY);
    EXPECT_EQ(m.port, 5004);
    EXPECT_EQ(m.payload_type, 96);
    EXPECT_EQ(m.bits_per_sample, 24);
    EXPECT_EQ(m.sample_rate, 48000u);
    EXPECT_EQ(m.channels, 2u);
    EXPECT_EQ(m.packet_time_us, 1000u);
    // The clock identity 00-1D-C1-FF-FE-12-34-56 is a MAC address with FF-FE put in its middle.
    // Taking those two bytes out leaves the six compared here.
    const uint8_t gm[6] = {0x00, 0x1D, 0xC1, 0x12, 0x34, 0x56};
    EXPECT_EQ(std::memcmp(m.ptp_grandmaster, gm, 6), 0);
    EXPECT_STREQ(m.ptp_domain, "0");
    EXPECT_EQ(m.media_clock_offset, 142u);
    EXPECT_EQ(m.flags, SDP_MEDIA_CONNECTION | SDP_MEDIA_RTPMAP | SDP_MEDIA_PTIME |
                           SDP_MEDIA_PTP_REFCLK | SDP_MEDIA_MEDIACLK);
}

TEST(Sdp, PacketTimes) {
    struct Case {
        const char* value;
        uint32_t us;
    };
    // ptime is given in milliseconds and may have a fraction: 0.125 becomes 125 microseconds, 4.5
    // becomes 4500. Reading whole numbers alone would turn 0.125 into 0.
    const Case cases[] = {{"1", 1000}, {"0.125", 125}, {"0.25", 250}, {"4.5", 4500}};
    for (const auto& c : cases) {
        const Parsed p = parse(
            "v=0\no=- 1 1 IN IP4 10.0.0.1\ns=x\nt=0 0\nm=audio 5004 RTP/AVP 97\n"
            "a=ptime:" +
            std::string(c.value) + "\n");
        ASSERT_EQ(p.error, AUD_SUCCESS) << c.value;
        EXPECT_EQ(p.session.media[0].packet_time_us, c.us) << c.value;
    }
}

TEST(Sdp, ReferenceClocks) {
    struct Case {
        const char* value;
        bool taken;
        const char* domain;
    };
    // A clock that cannot be used is no error: the parse succeeds, the reference clock flag stays
    // clear and the domain stays empty. A usable clock without a domain also gives an empty
    // domain, so the flag is what tells the two apart.
    const Case cases[] = {
        {"ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56", true, ""},
        {"ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:domain-name=studio", true, "studio"},
        {"ptp=IEEE1588-2002:00-1D-C1-FF-FE-12-34-56:0", false, ""},
        {"ptp=IEEE1588-2008:00-1D-C1-12-34-56-78-9A:0", false, ""},  // not a MAC-based EUI-64
        {"localmac=00-1D-C1-12-34-56", false, ""},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(
            "v=0\no=- 1 1 IN IP4 10.0.0.1\ns=x\nt=0 0\nm=audio 5004 RTP/AVP 97\n"
            "a=ts-refclk:" +
            std::string(c.value) + "\n");
        ASSERT_EQ(p.error, AUD_SUCCESS) << c.value;
        EXPECT_EQ((p.session.media[0].flags & SDP_MEDIA_PTP_REFCLK) != 0, c.taken) << c.value;
        EXPECT_STREQ(p.session.media[0].ptp_domain, c.domain) << c.value;
    }
}

TEST(Sdp, DupGroupGivesTwoSectionsWithSessionDefaults) {
    const Parsed p = parse(
        "v=0\r\no=- 5 9 IN IP4 10.0.0.1\r\ns=Dual\r\nc=IN IP4 239.1.1.1/15\r\nt=0 0\r\n"
        "a=group:DUP primary secondary\r\na=mediaclk:direct=7\r\n"
        "m=audio 5004 RTP/AVP 96\r\na=mid:primary\r\n"
        "m=audio 5006 RTP/AVP 96\r\nc=IN IP4 239.2.2.2/15\r\na=mid:secondary\r\n");
    ASSERT_EQ(p.error, AUD_SUCCESS);
    ASSERT_EQ(p.session.media_count, 2u);
    EXPECT_EQ(p.session.media[0].connection_address, ipv4("239.1.1.1"));
    EXPECT_EQ(p.session.media[1].connection_address, ipv4("239.2.2.2"));
    EXPECT_EQ(p.session.media[1].port, 5006);
    EXPECT_EQ(p.session.media[1].media_clock_offset, 7u);  // the session's default
    EXPECT_TRUE(p.session.media[1].flags & SDP_MEDIA_MID);
}

TEST(Sdp, UnsupportedLinesAndSectionsAreSkipped) {
    // Without a DUP group the second section is skipped with all its lines; a video section,
    // unknown attributes and a second t= are skipped too.
    const Parsed p = parse(
        "v=0\no=- 1 1 IN IP4 10.0.0.1\ns=x\nt=0 0\nt=1 2\na=tool:x\n"
        "m=video 5000 RTP/AVP 31\na=rtpmap:31 L24/48000/8\n"
        "m=audio 5004 RTP/AVP 96\na=rtpmap:96 L20/48000/2\na=rtpmap:96 L16/44100/8\n"
        "m=audio 5008 RTP/AVP 96\na=rtpmap:96 L32/96000/1\n");
    ASSERT_EQ(p.error, AUD_SUCCESS);
    ASSERT_EQ(p.session.media_count, 1u);
    EXPECT_EQ(p.session.media[0].port, 5004);
    // The L20 mapping is passed over and the L16 line after it is taken. Were the skipped second
    // audio section's lines applied to the first, this would read 32 bits and 96000 Hz.
    EXPECT_EQ(p.session.media[0].bits_per_sample, 16);
    EXPECT_EQ(p.session.media[0].sample_rate, 44100u);
}

TEST(Sdp, Refusals) {
    struct Case {
        std::string text;
        aud_error error;
    };
    // A valid beginning up to the s= line, so that the rows built on it fail for what they add.
    const std::string head = "v=0\no=- 1 1 IN IP4 10.0.0.1\ns=x\n";
    // Among the rows, port 70000 exceeds 65535, 300 is no address byte, and a group naming a and b
    // comes with a section for b alone. An empty s= counts as bad data, like a missing one.
    const Case cases[] = {
        {"v=0\no=- 1 1 IN IP4 10.0.0.1", AUD_ERR_INVALIDDATA},  // no line end
        {"v=1\n", AUD_ERR_NOTSUPPORTED},
        {"o=- 1 1 IN IP4 10.0.0.1\n", AUD_ERR_INVALIDDATA},              // no v=
        {"v=0\ns=x\n", AUD_ERR_INVALIDDATA},                             // no o=
        {"v=0\no=- 1 1 IN IP4 10.0.0.1\nt=0 0\n", AUD_ERR_INVALIDDATA},  // no s=
        {"v=0\no=- 1 1 IN IP4\n", AUD_ERR_INVALIDDATA},
        {"v=0\no=- x 1 IN IP4 10.0.0.1\n", AUD_ERR_INVALIDDATA},
        {"v=0\no=- 1 1 IN IP4 10.0.0.300\n", AUD_ERR_INVALIDDATA},
        {"v=0\ngarbage\n", AUD_ERR_INVALIDDATA},
        {"v=0\no=- 1 1 IN IP4 10.0.0.1\ns=\n", AUD_ERR_INVALIDDATA},
        {head + "t=0 0\nm=audio 70000 RTP/AVP 96\n", AUD_ERR_INVALIDDATA},
        {head + "t=0 0\nc=IN IP4 239.1.1.1/300\n", AUD_ERR_INVALIDDATA},
        {head + "t=0 0\na=group:DUP a b\nm=audio 5004 RTP/AVP 96\na=mid:b\n", AUD_ERR_INVALIDDATA},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text).error, c.error) << c.text;
    sdp* description = nullptr;
    // Missing or empty text is the caller's mistake and has its own error, apart from
    // AUD_ERR_INVALIDDATA for text that cannot be parsed.
    EXPECT_EQ(sdp_from_text(nullptr, 3, &description), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(sdp_from_text("v=0\n", 0, &description), AUD_ERR_INVALIDPARAMETER);
}

TEST(Sdp, OriginOverflowAndOutOfOrderEnd) {
    // A version beyond 64 bits reads as the largest value; a line out of order ends the parse
    // with what was read.
    const Parsed p = parse(
        "v=0\no=- 1 99999999999999999999999 IN IP4 10.0.0.1\ns=x\nt=0 0\nv=0\nm=audio 1 "
        "RTP/AVP 0\n");
    ASSERT_EQ(p.error, AUD_SUCCESS);
    // Held at the maximum instead of wrapping round. The SAP browser lets a higher version replace
    // a lower one, so a wrapped number could make a new description look old.
    EXPECT_EQ(p.session.origin.session_version, UINT64_MAX);
    // The second v= line ends the parse before the m= line is reached, so there is no section
    // although the result is success.
    EXPECT_EQ(p.session.media_count, 0u);
}

}  // namespace
