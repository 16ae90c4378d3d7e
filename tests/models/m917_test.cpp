#include "models/m917.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>

#include "models/m917_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m917 = {
    L"917", &typeid(M917), {0, 0, 0}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m917/", 0, false, true,
    {
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1, 2}, 1},
            {1, 0x1, {10, 15, 20, 25, 255}, 20},
            {2, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M917, BuildsItsListAndAnswersItsConstants) {
    expectModel(m917);
}

TEST(M917, OptionsAreTheFieldSoLaterBitsShow) {
    DevicePtr device = makeTestDevice(L"917");
    ASSERT_NE(device, nullptr);
    device->options |= 0x20;
    EXPECT_EQ(device->getOptions(), 0x138u);
}

// The list of a new M917.
struct M917SettingsTest : testing::Test {
    void SetUp() override {
        device = makeTestDevice(L"917");
        ASSERT_NE(device, nullptr);
        list = device->getSettingsList(T::DeviceSpecific, {});
        ASSERT_NE(list, nullptr);
        ASSERT_NE(dynamic_cast<M917Settings*>(list), nullptr);
    }
    DevicePtr device;
    HBSettingsList* list = nullptr;
};

TEST_F(M917SettingsTest, KeysAndTypeName) {
    EXPECT_EQ(list->getTypeName(), L"device_specific");
    const std::pair<int, const wchar_t*> keys[] = {
        {0, L"input_button"}, {1, L"output_dim"}, {2, L"out_ch34_mode"}, {3, L""}};
    for (const auto& [id, key] : keys) {
        EXPECT_EQ(list->getSettingKey(id), key) << id;
        EXPECT_EQ(list->getSettingName(id), L"") << id;
        EXPECT_EQ(list->getAttributeCount(id), 0) << id;
    }
}

TEST_F(M917SettingsTest, OptionTextsAndParsingBothWays) {
    struct Case {
        int id;
        int index;            // option position
        const wchar_t* text;  // its text
        const char* parsed;   // a text to parse
        int value;            // what it parses to
    };
    const Case cases[] = {
        {0, 0, L"A Only", "a only", 0},
        {0, 2, L"A And/Or B", "A Or B", 1},
        {1, 2, L"20 dB", "25 dB", 25},
        {1, 4, L"Full Mute", "full mute", 255},
        {1, 0, L"10 dB", "Off", 254},
        {2, 0, L"Always Active", "Always Active", 0},
        {2, 1, L"Active when Output Button Active\t", "active when output button active\t", 1},
        {2, 1, L"Active when Output Button Active\t", "A Only", -1},  // only the output modes
        {2, 1, L"Active when Output Button Active\t", "Active when Output Button Active", -1},
        {0, 3, L"", "Always Active", -1},  // no option 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "setting " << c.id << " option " << c.index << " text " << c.parsed);
        EXPECT_EQ(list->getOptionText(c.id, c.index), c.text);
        EXPECT_EQ(list->parseText(c.id, c.parsed), c.value);
    }
    EXPECT_EQ(list->getOptionText(3, 0), L"");  // no id 3
    EXPECT_EQ(list->parseText(3, "20"), -1);
    EXPECT_EQ(list->tryParseText(0, "B Only"), std::nullopt);
}

TEST_F(M917SettingsTest, CurrentValueTexts) {
    EXPECT_EQ(list->getText(0), L"A Or B");
    EXPECT_EQ(list->getText(1), L"20 dB");
    EXPECT_EQ(list->getText(2), L"Always Active");
    list->setInt(1, 255);
    EXPECT_EQ(list->getText(1), L"Full Mute");
}

}  // namespace
