/*
 * Exercises the base settings list: loading records, finding them by id, moving among options,
 * converting between values and texts, and use from two threads. The fixture reloads eight records
 * of differing kinds before each test, so a test may overwrite them freely. Ids start at 1 and
 * positions at 0, so id 2 is at position 1. An absent id gives a default answer instead of an
 * error, and writes to it have no effect.
 */
#include "settings/settings_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>

#include "settings/label_tables.h"

namespace {

// The current value 36 of setting 1 is at position 2, which leaves room to step both ways.
const std::int32_t powerValues[] = {24, 30, 36, 42, 48};
const std::int32_t otherValues[] = {1, 2};
const wchar_t* const modeLabels[] = {L"Slow", L"Fast", L"Auto"};
// Chosen unlike their positions, so a test notices when a position is returned in place of a
// value.
const std::int32_t modeValues[] = {10, 20, 30};
// Scaled settings carry a number format in the place where others carry option labels.
const wchar_t* const format1[] = {L"%.1f"};
const wchar_t* const format2[] = {L"%.2f"};

// clang-format off
const SettingRecord table[] = {
    {18, 1, 0x1, 0, 0, -1, 7, 0, 36, L"", 5, powerValues, nullptr, L"", ""},                  // options without labels
    {18, 2, 0x1, 0, 0, -1, -1, 0, 20, L"", 3, modeValues, modeLabels, L"Mode", "tree.mode"}, // labelled options
    {18, 3, 0x1, 0, 0, -1, -1, 0, 80, L"", 1, nullptr, nullptr, L"", ""},                    // free value
    {18, 4, 0x0, 0, 0, -1, -1, 0, 0, L"Name", 1, nullptr, nullptr, L"", ""},                 // text
    {18, 5, 0x1001, 0.1, 0.1, -1, -1, 0, 4, L"", 1, nullptr, format1, L"", ""},              // linear
    {18, 6, 0x2001, 0.35, 0.0175, -1, -1, 0, 10, L"", 1, nullptr, format2, L"", ""},         // logarithmic
    {18, 7, 0x4001, 0, 0, -1, -1, 0, 0, L"", 2, otherValues, nullptr, L"", ""},              // toggle
    {18, 8, 0x6, 0, 0, -1, -1, 0, -3, L"", 1, nullptr, nullptr, L"", ""},                    // signed 2 bytes
};
// clang-format on

class SettingsListTest : public testing::Test {
protected:
    void SetUp() override { list.load(static_cast<int>(std::size(table)), table); }
    HBSettingsList list;
};

TEST(SettingsListLoad, OverridesChannelAndEngineButNeverGroup) {
    HBSettingsList list;
    list.load(2, table, 1, -1);
    EXPECT_EQ(list.getCount(), 2);
    // Id 1 is recorded with -1, 7 and 0. The channel override 1 replaces the last, while the
    // override -1 leaves the first as it was.
    EXPECT_EQ(list.getKey(1), (SettingsKey{-1, 7, 1}));
    EXPECT_EQ(list.getListChannel(), 1);
    list.load(2, table, -1, 3);
    // The channel is 0 again: each load starts from the table, not from what the previous load
    // left.
    EXPECT_EQ(list.getKey(1), (SettingsKey{3, 7, 0}));
    list.load(0, table);
    EXPECT_EQ(list.getCount(), 0);
}

TEST(SettingsListLoad, CopiesAreIndependentOfTheTable) {
    HBSettingsList list;
    list.load(4, table);
    list.setInt(1, 48);
    list.setText(4, L"Other");
    // The list changed its own copy to 48; the table still holds 36, so one table can serve
    // several lists.
    EXPECT_EQ(table[0].value.load(), 36);
    EXPECT_EQ(table[3].text, L"Name");
}

TEST(SettingsListEmpty, AnswersWithoutRecords) {
    HBSettingsList list;
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.findIndex(0), -1);
    EXPECT_EQ(list.getListChannel(), -1);  // no record to read the channel from
    EXPECT_EQ(list.getIdAt(0), -1);
    EXPECT_FALSE(list.getRecordAt(0).has_value());
}

