/*
 * Tests the 8613A model: eight mic-pre lists, whose gain, power and filter settings carry API
 * paths, and one system list without them. The function lists generates the expected lists for
 * expectModel. The other tests ask the device itself which settings have a path or are toggles,
 * and that a low firmware version leaves the legacy mic-pre flag clear.
 */
#include "models/m8613a.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
// Eight mic-pre lists with the same records and API paths (only the channel field differs) and
// the system list.
std::vector<ListExpectation> lists() {
    // The gain options are 0 followed by every value from 10 to 60, 52 in all; nothing between 0
    // and 10 is offered.
    std::vector<ListExpectation> result = listsPerChannel(T::MicPre, 8, {
        {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {.id = 1, .kind = 0x5, .options = valueRun({0}, 10, 60), .apiPath = "_oem_custom_tree.mic_inputs.gain"},
        {.id = 2, .kind = 0x4001, .options = {0, 48}, .apiPath = "_oem_custom_tree.mic_inputs.p48"},
        {.id = 3, .kind = 0x4001, .options = {0, 75}, .apiPath = "_oem_custom_tree.mic_inputs.hpf"},
        {5, 0x1, {0, 255}, 0},
    });
    result.push_back({T::System, 0, -1, {
        {18, 0x1, {0, 1}, 0},
        {56, 0x1, {0, 1}, 0},
    }});
    return result;
}

// The mic-pre API paths do not include the channel, so the same record table can serve all eight
// lists.
const ModelExpectation m8613a = {
    L"8613A", &typeid(M8613A), {0, 8, 8}, 0x7C0D8, kBaseVersion, kBaseVersion, kNoSetAll, L"m8613a/", 48, false, true,
    lists(), T::MicPre, true,
};
// clang-format on

TEST(M8613A, BuildsEightMicPreListsWithApiPathsAndAnswersItsConstants) {
    expectModel(m8613a);
}

TEST(M8613A, GainPowerAndFilterHaveApiPathsInEveryChannel) {
    DevicePtr device = makeTestDevice(L"8613A");
    ASSERT_NE(device, nullptr);
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        HBSettingsList* micPre = device->getSettingsList(T::MicPre, {-1, -1, channel});
        ASSERT_NE(micPre, nullptr);
        for (int id : {1, 2, 3})
            EXPECT_TRUE(micPre->hasApiPath(id)) << id;
        for (int id : {0, 5})
            EXPECT_FALSE(micPre->hasApiPath(id)) << id;
        // The power and filter settings, expected with kind 0x4001, answer as toggles although
        // their options are {0, 48} and {0, 75} and not {0, 1}. Gain has kind 0x5 and does not.
        EXPECT_TRUE(micPre->isToggle(2));
        EXPECT_TRUE(micPre->isToggle(3));
        EXPECT_FALSE(micPre->isToggle(1));
    }
    HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->hasApiPath(18));
    EXPECT_FALSE(system->hasApiPath(56));
}

TEST(M8613A, NoLegacyMicPreThreshold) {
    DevicePtr device = makeTestDevice(L"8613A");
    ASSERT_NE(device, nullptr);
    // Version 0.1 would set the flag on an 8558, whose threshold is 0.7; here it has to stay
    // clear.
    onFirmwareVersion(*device, 0, 1, 0);
    EXPECT_FALSE(device->legacyMicPre);
}

}  // namespace
