/*
 * Checks the functions that turn numbers into setting texts and back. The first tests cover
 * decibels, attenuations and host addresses, the next the conversion of wide texts to bytes with
 * its length limits. The last group builds records with scaled, reads their ScaleParams and
 * formats them on a linear or logarithmic scale, then checks the way back from text to a 32-bit
 * value.
 */
#include "settings/value_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "settings/ansi_text.h"
#include "settings/scale_text.h"
#include "settings/setting_record.h"

namespace {

TEST(ValueText, DecibelAndAttenuationTexts) {
    struct Case {
        std::wstring actual;
        std::wstring expected;
    };
    // The flag of formatDb adds a plus to positive values, and that of formatAttenuation adds a
    // minus, but 0 stays unsigned in both. The codes 254 and 255 become words whatever the flag.
    // Ports 80 and 0 are left off the address.
    const Case cases[] = {
        {formatDb(6, true), L"+6 dB"},
        {formatDb(0, true), L"0 dB"},
        {formatDb(-6, true), L"-6 dB"},
        {formatDb(-6, false), L"-6 dB"},
        {formatDb(6, false), L"6 dB"},
        {formatAttenuation(10, true), L"-10 dB"},
        {formatAttenuation(10, false), L"10 dB"},
        {formatAttenuation(0, true), L"0 dB"},
        {formatAttenuation(254, true), L"Off"},
        {formatAttenuation(255, true), L"Full Mute"},
        {formatInt(-42), L"-42"},
        {formatHostPort(L"10.0.0.5", 80), L"10.0.0.5"},
        {formatHostPort(L"10.0.0.5", 0), L"10.0.0.5"},
        {formatHostPort(L"10.0.0.5", 8080), L"10.0.0.5:8080"},
        {formatHostPort(L"host", 65535), L"host:65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(ValueText, ParsesAttenuationTexts) {
    struct Case {
        const char* text;
        bool negative;
        int expected;
    };
    // With the flag set the sign is turned round, so "-12 dB" gives 12. The long number is far
    // below the int range, and its result must stop at the largest int instead of overflowing when
    // negated.
    const Case cases[] = {
        {"full mute", false, 255}, {"FULL MUTE", true, 255},
        {"OFF", false, 254},       {"12 dB", false, 12},
        {"-12 dB", true, 12},      {"-12 dB", false, -12},
        {"no digits", true, 0},    {"-99999999999", true, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseAttenuation(c.text, c.negative), c.expected);
    }
}

TEST(AnsiText, ResultsAreOwnedAndCutAtTheirLimits) {
    // Two calls no longer share a buffer.
    const std::string first = toAnsi(L"first");
    const std::string second = toAnsi(L"second");
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second");

    // The three functions differ in their limit: toAnsi keeps 259 bytes, copyToAnsi keeps 99, and
    // toStdString keeps all 300.
    EXPECT_EQ(toAnsi(std::wstring(300, L'a')), std::string(259, 'a'));
    EXPECT_EQ(copyToAnsi(std::wstring(300, L'a')), std::string(99, 'a'));
    EXPECT_EQ(toStdString(std::wstring(300, L'a')), std::string(300, 'a'));
    // 98 ASCII bytes and a two-byte character: the character does not fit whole and goes.
    EXPECT_EQ(copyToAnsi(std::wstring(98, L'a') + L"\u00e9"), std::string(98, 'a'));
    // The euro sign needs three bytes, and 257 plus 3 is one more than the 259 allowed, so it is
    // dropped whole.
    EXPECT_EQ(toAnsi(std::wstring(257, L'a') + L"\u20ac"), std::string(257, 'a'));
    EXPECT_EQ(toAnsi(L"caf\u00e9"), "caf\xC3\xA9");
}

const std::int32_t kLinear = SettingKind::Linear | 0x1;
const std::int32_t kLog = SettingKind::Logarithmic | 0x1;
const std::int32_t kLogMilli = SettingKind::Logarithmic | SettingKind::UnitMilli | 0x2;
const wchar_t* const format0[] = {L"%.0f"};
const wchar_t* const format1[] = {L"%.1f"};
const wchar_t* const format2[] = {L"%.2f"};

SettingRecord scaled(std::int32_t kind, double start, double step, std::int32_t value,
                     OptionLabels format) {
    // The fields are filled by position, so this must follow the order in SettingRecord. The
    // format string travels in the place of the option labels.
    return {kNoMessageId, 0,   kind, start,   step,   -1,  -1, -1,
            value,        L"", 1,    nullptr, format, L"", ""};
}

TEST(ScaleText, ScaleParamsOfARecord) {
    const ScaleParams params = getScaleParams(scaled(kLogMilli, 1e-05, 0.0001, 3, format2));
    EXPECT_EQ(params.value, 3);
    EXPECT_EQ(params.start, 1e-05);
    EXPECT_EQ(params.step, 0.0001);
    // The unit is separated from the rest of the kind: the low 0x2 bit set in kLogMilli does not
    // appear in it.
    EXPECT_EQ(params.unit, 0x100);
    EXPECT_STREQ(params.format, L"%.2f");
    EXPECT_STREQ(getScaleParams(scaled(kLinear, 0, 1, 0, nullptr)).format, L"%.1f");
}

TEST(ScaleText, TextsOfScaledValues) {
    struct Case {
        SettingRecord record;
        std::wstring expected;
    };
    // A linear text is start plus step times value: 0.1 + 0.1 * 4 is 0.5, and 0.1 + 0.1 * -3 is
    // -0.2.
    const Case cases[] = {
        {scaled(kLinear, 0.1, 0.1, 4, format1), L"0.5"},
        {scaled(kLinear, 0.1, 0.1, -3, format1), L"-0.2"},
        {scaled(kLinear, 10, 5, 2, format0), L"20"},
        {scaled(kLinear, 0.1, 0.1, 4, nullptr), L"0.5"},  // "%.1f" without a format
        {scaled(kLog, 0.35, 0.0175, 10, format2), L"0.49"},
        {scaled(kLogMilli, 1e-05, 0.0001, 0, format1), L"0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        const ScaleParams params = getScaleParams(c.record);
        // ScaleParams is passed to one of two formatters, and the kind bit of the record decides
        // which.
        const bool log = (c.record.kind & SettingKind::Logarithmic) != 0;
        EXPECT_EQ(log ? formatLogValue(params) : formatLinearValue(params), c.expected);
    }
}

TEST(ScaleText, ValueOfATextIsTruncatedAndAlwaysDefined) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const wchar_t* text;
        std::int32_t kind;
        double start;
        double step;
        std::int32_t expected;
    };
    // Linear values come from (number - start) / step, cut toward zero: 0.7 gives 5.999... and so
    // 5. A logarithmic value of 10 shows as "0.49" in the test above, yet "0.49" reads back as 9.
    // Converting an infinite, NaN or too large double to an integer is undefined in C++, so
    // infinities and large results must stop at the 32-bit limits and NaN must become 0.
    const Case cases[] = {
        {L"0.5", kLinear, 0.1, 0.1, 4},
        {L"0.3", kLinear, 0.1, 0.1, 1},  // 1.999... truncated, not rounded
        {L"0.7", kLinear, 0.1, 0.1, 5},
        {L"no number", kLinear, 0.1, 0.1, -1},  // reads as 0: (0 - 0.1) / 0.1
        {L"0.49", kLog, 0.35, 0.0175, 9},
        {L"0.0", kLogMilli, 1e-05, 0.0001, kMin},  // logarithm of 0
        {L"-1", kLog, 0.35, 0.0175, 0},            // logarithm of a negative number
        {L"5", kLinear, 0.0, 0.0, kMax},           // step 0
        {L"0", kLinear, 0.0, 0.0, 0},              // 0 / 0
        {L"-5", kLinear, 0.0, 0.0, kMin},
        {L"1e300", kLinear, 0.0, 1.0, kMax},  // beyond the 32-bit range
        {L"-1e300", kLinear, 0.0, 1.0, kMin},
        {L"nan", kLinear, 0.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(scaleValueFromText(c.text, c.kind, c.start, c.step), c.expected);
    }
}

}  // namespace
