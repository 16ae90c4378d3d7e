/*
 * Converts between the stored integer of a scaled setting and the number a user sees.
 * getScaleParams gathers what a record contributes, the two format functions apply the linear or
 * logarithmic formula, and scaleValueFromText inverts them.
 */
#include "settings/scale_text.h"

#include <cmath>
#include <limits>

#include "settings/number_format.h"

namespace {

constexpr double kMilli = 1000.0;

std::wstring formatScaled(double x, const ScaleParams& params) {
    if (params.unit == SettingKind::UnitMilli) x *= kMilli;
    return formatPrintf(std::wstring_view(params.format), {x});
}

}  // namespace

ScaleParams getScaleParams(const SettingRecord& record) {
    ScaleParams params;
    params.value = record.value.load();
    params.start = record.start;
    params.step = record.step;
    params.unit = record.kind & SettingKind::UnitMask;
    // Both the array and its first entry may be null; either way the default format stays in
    // place.
    if (record.optionLabels != nullptr && record.optionLabels[0] != nullptr) {
        params.format = record.optionLabels[0];
    }
    return params;
}

std::wstring formatLinearValue(const ScaleParams& params) {
    return formatScaled(params.value * params.step + params.start, params);
}

// With start 1 and step 0.5 the base is 2, so value 3 shows 8.0 in the default format.
std::wstring formatLogValue(const ScaleParams& params) {
    return formatScaled(params.start * std::pow(2.0 * params.step + 1.0, params.value), params);
}

// Linear example: "-7.5" with start -10 and step 0.5 gives 2.5 / 0.5 = 5.
std::int32_t scaleValueFromText(std::wstring_view text, std::int32_t kind, double start,
                                double step) {
    double x = parseLeadingDouble(text);
    if ((kind & SettingKind::UnitMask) == SettingKind::UnitMilli) x /= kMilli;
    if (kind & SettingKind::Logarithmic) {
        return truncateToInt32(std::log(x / start) / std::log(1.0 + 2.0 * step));
    }
    return truncateToInt32((x - start) / step);
}

std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined in C++.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}
