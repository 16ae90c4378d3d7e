/*
 * Checks the 8553, which has eight mic-pre lists with equal records and a system list with two
 * switches. A helper repeats the records per channel, and the finished table goes to expectModel.
 * The other tests cover the firmware version at which the legacy flag ends, and single texts, keys
 * and absent settings.
 */
#include "models/m8553.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
// Eight mic-pre lists with the same records (only the channel field differs) and the system list.
std::vector<ListExpectation> lists() {
    std::vector<ListExpectation> result = listsPerChannel(T::MicPre, 8, {
        {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {1, 0x5, valueRun({0}, 10, 60), 0},
        {2, 0x1, {0, 48}, 0},
        {3, 0x1, {0, 75}, 0},
        {5, 0x1, {0, 255}, 0},
    });
    // The system list belongs to no channel, hence the -1, so it is added after the per-channel
    // lists are made.
    result.push_back({T::System, 0, -1, {
        {18, 0x1, {0, 1}, 0},
        {56, 0x1, {0, 1}, 0},
    }});
    return result;
}

const ModelExpectation m8553 = {
    L"8553", &typeid(M8553), {0, 8, 8}, 0x8F8, kBaseVersion, {2, 0, L"2.0"}, kNoSetAll, L"m8553/", 48, false, false,
    lists(),
};
// clang-format on

TEST(M8553, BuildsEightMicPreListsAndTheMeterSwitches) {
    expectModel(m8553);
}

TEST(M8553, LegacyMicPreBelowFirmware20) {
    // No set-all version: useSetAll stays clear.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"8553", 1, 99, false, true},
        {L"8553", 2, 0, false, false},
        {L"8553", 3, 1, false, false},
    };
    expectFirmwareFlags(cases);
}

TEST(M8553, MicPreTextsAndAbsentSettings) {
    DevicePtr device = makeTestDevice(L"8553");
    ASSERT_NE(device, nullptr);
    // Index 7 is the last of the eight channels, counted from 0.
    HBSettingsList* micPre = device->getSettingsList(T::MicPre, {-1, -1, 7});
    ASSERT_NE(micPre, nullptr);
    EXPECT_EQ(micPre->getOptionText(5, 1), L"Full Mute");
    EXPECT_EQ(micPre->getSettingKey(5), L"attenuation");
    // Returns the stored value 255, although the option is at position 1.
    EXPECT_EQ(micPre->parseText(5, "full mute"), 255);
    // No "Mic Status" (4) and no "Mic Limiter" (6).
    EXPECT_FALSE(micPre->hasSetting(4));
    EXPECT_FALSE(micPre->hasSetting(6));
    // Reading a setting that isn't held gives 0 rather than failing.
    EXPECT_EQ(micPre->getInt(4), 0);
    EXPECT_EQ(micPre->getInt(6), 0);
    HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    // The default is 0, so storing 1 shows that the text follows the new value.
    system->setInt(56, 1);
    EXPECT_EQ(system->getText(56), L"On");
    EXPECT_EQ(system->getSettingKey(56), L"venue_meter_enable");
}

}  // namespace
