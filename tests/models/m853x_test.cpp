/*
 * Checks the 8534A and the 8537, which hold a single list, of status settings. The 8537 expects
 * the same records plus setting 21, so its table is derived from the other one. The text tests
 * store a raw value as the device would report it and read back its wording, using a new device
 * for each case so that no value carries over.
 */
#include "models/m853x.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<RecordExpectation> m8534aStatus = {
    {14, 0x1, {0, 1, 2, 3, 128, 129, 130, 131}, 0},
    {15, 0x1, {0, 1, 2, 3}, 0},
    {16, 0x1, {0, 1, 2}, 0},
    {17, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 7},
    {18, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 4},
    {19, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 4},
    {20, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 4},
};

// Works on a copy, so the 8534A's records stay as they are. It runs while the globals are
// initialized, which is why the records it copies must be defined above the 8537 table.
std::vector<RecordExpectation> m8537Status() {
    std::vector<RecordExpectation> records = m8534aStatus;
    records.push_back({21, 0x1, {0, 1, 2, 3, 4, 5, 6}, 3});
    return records;
}

const ModelExpectation m8534a = {
    L"8534A", &typeid(M8534A), {0, 0, 0}, 0x4D8, kBaseVersion, kBaseVersion, kNoSetAll, L"m8534a/", 0, false, true,
    {{T::Status, 0, -1, m8534aStatus}},
};

const ModelExpectation m8537 = {
    L"8537", &typeid(M8537), {0, 0, 0}, 0x4D8, kBaseVersion, kBaseVersion, kNoSetAll, L"m8537/", 0, false, true,
    {{T::Status, 0, -1, m8537Status()}},
};
// clang-format on

TEST(M853X, MembersBuildTheirStatusListsAndAnswerTheirConstants) {
    expectModel(m8534a);
    expectModel(m8537);
}

TEST(M853X, OptionsIgnoreTheOptionsField) {
    // Bit 0x10 is already set in 0x4D8, so 0x100 is the telling one: a merge would give 0x5D8.
    EXPECT_EQ(optionsWithBits(L"8537", 0x110), 0x4D8u);
}

TEST(M853X, StatusTexts) {
    struct Case {
        const wchar_t* model;
        int id;
        int value;
        const wchar_t* text;
    };
    // Clock sources from 128 up are the sources 0 to 3 with failover active: 131 is 128 + 3, and 3
    // alone is "GNSS".
    const Case cases[] = {
        {L"8537", 14, 129, L"Sync Input (Failover Active)"},
        {L"8537", 14, 3, L"GNSS"},
        {L"8537", 15, 3, L"Locked (Standby)"},
        {L"8537", 16, 2, L"10 MHz"},
        {L"8537", 17, 7, L"Leader"},
        {L"8537", 20, 13, L"Error"},
        {L"8537", 21, 5, L"Antenna Disconnected"},
        {L"8534A", 14, 131, L"GNSS (Failover Active)"},
        {L"8534A", 21, 5, L""},  // the 8534A has no GNSS input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.model))
                                        << " setting " << c.id << " value " << c.value);
        DevicePtr device = makeTestDevice(c.model);
        ASSERT_NE(device, nullptr);
        HBSettingsList* status = device->getSettingsList(T::Status, {});
        ASSERT_NE(status, nullptr);
        // In the last case the list doesn't hold setting 21; the store must do no harm and the
        // text must stay empty.
        status->setInt(c.id, c.value);
        EXPECT_EQ(status->getText(c.id), c.text);
    }
}

TEST(M853X, ClockSourceReadsBackByOptionPosition) {
    DevicePtr device = makeTestDevice(L"8534A");
    ASSERT_NE(device, nullptr);
    HBSettingsList* status = device->getSettingsList(T::Status, {});
    ASSERT_NE(status, nullptr);
    status->setInt(14, 129);
    // The options are 0 to 3 and then 128 to 131, so 129 is at position 5. Using the value as a
    // position would run far past the eight options.
    EXPECT_EQ(status->getOptionIndex(14), 5);
    // Gives the value 130, not its position 6, and ignores case.
    EXPECT_EQ(status->parseText(14, "dante (failover active)"), 130);
    EXPECT_EQ(status->getSettingKey(14), L"current_clock_source");
    EXPECT_FALSE(status->hasSetting(21));
    EXPECT_EQ(status->getInt(21), 0);
}

}  // namespace
