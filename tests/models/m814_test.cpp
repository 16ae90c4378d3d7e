/*
 * Checks the 814, the model here whose button options can be replaced while the device is in use.
 * Its table describes a fresh device, and the following test swaps the talkback options to the
 * short variant and back through applyFirmwareOptions. The other tests cover the firmware version
 * that ends legacy handling and the link between phantom power and the mic power option.
 */
#include "models/m814.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::wstring> talkBackLabels = {L"Momentary - Mutes Main Out", L"Latching - Mutes Main Out", L"Momentary - Doesn't Mute Main Out", L"Latching - Doesn't Mute Main Out", L"Disabled"};

// The second version, 2.4, is where legacy handling ends. There is no set-all version, and the
// flag stays off whatever the firmware.
const ModelExpectation m814 = {
    L"814", &typeid(M814), {0, 1, 1}, 0x800, kBaseVersion, {2, 4, L"2.4"}, kNoSetAll, L"m814/", 48, false, false,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
            {1, 0x5, {36, 42, 48, 54, 60}, 42},
            {2, 0x1, {0, 48}, 0},
        }},
        {T::Headphone, 0, -1, {
            {22, 0x1, {0, 1, 2}, 0},
            {23, 0x1, {0, 1, 2}, 0},
            {18, 0x1, {1, 2, 3}, 1, {L"Main Active", L"Talkback Active", L"Always Active"}},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 0},
        }},
        {T::Buttons, 0, -1, {
            {17, 0x1, {0, 2, 12, 13, 4}, 0, talkBackLabels},
        }},
        {T::System, 0, -1, {
            {5, 0x1, {0, 1}, 1},
            {56, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M814, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m814);
}

TEST(M814, TalkBackOptionsSwapBothWays) {
    DevicePtr device = makeTestDevice(L"814");
    ASSERT_NE(device, nullptr);
    HBSettingsList& buttons = *device->getSettingsList(T::Buttons, {});
    buttons.setInt(17, 12);

    // The return value tells whether anything changed, so asking for the variant already in place
    // gives false.
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 2));  // a fresh device holds variant 2
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_EQ(optionValues(buttons, 17), (std::vector<int>{0, 2}));
    EXPECT_EQ(optionTexts(buttons, 17), (std::vector<std::wstring>{L"Momentary", L"Latching"}));
    EXPECT_EQ(buttons.getInt(17), 12);  // no longer offered, but kept
    // Parsing follows the labels now in place. Under the long variant value 2 reads "Latching -
    // Mutes Main Out", which this short text would not equal.
    EXPECT_EQ(buttons.parseText(17, "latching"), 2);
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 3));  // no such variant: nothing changes
    EXPECT_EQ(buttons.getOptionCount(17), 2);

    // Swapping back restores the values and labels together, and the kept value 12 finds its text
    // again.
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
    EXPECT_EQ(optionValues(buttons, 17), (std::vector<int>{0, 2, 12, 13, 4}));
    EXPECT_EQ(optionTexts(buttons, 17), talkBackLabels);
    EXPECT_EQ(buttons.getText(17), L"Momentary - Doesn't Mute Main Out");
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));  // M814 has only the first operation
}

TEST(M814, LegacyBelowFirmwareTwoPointFour) {
    // 2.3 and 2.4 sit on either side of the threshold, while 1.9 and 3.0 show that the major
    // number is compared before the minor.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"814", 1, 9, false, true},
        {L"814", 2, 3, false, true},
        {L"814", 2, 4, false, false},
        {L"814", 3, 0, false, false},
    };
    expectFirmwareFlags(cases);
}

TEST(M814, PhantomPowerIsTheOnValueOfMicPower) {
    DevicePtr device = makeTestDevice(L"814");
    ASSERT_NE(device, nullptr);
    HBSettingsList& micPre = *device->getSettingsList(T::MicPre, {-1, -1, 0});
    // Setting 2 offers {0, 48}, so position 1 is 48. The two numbers are stated separately in the
    // model and must be changed together.
    EXPECT_EQ(micPre.getOptionValue(2, 1), device->getPhantomPowerValue());
}

}  // namespace
