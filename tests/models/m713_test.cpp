/*
 * Compares the 713 model with its full table, then follows its five switchable option sets.
 * applyFirmwareOptions moves a set between state 1, the older options, and state 2, the ones a new
 * device starts with, and answers whether anything changed. listsOf finds the lists a set touches,
 * and stateOf copies a setting's options so they can be compared around a swap. Other tests check
 * that stored values outlive a swap, which firmware counts as older for each set, and that a
 * version reply switches on useSetAll.
 */
#include "models/m713.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "models/m713_settings.h"
#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::int32_t> channelFunctions = {0, 1, 6, 17, 4, 2, 5, 16, 7, 8, 10, 3};
// The current list without 17 and 16. Later entries move up, so the value 4 goes from index 4 to
// index 3.
const std::vector<std::int32_t> olderChannelFunctions = {0, 1, 6, 4, 2, 5, 7, 8, 10, 3};
// One text per entry of olderChannelFunctions, by position. The current record has no texts of its
// own, so a swap must bring these labels in and take them out again.
const std::vector<std::wstring> olderChannelFunctionLabels = {L"Talk", L"Talk with 18 kHz Tone", L"All Talk", L"Call", L"IFB", L"All IFB", L"18 kHz Tone", L"20 kHz Tone", L"Talk with Quindar Tones", L"Disabled"};
const std::vector<std::wstring> lightIntensityLabels = {L"High - Off when Inactive", L"Low - Off when Inactive", L"High - Red when Inactive", L"Low - Red when Inactive"};

ListExpectation inputChannel(int n) {
    return {T::InputChannel, n, n, {
        {0, 0x1, {1, 2, 3}, 3, {L"Momentary", L"Latching", L"Hybrid"}},
        {1, 0x1, {0, 1, 2, 3, 4}, 3},
        {2, 0x1, {0, 1, 2, 3}, 1},
        {3, 0x1, channelFunctions, 0},
        {4, 0x1, {0, 5, 10, 15, 20, 255}, 15},
        {6, 0x1, {1, 4, 5}, 1, {L"Always", L"Channel Active", L"Channel Active Unlatches Mute"}},
        {5, 0x1, {0, 1, 2}, 1},
    }};
}

// The lambda allows the channel lists to be appended while the finished table stays const. It runs
// during start-up at this point, so the constants it uses must be defined above.
const ModelExpectation m713 = [] {
    ModelExpectation model = {
        L"713", &typeid(M713), {8, 1, 1}, 0x19, kBaseVersion, kBaseVersion, {0, 0, L"0.0"}, L"m713/", 0, false, false,
        {
            {T::MicPre, 0, 0, {
                {0, 0x1, {2, 3, 4}, 2, {L"Headset", L"Gooseneck", L"Dante Aux In"}},
                {13, 0x5, {50, 44, 38, 32, 26}, 38, {}, L"Headset Mic Gain"},
                {14, 0x1, {0, 5}, 0, {L"Off", L"On"}, L"Headset Mic Power"},
                {19, 0x5, {42, 36, 30, 24, 18, 12}, 24, {}, L"Gooseneck Mic Gain"},
                {25, 0x5, {-12, -6, 0, 6, 12}, 0, {}, L"Dante Aux In Trim"},
                {28, 0x1, {0, 1}, 0, {L"Disabled", L"Enabled"}},
            }},
            {T::Headphone, 0, -1, {
                {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
                {25, 0x1, {0, 6, 12, 18}, 0},
            }},
            {T::System, 0, -1, {
                {6, 0x1, {0, 1, 2}, 1},
                {7, 0x1, {0, 6, 12, 18}, 6},
                {4, 0x1, {2, 7, 9, 8}, 1, lightIntensityLabels, L"LED Intensity and Action"},
                {2, 0x1, {0, 11, 12, 13, 14, 15, 16, 17, 18}, 0},
                {3, 0x1, {0, 11, 12, 13, 14, 15, 16, 17, 18}, 0},
            }},
            {T::DeviceSpecific, 0, -1, {
                {0, 0x1, {0, 1}, 1},
                {1, 0x1, {0, 1}, 1},
                {2, 0x1, {0, 1, 2}, 0, {L"Off", L"Pre-Fader", L"Post-Fader"}},
                {3, 0x1, {0, 1}, 0},
                {4, 0x1, {0, 6, 12, 18}, 0},
                {5, 0x1, {0, 1}, 0},
                {6, 0x1, {0, 1, 2, 3}, 0},
                {7, 0x1, {0, 1, 2, 3}, 0},
            }},
        },
    };
    // This 8 must agree with the first count in the table.
    for (int n = 0; n < 8; ++n) model.lists.push_back(inputChannel(n));
    return model;
}();
// clang-format on

TEST(M713, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m713);
}

