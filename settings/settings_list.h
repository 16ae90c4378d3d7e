#pragma once

// HBSettingsList: one list of settings of one device, and the base of every list class.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/setting_record.h"

// One list of settings: a count and an array of SettingRecords, reached by setting id. An id
// that no record has ("absent") is no error: each operation gives the documented result for it
// and changes nothing.
//
// The base class answers every question from the records alone. A list class per list type
// (HBLocalSettings, HBDeviceInfoSettings ...; docs/conventions.md describes the pattern)
// overrides the naming and text operations: getText, getOptionText, tryParseText,
// getTypeName, getSettingKey, getSettingName and the three attribute operations.
//
// Threads: the vendor-message codec writes a device's lists on the receiving thread while the
// windows read them on the user-interface thread. A list is filled (load) while its device is
// built, before any other thread sees it; afterwards its number of records and each record's
// messageId, id, kind, start, step and apiPath never change and are read without a lock. The
// value is atomic. The other fields (text, label, engine, group, channel and the option
// count, values and labels) are read and written only under the list's own mutex, and every
// operation returns copies, so a text replaced while another thread reads it corrupts
// neither side. The mutex is never held while a virtual operation runs.
class HBSettingsList {
public:
    HBSettingsList() = default;
    virtual ~HBSettingsList() = default;
    HBSettingsList(const HBSettingsList&) = delete;
    HBSettingsList& operator=(const HBSettingsList&) = delete;

    // Makes the list hold copies of the first `count` records of a static table; a channel
    // other than -1 replaces every copied record's channel, an engine other than -1 its engine;
    // group is copied unchanged. A count of 0 or less, or no table, leaves the list empty.
    // Called only while the owning device is built.
    void load(int count, const SettingRecord* table, int channel = -1, int engine = -1);

    // A copy of the record at a position (0 <= position < count), taken under the list's lock;
    // none outside the list.
    std::optional<SettingRecord> getRecordAt(int position) const;

    // A user's change: stores as setText, setInt or setOptionIndex do and returns a copy of
    // the record taken under the same lock, so that the request carries what the user stored
    // even when the receiving thread writes the setting right after. None for an absent id.
    std::optional<SettingRecord> storeText(int id, std::wstring_view text);
    std::optional<SettingRecord> storeInt(int id, int value);
    std::optional<SettingRecord> storeOptionIndex(int id, int index);

    // --- Virtual operations, in the order of the class's slots ---------------------------

