#pragma once

// Linear and logarithmic scales (the ConRes and ConRelRes encodings of IEEE 1451.4 TEDS):
// the shown number of a scaled setting's value, its text, and the value of a typed text.
//
//   linear:       x = start + step * value
//   logarithmic:  x = start * (1 + 2 * step) ^ value
//   unit 0x100:   x is shown (and typed) multiplied by 1000
//
// The text is x printed with the setting's number format (the text its optionLabels points
// to), "%.1f" when it has none.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/setting_record.h"

// The number format of a scaled setting without one of its own.
inline constexpr wchar_t kDefaultScaleFormat[] = L"%.1f";

// The scale of one setting as the scale texts need it.
struct ScaleParams {
    std::int32_t value = 0;
    double start = 0.0;
    double step = 0.0;
    std::int32_t unit = 0;                        // the kind word masked with 0xF00
    const wchar_t* format = kDefaultScaleFormat;  // static text, never null
};

// The record's value, start, step, unit and number format ("%.1f" when it has none).
ScaleParams getScaleParams(const SettingRecord& record);

// The text of x = value * step + start (times 1000 for unit 0x100), printed with the format.
std::wstring formatLinearValue(const ScaleParams& params);

// The text of x = start * (2 * step + 1) ^ value (times 1000 for unit 0x100), printed with
// the format.
std::wstring formatLogValue(const ScaleParams& params);

// The value of a typed or stored text of a scaled setting (kind has Linear or Logarithmic):
// x = the text's leading number (0 when none), divided by 1000 for unit 0x100; then
// (x - start) / step, or ln(x / start) / ln(1 + 2 * step), truncated toward zero.
// The result is always a defined 32-bit value: a quotient that is not a number (0 / 0, the
// logarithm of a negative number) gives 0, one beyond the 32-bit range (a step of 0, the
// logarithm of 0, a huge text) gives INT32_MIN or INT32_MAX.
std::int32_t scaleValueFromText(std::wstring_view text, std::int32_t kind, double start,
                                double step);

// A double truncated toward zero into the 32-bit range: NaN gives 0, values beyond the range
// give INT32_MIN or INT32_MAX.
std::int32_t truncateToInt32(double value);
