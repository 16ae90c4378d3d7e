#pragma once

// Test support for the settings list classes: a list filled with one record per setting, and
// the round trip of every option's text through tryParseText.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/text_encoding.h"
#include "settings/settings_list.h"

// Option values 0, 1, 2, ...: the values of a setting whose labels are indexed by value.
inline constexpr std::int32_t kSequentialValues[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                     22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// One setting of a test list. optionCount 1 without option values is a free (typed) value.
struct TestSetting {
    int id;
    int optionCount;
    const std::int32_t* optionValues = kSequentialValues;
    std::int32_t kind = 0x5;  // signed, 1 byte
};

// Fills a list with one record per setting: no option labels (so the class's own tables give
// the texts), the first option value as current value.
inline void fillList(HBSettingsList& list, std::span<const TestSetting> settings) {
    std::vector<SettingRecord> records;
    for (const TestSetting& s : settings) {
        const std::int32_t value = s.optionValues != nullptr ? s.optionValues[0] : 0;
        records.emplace_back(42, s.id, s.kind, 0.0, 0.0, -1, -1, -1, value, L"", s.optionCount,
                             s.optionValues, nullptr, L"", "");
    }
    list.load(static_cast<int>(records.size()), records.data());
}

// For every option of every setting of the list, except the ids in `exceptions`: the text shown
// for the option is not empty and reads back as the option's value (saving and loading a
// configuration keeps the value).
inline void expectOptionsRoundTrip(HBSettingsList& list, std::initializer_list<int> exceptions) {
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        if (std::find(exceptions.begin(), exceptions.end(), id) != exceptions.end()) continue;
        for (int option = 0; option < list.getOptionCount(id); ++option) {
            list.setOptionIndex(id, option);
            const std::wstring text = list.getText(id);
            SCOPED_TRACE(testing::Message() << "id " << id << " option " << option << " text \""
                                            << toUtf8(text) << "\"");
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(list.tryParseText(id, toUtf8(text)), list.getInt(id));
        }
    }
}
