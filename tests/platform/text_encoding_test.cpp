#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, RoundTripsEveryEncodedLength) {
    const std::wstring text = L"a\u00e9\u20ac\U0001F600z";  // 1, 2, 3 and 4 bytes
    const std::string utf8 = toUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(fromUtf8(utf8), text);
}

TEST(TextEncoding, WideValuesWithoutUtf8FormBecomeQuestionMark) {
    const std::wstring text = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                               static_cast<wchar_t>(-1), L'b'};
    EXPECT_EQ(toUtf8(text), "a???b");
}

TEST(TextEncoding, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"\x80", L"\uFFFD"},    // stray continuation byte
        {"a\xC3", L"a\uFFFD"},  // sequence cut off at the end
        {"\xE2\x82"
         "A",
         L"\uFFFD"
         L"A"},                                             // cut off before an ASCII byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xFF"
         "b",
         L"\uFFFD"
         L"b"},  // byte that starts nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fromUtf8(c.bytes), c.expected);
    }
}

TEST(TextEncoding, TruncateNeverCutsACharacter) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},  // 2-byte character straddles
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE2\x82\xAC"
         "b",
         2, ""},  // 3-byte character straddles
        {"a\xE2\x82\xAC"
         "b",
         4, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", 3, ""},  // 4-byte character straddles
        {"ab", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        EXPECT_EQ(truncateUtf8(c.text, c.maxBytes), c.expected);
    }
}

}  // namespace
