#pragma once

// One device setting (SettingRecord), its kind word (SettingKind), the key of a settings list
// (SettingsKey) and the list types (SettingsListType).

#include <atomic>
#include <cstdint>
#include <string>

// The kind word of a setting: value size code, unit code and scale/toggle flags.
struct SettingKind {
    // Bits 0-7: 0 text; 1-4 unsigned value of 1-4 bytes; 5-8 signed value of 1-4 bytes.
    static constexpr std::int32_t SizeMask = 0xFF;
    // Bits 8-11: unit code. Only UnitMilli changes anything: the scale value is shown and
    // typed multiplied by 1000.
    static constexpr std::int32_t UnitMask = 0xF00;
    static constexpr std::int32_t UnitMilli = 0x100;
    static constexpr std::int32_t Linear = 0x1000;
    static constexpr std::int32_t Logarithmic = 0x2000;
    static constexpr std::int32_t Toggle = 0x4000;
};

// Value size in bytes of a kind word: the size code below 5, else the size code minus 4;
// a text has size 0.
constexpr int settingValueSize(std::int32_t kind) {
    const int code = kind & SettingKind::SizeMask;
    return code < 5 ? code : code - 4;
}

// Whether the value is signed (size code above 4).
constexpr bool isSignedKind(std::int32_t kind) {
    return (kind & SettingKind::SizeMask) > 4;
}

// Whether the setting is shown on a linear or logarithmic scale.
constexpr bool isScaledKind(std::int32_t kind) {
    return (kind & (SettingKind::Linear | SettingKind::Logarithmic)) != 0;
}

// The message id that a setting never sent carries (it is no vendor message id).
inline constexpr std::int32_t kNoMessageId = 42;

// Option labels: an array of constant wide texts shared by every copy of a record.
using OptionLabels = const wchar_t* const*;

// One setting. Static parameter tables are arrays of records, one row per line:
//   {messageId, id, kind, start, step, engine, group, channel, value, text, optionCount,
//    optionValues, optionLabels, label, apiPath}
// A list (HBSettingsList) holds copies; the option-value and option-label arrays are static
// constant data shared by every copy, never owned by a record.
//
// Inside a list, messageId, id, kind, start, step and apiPath never change after the list is
// filled; value is atomic; the other fields are guarded by the list's own lock and are reached
// only through the list's operations.
struct SettingRecord {
    SettingRecord() = default;
    SettingRecord(std::int32_t messageId, std::int32_t id, std::int32_t kind, double start,
                  double step, std::int32_t engine, std::int32_t group, std::int32_t channel,
                  std::int32_t value, std::wstring text, std::int32_t optionCount,
                  const std::int32_t* optionValues, OptionLabels optionLabels, std::wstring label,
                  std::string apiPath);
    SettingRecord(const SettingRecord& other);
    SettingRecord& operator=(const SettingRecord& other);
    ~SettingRecord() = default;

    std::int32_t messageId = kNoMessageId;  // HBMsgId of the set-message; 42: never sent
    std::int32_t id = -1;                   // setting id, unique within its list
    std::int32_t kind = 0;                  // SettingKind word
    double start = 0.0;                     // scale start (linear or logarithmic)
    double step = 0.0;          // linear step, or relative resolution of a logarithmic scale
    std::int32_t engine = -1;   // audio engine of the list; -1 when not used
    std::int32_t group = -1;    // engine group of the list; -1 when not used
    std::int32_t channel = -1;  // channel, bus or list number; -1 when not used
    std::atomic<std::int32_t> value{0};  // current value (the default in a static table)
    std::wstring text;             // value of a text setting; display text of a scaled setting
    std::int32_t optionCount = 0;  // 1 with no option values: a free (typed) value
    const std::int32_t* optionValues = nullptr;  // optionCount values in display order
    // optionCount labels (same index as optionValues), or for a scaled setting one text: its
    // number format ("%.1f" when null).
    OptionLabels optionLabels = nullptr;
    std::wstring label;   // display-name override; empty: the list class's name applies
    std::string apiPath;  // dotted path in the device's HTTP settings tree (ASCII), or empty
};

// The key of one list among the lists of one type: engine, group, channel (-1: not used).
struct SettingsKey {
    std::int32_t engine = -1;
    std::int32_t group = -1;
    std::int32_t channel = -1;

    friend bool operator==(const SettingsKey&, const SettingsKey&) = default;
};

// The list types of a device; NoList stands for no list (unbound controls, no rule).
enum class SettingsListType : std::int32_t {
    MicPre = 0,
    InputChannel = 1,
    OutputBus = 2,
    Headphone = 3,
    Buttons = 4,
    System = 5,
    DeviceSpecific = 6,
    AudioEngine = 7,
    EngineGroup = 8,
    EngineChannel = 9,
    TedsMic = 10,
    Status = 11,
    Local = 12,
    Task = 13,
    Notification = 14,
    TedsInfo = 15,
    DeviceInfo = 16,
    NoList = 17,
};
