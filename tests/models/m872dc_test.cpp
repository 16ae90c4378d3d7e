/*
 * Tests the 872DC model, which has a system list of six switches and a status list of four states.
 * expectModel checks both lists record by record; the other tests cover the configuration keys of
 * the switches and the texts of the party-line states.
 */
#include "models/m872dc.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m872dc = {
    L"872DC", &typeid(M872DC), {0, 0, 0}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m872dc/", 0, false, true,
    {
        {T::System, 0, -1, {
            {43, 0x1, {0, 1}, 1},
            {44, 0x1, {0, 1}, 1},
            {45, 0x1, {0, 1}, 0},
            {46, 0x1, {0, 1}, 0},
            {40, 0x1, {0, 1}, 1},
            {41, 0x1, {0, 1}, 1},
        }},
        {T::Status, 0, -1, {
            {8, 0x1, {0, 1, 3}, 0},
            {9, 0x1, {0, 1, 3}, 0},
            {10, 0x1, {0, 1}, 0},
            {11, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M872DC, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m872dc);
}

TEST(M872DC, NullingSwitchesHaveNoConfigurationKey) {
    DevicePtr device = makeTestDevice(L"872DC");
    ASSERT_NE(device, nullptr);
    const HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    std::vector<std::wstring> keys;
    // Positions are turned into ids first, so the keys come in record order 43, 44, 45, 46, 40,
    // 41. The two empty entries are the nulling switches 45 and 46.
    for (int i = 0; i < system->getCount(); ++i)
        keys.push_back(system->getSettingKey(system->getIdAt(i)));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"local_power_line1", L"local_power_line2", L"", L"",
                                               L"call_enable", L"party_detect_line1"}));
    // A setting without a configuration key still has a display name.
    EXPECT_EQ(system->getSettingName(46), L"Auto NULL Enable Ch 2");
    EXPECT_EQ(system->getText(43), L"On");
}

TEST(M872DC, PartyLineStates) {
    DevicePtr device = makeTestDevice(L"872DC");
    ASSERT_NE(device, nullptr);
    // 0x20 is not part of 0x118, so it would show if the getter read the field.
    device->options |= 0x20;
    EXPECT_EQ(device->getOptions(), 0x118u);
    HBSettingsList* status = device->getSettingsList(T::Status, {});
    ASSERT_NE(status, nullptr);
    // Three options, 0, 1 and 3: the highest value is 3, but the highest position is 2.
    EXPECT_EQ(status->getOptionCount(9), 3);
    status->setInt(9, 3);
    EXPECT_EQ(status->getText(9), L"Low Voltage / Short Circuit");
    status->setInt(11, 1);
    EXPECT_EQ(status->getText(11), L"On");
}

}  // namespace
