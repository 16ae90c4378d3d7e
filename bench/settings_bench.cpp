// Hot paths of the settings model: the text of a scaled setting both ways, option labels,
// and a lookup by (list type, key, setting id) on a device.

#include <benchmark/benchmark.h>

#include <memory>

#include "settings/harbrook_device.h"
#include "settings/label_tables.h"
#include "settings/settings_list.h"

namespace {

const wchar_t* const format1[] = {L"%.1f"};
const wchar_t* const format2[] = {L"%.2f"};
// Five entries, the count given in row 1 of the table; a value added here needs that count changed
// too.
const std::int32_t routeValues[] = {0, 1, 2, 3, 4};

// clang-format off
const SettingRecord table[] = {
    {40, 0, 0x1, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},
    {40, 1, 0x1, 0, 0, -1, -1, 0, 0, L"", 5, routeValues, offLeftRightDualLabels, L"", ""},
    {40, 2, 0x1001, 0.1, 0.1, -1, -1, 0, 4, L"", 1, nullptr, format1, L"", ""},
    {40, 3, 0x2102, 1e-05, 0.0001, -1, -1, 0, 12000, L"", 1, nullptr, format1, L"", ""},
    {40, 4, 0x2001, 0.35, 0.0175, -1, -1, 0, 10, L"", 1, nullptr, format2, L"", ""},
    {40, 5, 0x1, 0, 0, -1, -1, 0, 0, L"", 1, nullptr, nullptr, L"", ""},
};
// clang-format on
constexpr int kTableSize = static_cast<int>(std::size(table));

// One list shared by the benchmarks below, loaded on the first call. What a set benchmark stores
// stays in it, so a benchmark run later starts from those values.
HBSettingsList& benchList() {
    static HBSettingsList list;
    // The comma expression makes the load part of a static's initialisation, which the language
    // runs exactly once; later calls skip it.
    static const bool loaded = (list.load(kTableSize, table), true);
    (void)loaded;
    return list;
}

void BM_LinearGetText(benchmark::State& state) {
    // Taken before the loop, so the one-time load stays out of the timing.
    HBSettingsList& list = benchList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.getText(2));
}
BENCHMARK(BM_LinearGetText);

void BM_LogarithmicGetText(benchmark::State& state) {
    HBSettingsList& list = benchList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.getText(3));
}
BENCHMARK(BM_LogarithmicGetText);

void BM_LinearSetText(benchmark::State& state) {
    HBSettingsList& list = benchList();
    for (auto _ : state) {
        list.setText(2, L"0.7");
        // The read-back uses the stored value, so each iteration times a parse and set plus one
        // integer read.
        benchmark::DoNotOptimize(list.getInt(2));
    }
}
BENCHMARK(BM_LinearSetText);

void BM_LogarithmicSetInt(benchmark::State& state) {
    HBSettingsList& list = benchList();
    int value = 0;
    // The mask cycles the value through 0 to 31 (31 is followed by 0), so no two successive calls
    // pass the same one.
    for (auto _ : state)
        list.setInt(4, value++ & 31);
}
BENCHMARK(BM_LogarithmicSetInt);

void BM_LabelParseText(benchmark::State& state) {
    HBSettingsList& list = benchList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.parseText(1, "dual channel"));
}
BENCHMARK(BM_LabelParseText);

// Row 5 has neither values, labels nor a format, so the text cannot be matched against a label as
// in row 1.
void BM_IntegerParseText(benchmark::State& state) {
    HBSettingsList& list = benchList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.parseText(5, "-12 dB"));
}
BENCHMARK(BM_IntegerParseText);

// A device with 24 per-channel lists of the table, looked up by channel and read by id.
class BenchDevice : public HarbrookDevice {
public:
    BenchDevice() : HarbrookDevice(DeviceIdentity{}) {
        // The channel is both the list's position and its load argument. The bound must agree with
        // getInputChannelCount.
        for (int channel = 0; channel < 24; ++channel) {
            inputChannelLists.push_back(std::make_unique<HBSettingsList>());
            inputChannelLists.back()->load(kTableSize, table, channel);
        }
    }
    int getInputChannelCount() const override { return 24; }
};

void BM_DeviceLookupAndRead(benchmark::State& state) {
    BenchDevice device;
    int channel = 0;
    for (auto _ : state) {
        // The pointer is used unchecked, so the key must name one of the 24 channels filled by the
        // constructor.
        const HBSettingsList* list =
            device.getSettingsList(SettingsListType::InputChannel, {-1, -1, channel});
        benchmark::DoNotOptimize(list->getInt(5));
        // Moves to another list each time, wrapping from 23 to 0, so that successive iterations do
        // not read the same one.
        channel = (channel + 1) % 24;
    }
}
BENCHMARK(BM_DeviceLookupAndRead);

}  // namespace