    virtual int getCount() const;
    // Setting id at a position; -1 outside 0 .. count - 1.
    virtual int getIdAt(int position) const;
    // Channel field of the first record (the channel or bus number of a per-channel list);
    // -1 for a list without records.
    virtual int getListChannel() const;
    // Position of the first record with the id; -1 when none.
    virtual int findIndex(int id) const;
    virtual bool hasSetting(int id) const;
    // The record has an optionLabels pointer (labels, or the number format of a scaled setting).
    virtual bool hasOptionLabels(int id) const;
    virtual int getKind(int id) const;       // absent: 1
    virtual int getValueSize(int id) const;  // absent: 1
    virtual bool isText(int id) const;       // the whole kind word is 0
    virtual bool isSigned(int id) const;
    virtual bool isToggle(int id) const;
    virtual bool isLinear(int id) const;
    virtual bool isLogarithmic(int id) const;
    // optionCount 1, no option values, and linear, logarithmic or without optionLabels: the
    // value is typed, not chosen.
    virtual bool isFreeValue(int id) const;
    virtual bool hasApiPath(int id) const;
    virtual std::wstring getLabel(int id) const;  // display-name override
    virtual int getMessageId(int id) const;       // absent: 42
    virtual int getSettingChannel(int id) const;  // absent: 0
    virtual int getOptionCount(int id) const;
    // Stores the text; for a linear or logarithmic setting also the value read back from it
    // (scaleValueFromText), so the stored text may differ from the text of the new value.
    virtual void setText(int id, std::wstring_view text);
    // Stores the value; for a linear or logarithmic setting also rewrites the text with the
    // scale text of the new value.
    virtual void setInt(int id, int value);
    virtual int getInt(int id) const;                     // absent: 0
    virtual std::wstring getStoredText(int id) const;     // the text as stored
    virtual void setKey(int id, const SettingsKey& key);  // engine, group, channel
    virtual SettingsKey getKey(int id) const;             // absent: all -1
    // Move to the next / previous option value in option order (a value not among the options
    // counts as position 0); false at the end, for a free value and for an absent id.
    virtual bool stepUp(int id);
    virtual bool stepDown(int id);
    virtual int countOptions(int id) const;
    // Display text of the current value. Base: a text setting its text; a scaled setting the
    // scale text computed afresh; otherwise the stored text of a free value when not empty,
    // else "%d" of the value.
    virtual std::wstring getText(int id) const;
    // Text of one option. Base: index 0 of a scaled setting its stored text; with option labels
    // label `index` (0 <= index < optionCount); without, index 0 of a text setting its text;
    // else empty.
    virtual std::wstring getOptionText(int id, int index) const;
    // The value of a text (narrow, the thread's ANSI code page), as documented: the value
    // tryParseText finds, or when it finds none 0 for a record with option labels and -1
    // otherwise. A class overrides it only where its documented no-match result differs.
    virtual int parseText(int id, std::string_view text) const;
    // The value of a text, or none when the text matches no label of the rule that applies
    // (or no rule applies to the id). Base: a record with option labels gives the option
    // value of the first label equal to the text (ASCII case ignored; the position itself when
    // the record has no option values), none when no label is equal; otherwise, absent ids
    // included, the text's leading integer. The list classes implement their own rules here.
    virtual std::optional<int> tryParseText(int id, std::string_view text) const;
    // Position of the current value among the option values; 0 for a text setting, a free
    // value, a value not among the options and an absent id.
    virtual int getOptionIndex(int id) const;
    // Value := option value `index` when 0 <= index < optionCount and the record has option
    // values; else nothing changes.
    virtual void setOptionIndex(int id, int index);
    // Option value `index`; 0 outside the options or without option values.
    virtual int getOptionValue(int id, int index) const;
    // The option-replacing operations store pointers to constant arrays that outlive the list.
    virtual void setOptionLabels(int id, OptionLabels labels);
    virtual void setOptions(int id, const std::int32_t* values, int count, OptionLabels labels);
    // Replaces values, count, label (also with an empty text) and labels.
    virtual void setOptionsAndLabel(int id, const std::int32_t* values, int count,
                                    std::wstring_view label, OptionLabels labels);
    // Replaces values and count; the label only when the given one is not empty.
    virtual void setOptionValues(int id, const std::int32_t* values, int count,
                                 std::wstring_view label);
    // XML element name of the list type; base "device_specific".
    virtual std::wstring getTypeName() const;
    // XML element name of a setting; empty: not written to files. Base: empty.
    virtual std::wstring getSettingKey(int id) const;
    // Display name of a setting (traces, windows). Base: empty.
    virtual std::wstring getSettingName(int id) const;
    virtual int getAttributeCount(int id) const;                 // base 0
    virtual std::wstring getAttributeName(int id, int j) const;  // base empty
    virtual int getAttributeValue(int id, int j) const;          // base 0

    // The value whose text a list class shows for option position `index`: the option value
    // at that position; for a setting without option values (a free value) its current value;
    // none for an absent id or a position outside 0 .. optionCount - 1.
    std::optional<int> getOptionValueForText(int id, int index) const;

protected:
    // The common getText of the list classes: the text of the current option,
    // getOptionText(id, getOptionIndex(id)).
    std::wstring getCurrentOptionText(int id) const;

private:
    const SettingRecord* find(int id) const;
    SettingRecord* find(int id);

    std::vector<SettingRecord> records_;
    mutable std::mutex mutex_;  // guards the records' mutable fields (see above)
};
