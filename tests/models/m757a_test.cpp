/*
 * Checks the 757A, whose settings are a single headphone list. Besides the table comparison, it
 * verifies that the options stay constant, that set-all is on from the lowest firmware, and that
 * setting 23 shows and parses the labels of its own record.
 */
#include "models/m757a.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m757a = {
    L"757A", &typeid(M757A), {0, 0, 0}, 0x18, kBaseVersion, kBaseVersion, kNoSetAll, L"m757A/", 0, false, true,
    {
        {T::Headphone, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {1, 0x1, {0, 1, 2}, 1},
            {23, 0x1, {0, 3, 1}, 0, {L"Ch 1 Level / Ch 2 Level", L"Left Level / Right Level", L"Stereo Level / Balance"}},
            {19, 0x1, {0, 40}, 40},
        }},
    },
};
// clang-format on

TEST(M757A, BuildsItsListAndAnswersItsConstants) {
    expectModel(m757a);
}

TEST(M757A, OptionsStayConstantAndSetAllNeedsNoFirmware) {
    EXPECT_EQ(optionsWithBits(L"757A", 0x110), 0x18u);
    // Set-all is expected on and legacy off already at version 0.1, matching the two flags that
    // end the table.
    expectFirmwareFlags({{L"757A", 0, 1, true, false}});
}

TEST(M757A, PotControlsTextsFollowTheRecordsOwnOrder) {
    DevicePtr device = makeTestDevice(L"757A");
    ASSERT_NE(device, nullptr);
    HBSettingsList& headphone = *device->getSettingsList(T::Headphone, {});
    struct Case {
        int value;
        const wchar_t* text;
        const char* narrow;
    };
    // The record lists its values as 0, 3, 1, so a lookup that used the value as a position would
    // mix up the last two labels. The narrow texts vary in case because parsing ignores it.
    const Case cases[] = {
        {0, L"Ch 1 Level / Ch 2 Level", "Ch 1 Level / Ch 2 Level"},
        {3, L"Left Level / Right Level", "left level / right level"},
        {1, L"Stereo Level / Balance", "STEREO LEVEL / BALANCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        headphone.setInt(23, c.value);
        EXPECT_EQ(headphone.getText(23), c.text);
        EXPECT_EQ(headphone.parseText(23, c.narrow), c.value);
    }
    EXPECT_EQ(headphone.getSettingKey(23), L"pot_controls_ab");
}

}  // namespace
