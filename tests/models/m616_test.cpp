/*
 * Compares a device built for model 616 with its expected lists and constants, then looks closer
 * at its device-specific list. That list draws on two sources: records supply the settings a
 * device has and their labels, while the list class supplies names, keys and option texts. The
 * tests therefore use it both inside a built device and on its own without records.
 */
#include "models/m616.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "models/m616_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m616 = {
    L"616", &typeid(M616), {0, 1, 1}, 0x848, kBaseVersion, kBaseVersion, kNoSetAll, L"m616/", 48, false, true,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
            {1, 0x5, valueRun(20, 65), 50},
            {2, 0x1, {0, 48}, 0},
        }},
        {T::Headphone, 0, -1, {
            {22, 0x1, {0, 1, 2}, 0},
            {18, 0x1, {1, 2, 3}, 3, {L"Main Active", L"Talkback Active", L"Always Active"}},
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 0},
            {19, 0x1, {0, 40}, 40},
            {27, 0x1, {0, 1}, 1},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 2, 12, 13, 4}, 0, {L"Momentary - Mutes Main Out", L"Latching - Mutes Main Out", L"Momentary - Doesn't Mute Main Out", L"Latching - Doesn't Mute Main Out", L"Disabled"}},
        }},
        {T::System, 0, -1, {
            {10, 0x1, {0, 1}, 1},
            {13, 0x1, {0, 1, 2}, 1},
            {29, 0x1, {0, 1, 2}, 0},
            {21, 0x1, {0, 1, 2, 3, 6, 7}, 0, {L"Velmora On/Off Button", L"Main Output Active", L"GPI 1", L"GPI 2", L"TOX - Headphone Ch1", L"TOX - Headphone Ch2"}},
            {22, 0x1, {0, 1, 2, 3, 6, 7}, 0, {L"Velmora On/Off Button", L"Main Output Active", L"GPI 1", L"GPI 2", L"TOX - Headphone Ch1", L"TOX - Headphone Ch2"}},
            {31, 0x1, {0, 1, 2}, 0},
            {25, 0x1, {0, 1}, 0},
            {26, 0x1, {0, 1}, 0},
        }},
        {T::DeviceSpecific, 0, -1, {
            {11, 0x1, {0, 1}, 0, {}, L"Upside Down Mode"},
        }},
    },
};
// clang-format on

TEST(M616, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m616);
}

// The bits are combined with the model's own: 0x848 with 0x110 added gives 0x958.
TEST(M616, OptionsAreTheFieldSoLaterBitsShow) {
    EXPECT_EQ(optionsWithBits(L"616", 0x110), 0x958u);
}

TEST(M616, InvertedModeIsNamedAndShownByItsClass) {
    DevicePtr device = makeTestDevice(L"616");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(SettingsListType::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    // A plain HBSettingsList would pass the null check too; the cast proves that the device built
    // the class which knows these texts.
    EXPECT_NE(dynamic_cast<M616Settings*>(list), nullptr);
    EXPECT_EQ(list->getTypeName(), L"device_specific");
    // The label comes from the record and the name from the class, so the two may differ, and the
    // key follows neither when the label is reworded.
    EXPECT_EQ(list->getLabel(11), L"Upside Down Mode");
    EXPECT_EQ(list->getSettingKey(11), L"inverted_mode");
    EXPECT_EQ(list->getSettingName(11), L"Inverted Mode");
    EXPECT_EQ(list->getOptionText(11, 0), L"Off");
    EXPECT_EQ(list->getOptionText(11, 1), L"On");
    // Setting 11 has two options, so position 2 is the first one past the end and gives an empty
    // text.
    EXPECT_EQ(list->getOptionText(11, 2), L"");
    EXPECT_EQ(list->getText(11), L"Off");
    list->setInt(11, 1);
    EXPECT_EQ(list->getText(11), L"On");
}

// Parsing ignores case and takes only the option texts: "1" gives -1 although 1 is a valid value.
// Settings 2, 10 and 11 read On and Off, while 0 and 12 accept neither. Names also work without a
// record, but a key needs one, so setting 11 has an empty key here.
TEST(M616, DeviceSpecificClassTexts) {
    M616Settings list;  // names and keys are the class's, parsing is by id
    const std::vector<ParseCase> parses = {
        {11, "on", 1}, {11, "OFF", 0}, {11, "1", -1}, {11, "maybe", -1},
        {2, "On", 1},  {10, "off", 0}, {0, "On", -1}, {12, "On", -1},
    };
    expectParsedValues(list, parses);
    EXPECT_EQ(list.getSettingName(0), L"Master Level");
    EXPECT_EQ(list.getSettingName(9), L"Rx Follows Tx");
    EXPECT_EQ(list.getSettingName(12), L"");
    EXPECT_EQ(list.getSettingKey(11), L"");  // the list holds no record of it
}

}  // namespace
