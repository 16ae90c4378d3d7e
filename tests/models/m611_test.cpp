/*
 * Compares a device built for model 611 with a table of the lists, option values, defaults and
 * constants it should have. A second check looks at one setting whose options run downwards, where
 * position and value differ.
 */
#include "models/m611.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m611 = {
    L"611", &typeid(M611), {0, 1, 1}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m611/", 48, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
            {1, 0x5, {36, 42, 48, 54, 60}, 42},
            {2, 0x1, {0, 48}, 0},
        }},
        {T::Headphone, 0, -1, {
            {22, 0x1, {0, 1, 2}, 0},
            {23, 0x1, {0, 1, 2}, 0},
            {18, 0x1, {1, 2, 3}, 1, {L"Main Active", L"Talkback Active", L"Main and Talkback Active"}},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 0},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1, {}, L"Talkback"},
        }},
        {T::System, 0, -1, {
            {0, 0x1, {0, 1}, 0},
            {5, 0x1, {0, 1}, 1},
            {33, 0x1, {0, 2}, 0},
        }},
    },
};
// clang-format on

TEST(M611, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m611);
}

// Setting 21 offers {5, 4, 3, 2, 1, 0}, so position and value add up to 5: position 0 holds 5 and
// value 0 sits at position 5. Code that takes one for the other gets the scale upside down.
TEST(M611, SidetoneLevelCountsDownFromFive) {
    DevicePtr device = makeTestDevice(L"611");
    ASSERT_NE(device, nullptr);
    HBSettingsList* headphone = device->getSettingsList(SettingsListType::Headphone, {});
    ASSERT_NE(headphone, nullptr);
    EXPECT_EQ(headphone->getOptionValue(21, 0), 5);
    EXPECT_EQ(headphone->getOptionIndex(21), 5);  // the default 0 is the last option
}

}  // namespace
