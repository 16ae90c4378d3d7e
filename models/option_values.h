#pragma once

// Option-value arrays for the model parameter tables.
//
// Most option sets of the parameter tables are arithmetic runs ("0 to 7", "20 to 65 every
// integer", "19 to 64 in steps of 3", "5 down to 0"). valueRange<First, Last, Step> is such a
// run as constant data, built at compile time and shared by every table that names the same
// run, so a table row reads like the text: {..., 8, valueRange<0, 7>.data(), ...}. Irregular
// sets stay explicit constexpr arrays in the model's own source file.

#include <array>
#include <cstddef>
#include <cstdint>

namespace option_values_detail {

constexpr std::size_t runLength(std::int32_t first, std::int32_t last, std::int32_t step) {
    return static_cast<std::size_t>((last - first) / step) + 1;
}

template <std::int32_t First, std::int32_t Last, std::int32_t Step>
constexpr auto makeRun() {
    static_assert(Step != 0, "a run needs a step");
    static_assert((Last - First) % Step == 0, "the run must end exactly on Last");
    static_assert((Last - First) / Step >= 0, "the step must lead from First to Last");
    std::array<std::int32_t, runLength(First, Last, Step)> run{};
    std::int32_t value = First;
    for (std::int32_t& entry : run) {
        entry = value;
        value += Step;
    }
    return run;
}

}  // namespace option_values_detail

// The values First, First + Step, ... Last (Step may be negative: valueRange<5, 0, -1> is
// 5, 4, 3, 2, 1, 0).
template <std::int32_t First, std::int32_t Last, std::int32_t Step = 1>
inline constexpr auto valueRange = option_values_detail::makeRun<First, Last, Step>();

// The off and on values of a microphone power of 48 V and of 5 V.
inline constexpr std::int32_t micPower48Values[] = {0, 48};
inline constexpr std::int32_t micPower5Values[] = {0, 5};
