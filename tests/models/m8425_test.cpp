/*
 * Checks the 8425, whose settings are two mic lists and two info lists, one of each for each
 * input. The constants spell out the expected records and go to expectModel in one piece; the last
 * test builds its own device and fetches the lists by input number. Many records hold a free
 * integer instead of a choice from options, and that test follows such integers to their scaled
 * texts and back.
 */
#include "models/m8425.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<RecordExpectation> tedsMicRecords = {
    {0, 0x1, {0, 1, 2, 3}, 1},
    {1, 0x5, {-12, 0, 12, 24}, 0},
    {.id = 2, .kind = 0x1002, .defaultValue = 499, .freeValue = true, .start = 0.1, .step = 0.1},
    {.id = 3, .kind = 0x0, .freeValue = true},
    {.id = 4, .kind = 0x0, .freeValue = true},
    {.id = 5, .kind = 0x0, .freeValue = true},
    {.id = 6, .kind = 0x0, .freeValue = true},
};

// The information of input 0; input 1 differs in its serial number.
std::vector<RecordExpectation> tedsInfoRecords(int serialNumber) {
    // The texts checked below for settings 5 and 6 fit start * (1 + 2 * step) ^ value rather than
    // a straight line: 0.35 * 1.035^191 is about 249.85, and 1e-05 * 1.0002^42591 is about 0.0500,
    // shown in thousandths as 50.0. Setting 10 is linear: 0 + 250 * 1 = 250. A changed default,
    // start or step needs new texts there.
    return {
        {.id = 0, .kind = 0x2, .defaultValue = 82, .freeValue = true},
        {.id = 1, .kind = 0x2, .defaultValue = 121, .freeValue = true},
        {.id = 4, .kind = 0x3, .defaultValue = serialNumber, .freeValue = true},
        {.id = 5, .kind = 0x2102, .defaultValue = 42591, .freeValue = true, .start = 1e-05, .step = 0.0001, .format = L"%.1f"},
        {.id = 6, .kind = 0x2001, .defaultValue = 191, .freeValue = true, .start = 0.35, .step = 0.0175, .format = L"%.2f"},
        {7, 0x1, {0, 1, 2}, 0},
        {8, 0x1, {0, 1, 2, 3}, 0},
        {9, 0x1, {0, 1, 2, 3}, 1},
        {.id = 10, .kind = 0x1001, .defaultValue = 250, .freeValue = true, .start = 0, .step = 1, .format = L"%.0f"},
        {11, 0x1, {0, 1}, 1},
        {.id = 12, .kind = 0x2, .defaultValue = 9873, .freeValue = true},
        {.id = 13, .kind = 0x2, .defaultValue = 365, .freeValue = true},
    };
}

const ModelExpectation m8425 = {
    L"8425", &typeid(M8425), {.inputChannels = 0, .micPreChannels = 0, .meterChannels = 2, .tedsMics = 2, .tedsInfos = 2}, 0x918, kBaseVersion, kBaseVersion, kNoSetAll, L"m8425/", 0, false, true,
    {
        {T::TedsMic, 0, 0, tedsMicRecords},
        {T::TedsMic, 1, 1, tedsMicRecords},
        {T::TedsInfo, 0, 0, tedsInfoRecords(4001234)},
        {T::TedsInfo, 1, 1, tedsInfoRecords(4001235)},
    },
    T::TedsMic,
};
// clang-format on

TEST(M8425, BuildsItsTedsListsAndAnswersItsConstants) {
    expectModel(m8425);
}

TEST(M8425, OptionsStayConstantWhateverTheField) {
    // 0x918 has none of the bits of 0x7, so merging the field in would give 0x91F.
    EXPECT_EQ(optionsWithBits(L"8425", 0x7), 0x918u);
}

TEST(M8425, ScaledTedsValuesShowAndReadTheirTexts) {
    DevicePtr device = makeTestDevice(L"8425");
    ASSERT_NE(device, nullptr);
    for (int input = 0; input < 2; ++input) {
        SCOPED_TRACE(testing::Message() << "input " << input);
        HBSettingsList* mic = device->getSettingsList(T::TedsMic, {-1, -1, input});
        HBSettingsList* info = device->getSettingsList(T::TedsInfo, {-1, -1, input});
        ASSERT_NE(mic, nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getText(5), L"50.0");  // sensitivity, mV/Pa
        EXPECT_EQ(info->getText(6), L"249.85");
        EXPECT_EQ(info->getText(10), L"250");
        // The default 499 scales to 0.1 + 499 * 0.1 = 50.0. Read it before setText below replaces
        // it.
        EXPECT_EQ(mic->getText(2), L"50.0");
        // (50.0 - 0.1) / 0.1 comes out just below 499 and is truncated.
        mic->setText(2, L"50.0");
        EXPECT_EQ(mic->getInt(2), 498);
        // The entered text is kept beside the number: 498 alone would scale to 0.1 + 498 * 0.1 =
        // 49.9.
        EXPECT_EQ(mic->getStoredText(2), L"50.0");
        EXPECT_FALSE(info->hasSetting(2));
        EXPECT_FALSE(info->hasSetting(3));
        EXPECT_EQ(info->getSettingKey(4), L"serial_number");
    }
}

}  // namespace