TEST_F(SettingsListTest, AbsentIdGivesTheDocumentedResults) {
    const int absent = 99;
    EXPECT_EQ(list.findIndex(absent), -1);
    EXPECT_FALSE(list.hasSetting(absent));
    // The defaults are not all zero: an absent id looks like a one-byte value with message id 42.
    // Ask hasSetting when the difference matters.
    EXPECT_EQ(list.getKind(absent), 1);
    EXPECT_FALSE(list.isText(absent));
    EXPECT_EQ(list.getValueSize(absent), 1);
    EXPECT_EQ(list.getMessageId(absent), 42);
    EXPECT_EQ(list.getSettingChannel(absent), 0);
    EXPECT_EQ(list.getOptionCount(absent), 0);
    EXPECT_EQ(list.getInt(absent), 0);
    EXPECT_EQ(list.getText(absent), L"");
    EXPECT_EQ(list.getOptionText(absent, 0), L"");
    EXPECT_EQ(list.getKey(absent), SettingsKey{});
    EXPECT_FALSE(list.stepUp(absent));
    EXPECT_EQ(list.getOptionIndex(absent), 0);
    EXPECT_EQ(list.parseText(absent, " 17 dB"), 17);  // the leading integer
    list.setInt(absent, 5);
    list.setText(absent, L"x");
    // Still eight records: setting an absent id does not add one.
    EXPECT_EQ(list.getCount(), 8);
}

TEST_F(SettingsListTest, KindQueries) {
    EXPECT_EQ(list.getIdAt(1), 2);
    EXPECT_EQ(list.getIdAt(8), -1);
    EXPECT_EQ(list.findIndex(5), 4);
    EXPECT_TRUE(list.isText(4));
    // A text setting has kind 0 and no numeric size, while the kind 0x6 of id 8 means two signed
    // bytes.
    EXPECT_EQ(list.getValueSize(4), 0);
    EXPECT_EQ(list.getValueSize(8), 2);
    EXPECT_TRUE(list.isSigned(8));
    EXPECT_FALSE(list.isSigned(1));
    EXPECT_TRUE(list.isToggle(7));
    EXPECT_TRUE(list.isLinear(5));
    EXPECT_TRUE(list.isLogarithmic(6));
    EXPECT_TRUE(list.isFreeValue(3));
    EXPECT_TRUE(list.isFreeValue(5));  // scaled, though it has a number format
    EXPECT_FALSE(list.isFreeValue(1));
    EXPECT_TRUE(list.hasApiPath(2));
    EXPECT_FALSE(list.hasApiPath(1));
    // The number format of a scaled setting counts as labels here, so true does not prove that
    // there are texts to choose from.
    EXPECT_TRUE(list.hasOptionLabels(5));
    EXPECT_EQ(list.getLabel(2), L"Mode");
    EXPECT_EQ(list.getMessageId(1), 18);
}

TEST_F(SettingsListTest, StepsMoveByOptionPosition) {
    EXPECT_EQ(list.getOptionIndex(1), 2);
    // Moves from position 2 to 3, so 36 becomes 42.
    EXPECT_TRUE(list.stepUp(1));
    EXPECT_EQ(list.getInt(1), 42);
    list.setInt(1, 48);
    // At the last option a step returns false and leaves the value alone; it does not wrap round
    // to 24.
    EXPECT_FALSE(list.stepUp(1));
    EXPECT_EQ(list.getInt(1), 48);
    list.setInt(1, 24);
    EXPECT_FALSE(list.stepDown(1));
    // A value that is not an option counts as position 0.
    list.setInt(1, 33);
    EXPECT_EQ(list.getOptionIndex(1), 0);
    // From 33 the step goes to position 1, value 30, and not to the next larger option 36.
    EXPECT_TRUE(list.stepUp(1));
    EXPECT_EQ(list.getInt(1), 30);
    EXPECT_FALSE(list.stepUp(3));  // a free value has no next option
}

