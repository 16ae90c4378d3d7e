// Full service names and TXT values of the DNS-SD interface.

#include <gtest/gtest.h>

#include <string>

#include "platform/dnssd/dns_sd.h"

namespace {

TEST(DnsSdText, FullNamesEscapeTheInstanceAndEndWithADot) {
    struct Case {
        const char* service;
        const char* regtype;
        const char* domain;
        const char* full;
    };
    const Case cases[] = {
        {"Stage Box", "_netaudio-arc._udp", "local", "Stage Box._netaudio-arc._udp.local."},
        {"a.b\\c", "_netaudio-chan._udp.", "local.", "a\\.b\\\\c._netaudio-chan._udp.local."},
        {nullptr, "_netaudio-arc._udp", "local.", "_netaudio-arc._udp.local."},
        {"tab\there", "_http._tcp", "local", "tab\\009here._http._tcp.local."},
    };
    for (const auto& c : cases) {
        char full[kDNSServiceMaxDomainName];
        ASSERT_EQ(DNSServiceConstructFullName(full, c.service, c.regtype, c.domain),
                  kDNSServiceErr_NoError);
        EXPECT_STREQ(full, c.full);
    }
    char full[kDNSServiceMaxDomainName];
    EXPECT_EQ(DNSServiceConstructFullName(full, "x", nullptr, "local"), kDNSServiceErr_BadParam);
    const std::string tooLong(1100, 'x');
    EXPECT_EQ(DNSServiceConstructFullName(full, tooLong.c_str(), "_a._udp", "local"),
              kDNSServiceErr_BadParam);
}

TEST(DnsSdText, TxtValuesByKeyWithoutCase) {
    // "id=12", "default", "enc=", "RATE=4800", each after its length byte.
    const std::string txt("\005id=12\007default\004enc=\011RATE=4800");
    const auto length = static_cast<uint16_t>(txt.size());
    uint8_t valueLength = 99;
    const void* value = TXTRecordGetValuePtr(length, txt.data(), "rate", &valueLength);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(value), valueLength), "4800");
    value = TXTRecordGetValuePtr(length, txt.data(), "enc", &valueLength);
    ASSERT_NE(value, nullptr);  // an empty value
    EXPECT_EQ(valueLength, 0);
    EXPECT_EQ(TXTRecordGetValuePtr(length, txt.data(), "default", &valueLength),
              nullptr);  // no "="
    EXPECT_EQ(TXTRecordContainsKey(length, txt.data(), "default"), 1);
    EXPECT_EQ(TXTRecordContainsKey(length, txt.data(), "i"), 0);
    // A string longer than the data left ends the search.
    const std::string cut("\005id=12\040rate=1");
    EXPECT_EQ(TXTRecordContainsKey(static_cast<uint16_t>(cut.size()), cut.data(), "rate"), 0);
    EXPECT_EQ(TXTRecordContainsKey(static_cast<uint16_t>(cut.size()), cut.data(), "id"), 1);
}

}  // namespace
