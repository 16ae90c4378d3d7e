/*
 * Keeps the setting records of one list and gives access to them by setting id. Most methods find
 * the record first and then take the list's mutex for the fields that can change; ids, kinds and
 * the atomic value are read without it. The set methods change a record in place, while the store
 * methods also return a copy of the result. Texts come from the scale formulas, the option labels
 * or the stored text, and derived classes refine them by overriding the virtual text methods.
 */
#include "settings/settings_list.h"

#include <algorithm>
#include <utility>

#include "settings/label_tables.h"
#include "settings/number_format.h"
#include "settings/scale_text.h"
#include "settings/value_text.h"

namespace {

// Helpers on one record; the caller holds the list's lock.

bool isFreeValueRecord(const SettingRecord& r) {
    // A scaled record may have labels and still be free, because its labels hold the number format
    // rather than option names.
    return r.optionCount == 1 && r.optionValues == nullptr &&
           (isScaledKind(r.kind) || r.optionLabels == nullptr);
}

// Position 0 is also the answer when the value matches no option, so 0 does not prove a match.
// With values {0, 3, 6}, value 6 gives 2 and value 5 gives 0.
int optionIndexOf(const SettingRecord& r) {
    if (r.kind == 0 || isFreeValueRecord(r) || r.optionCount <= 0 || r.optionValues == nullptr) {
        return 0;
    }
    const std::int32_t value = r.value.load();
    for (int i = 0; i < r.optionCount; ++i) {
        if (r.optionValues[i] == value) return i;
    }
    return 0;
}

// The logarithmic flag decides when both scale flags are set.
std::wstring scaleTextOf(const SettingRecord& r) {
    const ScaleParams params = getScaleParams(r);
    return (r.kind & SettingKind::Logarithmic) ? formatLogValue(params) : formatLinearValue(params);
}

bool hasOption(const SettingRecord& r, int index) {
    return r.optionValues != nullptr && index >= 0 && index < r.optionCount;
}

// Keeps the text exactly as given. Only a scaled record derives its value from it: "2.5" with
// start 0 and step 0.5 stores 5. Other kinds keep their old value.
void assignText(SettingRecord& r, std::wstring_view text) {
    r.text = text;
    if (isScaledKind(r.kind)) r.value = scaleValueFromText(text, r.kind, r.start, r.step);
}

void assignScaledInt(SettingRecord& r, int value) {
    // The value must be set first, since scaleTextOf formats the value held in the record.
    r.value = value;
    r.text = scaleTextOf(r);
}

void assignOptionIndex(SettingRecord& r, int index) {
    if (hasOption(r, index)) r.value = r.optionValues[index];
}

// A user's change is made on a copy that then gives the record its value and text: the
// receiving thread writes values without the lock, so the record itself may change between
// the change and a copy taken afterwards.
template <class Change>
std::optional<SettingRecord> storeOnCopy(SettingRecord* r, std::mutex& mutex, Change change) {
    if (r == nullptr) return std::nullopt;
    std::lock_guard lock(mutex);
    SettingRecord stored = *r;
    change(stored);
    // Only value and text go back, so a change made to any other field of the copy would be lost
    // to the list.
    r->value = stored.value.load();
    r->text = stored.text;
    return stored;
}

}  // namespace

// Replaces the whole content, which invalidates record pointers obtained from find before. A
// channel or engine of -1 leaves the numbers of the table rows as they are.
void HBSettingsList::load(int count, const SettingRecord* table, int channel, int engine) {
    std::lock_guard lock(mutex_);
    // Clearing comes before the argument check, so a null table or a count of 0 leaves an empty
    // list rather than the old one.
    records_.clear();
    if (count <= 0 || table == nullptr) return;
    records_.assign(table, table + count);
    for (SettingRecord& r : records_) {
        if (channel != -1) r.channel = channel;
        if (engine != -1) r.engine = engine;
    }
}

