// M8515 and M8519, which is built like M8515 but without channel routes.

#include "models/m8515.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "models/m8519.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
    {13, 0x5, {22, 30, 42, 48}, 30},
    {14, 0x1, {0, 5}, 5},
}};

// Shared by both models, so an edit here changes what is expected of each. Like the other shared
// lists, it must be defined before the model tables that read it during initialization.
const ListExpectation buttons = {T::Buttons, 0, -1, {
    {0, 0x1, {1, 2, 3, 4}, 3},
    {1, 0x1, {1, 2, 3, 4}, 3},
}};

const ListExpectation systemSettings = {T::System, 0, -1, {
    {1, 0x1, {0, 1, 2, 3}, 2},
    {77, 0x1, {0, 1}, 1},
}};

// Differs from the 8519 table in its headphone list, which adds the route settings 0 and 1,
// besides the model's own name, type and path.
const ModelExpectation m8515 = {
    L"8515", &typeid(M8515), {0, 1, 1}, 0x119, kBaseVersion, kBaseVersion, kNoSetAll, L"m8515/", 5, false, true,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {1, 0x1, {0, 1, 2}, 1},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
        }},
        buttons,
        systemSettings,
    },
};

const ModelExpectation m8519 = {
    L"8519", &typeid(M8519), {0, 1, 1}, 0x119, kBaseVersion, kBaseVersion, kNoSetAll, L"m8519/", 5, false, true,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
        }},
        buttons,
        systemSettings,
    },
};
// clang-format on

TEST(M8515, BothModelsBuildTheirListsAndAnswerTheirConstants) {
    expectModel(m8515);
    expectModel(m8519);
}

TEST(M8515, OptionsFollowTheFieldAndNoFirmwareMakesItLegacy) {
    // Unlike a constant options word, this one takes in the field: 0x119 with 0x800 added is
    // 0x919.
    EXPECT_EQ(optionsWithBits(L"8515", 0x800), 0x919u);
    EXPECT_EQ(optionsWithBits(L"8519", 0x800), 0x919u);
    // Firmware 0.1 is a very low version, yet the last column, the legacy flag, stays false.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"8515", 0, 1, true, false},
        {L"8519", 0, 1, true, false},
    };
    expectFirmwareFlags(cases);
}

TEST(M8515, M8519HeadphoneListHasNoChannelRoutes) {
    DevicePtr device = makeTestDevice(L"8519");
    ASSERT_NE(device, nullptr);
    HBSettingsList& headphone = *device->getSettingsList(T::Headphone, {});
    EXPECT_FALSE(headphone.hasSetting(0));
    // Absent settings read as 0 and empty text, and 0 is also a valid route value, so hasSetting
    // has to be asked first.
    EXPECT_EQ(headphone.getInt(0), 0);
    EXPECT_EQ(headphone.getText(0), L"");
    // The options run downwards from 5 to 0, so the default 3 is at position 2.
    EXPECT_EQ(headphone.getText(21), L"Medium");
}

}  // namespace
