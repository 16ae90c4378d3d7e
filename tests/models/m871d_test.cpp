/*
 * Tests the 871D model, whose only list is a status list with two output power states. expectModel
 * checks list and constants; the second test checks the state texts, the keys and the options
 * getter.
 */
#include "models/m871d.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m871d = {
    L"871D", &typeid(M871D), {0, 0, 0}, 0x518, kBaseVersion, kBaseVersion, kNoSetAll, L"m871d/", 0, false, true,
    {
        {T::Status, 0, -1, {
            {22, 0x1, {0, 1, 3}, 0},
            {23, 0x1, {0, 1, 3}, 0},
        }},
    },
};
// clang-format on

TEST(M871D, BuildsItsStatusListAndAnswersItsConstants) {
    expectModel(m871d);
}

TEST(M871D, OutputPowerStates) {
    DevicePtr device = makeTestDevice(L"871D");
    ASSERT_NE(device, nullptr);
    // 0x518 does not contain 0x20, so a getter that read the field would give 0x538.
    device->options |= 0x20;
    EXPECT_EQ(device->getOptions(), 0x518u);
    HBSettingsList* status = device->getSettingsList(T::Status, {});
    ASSERT_NE(status, nullptr);
    // The states are 0, 1 and 3, with no 2: value 3 stands at position 2. setInt and getText take
    // the value, getOptionText the position.
    status->setInt(23, 3);
    EXPECT_EQ(status->getText(23), L"Low Voltage / Short Circuit");
    EXPECT_EQ(status->getOptionText(22, 1), L"On");
    EXPECT_EQ(status->getSettingKey(22), L"output_pwr_status_ch1");
    EXPECT_EQ(status->parseText(22, "low voltage / short circuit"), 3);
}

}  // namespace
