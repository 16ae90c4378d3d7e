/*
 * Tests the shared label lookups and four smaller list classes: local, task, notification and
 * device info settings. Each list is loaded from its production table, so the tests pin the table
 * contents together with the class's naming, text and parsing rules. The classes differ in what
 * they do with a value or text they do not know, and these differences are the main thing to keep
 * when changing them.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/device_base_tables.h"
#include "settings/device_info_settings.h"
#include "settings/label_tables.h"
#include "settings/local_settings.h"
#include "settings/notification_settings.h"
#include "settings/task_settings.h"
#include "tests/settings/list_test_support.h"

namespace {

TEST(LabelTables, LookupsStayInsideTheirTables) {
    EXPECT_EQ(labelAt(offOnLabels, 1), L"On");
    EXPECT_EQ(labelAt(offOnLabels, 2), L"");  // beyond the table: empty, never a read past it
    EXPECT_EQ(labelAt(offOnLabels, -1), L"");
    EXPECT_EQ(findLabelIndex("left AND right", leftRightBothLabels), 2);
    EXPECT_EQ(findLabelIndex("Up", leftRightBothLabels), -1);
    // A count of 0 hides even the entry at index 0, which would otherwise match; a null table
    // gives -1 whatever the count.
    EXPECT_EQ(findLabelIndex("Off", offOnLabels, 0), -1);
    EXPECT_EQ(findLabelIndex("Off", nullptr, 2), -1);
    // Only ASCII letters fold: other characters must match exactly.
    const wchar_t* const accented[] = {L"\u00e9t\u00e9"};
    // The plain T folds to t while the two accented bytes match as they are; the next line uses
    // the capital accented letter, which is not folded.
    EXPECT_EQ(findLabelIndex("\xC3\xA9T\xC3\xA9", accented), 0);
    EXPECT_EQ(findLabelIndex("\xC3\x89T\xC3\x89", accented), -1);
}

class LocalSettingsTest : public testing::Test {
protected:
    void SetUp() override { list.load(kLocalSettingCount, localSettingsTable); }
    HBLocalSettings list;
};

// An id without a record gives an empty key, and an option position past the last one gives an
// empty text. A current value that matches no option behaves differently and falls back to
// position 0, as the last step shows.
TEST_F(LocalSettingsTest, NamesAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"local");
    EXPECT_EQ(list.getSettingKey(0), L"device_status");
    EXPECT_EQ(list.getSettingKey(3), L"vv_device_status");
    EXPECT_EQ(list.getSettingKey(4), L"");  // an id the list does not hold
    EXPECT_EQ(list.getSettingName(0), L"");
    EXPECT_EQ(list.getOptionText(3, 3), L"Update Device");
    EXPECT_EQ(list.getOptionText(1, 4), L"");  // no such option position
    list.setInt(1, 2);
    EXPECT_EQ(list.getText(1), L"Subscribing");
    list.setInt(2, 7);  // not an option: the text of option position 0
    EXPECT_EQ(list.getText(2), L"Offline");
}

TEST_F(LocalSettingsTest, ParsesLabels) {
    // Two different misses give -1: setting 3 exists but has no such label, while setting 4 has no
    // record although its text is a label of setting 2.
    const ParseCase cases[] = {
        {0, "connecting", 2},    {1, "FAILED", 3},   {2, "Online", 1},
        {3, "update device", 3}, {3, "Unknown", -1}, {4, "Online", -1},
    };
    expectParsedValues(list, cases);
    EXPECT_EQ(list.tryParseText(3, "Unknown"), std::nullopt);
}

// Setting 1 has a record, yet its option text is empty and parsing gives -1, because the labels
// belong to setting 2 alone.
TEST(TaskSettings, OnlySettingTwoHasLabels) {
    HBTaskSettings list;
    list.load(kTaskCommandCount, taskCommandTable);
    EXPECT_EQ(list.getTypeName(), L"task");
    EXPECT_EQ(list.getOptionText(2, 1), L"On");
    list.setInt(2, 1);
    EXPECT_EQ(list.getText(2), L"On");
    EXPECT_EQ(list.getOptionText(1, 0), L"");
    EXPECT_EQ(list.parseText(2, "off"), 0);
    EXPECT_EQ(list.parseText(1, "off"), -1);
    EXPECT_EQ(list.getSettingKey(2), L"");
}

TEST(TaskSettings, CommandTable) {
    EXPECT_EQ(taskCommandTable[1].messageId, 35);
    EXPECT_EQ(taskCommandTable[1].id, 1);
    EXPECT_EQ(taskCommandTable[1].optionCount, 1);
    // The next line reads through this pointer, so the test has to stop here if it is null.
    ASSERT_NE(taskCommandTable[1].optionValues, nullptr);
    EXPECT_EQ(taskCommandTable[1].optionValues[0], 0);
    EXPECT_EQ(taskCommandTable[0].optionValues, nullptr);
    EXPECT_EQ(taskCommandTable[2].optionCount, 2);
    EXPECT_EQ(taskCommandTable[2].channel, -1);
}

class NotificationSettingsTest : public testing::Test {
protected:
    void SetUp() override { list.load(kNotificationSettingCount, notificationSettingsTable); }
    HBNotificationSettings list;
};

// The type name is the same as that of HBTaskSettings, so it does not tell the two classes apart.
// Setting 0 maps its current value straight to a text: 0 gives Success, 1 gives Failure, and 9
// gives nothing rather than falling back to the first text.
TEST_F(NotificationSettingsTest, Texts) {
    EXPECT_EQ(list.getTypeName(), L"task");
    list.setInt(1, 3);
    EXPECT_EQ(list.getText(1), L"No Files Found");
    // Setting 0 has no option values; its text follows its current value.
    EXPECT_EQ(list.getText(0), L"Success");
    list.setInt(0, 1);
    EXPECT_EQ(list.getText(0), L"Failure");
    list.setInt(0, 9);
    EXPECT_EQ(list.getText(0), L"");  // a value the table has no text for
}

TEST_F(NotificationSettingsTest, ParsesLabels) {
    EXPECT_EQ(list.parseText(1, "nO fILES fOUND"), 3);
    EXPECT_EQ(list.parseText(1, "Lost"), -1);
    EXPECT_EQ(list.parseText(0, "failure"), 1);
    EXPECT_EQ(list.parseText(2, "Success"), -1);
}

class DeviceInfoSettingsTest : public testing::Test {
protected:
    void SetUp() override { list.load(kDeviceInfoSettingCount, deviceInfoSettingsTable); }
    HBDeviceInfoSettings list;
};

// Ids run from 0 to 11 and have display names but no XML keys. An entry shows either the text
// stored with setText or, for a number set with setInt, its digits.
TEST_F(DeviceInfoSettingsTest, NamesAndTexts) {
    EXPECT_EQ(list.getTypeName(), L"deviceinfo");
    EXPECT_EQ(list.getSettingName(0), L"Firmware Version MCU 1");
    EXPECT_EQ(list.getSettingName(11), L"Network Port");
    EXPECT_EQ(list.getSettingName(12), L"");
    EXPECT_EQ(list.getSettingKey(0), L"");
    EXPECT_EQ(list.getText(11), L"80");  // Network Port starts at 80
    list.setText(0, L"2.05");
    EXPECT_EQ(list.getText(0), L"2.05");
    list.setInt(3, 1234);
    EXPECT_EQ(list.getText(3), L"1234");
}

// Parsing does not read the text for a setting the list holds: even 8080 for the port gives 0.
// Only an id without a record, such as 12, is reported as -1 or nullopt.
TEST_F(DeviceInfoSettingsTest, ParsesToZero) {
    EXPECT_EQ(list.parseText(11, "8080"), 0);
    EXPECT_EQ(list.parseText(0, "anything"), 0);
    EXPECT_EQ(list.parseText(12, "1"), -1);
    EXPECT_EQ(list.tryParseText(12, "1"), std::nullopt);
}

}  // namespace
