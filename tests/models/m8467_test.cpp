/*
 * Checks the 8467, a twelve-channel model whose expected lists are partly computed because each
 * channel offers its own name as a program source. The expectation is built by functions when the
 * test runs, and the shared light labels serve both that table and the swap test. Further tests
 * read single texts, where option position, stored value and text differ, and confirm which class
 * stands behind the device-specific list. The last test moves two firmware-dependent settings to
 * their older texts and back on one device, so its steps depend on their order.
 */
#include "models/m8467.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "models/m713_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// Matched by position with the values 2, 7, 9, 8, 10 of System setting 4, which aren't in rising
// order. Sorting either list alone would pair texts with the wrong values.
const std::vector<std::wstring> lightIntensityLabels = {
    L"High - Off when Inactive", L"Low - Off when Inactive", L"High - Red when Inactive",
    L"Low - Red when Inactive", L"High - Low when Inactive"};

// The list of channel i; its first "Program Source" option names the channel itself.
ListExpectation channelList(int i) {
    // clang-format off
    return {T::InputChannel, i, i, {
        {0, 0x1, {1, 2, 3}, 3, {L"Momentary", L"Latching", L"Hybrid"}},
        {1, 0x1, {0, 1, 2, 3, 4}, 3},
        {2, 0x1, {0, 1, 2, 3}, 1},
        {3, 0x1, {0, 1, 6, 17, 4, 2, 5, 16, 7, 8, 10, 3}, 0},
        {12, 0x1, {17, 18, 19, 20, 21}, 17, {L"Channel " + std::to_wstring(i + 1), L"Aux In A", L"Aux In B", L"Aux In C", L"Aux In D"}},
        {4, 0x1, {0, 5, 10, 15, 20, 255}, 15},
        {6, 0x1, {1, 4, 5}, 1, {L"Always", L"Channel Active", L"Channel Active Unlatches Mute"}},
        {5, 0x1, {0, 1, 2}, 1},
    }};
    // clang-format on
}

// Holds the lists that exist once; the twelve channel lists are appended in the loop at the end,
// since their first program source depends on the channel number.
ModelExpectation m8467() {
    // clang-format off
    ModelExpectation expected = {
        L"8467", &typeid(M8467), {12, 1, 1}, 0x119, kBaseVersion, kBaseVersion, kNoSetAll, L"m8467/", 0, false, true,
        {
            {T::MicPre, 0, 0, {
                {0, 0x1, {2, 3, 4, 5, 6, 7}, 2, {L"Headset", L"Gooseneck", L"Dante Aux In A", L"Dante Aux In B", L"Dante Aux In C", L"Dante Aux In D"}},
                {13, 0x5, {46, 40, 34, 28, 22}, 34, {}, L"Headset Mic Gain"},
                {14, 0x1, {0, 5}, 0, {L"Off", L"On"}, L"Headset Mic Power"},
                {19, 0x5, {40, 34, 28, 22, 16}, 28, {}, L"Gooseneck Mic Gain"},
                {25, 0x5, {-12, -6, 0, 6, 12}, 0, {}, L"Dante Aux In Trim"},
            }},
            {T::Headphone, 0, -1, {
                {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
            }},
            {T::System, 0, -1, {
                {6, 0x1, {0, 1, 2}, 1},
                {7, 0x1, {0, 6, 12, 18}, 6},
                {4, 0x1, {2, 7, 9, 8, 10}, 1, lightIntensityLabels, L"LED Intensity and Action"},
                {2, 0x1, {0, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26}, 0},
                {3, 0x1, {0, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26}, 0},
                {59, 0x1, {0, 1}, 0},
            }},
            {T::DeviceSpecific, 0, -1, {
                {1, 0x1, {0, 1}, 1},
                {2, 0x1, {0, 1, 3, 4}, 0},
                {4, 0x1, {0, 6, 12, 18}, 6},
                {5, 0x1, {0, 1, 2}, 0, {L"Off", L"Always On", L"On when Any Channel Active"}},
                {6, 0x1, {0, 1, 2, 3}, 2},
                {7, 0x1, {0, 1, 2, 3}, 2},
                {8, 0x1, {0, 1}, 0},
                {9, 0x1, {0, 1, 2, 3}, 0},
                {10, 0x1, {254, 6, 9, 12, 15, 255}, 255},
            }},
        },
    };
    // clang-format on
    for (int i = 0; i < 12; ++i)
        expected.lists.push_back(channelList(i));
    return expected;
}

TEST(M8467, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m8467());
}

TEST(M8467, OptionsStayConstantWhateverTheField) {
    // 0x806 shares no bit with 0x119, so a result of 0x91F would mean the field had leaked into
    // the constant.
    EXPECT_EQ(optionsWithBits(L"8467", 0x806), 0x119u);
}

TEST(M8467, EachChannelNamesItselfAsFirstProgramSource) {
    DevicePtr device = makeTestDevice(L"8467");
    ASSERT_NE(device, nullptr);
    for (int channel = 0; channel < 12; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        const HBSettingsList& list = *device->getSettingsList(T::InputChannel, {-1, -1, channel});
        // Channels count from 0 in the lookup and from 1 in the text, so index 0 must read
        // "Channel 1".
        const std::wstring name = L"Channel " + std::to_wstring(channel + 1);
        EXPECT_EQ(list.getText(12), name);
        // "Aux In D" is the fifth option of 17 to 21, hence 21; upper case is accepted.
        EXPECT_EQ(list.parseText(12, "AUX IN D"), 21);
        EXPECT_EQ(list.getOptionText(3, 11), L"Disabled");  // value 3, from the class
    }
    // Index 4 is the channel named "Channel 5", and its own name stands for value 17, as in every
    // other channel list.
    const HBSettingsList& list4 = *device->getSettingsList(T::InputChannel, {-1, -1, 4});
    EXPECT_EQ(list4.parseText(12, "channel 5"), 17);
    EXPECT_EQ(list4.parseText(12, "Channel 1"), 0);  // another channel's name is no label here
}

