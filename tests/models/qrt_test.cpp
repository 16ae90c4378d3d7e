/*
 * Compares the factory's QRT-01 with its table, then checks the texts its lists give for values
 * and option positions, and the values they read back from text. Each test makes its own device,
 * so a value set in one does not reach the next.
 */
#include "models/qrt.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>
#include <vector>

#include "models/model_factory.h"
#include "models/qrt_settings.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation qrt = {
    L"QRT-01", &typeid(QRT), {0, 1, 1}, 0x2, kBaseVersion, kBaseVersion, kNoSetAll, L"qrt/", 0, false, false,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 2},
            {13, 0x5, valueRun({0}, 10, 65), 60},
        }},
        {T::Headphone, 0, -1, {
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 0},
            {16, 0x1, {0, 255}, 0},
        }},
        {T::Buttons, 0, -1, {
            {17, 0x1, {4, 1, 2}, 2},
        }},
        {T::System, 0, -1, {
            {4, 0x1, {1, 0}, 1},
        }},
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1}, 1},
        }},
    },
};
// clang-format on

TEST(QRT, BuildsItsListsAndAnswersItsConstants) {
    // The gain record's valueRun({0}, 10, 65) is 0 followed by 10 to 65, 57 values in all; its
    // default 60 is one of them.
    expectModel(qrt);
}

TEST(QRT, ServesBothCatalogueRowsAndAnyLetterCase) {
    EXPECT_TRUE(hasModelClass(62));
    EXPECT_TRUE(hasModelClass(63));
    DevicePtr device = makeTestDevice(L"qrt-01");
    ASSERT_NE(device, nullptr);
    const HarbrookDevice& made = *device;
    EXPECT_EQ(typeid(made), typeid(QRT));
}

TEST(QRT, ListTextsFromTheListClasses) {
    DevicePtr device = makeTestDevice(L"QRT-01");
    ASSERT_NE(device, nullptr);
    device->options |= 0x20;
    // Unlike a model that passes added bits on, this one still answers 0x2, not 0x22.
    EXPECT_EQ(device->getOptions(), 0x2u);
    HBSettingsList* headphone = device->getSettingsList(T::Headphone, {});
    ASSERT_NE(headphone, nullptr);
    // getOptionText takes a position, getText uses the current value. The options run 5 to 0, so
    // position 0 is value 5, "High", while the default 0 is the last option, "Off".
    EXPECT_EQ(headphone->getOptionText(21, 0), L"High");
    EXPECT_EQ(headphone->getText(21), L"Off");
    headphone->setInt(16, 255);
    EXPECT_EQ(headphone->getText(16), L"High");
    HBSettingsList* buttons = device->getSettingsList(T::Buttons, {});
    ASSERT_NE(buttons, nullptr);
    // The options are 4, 1, 2: the default 2 sits at position 2 and reads "Latching", and position
    // 0 is value 4, "Disabled".
    EXPECT_EQ(buttons->getText(17), L"Latching");
    EXPECT_EQ(buttons->getOptionText(17, 0), L"Disabled");
    HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    // The order is 1, 0, so position 1 is value 0, "Low".
    EXPECT_EQ(system->getText(4), L"High");
    EXPECT_EQ(system->getOptionText(4, 1), L"Low");
    HBSettingsList* micPre = device->getSettingsList(T::MicPre, {-1, -1, 0});
    ASSERT_NE(micPre, nullptr);
    EXPECT_EQ(micPre->getText(0), L"Headset");
    EXPECT_EQ(micPre->getText(13), L"60 dB");
}

TEST(QRT, AutoSubscribeTextsBothWays) {
    DevicePtr device = makeTestDevice(L"QRT-01");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(dynamic_cast<QRTSettings*>(list), nullptr);
    EXPECT_EQ(list->getTypeName(), L"device_specific");
    EXPECT_EQ(list->getSettingKey(0), L"auto_subscribe");
    EXPECT_EQ(list->getSettingKey(1), L"");
    EXPECT_EQ(list->getSettingName(0), L"");
    EXPECT_EQ(list->getAttributeCount(0), 0);
    EXPECT_EQ(list->getText(0), L"On");
    EXPECT_EQ(list->getOptionText(0, 0), L"Off");
    // Position 2 is one past the two options, and setting 1 does not exist; both give an empty
    // text, not an error.
    EXPECT_EQ(list->getOptionText(0, 2), L"");
    EXPECT_EQ(list->getOptionText(1, 0), L"");
    // Case is ignored, but only the option texts are read: "1" is a value, not a text, and gives
    // -1. An unknown id gives -1 for any text tried here.
    expectParsedValues(*list,
                       {{0, "ON", 1}, {0, "off", 0}, {0, "1", -1}, {1, "On", -1}, {1, "0", -1}});
    // Here failure is an empty optional, so it can't be mistaken for a value of -1.
    EXPECT_EQ(list->tryParseText(0, "Yes"), std::nullopt);
}

}  // namespace
