/*
 * Pins down the return values and edge cases of the bounded string, token, hexadecimal and UTF-16
 * helpers. The copying functions truncate but keep the terminator, and their results tell the
 * caller whether the output was cut. The hexadecimal and UTF-16 conversions stop at the first
 * input they cannot convert and report how much was produced before it.
 */
#include "dante/runtime/aud_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dante/runtime/aud_utf16.h"

namespace {

TEST(AudStringTest, BoundedCopyAndConcatenation) {
    char out[4];
    // The result is the full source length, so a value not below the buffer size means truncation:
    // 10 against 4 leaves three characters and the terminator.
    EXPECT_EQ(aud_strlcpy(out, "0123456789", sizeof out), 10u);
    EXPECT_STREQ(out, "012");
    EXPECT_EQ(aud_strlcpy_alias(out, "ab", sizeof out), 2u);
    EXPECT_STREQ(out, "ab");

    char cat[8] = "ab";
    // The result is the length the joined text would need, 2 + 8 = 10, although 7 characters fit.
    EXPECT_EQ(aud_strlcat(cat, "cdefghij", sizeof cat), 10u);
    EXPECT_STREQ(cat, "abcdefg");
    // With no terminator inside the given size there is no end to append to. The buffer stays as
    // it is and the result is the size, 4; aud_strlcat_many returns 0 in the same situation.
    char unterminated[4] = {'x', 'y', 'z', 'w'};
    EXPECT_EQ(aud_strlcat(unterminated, "a", sizeof unterminated), 4u);
    EXPECT_EQ(unterminated[3], 'w');

    char many[8] = "a";
    // The null pointer ends the argument list and must not be left out. The lengths add up to 1 +
    // 2 + 3 + 4 = 10.
    EXPECT_EQ(aud_strlcat_many(many, sizeof many, "bc", "def", "ghij", nullptr), 10u);
    EXPECT_STREQ(many, "abcdefg");
    EXPECT_EQ(aud_strlcat_many(unterminated, sizeof unterminated, "a", nullptr), 0u);

    char16_t wide[3];
    // The capacity counts char16_t units, not bytes.
    EXPECT_EQ(aud_wcslcpy(wide, u"abcd", 3), 4u);
    EXPECT_EQ(std::u16string(wide), u"ab");
}

TEST(AudStringTest, Tokens) {
    // Must be a writable array: the tokeniser ends each token in place, overwriting the blank
    // after it. The rest pointer then serves as the input of the next call.
    char text[] = "  first\tsecond  ";
    char* rest = nullptr;
    char* token = aud_str_next_token(text, &rest);
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token, "first");
    token = aud_str_next_token(rest, &rest);
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token, "second");
    EXPECT_EQ(aud_str_next_token(rest, &rest), nullptr);

    EXPECT_EQ(aud_str_token_length("abc def"), 3u);
    EXPECT_STREQ(aud_str_skip_blanks(" \t x"), "x");
    EXPECT_EQ(aud_str_first_nonblank("  y"), 'y');
    EXPECT_STREQ(aud_str_skip_prefix("txtvers=1", "txtvers="), "1");
    // Prefixes are case-sensitive, and an empty prefix counts as no match.
    EXPECT_EQ(aud_str_skip_prefix("txtvers=1", "TXTVERS="), nullptr);
    EXPECT_EQ(aud_str_skip_prefix("abc", ""), nullptr);
}

TEST(AudStringTest, CaseInsensitiveComparison) {
    EXPECT_EQ(aud_strcasecmp("Dante", "dANTE"), 0);
    EXPECT_LT(aud_strcasecmp("abc", "abd"), 0);
    EXPECT_GT(aud_strcasecmp("b", "A"), 0);
    EXPECT_TRUE(aud_str_equal_nocase(nullptr, nullptr));
    EXPECT_FALSE(aud_str_equal_nocase("a", nullptr));
    EXPECT_TRUE(aud_str_equal_nocase("Ab", "aB"));
}

