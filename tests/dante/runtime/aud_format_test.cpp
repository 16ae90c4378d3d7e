/*
 * Checks the printf-style formatter against fixed texts, against snprintf, and at the limits of
 * the buffer it is given. Conversions run through F, which formats into a local buffer and
 * compares the returned length with the text. Tests about cutting call the formatter directly,
 * because there the returned length counts the whole text and not just the part stored. The last
 * tests cover the functions built around formatting: allocation, the string builder, the legacy
 * snprintf and sscanf pair, and number output under another locale.
 */
#include "dante/runtime/aud_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/platform/decimal_comma_locale.h"

namespace {

// The text aud_format makes, checked against its returned length.
std::string F(const char* format, ...) {
    // A text of 1024 characters or more would be cut here while the returned length still counted
    // it whole, so the check below would fail. Widths and precisions that large are tested without
    // F.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = aud_vformat(buffer, sizeof buffer, format, args);
    va_end(args);
    // EXPECT is needed because gtest's ASSERT macros work just in functions returning void. A
    // negative length turns into a huge size_t and fails here too.
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer)) << format;
    return buffer;
}

// aud_format without the compiler's format check, for formats that the check rejects.
int unchecked_format(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = aud_vformat(out, size, format, args);
    va_end(args);
    return length;
}

struct Case {
    // Serves as the trace label and is not formatted again, so a row may add words such as "of 0"
    // to tell two cases apart.
    const char* format;
    std::string actual;
    const char* expected;
};

