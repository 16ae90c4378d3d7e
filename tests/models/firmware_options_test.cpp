/*
 * Exercises the helpers that swap a setting's offered values, option labels and display name,
 * using a list that holds one setting. Each call is judged twice: by its result, true for a change
 * and false for none, and by what the list answers afterwards. The fixture loads the list again
 * for every test, while calls inside one test build on each other, so their order matters.
 */
#include "models/firmware_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/hb_msg_id.h"
#include "settings/settings_list.h"
#include "tests/models/model_expectations.h"

namespace {

// clang-format off
constexpr std::int32_t twoValues[] = {0, 1};
constexpr std::int32_t threeValues[] = {0, 1, 2};
constexpr const wchar_t* offOn[] = {L"Off", L"On"};
constexpr const wchar_t* offOnAgain[] = {L"Off", L"On"};  // the same texts in another array
constexpr const wchar_t* lowHigh[] = {L"Low", L"High"};
constexpr const wchar_t* offOnAuto[] = {L"Off", L"On", L"Auto"};

// {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount, optionValues, optionLabels, label, apiPath}
const SettingRecord table[] = {
    {SetSystemSettingsId, 4, 0x1, 0, 0, -1, -1, -1, 1, L"", 2, twoValues, offOn, L"Name", ""},
};
// clang-format on

// A list of one setting, id 4: values 0 and 1 labelled "Off" and "On", display name "Name",
// current value 1.
struct FirmwareOptionSwaps : testing::Test {
    void SetUp() override { list.load(1, table); }

    // Reads the labels straight from the record at position 0, the only one loaded. A record
    // without a label array gives an empty vector, and optionCount bounds the loop because the
    // array has no end marker.
    std::vector<std::wstring> labels() const {
        std::vector<std::wstring> texts;
        const auto record = list.getRecordAt(0);
        for (int i = 0; record->optionLabels != nullptr && i < record->optionCount; ++i)
            texts.emplace_back(record->optionLabels[i]);
        return texts;
    }

    HBSettingsList list;
};

// Setting 5 is not in the table, so a swap aimed at it must report false and must neither add a
// record nor touch setting 4, which the last three checks confirm.
TEST_F(FirmwareOptionSwaps, NullListAndAbsentSettingChangeNothing) {
    EXPECT_FALSE(swapOptionValues(nullptr, 4, threeValues));
    EXPECT_FALSE(swapOptions(nullptr, 4, threeValues, offOnAuto));
    EXPECT_FALSE(swapOptionsAndLabel(nullptr, 4, threeValues, L"Other", offOnAuto));
    EXPECT_FALSE(swapOptionLabels(nullptr, 4, lowHigh));
    EXPECT_FALSE(swapOptionValues(&list, 5, threeValues));
    EXPECT_FALSE(swapOptions(&list, 5, threeValues, offOnAuto));
    EXPECT_FALSE(swapOptionsAndLabel(&list, 5, threeValues, L"Other", offOnAuto));
    EXPECT_FALSE(swapOptionLabels(&list, 5, lowHigh));
    EXPECT_EQ(optionValues(list, 4), (std::vector<int>{0, 1}));
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L"Off", L"On"}));
    EXPECT_EQ(list.getLabel(4), L"Name");
}

// Labels count as equal by their text, not by their address; comparing pointers would report a
// change here. A display name equal to the present one is no change either.
TEST_F(FirmwareOptionSwaps, SameTextsInAnotherArrayAreNoChange) {
    EXPECT_FALSE(swapOptions(&list, 4, twoValues, offOnAgain));
    EXPECT_FALSE(swapOptionsAndLabel(&list, 4, twoValues, L"Name", offOnAgain));
    EXPECT_FALSE(swapOptionLabels(&list, 4, offOnAgain));
    EXPECT_FALSE(swapOptionValues(&list, 4, twoValues, L"Name"));
}

TEST_F(FirmwareOptionSwaps, SwapOptionsReplacesValuesAndLabelsTogether) {
    EXPECT_TRUE(swapOptions(&list, 4, threeValues, offOnAuto));
    EXPECT_EQ(optionValues(list, 4), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L"Off", L"On", L"Auto"}));
    EXPECT_EQ(list.getLabel(4), L"Name");
    // Only what is offered was replaced: the current value 1 is kept and not reset to the first
    // option.
    EXPECT_EQ(list.getInt(4), 1);
    // Passing null takes the record's own labels away. The values stay the same, so the lost
    // labels alone make this call a change, and repeating it is none.
    EXPECT_TRUE(swapOptions(&list, 4, threeValues, nullptr));  // the list class's texts
    EXPECT_EQ(labels(), std::vector<std::wstring>{});
    EXPECT_FALSE(swapOptions(&list, 4, threeValues, nullptr));
}

// One differing part is enough for true: first the name alone differs, then the labels and values.
// An empty name is stored as a name and does not mean "keep the old one".
TEST_F(FirmwareOptionSwaps, SwapOptionsAndLabelAlsoReplacesTheDisplayName) {
    EXPECT_TRUE(swapOptionsAndLabel(&list, 4, twoValues, L"Other", offOn));  // the name alone
    EXPECT_EQ(list.getLabel(4), L"Other");
    EXPECT_TRUE(swapOptionsAndLabel(&list, 4, twoValues, L"", offOn));  // an empty name too
    EXPECT_EQ(list.getLabel(4), L"");
    EXPECT_TRUE(swapOptionsAndLabel(&list, 4, threeValues, L"", nullptr));
    EXPECT_EQ(optionValues(list, 4), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(labels(), std::vector<std::wstring>{});
}

// The new texts attach to the old values by position, so "Low" now stands for 0 and "High" for 1.
TEST_F(FirmwareOptionSwaps, SwapOptionLabelsKeepsTheValues) {
    EXPECT_TRUE(swapOptionLabels(&list, 4, lowHigh));
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L"Low", L"High"}));
    EXPECT_EQ(optionValues(list, 4), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.getLabel(4), L"Name");
    EXPECT_FALSE(swapOptionLabels(&list, 4, lowHigh));
}

}  // namespace