std::optional<SettingRecord> HBSettingsList::getRecordAt(int position) const {
    if (position < 0 || position >= getCount()) return std::nullopt;
    std::lock_guard lock(mutex_);
    return records_[static_cast<std::size_t>(position)];
}

std::optional<SettingRecord> HBSettingsList::storeText(int id, std::wstring_view text) {
    return storeOnCopy(find(id), mutex_, [text](SettingRecord& r) { assignText(r, text); });
}

// An unscaled record keeps its stored text; only a scaled one gets a text that matches the new
// value.
std::optional<SettingRecord> HBSettingsList::storeInt(int id, int value) {
    return storeOnCopy(find(id), mutex_, [value](SettingRecord& r) {
        if (isScaledKind(r.kind))
            assignScaledInt(r, value);
        else
            r.value = value;
    });
}

// An index outside the options changes nothing but still returns a copy of the record; only an
// unknown id returns none.
std::optional<SettingRecord> HBSettingsList::storeOptionIndex(int id, int index) {
    return storeOnCopy(find(id), mutex_,
                       [index](SettingRecord& r) { assignOptionIndex(r, index); });
}

// Runs without the lock, relying on ids and the vector itself staying unchanged after load. The
// first record with the id wins.
const SettingRecord* HBSettingsList::find(int id) const {
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [id](const SettingRecord& r) { return r.id == id; });
    return it == records_.end() ? nullptr : &*it;
}

SettingRecord* HBSettingsList::find(int id) {
    // as_const selects the const overload, which avoids calling this one again. Removing const
    // afterwards is legal because this overload runs only on a non-const list.
    return const_cast<SettingRecord*>(std::as_const(*this).find(id));
}

int HBSettingsList::getCount() const {
    return static_cast<int>(records_.size());
}

int HBSettingsList::getIdAt(int position) const {
    if (position < 0 || position >= getCount()) return -1;
    return records_[static_cast<std::size_t>(position)].id;
}

int HBSettingsList::getListChannel() const {
    std::lock_guard lock(mutex_);
    // The first record stands for the whole list, although setKey can give a single record another
    // channel.
    return records_.empty() ? -1 : records_.front().channel;
}

int HBSettingsList::findIndex(int id) const {
    const SettingRecord* r = find(id);
    // The vector stores its records contiguously, so the pointer difference is the position.
    return r == nullptr ? -1 : static_cast<int>(r - records_.data());
}

bool HBSettingsList::hasSetting(int id) const {
    return find(id) != nullptr;
}

bool HBSettingsList::hasOptionLabels(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return false;
    std::lock_guard lock(mutex_);
    // Also true for a scaled record that only carries a number format.
    return r->optionLabels != nullptr;
}

int HBSettingsList::getKind(int id) const {
    const SettingRecord* r = find(id);
    // An unknown id counts as an unsigned one-byte value, so isText is false and getValueSize is 1
    // for it.
    return r == nullptr ? 1 : r->kind;
}

int HBSettingsList::getValueSize(int id) const {
    return settingValueSize(getKind(id));
}

bool HBSettingsList::isText(int id) const {
    return getKind(id) == 0;
}

bool HBSettingsList::isSigned(int id) const {
    return isSignedKind(getKind(id));
}

bool HBSettingsList::isToggle(int id) const {
    return (getKind(id) & SettingKind::Toggle) != 0;
}

bool HBSettingsList::isLinear(int id) const {
    return (getKind(id) & SettingKind::Linear) != 0;
}

bool HBSettingsList::isLogarithmic(int id) const {
    return (getKind(id) & SettingKind::Logarithmic) != 0;
}

bool HBSettingsList::isFreeValue(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return false;
    std::lock_guard lock(mutex_);
    return isFreeValueRecord(*r);
}

bool HBSettingsList::hasApiPath(int id) const {
    const SettingRecord* r = find(id);
    return r != nullptr && !r->apiPath.empty();
}

std::wstring HBSettingsList::getLabel(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return {};
    std::lock_guard lock(mutex_);
    return r->label;
}