TEST_F(SettingsListTest, OptionIndexAndValue) {
    list.setOptionIndex(1, 4);
    EXPECT_EQ(list.getInt(1), 48);
    list.setOptionIndex(1, 5);  // outside the options: nothing changes
    list.setOptionIndex(1, -1);
    EXPECT_EQ(list.getInt(1), 48);
    list.setOptionIndex(3, 0);  // no option values: nothing changes
    EXPECT_EQ(list.getInt(3), 80);
    EXPECT_EQ(list.getOptionValue(1, 0), 24);
    // The 0 for a position outside the options cannot be told from an option whose value is 0, so
    // check the count first.
    EXPECT_EQ(list.getOptionValue(1, 5), 0);
    EXPECT_EQ(list.getOptionValue(3, 0), 0);
    EXPECT_EQ(list.getOptionIndex(4), 0);  // text setting
}

TEST_F(SettingsListTest, BaseTexts) {
    EXPECT_EQ(list.getText(3), L"80");  // free value, "%d"
    // On a free value without a scale the text is stored as given and not parsed, which is why the
    // number stays 80.
    list.setText(3, L"eighty");
    EXPECT_EQ(list.getText(3), L"eighty");
    EXPECT_EQ(list.getInt(3), 80);
    EXPECT_EQ(list.getText(4), L"Name");
    EXPECT_EQ(list.getText(1), L"36");
    // 0.1 + 4 * 0.1 = 0.5, written with the record's "%.1f".
    EXPECT_EQ(list.getText(5), L"0.5");  // computed afresh from the value
    EXPECT_EQ(list.getText(6), L"0.49");
    EXPECT_EQ(list.getOptionText(2, 1), L"Fast");
    EXPECT_EQ(list.getOptionText(2, 3), L"");
    EXPECT_EQ(list.getOptionText(4, 0), L"Name");
    EXPECT_EQ(list.getOptionText(4, 1), L"");
    // The base class gives no option text without labels, although getText shows the current value
    // as a number.
    EXPECT_EQ(list.getOptionText(1, 0), L"");
}

TEST_F(SettingsListTest, ScaledValuesAndTextsFollowEachOther) {
    list.setInt(5, 4);
    // Setting the number of a scaled setting also renews its stored text, so the two agree.
    EXPECT_EQ(list.getStoredText(5), L"0.5");
    EXPECT_EQ(list.getOptionText(5, 0), L"0.5");  // the stored text
    list.setText(5, L"0.3");
    // (0.3 - 0.1) / 0.1 comes out just below 2 in binary floating point, and truncation makes it
    // 1. The text of 1 is then 0.1 + 0.1 = 0.2.
    EXPECT_EQ(list.getInt(5), 1);              // truncated
    EXPECT_EQ(list.getStoredText(5), L"0.3");  // the very text stored
    EXPECT_EQ(list.getText(5), L"0.2");        // the text of the new value
    list.setText(6, L"0.49");
    // Value 10 is shown as 0.49, yet 0.49 reads back as 9: the shown text is rounded and the way
    // back truncates, so scaled texts need not round-trip.
    EXPECT_EQ(list.getInt(6), 9);
    list.setText(6, L"0");
    // Zero has no finite logarithm, so the result ends at the lowest int32 value.
    EXPECT_EQ(list.getInt(6), std::numeric_limits<std::int32_t>::min());
}

TEST_F(SettingsListTest, ParseTextTellsNoMatchApart) {
    EXPECT_EQ(list.parseText(2, "fAsT"), 20);                 // option value of the label
    EXPECT_EQ(list.parseText(2, "Medium"), 0);                // no label: 0 ...
    EXPECT_EQ(list.tryParseText(2, "Medium"), std::nullopt);  // ... told apart here
    EXPECT_EQ(list.tryParseText(2, "auto"), 30);
    // No labels here, so the leading integer is read, and -1 is an ordinary result. Only
    // tryParseText can report that nothing matched.
    EXPECT_EQ(list.parseText(1, "-1"), -1);  // a real -1
    EXPECT_EQ(list.tryParseText(1, "-1"), -1);
    EXPECT_EQ(list.parseText(1, "x"), 0);  // no digits
}

