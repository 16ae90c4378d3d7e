/*
 * Pins down the 717: one expectation table states its constants and its four settings lists, and
 * expectModel holds a built device against it. Two further tests cover what the table can't show:
 * that getOptions ignores the options field, and that a firmware report leaves the model's flags
 * as they were.
 */
#include "models/m717.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m717 = {
    L"717", &typeid(M717), {0, 1, 1}, 0x119, kBaseVersion, kBaseVersion, kNoSetAll, L"m717/", 5, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
            {1, 0x5, {24, 30, 36, 42, 48}, 36},
            {2, 0x1, {0, 5}, 0},
        }},
        {T::Headphone, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {1, 0x1, {0, 1, 2}, 1},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
        }},
        {T::Buttons, 0, -1, {
            {0, 0x1, {1, 2, 3, 4}, 3},
            {1, 0x1, {1, 2, 3, 4}, 3},
        }},
        {T::System, 0, -1, {
            {1, 0x1, {0, 1, 2, 3}, 2},
            {4, 0x1, {1, 0}, 1},
            {33, 0x1, {0, 2}, 0},
            {12, 0x1, {0, 4, 1, 9}, 4},
        }},
    },
};
// clang-format on

TEST(M717, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m717);
}

TEST(M717, OptionsAreAConstant) {
    // No bit of 0x10022 is in 0x119, so mixing the field in would show as 0x1013B.
    EXPECT_EQ(optionsWithBits(L"717", 0x10022), 0x119u);
}

TEST(M717, FirmwareNeverMakesItLegacy) {
    DevicePtr device = makeTestDevice(L"717");
    ASSERT_NE(device, nullptr);
    // 0.0.0 is the lowest version there is, so a firmware threshold of any height would show here
    // as a changed flag.
    onFirmwareVersion(*device, 0, 0, 0);
    EXPECT_FALSE(device->legacyMicPre);
    EXPECT_TRUE(device->useSetAll);
    EXPECT_EQ(device->getFirmwareVersion().text, L"0.00");  // OptionTwoDigitMinor
    // The first channel count in the table is 0, so there is no input channel list to find.
    EXPECT_EQ(device->getSettingsList(T::InputChannel, {-1, -1, 0}), nullptr);
}

}  // namespace
