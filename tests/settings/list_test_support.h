#pragma once

// Helpers for the tests of the settings list classes: lists filled with one record per setting,
// tables of expected texts, parses and names, and the round trip of a setting's text through
// tryParseText (how a configuration file is saved and read back).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "settings/setting_record.h"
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
inline void fillList(HBSettingsList& list, std::span<const TestSetting> settings,
                     std::int32_t messageId = kNoMessageId) {
    std::vector<SettingRecord> records;
    for (const TestSetting& s : settings) {
        const std::int32_t value = s.optionValues != nullptr ? s.optionValues[0] : 0;
        records.emplace_back(messageId, s.id, s.kind, 0.0, 0.0, -1, -1, -1, value, L"",
                             s.optionCount, s.optionValues, nullptr, L"", "");
    }
    list.load(static_cast<int>(records.size()), records.data());
}

// Fills a list with one free 4-byte signed value for each of ids first to last, so that each
// setting's text follows its current value.
inline void loadFreeValues(HBSettingsList& list, int first, int last, std::int32_t messageId) {
    std::vector<TestSetting> settings;
    for (int id = first; id <= last; ++id)
        settings.push_back({id, 1, nullptr, 0x8});
    fillList(list, settings, messageId);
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

// getOptionText of a setting at an option position.
struct OptionTextCase {
    int id;
    int index;
    const wchar_t* expected;
};

inline void expectOptionTexts(const HBSettingsList& list, std::span<const OptionTextCase> cases) {
    for (const OptionTextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " index " << c.index);
        EXPECT_EQ(list.getOptionText(c.id, c.index), c.expected);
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

// Settings 0 to keys.size() - 1 carry these XML keys and no display names; the next id has no
// key.
inline void expectKeysWithoutNames(const HBSettingsList& list,
                                   std::span<const wchar_t* const> keys) {
    const int count = static_cast<int>(keys.size());
    for (int id = 0; id < count; ++id) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        EXPECT_EQ(list.getSettingKey(id), keys[id]);
        EXPECT_EQ(list.getSettingName(id), L"");
    }
    EXPECT_EQ(list.getSettingKey(count), L"");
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

// The text a configuration file stores for the setting's current value (never empty), read
// back as the loader reads it.
inline std::optional<int> readBackText(const HBSettingsList& list, int id) {
    const std::wstring text = list.getText(id);
    SCOPED_TRACE(testing::Message() << "id " << id << " text \"" << toUtf8(text) << "\"");
    EXPECT_FALSE(text.empty());
    return list.tryParseText(id, toUtf8(text));
}

// For every option of every setting of the list, except the ids in `exceptions`: the text shown
// for the option reads back as the option's value.
inline void expectOptionsRoundTrip(HBSettingsList& list, std::initializer_list<int> exceptions) {
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        if (std::find(exceptions.begin(), exceptions.end(), id) != exceptions.end()) continue;
        for (int option = 0; option < list.getOptionCount(id); ++option) {
            SCOPED_TRACE(testing::Message() << "option " << option);
            list.setOptionIndex(id, option);
            EXPECT_EQ(readBackText(list, id), list.getInt(id));
        }
    }
}

// A free-value setting shown by a label table with `count` entries (values 0 .. count - 1).
struct LabelledSetting {
    int id;
    int count;
};

// A free-value setting shown by a number or word rule, with values worth a round trip.
struct ValuedSetting {
    int id;
    std::initializer_list<int> values;
};

// For free-value settings: every labelled value and every listed value reads back as itself;
// one past a label table there is no text (never a read beyond the table).
inline void expectValuesRoundTrip(HBSettingsList& list,
                                  std::initializer_list<LabelledSetting> labelled,
                                  std::initializer_list<ValuedSetting> valued) {
    const auto expectReadsBack = [&list](int id, int value) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        list.setInt(id, value);
        EXPECT_EQ(readBackText(list, id), value);
    };
    for (const LabelledSetting& setting : labelled) {
        for (int value = 0; value < setting.count; ++value)
            expectReadsBack(setting.id, value);
        list.setInt(setting.id, setting.count);
        EXPECT_EQ(list.getText(setting.id), L"") << "id " << setting.id;
    }
    for (const ValuedSetting& setting : valued) {
        for (int value : setting.values)
            expectReadsBack(setting.id, value);
    }
}