TEST_F(SettingsListTest, KeysAndOptionReplacement) {
    list.setKey(1, {2, 3, 4});
    EXPECT_EQ(list.getKey(1), (SettingsKey{2, 3, 4}));
    EXPECT_EQ(list.getSettingChannel(1), 4);

    // Static storage keeps the array valid for the fixture's list, which outlives this function
    // body.
    static const std::int32_t newValues[] = {0, 1};
    list.setOptionValues(2, newValues, 2, L"");
    EXPECT_EQ(list.getLabel(2), L"Mode");  // an empty label keeps the old one
    EXPECT_EQ(list.getOptionCount(2), 2);
    list.setOptionsAndLabel(2, newValues, 2, L"", offOnLabels);
    EXPECT_EQ(list.getLabel(2), L"");  // here an empty label clears it
    EXPECT_EQ(list.getOptionText(2, 1), L"On");
    list.setOptionValues(2, modeValues, 3, L"New Mode");
    EXPECT_EQ(list.getLabel(2), L"New Mode");
    // Null labels remove those of the setting, and setOptionLabels can then supply new ones
    // without touching the values.
    list.setOptions(1, newValues, 2, nullptr);
    EXPECT_EQ(list.countOptions(1), 2);
    EXPECT_FALSE(list.hasOptionLabels(1));
    list.setOptionLabels(1, noYesLabels);
    EXPECT_EQ(list.getOptionText(1, 1), L"Yes");
}

TEST_F(SettingsListTest, BaseNamesAreEmpty) {
    // The type name is the one answer here that is not empty or zero; a class such as the
    // microphone list gives its own.
    EXPECT_EQ(list.getTypeName(), L"device_specific");
    EXPECT_EQ(list.getSettingKey(1), L"");
    EXPECT_EQ(list.getSettingName(1), L"");
    EXPECT_EQ(list.getAttributeCount(1), 0);
    EXPECT_EQ(list.getAttributeName(1, 0), L"");
    EXPECT_EQ(list.getAttributeValue(1, 0), 0);
}

TEST_F(SettingsListTest, RecordCopyAtPosition) {
    const std::optional<SettingRecord> record = list.getRecordAt(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->id, 2);
    EXPECT_EQ(record->apiPath, "tree.mode");
    EXPECT_EQ(record->value.load(), 20);
}

// What a user stores comes back as stored, scale text included, even while another thread
// (the receiving one) keeps writing the same setting.
TEST_F(SettingsListTest, StoreReturnsTheRecordAsStored) {
    EXPECT_FALSE(list.storeInt(99, 1).has_value());
    const std::optional<SettingRecord> scaled = list.storeInt(5, 4);
    ASSERT_TRUE(scaled.has_value());
    // The returned record already has the text worked out from the new value, 0.1 + 4 * 0.1 = 0.5.
    EXPECT_EQ(scaled->text, L"0.5");
    const std::optional<SettingRecord> text = list.storeText(4, L"Desk");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->text, L"Desk");

    std::atomic<bool> stop{false};
    // Writes 30 without pause while the loop below stores position 1, value 20.
    std::thread receiver([&] {
        while (!stop) list.setInt(2, 30);
    });
    for (int i = 0; i < 20000; ++i) {
        const std::optional<SettingRecord> stored = list.storeOptionIndex(2, 1);
        ASSERT_TRUE(stored.has_value());
        // Reading the list after the store could find the 30 from the other thread. The returned
        // record must therefore be taken in the same step as the write.
        ASSERT_EQ(stored->value.load(), 20);
    }
    // Has to come before join, which would otherwise wait for a loop that never ends.
    stop = true;
    receiver.join();
}

// A text replaced on one thread while another reads it: every read sees one whole text.
TEST_F(SettingsListTest, TextReplacedWhileReadStaysWhole) {
    const std::wstring shortText = L"short";
    // The lengths differ widely, so a text caught half replaced would equal neither of the two.
    const std::wstring longText(200, L'L');
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            list.setText(4, (i % 2) ? longText : shortText);
        stop = true;
    });
    int reads = 0;
    // The second condition forces at least one read, even if the writer has finished before this
    // loop starts.
    while (!stop || reads == 0) {
        const std::wstring text = list.getText(4);
        // "Name" is the loaded text, seen when a read comes before the first write.
        ASSERT_TRUE(text == shortText || text == longText || text == L"Name");
        ++reads;
    }
    writer.join();
}

}  // namespace
