#pragma once

// Helpers for the tests of the settings list classes.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/setting_record.h"
#include "settings/settings_list.h"

// Fills a list with one free-value record (one option, no option values, no labels) for each
// of ids first to last, so that each setting's text follows its current value.
template <class List>
void loadFreeValues(List& list, int first, int last, std::int32_t messageId) {
    std::vector<SettingRecord> records;
    for (int id = first; id <= last; ++id) {
        records.emplace_back(messageId, id, 0x8, 0.0, 0.0, -1, -1, 0, 0, L"", 1, nullptr, nullptr,
                             L"", "");
    }
    list.load(static_cast<int>(records.size()), records.data());
}

// getText of a setting after its value is set.
struct ValueTextCase {
    int id;
    int value;
    const wchar_t* expected;
};

inline void expectValueTexts(HBSettingsList& list, std::span<const ValueTextCase> cases) {
    for (const ValueTextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value);
        list.setInt(c.id, c.value);
        EXPECT_EQ(list.getText(c.id), c.expected);
    }
}

// parseText of a text.
struct ParseCase {
    int id;
    const char* text;
    int expected;
};

inline void expectParsedValues(const HBSettingsList& list, std::span<const ParseCase> cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " text " << c.text);
        EXPECT_EQ(list.parseText(c.id, c.text), c.expected);
    }
}

// XML key and display name of a setting; `attributes` the number of its XML attributes.
struct NamingCase {
    int id;
    const wchar_t* key;
    const wchar_t* name;
    int attributes = 0;
};

inline void expectNaming(const HBSettingsList& list, std::span<const NamingCase> cases) {
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id);
        EXPECT_EQ(list.getSettingKey(c.id), c.key);
        EXPECT_EQ(list.getSettingName(c.id), c.name);
        EXPECT_EQ(list.getAttributeCount(c.id), c.attributes);
    }
}

// Settings 0 to 15 of the headphone and button lists: one element name, the display name
// prefix and channel number, and the one attribute "channel" = id + 1.
inline void expectPerChannelSettings(const HBSettingsList& list, const wchar_t* key,
                                     const std::wstring& namePrefix) {
    for (int id = 0; id < 16; ++id) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        EXPECT_EQ(list.getSettingKey(id), key);
        EXPECT_EQ(list.getSettingName(id), namePrefix + std::to_wstring(id + 1));
        EXPECT_EQ(list.getAttributeCount(id), 1);
        EXPECT_EQ(list.getAttributeName(id, 0), L"channel");
        EXPECT_EQ(list.getAttributeValue(id, 0), id + 1);
        EXPECT_EQ(list.getAttributeName(id, 1), L"");
        EXPECT_EQ(list.getAttributeValue(id, 1), 0);
    }
}
