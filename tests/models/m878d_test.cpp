/*
 * Tests the 878D model: a system list, four output buses whose channel numbers have a gap, and the
 * tally source options that depend on the firmware. expectModel checks a new device. The swap
 * tests then call applyFirmwareOptions on live devices and read the options back, and the last
 * tests cover the bus lookup by channel and the level texts.
 */
#include "models/m878d.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::wstring> tallyLabels = {L"Velmora On/Off Button", L"TOX - Dante Receiver Ch 1", L"TOX - Dante Receiver Ch 2", L"VOX - Dante Receiver Ch 1", L"VOX - Dante Receiver Ch 2"};
// Values and labels pair up by position: 10 is the third source and "Dante Receiver Ch 1" the
// third label. expectRecord wants one label per option, so an entry added here needs one in
// busLabels too.
const std::vector<std::int32_t> busSources = {1, 2, 10, 11, 18, 19, 20};
const std::vector<std::wstring> busLabels = {L"Analog Line Input Ch 1", L"Analog Line Input Ch 2", L"Dante Receiver Ch 1", L"Dante Receiver Ch 2", L"1 kHz Tone", L"18 kHz Tone", L"20 kHz Tone"};

// For buses, position and channel differ from the third on: positions 2 and 3 carry channels 24
// and 25. The list is found by position, and the channel is compared in its records.
const ModelExpectation m878d = {
    L"878D", &typeid(M878D), {0, 0, 0, 4}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m878d/", 0, false, true,
    {
        {T::System, 0, -1, {
            {50, 0x5, {4, -2, -10}, 4},
            {51, 0x5, {4, -2, -10}, 4},
            {21, 0x1, {0, 10, 11, 14, 15}, 10, tallyLabels},
            {22, 0x1, {0, 10, 11, 14, 15}, 11, tallyLabels},
            {25, 0x1, {0, 1}, 0},
            {26, 0x1, {0, 1}, 0},
        }},
        {T::OutputBus, 0, 0, {{0, 0x1, busSources, 10, busLabels}}},
        {T::OutputBus, 1, 1, {{0, 0x1, busSources, 11, busLabels}}},
        {T::OutputBus, 2, 24, {{0, 0x1, busSources, 1, busLabels}}},
        {T::OutputBus, 3, 25, {{0, 0x1, busSources, 2, busLabels}}},
    },
};
// clang-format on

TEST(M878D, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m878d);
}

TEST(M878D, TallySourcesSwapBothWays) {
    DevicePtr device = makeTestDevice(L"878D");
    ASSERT_NE(device, nullptr);
    HBSettingsList& system = *device->getSettingsList(T::System, {});
    // The older set lacks the two VOX sources 14 and 15. The defaults 10 and 11 are in both sets,
    // so they remain valid options after a swap either way.
    const std::vector<int> older = {0, 10, 11};
    const std::vector<int> current = {0, 10, 11, 14, 15};

    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 2));  // a new device holds variant 2
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    for (int id : {21, 22}) {
        SCOPED_TRACE(testing::Message() << "setting " << id);
        EXPECT_EQ(optionValues(system, id), older);
        // Position 2 holds value 11 in both sets, so its text is the same before and after the
        // swap.
        EXPECT_EQ(system.getOptionText(id, 2), L"TOX - Dante Receiver Ch 2");
        EXPECT_EQ(system.getLabel(id), L"");
        EXPECT_EQ(system.getSettingName(id), id == 21 ? L"Tally Source 1" : L"Tally Source 2");
    }
    EXPECT_EQ(system.getInt(21), 10);  // values stay
    EXPECT_EQ(system.getInt(22), 11);
    // Applying the variant that the device already holds returns false, so the result tells
    // whether something changed.
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 3));  // no such variant: nothing changes
    EXPECT_EQ(optionValues(system, 21), older);

    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
    for (int id : {21, 22}) {
        SCOPED_TRACE(testing::Message() << "setting " << id);
        // The way back has to restore values and labels together: position 4 exists again and
        // reads as the label of value 15.
        EXPECT_EQ(optionValues(system, id), current);
        EXPECT_EQ(system.getOptionText(id, 4), L"VOX - Dante Receiver Ch 2");
    }
    // Only option set 1 exists.
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));
}

TEST(M878D, SwapChangesOnlyItsOwnDevice) {
    DevicePtr first = makeTestDevice(L"878D");
    DevicePtr second = makeTestDevice(L"878D");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(applyFirmwareOptions(*first, 1, 1));
    // The first device now offers three sources and the second still five. If the swap wrote to
    // tables shared between devices, both would show three.
    EXPECT_EQ(first->getSettingsList(T::System, {})->getOptionCount(22), 3);
    EXPECT_EQ(second->getSettingsList(T::System, {})->getOptionCount(22), 5);
}

TEST(M878D, BusesAreFoundByTheirChannelFields) {
    DevicePtr device = makeTestDevice(L"878D");
    ASSERT_NE(device, nullptr);
    struct Case {
        int channel;
        int position;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 0, L"Dante Receiver Ch 1"},
        {1, 1, L"Dante Receiver Ch 2"},
        {24, 2, L"Analog Line Input Ch 1"},
        {25, 3, L"Analog Line Input Ch 2"},
        {2, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        // The lookup turns a channel field into a list position, 24 into 2, and gives -1 for a
        // channel without a bus, such as 2.
        EXPECT_EQ(device->findOutputBus(c.channel), c.position);
        if (c.position < 0) continue;
        // The key takes the position found above; channel 24 itself would not select the list.
        HBSettingsList* bus = device->getSettingsList(T::OutputBus, {-1, -1, c.position});
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->getText(0), c.text);
    }
}

TEST(M878D, LineLevelsShowWithASign) {
    DevicePtr device = makeTestDevice(L"878D");
    ASSERT_NE(device, nullptr);
    device->options |= 0x20;
    EXPECT_EQ(device->getOptions(), 0x118u);
    HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    // The plus sign is part of the text for a positive level; position 2 of {4, -2, -10} shows the
    // minus of the value itself.
    EXPECT_EQ(system->getText(50), L"+4 dBu");
    EXPECT_EQ(system->getOptionText(51, 2), L"-10 dBu");
}

}  // namespace