// The lists an option set changes: the first mic-pre list, the system list or every
// input-channel list.
std::vector<HBSettingsList*> listsOf(HarbrookDevice& device, T type) {
    std::vector<HBSettingsList*> lists;
    // Input-channel sets touch one list per channel, eight on this model; other sets touch one.
    // Null lists are passed on, so callers check each entry.
    const int count = type == T::InputChannel ? device.getInputChannelCount() : 1;
    for (int n = 0; n < count; ++n)
        lists.push_back(device.getSettingsList(type, {-1, -1, n}));
    return lists;
}

// Option values, own labels and display name of a setting.
struct OptionState {
    std::vector<std::int32_t> values;
    std::vector<std::wstring> labels;
    std::wstring name;
    friend bool operator==(const OptionState&, const OptionState&) = default;
};

OptionState stateOf(const HBSettingsList& list, int id) {
    const auto record = list.getRecordAt(list.findIndex(id));
    OptionState state;
    // A setting that is not found gives the empty state, which matches none of the expected ones.
    if (!record) return state;
    for (int i = 0; i < record->optionCount; ++i) {
        state.values.push_back(record->optionValues[i]);
        if (record->optionLabels != nullptr) state.labels.emplace_back(record->optionLabels[i]);
    }
    state.name = record->label;
    return state;
}

TEST(M713, OptionSetsSwapBothWays) {
    struct Case {
        int number;
        T type;
        int id;
        OptionState older;
        OptionState current;
    };
    // clang-format off
    const Case cases[] = {
        {1, T::MicPre, 0, {{2, 3}, {L"Headset", L"Gooseneck"}, L""}, {{2, 3, 4}, {L"Headset", L"Gooseneck", L"Dante Aux In"}, L""}},
        {2, T::MicPre, 19, {{36, 30, 24, 18, 12}, {}, L"Gooseneck Mic Gain"}, {{42, 36, 30, 24, 18, 12}, {}, L"Gooseneck Mic Gain"}},
        {3, T::System, 4, {{1, 0}, {}, L"LED Intensity"}, {{2, 7, 9, 8}, lightIntensityLabels, L"LED Intensity and Action"}},
        {4, T::InputChannel, 1, {{0, 1, 2, 3}, {}, L""}, {{0, 1, 2, 3, 4}, {}, L""}},
        {5, T::InputChannel, 3, {olderChannelFunctions, olderChannelFunctionLabels, L""}, {channelFunctions, {}, L""}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.number);
        DevicePtr device = makeTestDevice(L"713");
        ASSERT_NE(device, nullptr);
        // These pointers are read again after each swap, so a swap has to change the lists in
        // place instead of replacing them.
        const auto lists = listsOf(*device, c.type);
        for (HBSettingsList* list : lists) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(stateOf(*list, c.id), c.current);
        }
        EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 2));  // the table's state already
        EXPECT_TRUE(applyFirmwareOptions(*device, c.number, 1));
        for (HBSettingsList* list : lists)
            EXPECT_EQ(stateOf(*list, c.id), c.older);
        // The set is in state 1 already, and 3 and 0 are no states, so all three calls must answer
        // false and leave the options alone.
        EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 1));
        EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 3));
        EXPECT_FALSE(applyFirmwareOptions(*device, c.number, 0));
        for (HBSettingsList* list : lists)
            EXPECT_EQ(stateOf(*list, c.id), c.older);
        EXPECT_TRUE(applyFirmwareOptions(*device, c.number, 2));
        for (HBSettingsList* list : lists)
            EXPECT_EQ(stateOf(*list, c.id), c.current);
    }
}

