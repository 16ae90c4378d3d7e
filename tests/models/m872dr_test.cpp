/*
 * Tests the 872DR model, which has a system list of four switches and a status list of three
 * states. After expectModel has compared both lists, a second test checks which status settings
 * are present and how a missing one answers.
 */
#include "models/m872dr.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m872dr = {
    L"872DR", &typeid(M872DR), {0, 0, 0}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m872dr/", 0, false, true,
    {
        {T::System, 0, -1, {
            {43, 0x1, {0, 1}, 1},
            {45, 0x1, {0, 1}, 0},
            {40, 0x1, {0, 1}, 1},
            {41, 0x1, {0, 1}, 1},
        }},
        {T::Status, 0, -1, {
            {8, 0x1, {0, 1, 3}, 0},
            {10, 0x1, {0, 1}, 0},
            {11, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M872DR, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m872dr);
}

TEST(M872DR, OneLineOnly) {
    DevicePtr device = makeTestDevice(L"872DR");
    ASSERT_NE(device, nullptr);
    HBSettingsList* status = device->getSettingsList(T::Status, {});
    ASSERT_NE(status, nullptr);
    // Both nulling states, but only the first party-line state.
    EXPECT_TRUE(status->hasSetting(11));
    EXPECT_FALSE(status->hasSetting(9));
    // Reading a missing setting gives 0, the same as a present setting with value 0, so only
    // hasSetting tells the two apart.
    EXPECT_EQ(status->getInt(9), 0);
    status->setInt(8, 3);
    EXPECT_EQ(status->getText(8), L"Low Voltage / Short Circuit");
    const HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    // Setting 45 exists in the system list all the same; the empty key alone keeps it out.
    EXPECT_EQ(system->getSettingKey(45), L"");  // left out of configuration files
    EXPECT_EQ(system->getSettingKey(41), L"party_detect_line1");
}

}  // namespace
