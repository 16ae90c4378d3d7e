/*
 * Compares a device built for model 614 with a table of its expected lists and constants. The
 * other tests then push outside input at the model, in the form of extra option bits, a firmware
 * version and a phantom-power value, and check that its fixed answers and its settings hold.
 */
#include "models/m614.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m614 = {
    L"614", &typeid(M614), {2, 1, 1}, 0x1158, kBaseVersion, kBaseVersion, kNoSetAll, L"m614/", 5, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
            {13, 0x5, {24, 30, 36, 42, 48}, 36},
            {14, 0x1, {0, 5}, 0},
        }},
        {T::Headphone, 0, -1, {
            {30, 0x1, {0, 1, 2}, 2},
            {0, 0x1, {3, 0, 1, 2}, 0},
            {1, 0x1, {3, 0, 1, 2}, 1},
            {28, 0x1, {0, 1, 2, 3}, 3},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {16, 17, 20}, 16, {L"One Only", L"Independent", L"Button 1 Controls Both"}},
            {17, 0x1, {4, 1, 2, 18, 19}, 1, {L"Off", L"Momentary", L"Latching", L"Momentary with 18 kHz Tone", L"Latching with 18 kHz Tone"}},
        }},
        {T::System, 0, -1, {
            {33, 0x1, {0, 1, 2, 3}, 0},
            {11, 0x1, {0, 1, 4, 5}, 0, {L"Off", L"Always On", L"Follows Interpret 1 Button", L"Follows Interpret 2 Button"}},
            {39, 0x1, {0, 1, 2, 3, 4, 5}, 2},
            {61, 0x1, {1, 2, 3, 4, 5, 6}, 1},
        }},
        {T::InputChannel, 0, 0, {
            {3, 0x1, {3, 0, 1}, 0},
            {14, 0x1, {0, 1, 2, 3, 4}, 1},
            {23, 0x1, {0, 1, 2, 3, 4}, 0},
            {4, 0x1, {0, 5, 10, 15, 20, 255}, 15},
            {16, 0x1, {0, 1}, 0},
            {24, 0x1, {0, 1}, 0},
        }},
        {T::InputChannel, 1, 1, {
            {3, 0x1, {3, 0, 1}, 0},
            {14, 0x1, {0, 1, 2, 3, 4}, 1},
            {23, 0x1, {0, 1, 2, 3, 4}, 0},
            {4, 0x1, {0, 5, 10, 15, 20, 255}, 15},
            {16, 0x1, {0, 2}, 0},
            {24, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M614, BuildsItsListsAndAnswersItsConstants) {
    // The two input channel lists in the table differ in setting 16 alone, which offers {0, 1} on
    // the first and {0, 2} on the second, so one cannot stand in for the other.
    expectModel(m614);
}

// The firmware case reads as model, major, minor, set-all, legacy mic-pre: at 0.1 the model
// already uses set-all and is not legacy.
TEST(M614, OptionsStayConstantAndNoFirmwareMakesItLegacy) {
    EXPECT_EQ(optionsWithBits(L"614", 0x110), 0x1158u);
    expectFirmwareFlags({{L"614", 0, 1, true, false}});
}

TEST(M614, PhantomPowerReportChangesNoHeadsetSetting) {
    // A channel report writes the phantom-power value to mic-pre setting 2, which M614 lacks.
    DevicePtr device = makeTestDevice(L"614");
    ASSERT_NE(device, nullptr);
    HBSettingsList* micPre = device->getSettingsList(SettingsListType::MicPre, {-1, -1, 0});
    ASSERT_NE(micPre, nullptr);
    // Writing to an id the list does not hold must be ignored, not create a record. Settings 14
    // and 13 are read afterwards to show that the value did not land on a neighbour: they keep
    // their defaults 0 and 36.
    micPre->setInt(2, device->getPhantomPowerValue());
    EXPECT_FALSE(micPre->hasSetting(2));
    EXPECT_EQ(micPre->getInt(14), 0);
    EXPECT_EQ(micPre->getInt(13), 36);
}

}  // namespace
