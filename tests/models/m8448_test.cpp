/*
 * Checks the 8448: its lists against a table of expected records, its constant options word, and
 * the firmware-dependent choices of setting 3 in the four channel lists. Table entries give a
 * setting's id, kind, option values and default, then option texts and a label where these are
 * checked too. Options are addressed by position but stored by value, so the tests keep the two
 * apart. The swap test is one sequence on one device, where each call relies on the variant left
 * by the call before.
 */
#include "models/m8448.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<RecordExpectation> channelRecords = {
    {0, 0x1, {1, 2, 3, 4}, 3, {L"Push to Talk", L"Tap to Latch", L"Push to Talk / Tap to Latch", L"Disabled"}},
    {3, 0x1, {0, 1, 7, 2}, 0, {}, L"Channel Function"},
    {1, 0x1, {1, 2, 3}, 3},
    {5, 0x1, {0, 4, 1, 9}, 4, {L"Off", L"Flash", L"Solid", L"Flash then Solid"}},
};
// Paired by position with the values 0, 11, 12, 13, 14, 19 of System settings 2 and 3, so "Aux"
// belongs to 19. It must stay above the model table, which reads it while the file's globals are
// initialized in order of definition.
const std::vector<std::wstring> remoteControlLabels = {L"Off", L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4", L"Aux"};

const ModelExpectation m8448 = {
    L"8448", &typeid(M8448), {4, 1, 1}, 0x119, kBaseVersion, kBaseVersion, kNoSetAll, L"m8448/", 5, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
            {13, 0x5, {24, 30, 36, 42, 48}, 36},
            {14, 0x1, {0, 5}, 0},
        }},
        {T::Headphone, 0, -1, {
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
            {27, 0x1, {0, 1}, 1, {L"Off", L"On"}},
            {25, 0x1, {254, 6, 9, 12, 15, 255}, 255},
        }},
        {T::Buttons, 0, -1, {
            {20, 0x1, {15, 10, 4}, 10},
            {0, 0x1, {16, 17}, 17},
        }},
        {T::System, 0, -1, {
            {4, 0x1, {1, 0}, 1},
            {10, 0x1, {0, 1}, 1},
            {13, 0x1, {0, 1}, 1, {L"Off", L"On"}},
            {33, 0x1, {0, 1, 2, 3}, 0},
            {1, 0x1, {0, 1, 2, 3}, 2},
            {2, 0x1, {0, 11, 12, 13, 14, 19}, 0, remoteControlLabels},
            {3, 0x1, {0, 11, 12, 13, 14, 19}, 0, remoteControlLabels},
        }},
        {T::InputChannel, 0, 0, channelRecords},
        {T::InputChannel, 1, 1, channelRecords},
        {T::InputChannel, 2, 2, channelRecords},
        {T::InputChannel, 3, 3, channelRecords},
    },
};
// clang-format on

TEST(M8448, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m8448);
}

TEST(M8448, OptionsStayConstantWhateverTheField) {
    // The bits of 0x806 are all clear in 0x119; merging them in would give 0x91F.
    EXPECT_EQ(optionsWithBits(L"8448", 0x806), 0x119u);
}

TEST(M8448, ChannelFunctionSwapsBothWaysInEveryChannel) {
    DevicePtr device = makeTestDevice(L"8448");
    ASSERT_NE(device, nullptr);
    // Value 7 is offered by variant 2 but not by variant 1, so storing it before the swap shows
    // what happens to a value whose option disappears.
    for (int channel = 0; channel < 4; ++channel)
        device->getSettingsList(T::InputChannel, {-1, -1, channel})->setInt(3, 7);

    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 2));  // a fresh device holds variant 2
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        const HBSettingsList& list = *device->getSettingsList(T::InputChannel, {-1, -1, channel});
        EXPECT_EQ(optionValues(list, 3), (std::vector<int>{0, 1}));
        EXPECT_EQ(list.getLabel(3), L"Button Function");
        EXPECT_EQ(list.getOptionText(3, 0), L"Talk");
        EXPECT_EQ(list.getOptionText(3, 1), L"Talk with 18 kHz Tone");
        EXPECT_EQ(list.getInt(3), 7);  // no longer offered, but kept
    }
    // False means that nothing was changed, here because variant 1 is already in place.
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 3));  // no such variant: nothing changes
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));  // no such operation

    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        const HBSettingsList& list = *device->getSettingsList(T::InputChannel, {-1, -1, channel});
        EXPECT_EQ(optionValues(list, 3), (std::vector<int>{0, 1, 7, 2}));
        EXPECT_EQ(list.getLabel(3), L"Channel Function");
        // The 7 stored at the start survived both swaps, so its text returns with its option. Had
        // the swap to variant 1 reset it, this would show another text.
        EXPECT_EQ(list.getText(3), L"18 kHz Tone");
    }
}

TEST(M8448, RemoteControlsOfferTheSameLabelledOptions) {
    DevicePtr device = makeTestDevice(L"8448");
    ASSERT_NE(device, nullptr);
    const HBSettingsList& system = *device->getSettingsList(T::System, {});
    for (int id : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "setting " << id);
        EXPECT_EQ(system.getOptionText(id, 5), L"Aux");
        // Parsing ignores case and returns the option's value, 19, not its position, 5.
        EXPECT_EQ(system.parseText(id, "aux"), 19);
    }
    EXPECT_EQ(system.getText(4), L"High");  // two options: the two-level texts
    EXPECT_EQ(system.getText(1), L"Global Kill Command");
    // The default 255 is the last of the six options, at position 5, and reads as a text instead
    // of a number.
    EXPECT_EQ(device->getSettingsList(T::Headphone, {})->getText(25), L"Full Mute");
}

}  // namespace
