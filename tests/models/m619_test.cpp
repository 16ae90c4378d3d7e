/*
 * Covers models 619 and 619A together, because their expected tables share several pieces. Both
 * are built and compared with their tables; then 619 is taken through a series of firmware
 * versions and 619A has the texts, keys and parsing of its audio matrix checked.
 */
#include "models/m619.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "models/m619a.h"
#include "models/m619a_settings.h"
#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ListExpectation micPre0 = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
    {1, 0x5, {24, 30, 36, 42, 48}, 36},
    {2, 0x1, {0, 5}, 0},
}};
// The second mic-pre list is the line input: it has setting 7, running down from 12 to -3, in
// place of settings 1 and 2 of the first list.
const ListExpectation micPre1 = {T::MicPre, 1, 1, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
    {7, 0x5, {12, 9, 6, 3, 0, -3}, 0},
}};
// Used by both tables, so an edit here changes what is expected of 619 and 619A alike.
const ListExpectation buttons = {T::Buttons, 0, -1, {
    {16, 0x1, {0, 1, 2, 3, 9, 11}, 0},
    {17, 0x1, {1, 2, 3, 4}, 1},
}};
const RecordExpectation sidetoneMode = {18, 0x1, {1, 2, 3}, 1, {L"Main Active", L"Talkback Active", L"Main or Talkback Active"}};

// Objects in one source file are initialised in the order they are defined, so the shared pieces
// must stay above the two tables that copy them.
const ModelExpectation m619 = {
    L"619", &typeid(M619), {0, 2, 2}, 0x0, kBaseVersion, kBaseVersion, {1, 4, L"1.4"}, L"m619/", 5, false, false,
    {
        micPre0,
        micPre1,
        {T::Headphone, 0, -1, {
            {22, 0x1, {0, 1, 2}, 0},
            {24, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
            sidetoneMode,
            {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
            {26, 0x1, {5, 4, 3, 2, 1, 0}, 0},
        }},
        buttons,
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {4, 0x1, {1, 0}, 1},
            {8, 0x1, {0, 1, 2, 3}, 3},
        }},
    },
};

// Besides the shared pieces, this model has system setting 60 and a device-specific list that 619
// lacks, and it keeps only the sidetone mode of the 619 headphone settings.
const ModelExpectation m619a = {
    L"619A", &typeid(M619A), {0, 2, 1}, 0x918, kBaseVersion, kBaseVersion, kNoSetAll, L"m619a/", 5, false, true,
    {
        micPre0,
        micPre1,
        {T::Headphone, 0, -1, {
            sidetoneMode,
            {29, 0x1, {0, 1, 3, 5}, 3},
        }},
        buttons,
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {4, 0x1, {1, 0}, 1},
            {8, 0x1, {0, 1, 2, 3}, 3},
            {60, 0x1, {0, 1}, 0},
        }},
        {T::DeviceSpecific, 0, -1, {
            {0, 0x1, {0, 1, 2}, 2},
            {1, 0x1, {0, 1}, 0},
            {2, 0x1, {0}, 0},
            {3, 0x1, {0, 1, 2}, 2},
            {4, 0x1, {0, 1, 2}, 1},
            {5, 0x1, {0, 1, 2}, 1},
            {6, 0x1, {0, 1, 2}, 1},
            {7, 0x1, {0, 1, 2}, 0},
        }},
    },
};
// clang-format on

TEST(M619, BuildsItsListsAndAnswersItsConstants) {
    expectModel(m619);
    expectModel(m619a);
}

TEST(M619, SetAllFromFirmwareOnePointFourAndNeverCleared) {
    DevicePtr device = makeTestDevice(L"619");
    ASSERT_NE(device, nullptr);
    onFirmwareVersion(*device, 1, 3, 65535);
    EXPECT_FALSE(device->useSetAll);
    onFirmwareVersion(*device, 1, 4, 0);
    EXPECT_TRUE(device->useSetAll);
    onFirmwareVersion(*device, 1, 3, 0);
    EXPECT_TRUE(device->useSetAll);
    EXPECT_FALSE(device->legacyMicPre);
}

TEST(M619, LineInputHasNoMicGain) {
    DevicePtr device = makeTestDevice(L"619");
    ASSERT_NE(device, nullptr);
    const HBSettingsList* line = device->getSettingsList(T::MicPre, {-1, -1, 1});
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->hasSetting(1));
    // Position 5 of {12, 9, 6, 3, 0, -3} is the last option; its sign must survive.
    EXPECT_EQ(line->getOptionValue(7, 5), -3);
}

TEST(M619A, AudioMatrixTexts) {
    DevicePtr device = makeTestDevice(L"619A");
    ASSERT_NE(device, nullptr);
    const HBSettingsList* matrix = device->getSettingsList(T::DeviceSpecific, {});
    ASSERT_NE(matrix, nullptr);
    EXPECT_NE(dynamic_cast<const M619ASettings*>(matrix), nullptr);
    EXPECT_EQ(matrix->getTypeName(), L"device_specific");

    const std::vector<OptionTextCase> texts = {
        {0, 2, L"Stereo Line In"},
        {1, 1, L"Dante 3/4"},
        {2, 0, L"Headset Mic"},
        {2, 1, L""},  // the only option is value 0
        {3, 2, L"White (Internally Generated)"},
        {5, 2, L"Headphones"},
        {7, 0, L"None"},
        {8, 0, L""},
    };
    expectOptionTexts(*matrix, texts);
    // getText shows the current value, here still the default: 2 for setting 0 and 1 for setting
    // 4.
    EXPECT_EQ(matrix->getText(0), L"Stereo Line In");
    EXPECT_EQ(matrix->getText(4), L"Headset");

    // A text counts only if the setting itself offers it: "Stereo Line In" belongs to setting 0
    // and gives -1 for setting 1, just as setting 2 refuses "Dante 1/2". Case is ignored, and an
    // unknown setting such as 8 gives -1.
    const std::vector<ParseCase> parses = {
        {5, "Headphones", 2}, {0, "None", -1},           {2, "headset mic", 0},
        {2, "Dante 1/2", -1}, {1, "Stereo Line In", -1}, {3, "WHITE (INTERNALLY GENERATED)", 2},
        {8, "None", -1},
    };
    expectParsedValues(*matrix, parses);

    EXPECT_EQ(matrix->getSettingKey(0), L"game_audio_src");
    EXPECT_EQ(matrix->getSettingKey(7), L"noise_dest");
    EXPECT_EQ(matrix->getSettingKey(8), L"");
    // This class supplies keys for the matrix settings, yet the name of setting 0 is empty, so
    // code that displays names must cope with that.
    EXPECT_EQ(matrix->getSettingName(0), L"");
}

// Adding 0x40 to 0x918 would give 0x958; the unchanged result shows that this model ignores later
// bits.
TEST(M619A, OptionsStayConstant) {
    EXPECT_EQ(optionsWithBits(L"619A", 0x40), 0x918u);
}

}  // namespace
