// The DNS query writer of the one-shot mDNS query.

#include "dante/dnssd/dns_message_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length comes from position, as the message holds zero bytes that would end a C string.
std::string written(const dns_message& message) {
    return std::string(reinterpret_cast<const char*>(message.buffer), message.position);
}

TEST(DnsMessageWriter, TheOneShotQueryOfTwoTypes) {
    uint8_t buffer[256];
    dns_message message;
    ASSERT_EQ(dns_message_init(&message, buffer, sizeof buffer), AUD_SUCCESS);
    // The return is the bytes one question added. Here that is 14 for "_netaudio-arc" with its
    // length byte, 5 for "_udp", 6 for "local", 1 for the closing zero and 4 for type and class:
    // 30. The name may come in pieces or as one dotted string, with the same result.
    EXPECT_EQ(dns_message_add_question(&message, 12, "_netaudio-arc._udp", "local", nullptr), 30u);
    EXPECT_EQ(dns_message_add_question(&message, 12, "_netaudio-cmc._udp.local", nullptr), 30u);
    const std::string question =
        "\x05local" + std::string(1, '\0') + std::string("\x00\x0c\x00\x01", 4);
    // A 12-byte header with the question count, 2, in bytes 4 and 5. The explicit lengths keep the
    // embedded zeros in the strings.
    const std::string expected = std::string("\0\0\0\0\0\x02\0\0\0\0\0\0", 12) +
                                 "\x0d_netaudio-arc\x04_udp" + question +
                                 "\x0d_netaudio-cmc\x04_udp" + question;
    EXPECT_EQ(written(message), expected);
}

TEST(DnsMessageWriter, EscapesAndBadNames) {
    struct Case {
        const char* piece;
        std::string labels;  // empty: refused
    };
    // Each length byte stands in a literal of its own, since a following hex digit such as the "a"
    // of "a.b" would be read as part of the \x escape. \046 is decimal for a dot, which then
    // belongs to the label instead of splitting it.
    const Case cases[] = {
        {"a\\046b.local", std::string("\x03"
                                      "a.b"
                                      "\x05"
                                      "local")},
        {"a\\.b", std::string("\x03"
                              "a.b")},
        {"back\\\\slash", std::string("\x0a"
                                      "back\\slash")},
        {"a\\256", ""},
        {"a\\x", ""},
        {"unfinished\\", ""},
        {"a..b", ""},
        {"0123456789012345678901234567890123456789012345678901234567890123", ""},  // 64 bytes
    };
    for (const auto& c : cases) {
        uint8_t buffer[256];
        dns_message message;
        dns_message_init(&message, buffer, sizeof buffer);
        const std::size_t added = dns_message_add_question(&message, 1, c.piece, nullptr);
        if (c.labels.empty()) {
            EXPECT_EQ(added, 0u) << c.piece;
            // A refused name leaves neither half-written labels behind the header nor a raised
            // question count.
            EXPECT_EQ(message.position, 12u);
            EXPECT_EQ(buffer[5], 0);
        } else {
            EXPECT_EQ(written(message).substr(12, c.labels.size() + 1),
                      c.labels + std::string(1, '\0'))
                << c.piece;
        }
    }
}

TEST(DnsMessageWriter, AFullBufferKeepsTheMessageAsItWas) {
    // After the 12-byte header 28 bytes are free. The 30-byte question is refused, then 16 and 10
    // bytes fit and end at 38.
    uint8_t buffer[40];
    dns_message message;
    ASSERT_EQ(dns_message_init(&message, buffer, sizeof buffer), AUD_SUCCESS);
    EXPECT_EQ(dns_message_add_question(&message, 12, "_netaudio-arc._udp", "local", nullptr), 0u);
    EXPECT_EQ(message.position, 12u);
    EXPECT_EQ(dns_message_add_question(&message, 1, "host.local", nullptr), 16u);
    const char* pieces[] = {"host", ".ignored"};
    EXPECT_EQ(dns_message_add_question_list(&message, 1, pieces, 2), 10u);  // "host" alone
    // The refused question was not counted.
    EXPECT_EQ(buffer[5], 2);
    EXPECT_EQ(dns_message_init(&message, nullptr, 10), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dns_message_init(&message, buffer, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dns_message_add_question(&message, 1, "", nullptr), 0u);
}

}  // namespace