int HBSettingsList::getMessageId(int id) const {
    const SettingRecord* r = find(id);
    return r == nullptr ? kNoMessageId : r->messageId;
}

// An unknown id gives 0 here, while getKey reports -1 for a channel that is not used.
int HBSettingsList::getSettingChannel(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return 0;
    std::lock_guard lock(mutex_);
    return r->channel;
}

int HBSettingsList::getOptionCount(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return 0;
    std::lock_guard lock(mutex_);
    return r->optionCount;
}

void HBSettingsList::setText(int id, std::wstring_view text) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    assignText(*r, text);
}

void HBSettingsList::setInt(int id, int value) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    // A plain value is a single atomic write and needs no lock. A scaled one changes value and
    // text together, so the lock keeps other lock holders from seeing the new value with the old
    // text.
    if (!isScaledKind(r->kind)) {
        r->value = value;
        return;
    }
    std::lock_guard lock(mutex_);
    assignScaledInt(*r, value);
}

int HBSettingsList::getInt(int id) const {
    const SettingRecord* r = find(id);
    return r == nullptr ? 0 : r->value.load();
}

std::wstring HBSettingsList::getStoredText(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return {};
    std::lock_guard lock(mutex_);
    return r->text;
}

// Overwrites all three parts, including with -1, unlike load, where -1 means keep.
void HBSettingsList::setKey(int id, const SettingsKey& key) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    r->engine = key.engine;
    r->group = key.group;
    r->channel = key.channel;
}

SettingsKey HBSettingsList::getKey(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return {};
    std::lock_guard lock(mutex_);
    return {r->engine, r->group, r->channel};
}

bool HBSettingsList::stepUp(int id) {
    SettingRecord* r = find(id);
    if (r == nullptr) return false;
    std::lock_guard lock(mutex_);
    // With values {0, 3, 6}, value 3 moves to 6, and a further step returns false without
    // wrapping. A value that matches no option counts as position 0 and so moves to 3. A free
    // value has no option array and never steps.
    const int next = optionIndexOf(*r) + 1;
    if (!hasOption(*r, next)) return false;
    r->value = r->optionValues[next];
    return true;
}

bool HBSettingsList::stepDown(int id) {
    SettingRecord* r = find(id);
    if (r == nullptr) return false;
    std::lock_guard lock(mutex_);
    // From position 0 this is -1, which hasOption rejects, so the value stays at the first option.
    const int previous = optionIndexOf(*r) - 1;
    if (!hasOption(*r, previous)) return false;
    r->value = r->optionValues[previous];
    return true;
}

int HBSettingsList::countOptions(int id) const {
    return getOptionCount(id);
}

std::wstring HBSettingsList::getText(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return {};
    std::lock_guard lock(mutex_);
    if (r->kind == 0) return r->text;
    // Formatted from the current value rather than taken from the stored text, which may be older
    // when only the value was written.
    if (isScaledKind(r->kind)) return scaleTextOf(*r);
    // A free value shows its stored text when it has one, and the plain number otherwise.
    if (isFreeValueRecord(*r) && !r->text.empty()) return r->text;
    return formatInt(r->value.load());
}

std::wstring HBSettingsList::getOptionText(int id, int index) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return {};
    std::lock_guard lock(mutex_);
    // Must come before the label lookup: the first label of a scaled record is its number format
    // and would otherwise be shown as the option's text.
    if (index == 0 && isScaledKind(r->kind)) return r->text;
    if (r->optionLabels != nullptr) {
        // Once a record has labels, a missing one gives an empty text. That emptiness is what
        // makes commonOptionText turn to its row.
        if (index < 0 || index >= r->optionCount || r->optionLabels[index] == nullptr) return {};
        return r->optionLabels[index];
    }
    if (index == 0 && r->kind == 0) return r->text;
    return {};
}

// Folds "no match" into a number: 0 for a record with labels, else -1. The base tryParseText finds
// a value for every text when there are no labels, so -1 comes from an override that finds none.
int HBSettingsList::parseText(int id, std::string_view text) const {
    if (const std::optional<int> value = tryParseText(id, text)) return *value;
    return hasOptionLabels(id) ? 0 : -1;
}