TEST(AudFormatTest, Conversions) {
    // Both values need more than 32 bits. Cut to 32 bits, 1 << 40 would print as 0, so a lost size
    // prefix shows up at once.
    const long long big = -5000000000LL;
    const unsigned long long two_to_40 = 1ULL << 40;
    // Short sizes wrap: 70000 - 65536 gives 4464 for %hd, and 300 - 256 gives 44 for %hhd.
    // Precision on wide text counts UTF-8 bytes, so %.2ls keeps one two-byte character. Rounding
    // follows the stored binary value: 2.675 lies just below the tie and gives 2.67, while the
    // exact tie 2.5 goes to the even 2. Infinity is padded with spaces even with the 0 flag. An
    // unknown conversion loses its percent sign and prints the rest, and a percent sign after a
    // backslash starts no conversion.
    const Case cases[] = {
        {"%d", F("%d", 42), "42"},
        {"%i", F("%i", -7), "-7"},
        {"%5d", F("%5d", 42), "   42"},
        {"%-5d|", F("%-5d|", 42), "42   |"},
        {"%05d", F("%05d", -42), "-0042"},
        {"%+d", F("%+d", 42), "+42"},
        {"% d", F("% d", 42), " 42"},
        {"%.4d", F("%.4d", 42), "0042"},
        {"%*.*d", F("%*.*d", 8, 4, 42), "    0042"},
        {"%-*d|", F("%-*d|", 4, 1), "1   |"},
        {"%*d negative width", F("%*d|", -4, 1), "1   |"},
        {"%.0d of 0", F("[%.0d]", 0), "[]"},
        {"%d INT_MIN", F("%d", INT_MIN), "-2147483648"},
        {"%u", F("%u", -1), "4294967295"},
        {"%x", F("%x", 255), "ff"},
        {"%X", F("%X", 255), "FF"},
        {"%#x", F("%#x", 255), "0xff"},
        {"%#X", F("%#X", 255), "0XFF"},
        {"%#x of 0", F("%#x", 0), "0"},
        {"%02x", F("%02x", 5), "05"},
        {"%o", F("%o", 8), "10"},
        {"%#o", F("%#o", 8), "010"},
        {"%hd", F("%hd", 70000), "4464"},
        {"%hhd", F("%hhd", 300), "44"},
        {"%hu", F("%hu", -1), "65535"},
        {"%lu reads a long", F("%lu", 1UL << 40), "1099511627776"},
        {"%zu", F("%zu", sizeof(int)), "4"},
        {"%lld", F("%lld", big), "-5000000000"},
        {"%llu", F("%llu", two_to_40), "1099511627776"},
        {"%I64u", F("%I64u", two_to_40), "1099511627776"},
        {"%Iu", F("%Iu", two_to_40), "1099511627776"},
        {"%I32u", F("%I32u", 7u), "7"},
        {"%llx", F("%llx", 0x1122334455667788ULL), "1122334455667788"},
        {"%c", F("%c", 'A'), "A"},
        {"%3c", F("%3c", 'A'), "  A"},
        {"%lc", F("%lc", 0x263A), "\xE2\x98\xBA"},
        {"%s", F("%s", "abc"), "abc"},
        {"%.2s", F("%.2s", "abc"), "ab"},
        {"%5s", F("%5s", "abc"), "  abc"},
        {"%-5s|", F("%-5s|", "abc"), "abc  |"},
        {"%.*s", F("%.*s", 1, "abc"), "a"},
        {"%s null", F("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"%ls", F("%ls", L"h\u00e9llo"), "h\xC3\xA9llo"},
        {"%.2ls keeps characters whole", F("%.2ls", L"\u00e9\u00e9"), "\xC3\xA9"},
        {"%S", F("%S", L"wide"), "wide"},
        {"%ws", F("%ws", L"wide"), "wide"},
        {"%hS", F("%hS", "narrow"), "narrow"},
        {"%p null", F("%p", static_cast<void*>(nullptr)), "(nil)"},
        {"%p", F("%p", reinterpret_cast<void*>(0x10)), "0x10"},
        {"%f", F("%f", 3.14159), "3.141590"},
        {"%.2f", F("%.2f", 2.675), "2.67"},
        {"%.1f", F("%.1f", 0.05), "0.1"},
        {"%.0f", F("%.0f", 2.5), "2"},
        {"%e", F("%e", 12345.678), "1.234568e+04"},
        {"%E", F("%E", 12345.678), "1.234568E+04"},
        {"%.0e", F("%.0e", 15.0), "2e+01"},
        {"%g", F("%g", 100000.0), "100000"},
        {"%g 1e6", F("%g", 1e6), "1e+06"},
        {"%g 0.0001", F("%g", 0.0001), "0.0001"},
        {"%g 1e-5", F("%g", 1e-5), "1e-05"},
        {"%G", F("%G", 1e-10), "1E-10"},
        {"%g 0", F("%g", 0.0), "0"},
        {"%.3g", F("%.3g", 123456.0), "1.23e+05"},
        {"%#g", F("%#g", 1.0), "1.00000"},
        {"%#.0f", F("%#.0f", 2.0), "2."},
        {"%#.0e", F("%#.0e", 3.0), "3.e+00"},
        {"%010.3f", F("%010.3f", -3.14159), "-00003.142"},
        {"%-+8.2e|", F("%-+8.2e|", 12345.678), "+1.23e+04|"},
        {"%+.0f", F("%+.0f", 2.5), "+2"},
        {"% f", F("% f", 1.5), " 1.500000"},
        {"%08.2f -0", F("%08.2f", -0.0), "-0000.00"},
        {"%f inf", F("%f", HUGE_VAL), "inf"},
        {"%F inf", F("%F", HUGE_VAL), "INF"},
        {"%010f -inf", F("%010f", -HUGE_VAL), "      -inf"},
        {"%f nan", F("%f", std::nan("")), "nan"},
        {"%%", F("100%%"), "100%"},
        {"unknown letter", F("%y"), "y"},
        {"no conversion letter", F("%5k"), "5k"},
        {"four size letters", F("%llllx", 1), "llllx"},
        {"% at the end", F("abc%"), "abc"},
        {"backslash", F("a\\%d"), "a\\%d"},
        {"backslash at the end", F("ab\\"), "ab\\"},
        {"mixed", F("%s=%d (%s)", "x", 5, "y"), "x=5 (y)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(AudFormatTest, NTakesItsPointerAndWritesNothing) {
    int target = 1234;
    // Had %n left its pointer in the argument list, %d would read from that pointer and not the 5.
    EXPECT_EQ(F("a%nb%d", &target, 5), "ab5");
    EXPECT_EQ(target, 1234);
}

TEST(AudFormatTest, CutsAndTerminatesWithinTheBuffer) {
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    // The size includes the terminator: 8 bytes hold seven characters, while the result reports
    // all 20. The buffer is larger than the size passed so that a write past it can be seen.
    EXPECT_EQ(aud_format(buffer, 8, "%s", "01234567890123456789"), 20);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(buffer[8], 'X');  // nothing beyond the given size

    EXPECT_EQ(aud_format(buffer, 1, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "");
    // Size 0 asks for the length alone, here 5 for "abc-7", and then a null buffer is allowed.
    // With a real buffer, not even a terminator is written.
    EXPECT_EQ(aud_format(nullptr, 0, "%s-%d", "abc", 7), 5);
    buffer[0] = 'X';
    EXPECT_EQ(aud_format(buffer, 0, "abc"), 3);
    EXPECT_EQ(buffer[0], 'X');
}

TEST(AudFormatTest, HugeWidthAndPrecisionAreCountedNotStored) {
    char buffer[8];
    // The full text is 99999 spaces and a 1, of which seven spaces fit.
    EXPECT_EQ(aud_format(buffer, sizeof buffer, "%100000d", 1), 100000);
    EXPECT_STREQ(buffer, "       ");
    // 3000 decimals plus "1." make 3002 characters.
    EXPECT_EQ(aud_format(buffer, sizeof buffer, "%.3000f", 1.0), 3002);
    EXPECT_STREQ(buffer, "1.00000");
    // This width does not fit an int, so the length stops at INT_MAX instead of wrapping to a
    // negative value.
    EXPECT_EQ(unchecked_format(buffer, sizeof buffer, "%99999999999d", 1), INT_MAX);
}

// The standard conversions give what the C library gives in the "C" locale.
TEST(AudFormatTest, MatchesTheCLibraryForStandardConversions) {
    const char* integer_formats[] = {"%d", "%5d", "%-6d|", "%06d", "%+d", "% d", "%.3d",
                                     "%x", "%#x", "%08X",  "%o",   "%#o", "%u"};
    const int integers[] = {0, 1, -1, 42, -42, 255, 65536, INT_MAX, INT_MIN};
    for (const char* format : integer_formats) {
        for (int value : integers) {
            char expected[64];
            std::snprintf(expected, sizeof expected, format, value);
            SCOPED_TRACE(std::string(format) + " " + std::to_string(value));
            EXPECT_EQ(F(format, value), expected);
        }
    }
    const char* float_formats[] = {"%f",  "%.0f",   "%.3f",     "%e",  "%.2e", "%g",    "%.10g",
                                   "%#g", "%12.4f", "%-12.2e|", "%+g", "%G",   "%#.0f", "%.17g"};
    // Includes negative zero, the largest finite double and the smallest subnormal, where sign,
    // digit count and exponent are hardest to get right.
    const double floats[] = {0.0,     -0.0,          1.0,    0.1,     2.5,
                             -3.75,   123456789.125, 1e-300, 6.02e23, 1.7976931348623157e308,
                             4.9e-324};
    for (const char* format : float_formats) {
        for (double value : floats) {
            // The longest text is %f of the largest double: 309 digits, the point and 6 decimals,
            // 316 characters.
            char expected[512];
            std::snprintf(expected, sizeof expected, format, value);
            SCOPED_TRACE(std::string(format) + " " + expected);
            EXPECT_EQ(F(format, value), expected);
        }
    }
}

TEST(AudFormatTest, AllocatesExactlyTheText) {
    auto alloc = [](const char* format, ...) {
        va_list args;
        va_start(args, format);
        char* text = nullptr;
        const int length = aud_vformat_alloc(&text, format, args);
        va_end(args);
        // Copied before the free below, since the caller owns the allocated text. The marker keeps
        // a null result apart from an empty string.
        std::string result = text != nullptr ? text : "<null>";
        EXPECT_EQ(static_cast<size_t>(length), result.size());
        std::free(text);
        return result;
    };
    EXPECT_EQ(alloc("%s:%04x", "id", 0xbeef), "id:beef");
    EXPECT_EQ(alloc(""), "");
    // The argument list is never started, which works because the format has no conversion that
    // would read from it.
    va_list none{};
    EXPECT_EQ(aud_vformat_alloc(nullptr, "x", none), -1);
}

TEST(AudFormatTest, StringBuilderCountsWhatDidNotFit) {
    char buffer[4];
    aud_strbuf builder{buffer, sizeof buffer, 0};
    EXPECT_EQ(aud_strbuf_append(&builder, "abc"), 1);
    // "abc" and its terminator already fill the four bytes, so nothing of "de" is stored, yet
    // length grows from 3 to 5.
    EXPECT_EQ(aud_strbuf_append(&builder, "de"), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(builder.length, 5u);
}

TEST(AudFormatTest, StringBuilderFillsAndOverflows) {
    char buffer[4];
    aud_strbuf builder{buffer, sizeof buffer, 0};
    EXPECT_EQ(aud_strbuf_append(&builder, "ab"), 1);
    // The part that fits is kept: "c" takes the last free place and "de" is just counted.
    EXPECT_EQ(aud_strbuf_append(&builder, "cde"), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(builder.length, 5u);
    // After an overflow the builder still counts, 5 + 3 = 8, and leaves the stored text as it was.
    EXPECT_EQ(aud_strbuf_printf(&builder, "%d", 123), 0);
    EXPECT_EQ(builder.length, 8u);
    EXPECT_STREQ(buffer, "abc");

    char wide[16];
    aud_strbuf second{wide, sizeof wide, 0};
    EXPECT_EQ(aud_strbuf_printf(&second, "%s-%d", "x", 42), 1);
    EXPECT_EQ(aud_strbuf_printf(&second, "/%02x", 7), 1);
    EXPECT_STREQ(wide, "x-42/07");
    EXPECT_EQ(second.length, 7u);
}

TEST(AudFormatTest, LegacySnprintfReportsOverflow) {
    char buffer[8];
    EXPECT_EQ(aud_snprintf(buffer, sizeof buffer, "%d", 1234567), 7);
    EXPECT_STREQ(buffer, "1234567");
    // Eight digits leave no room for the terminator. Unlike aud_format, which returns the full
    // length, this call answers -1, but the buffer still ends in a terminator.
    EXPECT_EQ(aud_snprintf(buffer, sizeof buffer, "%d", 12345678), -1);
    EXPECT_EQ(buffer[sizeof buffer - 1], '\0');
    int a = 0;
    unsigned b = 0;
    EXPECT_EQ(aud_sscanf("12 ff", "%d %x", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 0xffu);
}

// Numbers keep their "." and no grouping under a locale with a decimal comma.
TEST(AudFormatTest, NumbersDoNotDependOnTheLocale) {
    DecimalCommaLocale locale;
    VELMORA_SKIP_WITHOUT_DECIMAL_COMMA(locale);
    char reference[32];
    std::snprintf(reference, sizeof reference, "%.2f", 3.5);
    EXPECT_STREQ(reference, "3,50");  // the locale is really in force
    EXPECT_EQ(F("%.2f %e %g", 3.5, 1.5, 0.25), "3.50 1.500000e+00 0.25");
    char legacy[32];
    EXPECT_GT(aud_snprintf(legacy, sizeof legacy, "%.2f", 3.5), 0);
    EXPECT_STREQ(legacy, "3.50");
    double scanned = 0;
    EXPECT_EQ(aud_sscanf("2.25", "%lf", &scanned), 1);
    // The count alone proves little: a scan that expected a comma would stop at the point, still
    // report one value and store 2.
    EXPECT_EQ(scanned, 2.25);
}

}  // namespace
