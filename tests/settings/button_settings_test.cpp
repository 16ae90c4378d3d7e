#include "settings/button_settings.h"

#include <gtest/gtest.h>

#include "settings/hb_msg_id.h"
#include "tests/settings/list_test_support.h"

namespace {

class ButtonSettingsTest : public testing::Test {
protected:
    // Ids 0 to 40: the function labels serve every id the list holds, also beyond 22.
    void SetUp() override { loadFreeValues(list, 0, 40, SetButtonSettingsId); }
    HBButtonSettings list;
};

TEST_F(ButtonSettingsTest, ShowsValues) {
    const ValueTextCase cases[] = {
        {0, 0, L"Push to Mute"},
        {16, 9, L"Push to Mute / Tap to Latch"},
        {17, 12, L"Momentary - Doesn't Mute Main Out"},
        {22, 20, L"Button 1 Controls Both"},
        {40, 10, L"Call"},
        {5, 21, L""},  // beyond the table
        {5, -1, L""},
    };
    expectValueTexts(list, cases);
    EXPECT_EQ(list.getOptionText(41, 0), L"");  // an id the list does not hold
}

TEST_F(ButtonSettingsTest, ParsesTexts) {
    const ParseCase cases[] = {
        {0, "push to talk", 1},
        {16, "PUSH TO TALK / TAP TO LATCH WITH CALL", 8},
        {40, "Call", 10},  // the rule does not depend on the id
        {99, "global mic kill", 14},
        {3, "Hold", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(3, "Hold"), std::nullopt);
}

TEST_F(ButtonSettingsTest, KeysNamesAndAttributes) {
    EXPECT_EQ(list.getTypeName(), L"buttons");
    expectPerChannelSettings(list, L"button", L"Button Ch ");
    EXPECT_EQ(list.getAttributeName(3, 1), L"");
    EXPECT_EQ(list.getAttributeName(3, 0), L"channel");
    const NamingCase cases[] = {
        {16, L"main", L"Main"},
        {17, L"talkback1", L"Talk Back 1"},
        {18, L"talkback2", L"talk Back 2"},
        {19, L"talkback3", L"talk Back 3"},
        {20, L"aux1", L"AUX 1"},
        {21, L"aux2", L"AUX 2"},
        {22, L"aux3", L"AUX 3"},
        {23, L"", L""},
        {40, L"", L""},
    };
    expectNaming(list, cases);
    EXPECT_EQ(list.getAttributeValue(16, 0), 0);
    HBButtonSettings empty;
    EXPECT_EQ(empty.getSettingKey(16), L"");
    EXPECT_EQ(empty.getSettingName(16), L"Main");
    EXPECT_EQ(empty.getAttributeName(0, 0), L"channel");
}

TEST_F(ButtonSettingsTest, EveryLabelRoundTrips) {
    expectValuesRoundTrip(
        list, {{0, 21},  {1, 21},  {2, 21},  {3, 21},  {4, 21},  {5, 21},  {6, 21},  {7, 21},
               {8, 21},  {9, 21},  {10, 21}, {11, 21}, {12, 21}, {13, 21}, {14, 21}, {15, 21},
               {16, 21}, {17, 21}, {18, 21}, {19, 21}, {20, 21}, {21, 21}, {22, 21}},
        {});
}

}  // namespace
