// DNS names and messages: the text and wire forms, the reader's bounds and the writer's
// compression.

#include "platform/dnssd/dns_message.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dnssd/dns_name.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (const int b : list)
        out.push_back(static_cast<char>(b));
    return out;
}

bool read(const std::string& packet, DnsMessage* message) {
    return readDnsMessage(reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), message);
}

const std::string kType = std::string("\x0d_netaudio-arc\x04_udp\x05local", 25) + '\0';

TEST(DnsName, TextAndWireForms) {
    struct Case {
        const char* text;
        std::string wire;  // empty: refused
        const char* back;  // the text made from the wire
    };
    const Case cases[] = {
        {"a.local",
         std::string("\x01"
                     "a\x05local") +
             '\0',
         "a.local."},
        {"a.local.",
         std::string("\x01"
                     "a\x05local") +
             '\0',
         "a.local."},
        {"Desk\\.1.local",
         std::string("\x06"
                     "Desk.1\x05local") +
             '\0',
         "Desk\\.1.local."},
        {"x\\009y",
         std::string("\x03"
                     "x\ty") +
             '\0',
         "x\\009y."},
        {"", "", ""},
        {".a", "", ""},
        {"a..b", "", ""},
        {"a\\q", "", ""},
    };
    for (const auto& c : cases) {
        std::string wire;
        EXPECT_EQ(dnsNameFromText(c.text, wire), !c.wire.empty()) << c.text;
        if (c.wire.empty()) continue;
        EXPECT_EQ(wire, c.wire) << c.text;
        EXPECT_EQ(dnsNameToText(wire), c.back);
    }
    std::string longName;
    for (int i = 0; i < 5; ++i)
        longName += std::string(60, 'x') + ".";
    std::string wire;
    EXPECT_FALSE(dnsNameFromText(longName, wire));  // 306 bytes on the wire
    EXPECT_TRUE(dnsNameEqual(std::string("\x01"
                                         "A") +
                                 '\0',
                             std::string("\x01"
                                         "a") +
                                 '\0'));
}

TEST(DnsMessage, CompressedNamesAreExpandedAlsoInsideRecordData) {
    // A PTR record whose owner and data point back at the question's name, then an SRV
    // record whose target ends in a pointer.
    std::string packet =
        bytes({0, 0, 0x84, 0, 0, 1, 0, 2, 0, 0, 0, 0}) + kType + bytes({0, 12, 0, 1});
    packet += bytes({0xC0, 12, 0, 12, 0, 1, 0, 0, 0x11, 0x94, 0, 6, 3, 'd', 'e', 'v', 0xC0, 12});
    packet += bytes({0xC0, 54, 0, 33,   0x80, 1, 0,   0,   0,   120, 0,    13, 0,
                     0,    0,  0, 0x11, 0x58, 4, 'h', 'o', 's', 't', 0xC0, 31});
    DnsMessage message;
    ASSERT_TRUE(read(packet, &message));
    ASSERT_EQ(message.answers.size(), 2u);
    EXPECT_EQ(message.answers[0].name, kType);
    EXPECT_EQ(message.answers[0].rdata,
              "\x03"
              "dev" +
                  kType);
    EXPECT_EQ(message.answers[0].ttl, 4500u);
    const DnsRecord& srv = message.answers[1];
    EXPECT_EQ(srv.name,
              "\x03"
              "dev" +
                  kType);
    EXPECT_TRUE(srv.cacheFlush);
    EXPECT_EQ(srv.klass, kDnsClassIn);
    EXPECT_EQ(srv.rdata, bytes({0, 0, 0, 0, 0x11, 0x58}) +
                             "\x04"
                             "host" +
                             std::string("\x05local", 6) + '\0');
}

TEST(DnsMessage, MalformedPacketsAreRefused) {
    const std::string header = bytes({0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    const std::string tail = bytes({0, 1, 0, 1, 0, 0, 0, 1, 0, 4, 1, 2, 3, 4});
    const std::string cases[] = {
        header + bytes({0xC0, 12}) + tail,          // points at itself
        header + bytes({0xC0, 14}) + tail,          // points forward
        header + bytes({1, 'a', 0xC0, 12}) + tail,  // a loop through a label
        header + bytes({5, 'a', 'b'}),              // label past the end
        header + bytes({0x40, 'a', 0}) + tail,      // reserved label kind
        header + bytes({1, 'a', 0}) +
            bytes({0, 1, 0, 1, 0, 0, 0, 1, 0, 9, 1, 2}),  // data past the end
        header + bytes({0}) +
            bytes({0, 12, 0, 1, 0, 0, 0, 1, 0, 4, 1, 'a', 0, 0}),  // PTR data longer than its name
        bytes(
            {0, 0, 0x84, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),  // counts the packet cannot hold
        bytes({0, 0, 0x84}),
    };
    for (const auto& packet : cases) {
        DnsMessage message;
        EXPECT_FALSE(read(packet, &message)) << ::testing::PrintToString(packet);
    }
    // Questions whose names each add a label to the one before: the fourth is 257 bytes long.
    std::string chain = bytes({0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0});
    int previous = static_cast<int>(chain.size());
    chain += bytes({63}) + std::string(63, 'x') + bytes({0, 0, 1, 0, 1});
    for (int i = 0; i < 4; ++i) {
        const int here = static_cast<int>(chain.size());
        chain += bytes({63}) + std::string(63, 'y') +
                 bytes({0xC0 | (previous >> 8), previous & 0xFF, 0, 1, 0, 1});
        previous = here;
    }
    DnsMessage message;
    EXPECT_FALSE(read(chain, &message));
    chain[5] = 3;  // the first three are 193 bytes at most
    EXPECT_TRUE(read(chain, &message));
}

TEST(DnsMessage, TheWriterCompressesAndTheReaderReadsItBack) {
    DnsMessageWriter writer(1440);
    ASSERT_TRUE(writer.addQuestion(kType, kDnsTypePtr, kDnsClassIn));
    DnsRecord known;
    known.name = kType;
    known.type = kDnsTypePtr;
    known.klass = kDnsClassIn;
    known.ttl = 4000;
    known.rdata =
        "\x03"
        "dev" +
        kType;
    ASSERT_TRUE(writer.addRecord(0, known));
    EXPECT_EQ(writer.bytes().size(), 12u + 30 + 2 + 10 + 6);  // owner and data suffix as pointers
    DnsMessage message;
    ASSERT_TRUE(read(writer.bytes(), &message));
    ASSERT_EQ(message.answers.size(), 1u);
    EXPECT_EQ(message.answers[0].rdata, known.rdata);
    EXPECT_EQ(message.questions[0].name, kType);

    DnsMessageWriter small(50);
    EXPECT_TRUE(small.addQuestion(kType, kDnsTypePtr, kDnsClassIn));
    EXPECT_FALSE(small.addRecord(0, known));  // does not fit: left as it was
    EXPECT_EQ(small.bytes().size(), 12u + 30);
    EXPECT_EQ(small.recordCount(), 0u);
}

}  // namespace