TEST(AudStringTest, HexadecimalDecoding) {
    EXPECT_EQ(aud_hex_digit_value('7'), 7);
    EXPECT_EQ(aud_hex_digit_value('F'), 15);
    EXPECT_EQ(aud_hex_digit_value('g'), -1);

    uint8_t bytes[4] = {9, 9, 9, 9};
    // A last single digit becomes the high half of its byte, so "1" gives 0x10. The remaining
    // bytes are cleared and the result is the whole size, 4.
    EXPECT_EQ(aud_hex_to_bytes("0a1", bytes, sizeof bytes), 4u);
    const uint8_t cleared[4] = {0x0A, 0x10, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, cleared, 4), 0);

    uint8_t kept[4] = {9, 9, 9, 9};
    // An invalid digit ends decoding after one byte, and here the rest of the buffer keeps its
    // contents.
    EXPECT_EQ(aud_hex_to_bytes("0aZZ", kept, sizeof kept), 1u);
    const uint8_t partly[4] = {0x0A, 9, 9, 9};
    EXPECT_EQ(std::memcmp(kept, partly, 4), 0);

    uint8_t mac[6] = {};
    EXPECT_EQ(aud_hex_to_bytes_sep("00:1d:c1", mac, sizeof mac, ':'), 3u);
    EXPECT_EQ(mac[1], 0x1d);
    // A wrong separator ends decoding after the two bytes before it; a lone digit, as in the next
    // case, yields no byte.
    EXPECT_EQ(aud_hex_to_bytes_sep("00:1d-c1", mac, sizeof mac, ':'), 2u);
    EXPECT_EQ(aud_hex_to_bytes_sep("00:1", mac, sizeof mac, ':'), 1u);
    EXPECT_EQ(aud_hex_to_bytes_sep("00:11:22", mac, 2, ':'), 2u);
}

TEST(AudUtf16Test, ConvertsBothWays) {
    char narrow[16];
    // One byte for h, two for é and four for the emoji make 7, not counting the terminator.
    EXPECT_EQ(aud_wide_to_multibyte(narrow, u"h\u00e9\U0001F600", sizeof narrow), 7u);
    EXPECT_STREQ(narrow, "h\xC3\xA9\xF0\x9F\x98\x80");
    // A character is never cut in half: "é" needs 2 bytes and only 1 is left.
    EXPECT_EQ(aud_wide_to_multibyte(narrow, u"h\u00e9", 3), 1u);
    EXPECT_STREQ(narrow, "h");
    // An unpaired surrogate ends the conversion.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(aud_wide_to_multibyte(narrow, broken, sizeof narrow), 1u);

    char16_t wide[8];
    // The emoji takes two units as a surrogate pair, so three characters give 4.
    EXPECT_EQ(aud_multibyte_to_wide(wide, "h\xC3\xA9\xF0\x9F\x98\x80", 8), 4u);
    EXPECT_EQ(std::u16string(wide), u"h\u00e9\U0001F600");
    EXPECT_EQ(aud_multibyte_to_wide(wide, "abcdef", 4), 3u);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // The literal is split because "\xFFb" would be read as one longer hexadecimal escape. The
    // invalid byte ends the conversion after "a".
    EXPECT_EQ(aud_multibyte_to_wide(wide,
                                    "a\xFF"
                                    "b",
                                    8),
              1u);
}

TEST(AudUtf16Test, LogText) {
    char out[32];
    aud_utf16_to_log_text(u"eth0", out, sizeof out);
    EXPECT_STREQ(out, "eth0");
    // One character outside ASCII switches the whole text to four-digit hexadecimal units, the "a"
    // included.
    aud_utf16_to_log_text(u"a\u00e9", out, sizeof out);
    EXPECT_STREQ(out, "0061 00e9");
    aud_utf16_to_log_text(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
    char small[3];
    aud_utf16_to_log_text(u"abcdef", small, sizeof small);
    EXPECT_STREQ(small, "ab");
}

}  // namespace