std::optional<int> HBSettingsList::tryParseText(int id, std::string_view text) const {
    OptionLabels labels = nullptr;
    const std::int32_t* values = nullptr;
    int count = 0;
    // The three fields are copied under one lock, so they belong together even if setOptions
    // replaces them meanwhile. An unknown id leaves labels null, and its text is read as an
    // integer.
    if (const SettingRecord* r = find(id)) {
        std::lock_guard lock(mutex_);
        labels = r->optionLabels;
        values = r->optionValues;
        count = r->optionCount;
    }
    if (labels == nullptr) return parseLeadingInt(text);
    // The arrays are static constant data: searched without the lock.
    const int index = findLabelIndex(text, labels, count);
    if (index < 0) return std::nullopt;
    // A label found at index 1 with values {0, 5} gives 5; without a value array the index itself,
    // 1, is the value.
    return values != nullptr ? values[index] : index;
}

int HBSettingsList::getOptionIndex(int id) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return 0;
    std::lock_guard lock(mutex_);
    return optionIndexOf(*r);
}

void HBSettingsList::setOptionIndex(int id, int index) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    assignOptionIndex(*r, index);
}

// Returns 0 for an unknown id or position too; getOptionValueForText tells these apart from a real
// 0.
int HBSettingsList::getOptionValue(int id, int index) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return 0;
    std::lock_guard lock(mutex_);
    return hasOption(*r, index) ? r->optionValues[index] : 0;
}

void HBSettingsList::setOptionLabels(int id, OptionLabels labels) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    r->optionLabels = labels;
}

// Only the pointers are stored, so the arrays must outlive the list and every copy of the record,
// and a non-null array needs at least count entries. The current value is not adjusted to the new
// options.
void HBSettingsList::setOptions(int id, const std::int32_t* values, int count,
                                OptionLabels labels) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    r->optionValues = values;
    r->optionCount = count;
    r->optionLabels = labels;
}

// Replaces the label even with an empty one, whereas setOptionValues keeps the old label in that
// case.
void HBSettingsList::setOptionsAndLabel(int id, const std::int32_t* values, int count,
                                        std::wstring_view label, OptionLabels labels) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    r->optionValues = values;
    r->optionCount = count;
    r->label = label;
    r->optionLabels = labels;
}

// Leaves the option labels in place. getOptionText goes on indexing them up to the new count, so
// existing labels must cover it.
void HBSettingsList::setOptionValues(int id, const std::int32_t* values, int count,
                                     std::wstring_view label) {
    SettingRecord* r = find(id);
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    r->optionValues = values;
    r->optionCount = count;
    if (!label.empty()) r->label = label;
}

// The fallback for a list class that does not override the type name.
std::wstring HBSettingsList::getTypeName() const {
    return L"device_specific";
}

std::wstring HBSettingsList::getSettingKey(int) const {
    return {};
}

std::wstring HBSettingsList::getSettingName(int) const {
    return {};
}

int HBSettingsList::getAttributeCount(int) const {
    return 0;
}

std::wstring HBSettingsList::getAttributeName(int, int) const {
    return {};
}

int HBSettingsList::getAttributeValue(int, int) const {
    return 0;
}

std::wstring HBSettingsList::getCurrentOptionText(int id) const {
    // getOptionText is virtual, so a derived class's labels apply. The lock must not be held here,
    // because both calls take it themselves and std::mutex is not recursive.
    return getOptionText(id, getOptionIndex(id));
}

std::optional<int> HBSettingsList::getOptionValueForText(int id, int index) const {
    const SettingRecord* r = find(id);
    if (r == nullptr) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= r->optionCount) return std::nullopt;
    // Without a value array every position below the option count stands for the current value;
    // for a free value that is position 0 alone.
    return r->optionValues != nullptr ? r->optionValues[index] : r->value.load();
}