TEST(M713, ValuesOutsideASwappedSetStay) {
    DevicePtr device = makeTestDevice(L"713");
    ASSERT_NE(device, nullptr);
    HBSettingsList& system = *device->getSettingsList(T::System, {});
    // The default 1 of "Light Intensity" is an option of the older firmware only.
    EXPECT_EQ(system.getInt(4), 1);
    // 1 is not among 2, 7, 9 and 8, so the index falls back to 0, the option for value 2. After
    // the swap to 1 and 0, the same index is a true match.
    EXPECT_EQ(system.getOptionIndex(4), 0);
    ASSERT_TRUE(applyFirmwareOptions(*device, 3, 1));
    EXPECT_EQ(system.getOptionValue(4, system.getOptionIndex(4)), 1);

    HBSettingsList& micPre = *device->getSettingsList(T::MicPre, {-1, -1, 0});
    // 42 and 4 are offered only by the current sets. Both stay stored after the swaps, although
    // the older options end at 36 and 3, and their index falls back to 0.
    micPre.setInt(19, 42);
    micPre.setInt(0, 4);
    ASSERT_TRUE(applyFirmwareOptions(*device, 2, 1));
    ASSERT_TRUE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_EQ(micPre.getInt(19), 42);
    EXPECT_EQ(micPre.getOptionIndex(19), 0);
    EXPECT_EQ(micPre.getInt(0), 4);
    EXPECT_EQ(micPre.getOptionIndex(0), 0);
}

TEST(M713, ChannelFunctionTextsFollowTheSwap) {
    DevicePtr device = makeTestDevice(L"713");
    ASSERT_NE(device, nullptr);
    // Channel 7 is the last of eight, so this also shows that the swap reaches the final list.
    HBSettingsList& last = *device->getSettingsList(T::InputChannel, {-1, -1, 7});
    // Taken before the first swap: these texts come from the class, not the record, and must
    // return once the older labels are gone.
    std::vector<std::wstring> classTexts;
    for (int i = 0; i < last.getOptionCount(3); ++i)
        classTexts.push_back(last.getOptionText(3, i));

    ASSERT_TRUE(applyFirmwareOptions(*device, 5, 1));
    // Index 9 is the last of the ten older options. Index 3 held the value 17 before the swap.
    EXPECT_EQ(last.getOptionText(3, 9), L"Disabled");
    EXPECT_EQ(last.getOptionText(3, 3), L"Call");
    ASSERT_TRUE(applyFirmwareOptions(*device, 5, 2));
    for (int i = 0; i < last.getOptionCount(3); ++i)
        EXPECT_EQ(last.getOptionText(3, i), classTexts[static_cast<std::size_t>(i)]);
}

TEST(M713, OlderOptionSetsByFirmware) {
    struct Case {
        int number;
        FirmwareVersion firmware;
        bool older;
    };
    // Cases sit on both sides of each limit: set 2 is older at 2.6.500 and not at 2.7.0. Parts
    // compare as numbers, so 2.9.9 comes before 2.10.0, and set 5 still counts 2.10.0 itself as
    // older. Sets 0 and 6 do not exist and answer false even for the lowest version.
    const Case cases[] = {
        {1, {1, 9, 99}, true}, {1, {2, 0, 0}, false},    {2, {2, 6, 500}, true},
        {2, {2, 7, 0}, false}, {3, {2, 8, 65535}, true}, {3, {2, 9, 0}, false},
        {4, {2, 8, 3}, true},  {4, {2, 9, 0}, false},    {5, {2, 10, 0}, true},
        {5, {2, 9, 9}, true},  {5, {2, 10, 1}, false},   {5, {3, 0, 0}, false},
        {0, {0, 0, 0}, false}, {6, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "set " << c.number << " firmware " << int{c.firmware.major} << "."
                     << int{c.firmware.minor} << "." << c.firmware.build);
        EXPECT_EQ(M713::usesOlderFirmwareOptions(c.number, c.firmware), c.older);
    }
}

TEST(M713, FirstFirmwareReplySetsSetAll) {
    DevicePtr device = makeTestDevice(L"713");
    ASSERT_NE(device, nullptr);
    device->options |= 0x110;
    // Bit 0x100 is not in 0x19, so merging the field into the constant would give 0x119.
    EXPECT_EQ(device->getOptions(), 0x19u);
    EXPECT_FALSE(device->useSetAll);
    // Even the lowest version turns useSetAll on, in line with the 0.0 in the table.
    onFirmwareVersion(*device, 0, 0, 0);
    EXPECT_TRUE(device->useSetAll);
    EXPECT_FALSE(device->legacyMicPre);
}

}  // namespace
