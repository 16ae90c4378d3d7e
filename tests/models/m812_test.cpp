/*
 * Checks the 812, whose two mic preamp channels carry different settings, so each has its own list
 * in the table. The tests fetch those lists by channel index and confirm that neither holds the
 * other's gain setting. They also cover stepping at the ends of the gain range, and the flags and
 * options after an early firmware report.
 */
#include "models/m812.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::int32_t> inputSources = {0, 1, 2, 3, 4, 5, 6, 7};

// The gain of the first channel runs from 20 to 65 in single steps, 46 values with both ends
// included. The second channel uses other setting ids, 13 and 14, with five gain values.
const ModelExpectation m812 = {
    L"812", &typeid(M812), {0, 2, 1}, 0x979, kBaseVersion, kBaseVersion, kNoSetAll, L"m812/", 0, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, inputSources, 0},
            {1, 0x5, valueRun(20, 65), 40},
            {2, 0x1, {0, 48}, 0},
            {6, 0x1, {0, 1}, 0, {L"Off", L"On"}},
        }},
        {T::MicPre, 1, 1, {
            {0, 0x1, inputSources, 2},
            {13, 0x5, {24, 30, 36, 42, 48}, 36},
            {14, 0x1, {0, 5}, 0},
        }},
        {T::Headphone, 0, -1, {
            {30, 0x1, {0, 1, 2}, 2},
            {0, 0x1, {0, 1, 2}, 0},
            {1, 0x1, {0, 1, 2}, 1},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {1, 2, 3, 4}, 3},
        }},
        {T::System, 0, -1, {
            {1, 0x1, {0, 1, 2, 3}, 2},
            {18, 0x1, {0, 1}, 0},
            {56, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M812, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m812);
}

TEST(M812, TheTwoMicPreChannelsHoldDifferentSettings) {
    DevicePtr device = makeTestDevice(L"812");
    ASSERT_NE(device, nullptr);
    // The third number picks the channel, and the two -1 entries leave the other positions
    // unspecified.
    HBSettingsList& mic = *device->getSettingsList(T::MicPre, {-1, -1, 0});
    HBSettingsList& headset = *device->getSettingsList(T::MicPre, {-1, -1, 1});
    EXPECT_FALSE(headset.hasSetting(1));
    EXPECT_FALSE(mic.hasSetting(13));
    EXPECT_EQ(mic.getText(6), L"Off");
    // The second channel starts at input source 2, which reads as Headset; the first starts at 0.
    EXPECT_EQ(headset.getText(0), L"Headset");
}

TEST(M812, MicGainStopsAtItsEnds) {
    DevicePtr device = makeTestDevice(L"812");
    ASSERT_NE(device, nullptr);
    HBSettingsList& mic = *device->getSettingsList(T::MicPre, {-1, -1, 0});
    mic.setInt(1, 64);
    EXPECT_TRUE(mic.stepUp(1));
    EXPECT_EQ(mic.getInt(1), 65);
    // A step returns whether the value moved. At the last option it returns false and keeps the
    // value instead of wrapping round.
    EXPECT_FALSE(mic.stepUp(1));
    EXPECT_EQ(mic.getInt(1), 65);
    mic.setInt(1, 20);
    EXPECT_FALSE(mic.stepDown(1));
    EXPECT_EQ(mic.getInt(1), 20);
}

TEST(M812, SetAllAndOptionsBeforeAnyFirmwareVersion) {
    DevicePtr device = makeTestDevice(L"812");
    ASSERT_NE(device, nullptr);
    onFirmwareVersion(*device, 0, 5, 0);
    EXPECT_TRUE(device->useSetAll);
    EXPECT_FALSE(device->legacyMicPre);
    // Bit 0x2 is clear in 0x979, so its arrival in the result proves that the field is combined
    // with the constant.
    device->options |= 0x2;
    EXPECT_EQ(device->getOptions(), 0x97Bu);
}

}  // namespace
