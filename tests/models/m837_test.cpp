/*
 * Checks the 837, which reuses the M834Settings class with fewer settings and with labels of its
 * own for two of them. The main test shows which rule wins: where a record brings labels, both
 * display and parsing use those, and otherwise the class tables apply. The remaining tests compare
 * the table and confirm that the options are constant.
 */
#include "models/m837.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

#include "models/m834_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m837 = {
    L"837", &typeid(M837), {0, 0, 0}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m837/", 0, false, true,
    {
        {T::DeviceSpecific, 0, -1, {
            {2, 0x1, {0, 4, 1, 5}, 0, {L"Velmora On/Off Button", L"UDP Commands", L"Tone Detect (TOX)", L"Input Audio (Level Meter)"}},
            {6, 0x1, {0, 2, 4, 6}, 0, {L"Follow Source", L"2 Seconds", L"4 Seconds", L"6 Seconds"}},
            {5, 0x1, {2, 1, 0}, 2},
            {7, 0x1, {0, 1, 2, 3}, 0},
            {16, 0x1, {2, 1, 0, 3}, 1},
            {4, 0x3, {}, 255},
            {15, 0x3, {}, 16777215},
        }},
        {T::System, 0, -1, {
            {25, 0x1, {0, 1}, 0},
        }},
        {T::Status, 0, -1, {
            {4, 0x1, {0, 1}, 0},
        }},
    },
};
// clang-format on

TEST(M837, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m837);
}

TEST(M837, OptionsStayConstantWhateverTheField) {
    // Mixing the field in would give 0x91F.
    EXPECT_EQ(optionsWithBits(L"837", 0x807), 0x118u);
}

TEST(M837, CallSourceShowsAndParsesTheRecordsOwnLabels) {
    DevicePtr device = makeTestDevice(L"837");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    EXPECT_NE(dynamic_cast<M834Settings*>(list), nullptr);

    EXPECT_EQ(list->getText(2), L"Velmora On/Off Button");
    // 5 is the fourth value of {0, 4, 1, 5}, so it takes the fourth label.
    list->setInt(2, 5);
    EXPECT_EQ(list->getText(2), L"Input Audio (Level Meter)");
    EXPECT_EQ(list->parseText(2, "Tone Detect (TOX)"), 1);
    EXPECT_EQ(list->parseText(2, "udp commands"), 4);
    // The class's call-source texts are not this model's: no label equals them.
    EXPECT_EQ(list->parseText(2, "Tone Detect Ch1"), 0);
    // parseText returns 0 here, which is also the value of the first label, so only tryParseText
    // reveals that nothing matched.
    EXPECT_EQ(list->tryParseText(2, "Tone Detect Ch1"), std::nullopt);
    EXPECT_EQ(list->getOptionText(6, 0), L"Follow Source");
    EXPECT_EQ(list->parseText(6, "Follow Source"), 0);
    EXPECT_EQ(list->parseText(6, "Follow Call"), 0);  // no label: the base rule's 0

    // The colour defaults 255 and 16777215, shown by the class as six hexadecimal digits.
    EXPECT_EQ(list->getText(4), L"0000ff");
    EXPECT_EQ(list->getText(15), L"ffffff");
    EXPECT_EQ(list->getText(5), L"High");
    EXPECT_EQ(list->getOptionText(16, 3), L"Off");  // mode 2 can be dark ...
    EXPECT_EQ(list->getOptionCount(5), 3);          // ... mode 1 cannot
    EXPECT_EQ(list->getSettingKey(16), L"visual_intensity");
    // Mode attributes depend on the setting id, so 16 belongs to mode 2 here as well.
    EXPECT_EQ(list->getAttributeValue(16, 0), 2);
    // The class knows a key for 12, mode_enable, but gives it only when the list holds the
    // setting.
    EXPECT_EQ(list->getSettingKey(12), L"");  // not held
}

}  // namespace
