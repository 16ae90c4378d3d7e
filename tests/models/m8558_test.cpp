/*
 * Tests the 8558 and KX-9 models against one shared table of four mic-pre lists. Two expectations
 * pair that table with the constants of each model and go through expectModel. Further tests cover
 * the legacy mic-pre flag after a firmware report, the options getter and the option texts.
 */
#include "models/m8558.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

const VersionExpectation v07{0, 7, L"07"};

// clang-format off
// The four lists hold the same records; only the channel field differs.
const std::vector<ListExpectation> micPreLists = listsPerChannel(T::MicPre, 4, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
    {1, 0x5, {0, 10, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58, 61, 64, 67, 70}, 0},
    {2, 0x1, {0, 48}, 0},
    {3, 0x1, {0, 75}, 0},
});

const ModelExpectation m8558 = {
    L"8558", &typeid(M8558), {0, 4, 4}, 0x4, {2, 1, L"2.1"}, v07, kNoSetAll, L"m8558/", 48, false, false,
    micPreLists,
};

// Legacy from the start, whatever its firmware.
const ModelExpectation kx9 = {
    L"KX-9", &typeid(KX9), {0, 4, 4}, 0x2, {1, 1, L"1.1"}, v07, kNoSetAll, L"kx9/", 48, true, false,
    micPreLists,
};
// clang-format on

TEST(M8558, BuildsFourMicPreListsAndAnswersItsConstants) {
    expectModel(m8558);
}

TEST(KX9, IsTheM8558WithItsOwnConstantsAndLegacyFromTheStart) {
    expectModel(kx9);
}

// The major number counts first: 1.0 is not below 0.7, although its minor number 0 is below 7.
TEST(M8558, LegacyMicPreOnlyBelowFirmware07ButKX9Always) {
    // No set-all version: useSetAll stays clear.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"8558", 0, 6, false, true},
        {L"8558", 0, 7, false, false},
        {L"8558", 1, 0, false, false},
        {L"KX-9", 1, 0, false, true},
    };
    expectFirmwareFlags(cases);
}

// 0x110 shares no bit with 0x4 or 0x2, the options of the two models, so a getter that read the
// field would return a changed value.
TEST(M8558, OptionsIgnoreTheOptionsField) {
    for (const wchar_t* model : {L"8558", L"KX-9"}) {
        DevicePtr device = makeTestDevice(model);
        ASSERT_NE(device, nullptr);
        const std::uint32_t before = device->getOptions();
        device->options |= 0x110;
        EXPECT_EQ(device->getOptions(), before);
    }
}

TEST(M8558, GainOptionTextsFollowTheOptionPositions) {
    DevicePtr device = makeTestDevice(L"8558");
    ASSERT_NE(device, nullptr);
    HBSettingsList* micPre = device->getSettingsList(T::MicPre, {-1, -1, 3});
    ASSERT_NE(micPre, nullptr);
    // The second argument is a position, not a value: position 2 of the gain options {0, 10, 19,
    // ...} holds 19, and position 19 is the last, holding 70.
    EXPECT_EQ(micPre->getOptionText(1, 2), L"19 dB");
    EXPECT_EQ(micPre->getOptionText(1, 19), L"70 dB");
    EXPECT_EQ(micPre->getOptionText(3, 1), L"75 Hz");
}

}  // namespace
