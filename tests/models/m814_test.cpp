#include "models/m814.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::wstring> talkBackLabels = {L"Momentary - Mutes Main Out", L"Latching - Mutes Main Out", L"Momentary - Doesn't Mute Main Out", L"Latching - Doesn't Mute Main Out", L"Disabled"};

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

// The option values and the option texts of a setting.
std::vector<int> optionValues(const HBSettingsList& list, int id) {
    std::vector<int> values;
    for (int i = 0; i < list.getOptionCount(id); ++i)
        values.push_back(list.getOptionValue(id, i));
    return values;
}
std::vector<std::wstring> optionTexts(const HBSettingsList& list, int id) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.getOptionCount(id); ++i)
        texts.push_back(list.getOptionText(id, i));
    return texts;
}

TEST(M814, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m814);
}

TEST(M814, TalkBackOptionsSwapBothWays) {
    DevicePtr device = makeTestDevice(L"814");
    ASSERT_NE(device, nullptr);
    HBSettingsList& buttons = *device->getSettingsList(T::Buttons, {});
    buttons.setInt(17, 12);

    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 2));  // a fresh device holds variant 2
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_EQ(optionValues(buttons, 17), (std::vector<int>{0, 2}));
    EXPECT_EQ(optionTexts(buttons, 17), (std::vector<std::wstring>{L"Momentary", L"Latching"}));
    EXPECT_EQ(buttons.getInt(17), 12);  // no longer offered, but kept
    EXPECT_EQ(buttons.parseText(17, "latching"), 2);
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 1, 3));  // no such variant: nothing changes
    EXPECT_EQ(buttons.getOptionCount(17), 2);

    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
    EXPECT_EQ(optionValues(buttons, 17), (std::vector<int>{0, 2, 12, 13, 4}));
    EXPECT_EQ(optionTexts(buttons, 17), talkBackLabels);
    EXPECT_EQ(buttons.getText(17), L"Momentary - Doesn't Mute Main Out");
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));  // M814 has only the first operation
}

TEST(M814, LegacyBelowFirmwareTwoPointFour) {
    struct Case {
        int major;
        int minor;
        bool legacy;
    };
    const Case cases[] = {{1, 9, true}, {2, 3, true}, {2, 4, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        DevicePtr device = makeTestDevice(L"814");
        ASSERT_NE(device, nullptr);
        onFirmwareVersion(*device, static_cast<std::uint8_t>(c.major),
                          static_cast<std::uint8_t>(c.minor), 0);
        EXPECT_EQ(device->legacyMicPre.load(), c.legacy);
        EXPECT_FALSE(device->useSetAll);
    }
}

TEST(M814, PhantomPowerIsTheOnValueOfMicPower) {
    DevicePtr device = makeTestDevice(L"814");
    ASSERT_NE(device, nullptr);
    HBSettingsList& micPre = *device->getSettingsList(T::MicPre, {-1, -1, 0});
    EXPECT_EQ(micPre.getOptionValue(2, 1), device->getPhantomPowerValue());
}

}  // namespace
