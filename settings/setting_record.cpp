/*
 * Builds and copies setting records. The copy operations are written by hand because std::atomic
 * cannot be copied, and a list needs copies of the static table rows and hands out copies of its
 * own records.
 */
#include "settings/setting_record.h"

#include <utility>

SettingRecord::SettingRecord(std::int32_t messageId, std::int32_t id, std::int32_t kind,
                             double start, double step, std::int32_t engine, std::int32_t group,
                             std::int32_t channel, std::int32_t value, std::wstring text,
                             std::int32_t optionCount, const std::int32_t* optionValues,
                             OptionLabels optionLabels, std::wstring label, std::string apiPath)
    : messageId(messageId),
      id(id),
      kind(kind),
      start(start),
      step(step),
      engine(engine),
      group(group),
      channel(channel),
      value(value),
      text(std::move(text)),
      optionCount(optionCount),
      optionValues(optionValues),
      optionLabels(optionLabels),
      label(std::move(label)),
      apiPath(std::move(apiPath)) {}

// Field by field: texts by value, arrays by pointer, the atomic value by its current value.
SettingRecord::SettingRecord(const SettingRecord& other) {
    *this = other;
}

// A field added to the record must be added here too, since the copy constructor also relies on
// this assignment; a forgotten field would silently keep its old or default value.
SettingRecord& SettingRecord::operator=(const SettingRecord& other) {
    if (this != &other) {
        messageId = other.messageId;
        id = other.id;
        kind = other.kind;
        start = other.start;
        step = other.step;
        engine = other.engine;
        group = other.group;
        channel = other.channel;
        // Only this load and store are atomic. The copy as a whole is not, so the caller must
        // guard the other fields.
        value.store(other.value.load());
        text = other.text;
        optionCount = other.optionCount;
        optionValues = other.optionValues;
        optionLabels = other.optionLabels;
        label = other.label;
        apiPath = other.apiPath;
    }
    return *this;
}
