/*
 * Checks a printf-style formatter and the parsers for leading numbers, in narrow and wide form,
 * against fixed results. Formatting comes in two shapes: one takes typed arguments and returns a
 * string, the other reads a va_list into a bounded buffer and returns the length stored. The tests
 * hold both to a decimal point whatever the C locale says, to whole characters when a text is cut,
 * and to conversion between UTF-8 and wide text. The parsers read the longest valid start of a
 * text and give 0 when there is none.
 */
#include "settings/number_format.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "tests/platform/decimal_comma_locale.h"

namespace {

TEST(NumberFormat, FormatsLikePrintf) {
    struct Case {
        const char* format;
        // The values behind each list live as long as cases, because the lists are initialised in
        // place. Copying a Case does not copy them, so a copy that outlives cases would dangle.
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    // Rounding works on the exact binary value, with ties going to the even digit: 2.5 gives "2"
    // and 3.5 gives "4", while 0.05 is stored slightly above 0.05 and gives "0.1". Length
    // modifiers narrow the value, so 300 under %hhd becomes 300 - 256 = 44. A star takes its width
    // or precision from the arguments, before the value it applies to.
    const Case cases[] = {
        {"%d", {42}, "42"},
        {"%d", {-7}, "-7"},
        {"%02d", {5}, "05"},
        {"%02d", {123}, "123"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%+d % d", {3, 3}, "+3  3"},
        {"%.3d", {7}, "007"},
        {"%u", {4000000000u}, "4000000000"},
        {"%x %X %#x", {255, 255, 255}, "ff FF 0xff"},
        {"0x%02x, ", {10}, "0x0a, "},
        {"%x", {-1}, "ffffffff"},
        {"%o %#o", {8, 8}, "10 010"},
        {"%hhd", {300}, "44"},
        {"%lld", {std::int64_t{-9000000000}}, "-9000000000"},
        {"%.0f", {2.5}, "2"},
        {"%.0f", {3.5}, "4"},
        {"%.1f", {0.5}, "0.5"},
        {"%.1f", {0.05}, "0.1"},
        {"%.2f", {0.49371}, "0.49"},
        {"%f", {1.5}, "1.500000"},
        {"%8.2f|%-8.2f|%08.2f", {-3.14159, 3.14159, -3.14159}, "   -3.14|3.14    |-0003.14"},
        {"%+.1f", {2.0}, "+2.0"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%E", {0.0}, "0.000000E+00"},
        {"%g %g %g %g", {0.0001, 100000.0, 1000000.0, 2.5}, "0.0001 100000 1e+06 2.5"},
        {"%G", {1e-10}, "1E-10"},
        {"%#.0f", {3.0}, "3."},
        {"%f %F", {INFINITY, -INFINITY}, "inf -INF"},
        {"%f", {std::nan("")}, "nan"},
        {"%s=%d", {"gain", 6}, "gain=6"},
        {"%s|%ls", {L"wide \u00e9", std::string_view("narrow")}, "wide \xC3\xA9|narrow"},
        {"%.2s|%5s|%-5s|", {"abc", "ab", "ab"}, "ab|   ab|ab   |"},
        {"%.1s", {"\xC3\xA9x"}, ""},  // precision never cuts a character
        {"%c%c", {'o', 'k'}, "ok"},
        {"%lc", {0x20AC}, "\xE2\x82\xAC"},
        {"100%%", {}, "100%"},
        {"%*d|%-*d|%.*f", {4, 7, 3, 7, 2, 1.0}, "   7|7  |1.00"},
        {"%d", {2.7}, "2"},      // a floating argument under an integer conversion
        {"%.1f", {3}, "3.0"},    // an integer argument under a floating conversion
        {"%s", {12}, "12"},      // a number under %s shows as a number
        {"%d %d", {1}, "1 "},    // a conversion without argument shows nothing
        {"%y %d", {5}, "%y 5"},  // an unknown conversion is shown as written
        {"tail %", {}, "tail %"},
        {"%p", {static_cast<const void*>(nullptr)}, "(nil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatPrintf(c.format, c.args), c.expected);
    }
}

TEST(NumberFormat, WideFormatsGiveWideTexts) {
    EXPECT_EQ(formatPrintf(L"%d %s", {-6, L"dB"}), L"-6 dB");
    EXPECT_EQ(formatPrintf(L"%.1f", {0.5}), L"0.5");
    EXPECT_EQ(formatPrintf(L"%s/%s", {"caf\xC3\xA9", L"\u20ac"}), L"caf\u00e9/\u20ac");
    // In wide output the precision counts wide characters, so two accented letters remain; in
    // narrow output it counts UTF-8 bytes.
    EXPECT_EQ(formatPrintf(L"%.2s", {L"\u00e9\u00e8\u00ea"}), L"\u00e9\u00e8");
}

// Gives the tests a variadic entry to the va_list form. The length is kept in a variable because
// va_end has to run before the return.
std::size_t formatInto(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::size_t length = vformatPrintfTo(buffer, size, format, args);
    va_end(args);
    return length;
}

TEST(NumberFormat, IgnoresTheCLocale) {
    DecimalCommaLocale locale;
    VELMORA_SKIP_WITHOUT_DECIMAL_COMMA(locale);
    char buffer[32];
    EXPECT_EQ(formatPrintf("%.2f", {1.25}), "1.25");
    EXPECT_EQ(formatPrintf(L"%g", {0.5}), L"0.5");
    formatInto(buffer, sizeof buffer, "%.1f", 2.5);
    EXPECT_STREQ(buffer, "2.5");
    EXPECT_EQ(parseLeadingDouble(std::string_view("1.25")), 1.25);
    // Under a comma locale strtod would read 0.5 here. This parser accepts a point only, so the
    // number ends at the comma and the result is 0.
    EXPECT_EQ(parseLeadingDouble(std::wstring_view(L"0,5")), 0.0);
}

// A va_list carries no types, so each conversion and its length modifier must name the type really
// passed. %hhu still reads an int, as small integers are promoted in variadic calls, and then cuts
// 300 to 44.
TEST(NumberFormat, VariadicFormReadsArgumentsByConversion) {
    char buffer[64];
    EXPECT_EQ(
        formatInto(buffer, sizeof buffer, "%d|%ld|%lld|%hhu|%zu", 1, 2L, 3LL, 300, std::size_t{4}),
        10u);
    EXPECT_STREQ(buffer, "1|2|3|44|4");
    formatInto(buffer, sizeof buffer, "%s %ls %c %.1f %5.1Lf", "a", L"\u00e9", 'z', 0.25, 1.5L);
    // 0.25 lies exactly between 0.2 and 0.3 and goes to the even digit; 1.5 is padded to five
    // columns after the space in the format.
    EXPECT_STREQ(buffer, "a \xC3\xA9 z 0.2   1.5");
}

TEST(NumberFormat, VariadicFormStaysInsideItsBuffer) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The size counts the terminator, so 6 bytes hold five characters. The result is the stored
    // length 5, not the 8 that snprintf would report for the full text.
    EXPECT_EQ(formatInto(buffer, 6, "%s", "abcdefgh"), 5u);
    EXPECT_STREQ(buffer, "abcde");
    // The terminator is at index 5; the fill byte after it shows that nothing was written past the
    // given size.
    EXPECT_EQ(buffer[6], 'x');
    // A character that does not fit whole is left out.
    EXPECT_EQ(formatInto(buffer, 4, "ab%s", "\xE2\x82\xAC"), 2u);
    // Four bytes leave room for three characters, and "ab" plus the three-byte euro sign would
    // need five.
    EXPECT_STREQ(buffer, "ab");
    // The full text is nine spaces and a 1, so cutting after three characters leaves padding only.
    EXPECT_EQ(formatInto(buffer, 4, "%10d", 1), 3u);
    EXPECT_STREQ(buffer, "   ");
}

TEST(NumberFormat, ParsesTheLeadingInteger) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is not a digit. No digits gives 0, which looks the same as a real zero, and values out of
    // range stop at the int32 limits.
    const Case cases[] = {
        {"12", 12},
        {"  -12 dB", -12},
        {"+7", 7},
        {"\t\n 3x", 3},
        {"dB 12", 0},
        {"", 0},
        {"-", 0},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLeadingInt(std::string_view(c.text)), c.expected);
        // Widening char by char is enough because the texts are plain ASCII.
        EXPECT_EQ(parseLeadingInt(std::wstring(c.text, c.text + std::strlen(c.text))), c.expected);
    }
}

TEST(NumberFormat, ParsesTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // "1e" gives 1 because an exponent without digits is not part of the number. Too large a
    // magnitude gives infinity with its sign, too small a one gives 0.
    const Case cases[] = {
        {"0.5", 0.5},      {" -1.25e2x", -125.0}, {"+.5", 0.5},    {"7.", 7.0},
        {"1e", 1.0},       {"abc", 0.0},          {"", 0.0},       {"--5", 0.0},
        {"1e999", inf},    {"-1e999", -inf},      {"1e-999", 0.0}, {"inf", inf},
        {"0.49 mV", 0.49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLeadingDouble(std::string_view(c.text)), c.expected);
        EXPECT_EQ(parseLeadingDouble(std::wstring(c.text, c.text + std::strlen(c.text))),
                  c.expected);
    }
    // Kept out of the table because NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(parseLeadingDouble(std::string_view("nan"))));
}

}  // namespace