TEST(M8467, SystemTextsOfLightIntensityAndRemoteControl) {
    DevicePtr device = makeTestDevice(L"8467");
    ASSERT_NE(device, nullptr);
    const HBSettingsList& system = *device->getSettingsList(T::System, {});
    // The default 1 is none of the option values: it reads as option 0.
    EXPECT_EQ(system.getInt(4), 1);
    // A stored value that matches no option gives position 0 rather than an error, while getInt
    // still returns the raw 1. Display code therefore can't tell this case from a real first
    // option.
    EXPECT_EQ(system.getOptionIndex(4), 0);
    EXPECT_EQ(system.getText(4), L"High - Off when Inactive");
    EXPECT_EQ(system.getLabel(4), L"LED Intensity and Action");
    EXPECT_EQ(system.getOptionText(2, 9), L"Channel 9");
    // Position 9 counts from "Off" at 0: 11 to 18 fill positions 1 to 8, so 23 comes next and
    // belongs to channel 9.
    EXPECT_EQ(system.getOptionValue(2, 9), 23);
    EXPECT_EQ(system.getOptionText(2, 8), L"Channel 8");  // 18, then 23: no aux inputs between
    EXPECT_EQ(system.getText(7), L"6 dB");
}

TEST(M8467, DeviceSpecificSettingsUseTheMonitorSettingsClass) {
    DevicePtr device = makeTestDevice(L"8467");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    // dynamic_cast yields null for an object of another class, so this fails if the model builds
    // its list with a different settings class, even when the records match.
    EXPECT_NE(dynamic_cast<M713Settings*>(list), nullptr);
    EXPECT_EQ(optionTexts(*list, 2),
              (std::vector<std::wstring>{L"Off", L"Pre-Fader without Mute", L"Pre-Fader with Mute",
                                         L"Post-Fader with Mute"}));
    EXPECT_EQ(list->getText(10), L"Full Mute");
    EXPECT_EQ(list->getText(9), L"Follows Mic Input Source");
    EXPECT_EQ(list->getSettingKey(8), L"dante_mon_dim_aux_in_d");
    // Setting 0 isn't among this list's ids, and an absent id gives an empty key instead of
    // failing.
    EXPECT_EQ(list->getSettingKey(0), L"");  // not held
}

TEST(M8467, HotMicAndLedLabelsSwapBothWays) {
    DevicePtr device = makeTestDevice(L"8467");
    ASSERT_NE(device, nullptr);
    // Both references are taken once and read after each swap, so applyFirmwareOptions has to
    // change the lists in place. Replacing a list would leave them dangling.
    HBSettingsList& deviceSpecific = *device->getSettingsList(T::DeviceSpecific, {});
    HBSettingsList& system = *device->getSettingsList(T::System, {});
    const std::vector<std::wstring> hotMicTexts = {L"Off", L"Always On",
                                                   L"On when Any Channel Active"};
    // The older texts differ from the current ones in the last entry alone, so a copy with that
    // entry replaced is enough.
    std::vector<std::wstring> olderLightTexts = lightIntensityLabels;
    olderLightTexts[4] = L"High - Green Low when Inactive";
    // Stored before the swaps because 2 exists in the three-option variant but not in the older
    // one with "Off" and "On".
    deviceSpecific.setInt(5, 2);

    // A fresh device holds variant 2 of both.
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 2));
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 2));

    // What the window does for firmware before 1.3.
    EXPECT_TRUE(applyFirmwareOptions(*device, 2, 1));
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    // Both operations have run by now, and neither may undo the other: the light texts and the
    // two-option list have to hold together.
    EXPECT_EQ(optionTexts(system, 4), olderLightTexts);
    EXPECT_EQ(system.getOptionValue(4, 4), 10);  // values stay
    EXPECT_EQ(system.getLabel(4), L"LED Intensity and Action");
    EXPECT_EQ(optionTexts(deviceSpecific, 5), (std::vector<std::wstring>{L"Off", L"On"}));
    EXPECT_EQ(deviceSpecific.getInt(5), 2);  // no longer offered, but kept
    // The kept 2 matches neither remaining option, so it reads as option 0, just as the unmatched
    // light intensity default does.
    EXPECT_EQ(deviceSpecific.getText(5), L"Off");
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));
    // Unknown variants (3, 0) and an unknown operation (3) are refused without an effect. The
    // checks after the way back would show a stray change.
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 3));
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 0));
    EXPECT_FALSE(applyFirmwareOptions(*device, 3, 1));

    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
    EXPECT_TRUE(applyFirmwareOptions(*device, 2, 2));
    EXPECT_EQ(optionTexts(system, 4), lightIntensityLabels);
    EXPECT_EQ(optionTexts(deviceSpecific, 5), hotMicTexts);
    // The 2 was never overwritten, so the user's choice reappears once its option is back.
    EXPECT_EQ(deviceSpecific.getText(5), L"On when Any Channel Active");
}

}  // namespace
