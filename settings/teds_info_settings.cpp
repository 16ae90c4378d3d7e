#include "settings/teds_info_settings.h"

#include <chrono>

#include "settings/number_format.h"
#include "settings/setting_text_rules.h"
#include "settings/value_text.h"

namespace {

enum TedsInfoSettingId : int {
    ManufacturerId = 0,
    CalibrationDate = 12,
};

// clang-format off
constexpr const wchar_t* polarizationLabels[] = {L"Pre-polarized", L"28 V", L"200 V"};
constexpr const wchar_t* micTypeLabels[] = {L"Free Field", L"Press", L"Random", L"Other"};
// Sizes in inches, each followed by the inch sign.
constexpr const wchar_t* micSizeLabels[] = {L"1\"", L"1/2\"", L"1/4\"", L"1/8\""};
constexpr const wchar_t* polarityLabels[] = {L"Positive", L"Negative"};

// The manufacturer and the calibration date show the current value at every option position;
// their rows carry key and parse rule only. Every value reads back as 0 except the label
// choices.
constexpr SettingTextRow tedsInfoRows[] = {
    {ManufacturerId, L"mfr_id", nullptr, OptionTextRule::None, ParseRule::Zero, {}},
    {1, L"model_number", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {2, L"ver_letter", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {3, L"ver_number", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {4, L"serial_number", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {5, L"sensitivity", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {6, L"ref_freq", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {7, L"polarization_voltage", nullptr, OptionTextRule::Labels, ParseRule::Labels, polarizationLabels},
    {8, L"mic_type", nullptr, OptionTextRule::Labels, ParseRule::Labels, micTypeLabels},
    {9, L"mic_size", nullptr, OptionTextRule::Labels, ParseRule::Labels, micSizeLabels},
    {10, L"equiv_mic_vol", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {11, L"polarity", nullptr, OptionTextRule::Labels, ParseRule::Labels, polarityLabels},
    {CalibrationDate, L"cal_date", nullptr, OptionTextRule::None, ParseRule::Zero, {}},
    {13, L"cal_period", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
};

struct ManufacturerRow {
    int id;
    const wchar_t* name;
};

// The IEEE 1451.4 manufacturer ids with a name of their own.
constexpr ManufacturerRow manufacturerRows[] = {
    {17, L"B & K"},
    {23, L"BSWA"},
    {24, L"G.R.A.S."},
    {31, L"B & K"},
    {32, L"DPA Microphones"},
    {48, L"G.R.A.S."},
    {51, L"PCB Piezotronics"},
    {53, L"Ono Sokki"},
    {66, L"ROGA Instruments"},
    {74, L"Microtech Gefell"},
    {82, L"Harbrook"},
    {110, L"Larson Davis"},
    {127, L"PLACID Instruments"},
    {194, L"Earthworks Audio"},
    {1229, L"SCM Measurements"},
};
// clang-format on

// The range of valid manufacturer ids.
constexpr int kFirstManufacturerId = 17;
constexpr int kLastManufacturerId = 16381;

// The calibration date: a count of days after 1 January 1998 as "%m/%d/%Y" ("01/12/2025").
// A count whose date falls outside the years 100 to 9999, which the platform's date type
// cannot hold, gives an empty text.
std::wstring calibrationDateText(int days) {
    using namespace std::chrono;
    constexpr sys_days epoch{year{1998} / January / 1};
    constexpr sys_days firstDate{year{100} / January / 1};
    constexpr sys_days lastDate{year{9999} / December / 31};
    const sys_days date = epoch + std::chrono::days{days};
    if (date < firstDate || date > lastDate) return {};
    const year_month_day ymd{date};
    return formatPrintf(L"%02d/%02d/%04d",
                        {static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                         static_cast<int>(ymd.year())});
}

}  // namespace

std::wstring tedsManufacturerName(int id) {
    if (id < kFirstManufacturerId || id > kLastManufacturerId) return {};
    for (const ManufacturerRow& row : manufacturerRows) {
        if (row.id == id) return row.name;
    }
    return formatInt(id);
}

std::wstring HBTedsInfoSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBTedsInfoSettings::getOptionText(int id, int index) const {
    std::wstring text = HBSettingsList::getOptionText(id, index);
    if (!text.empty() || !hasSetting(id)) return text;
    if (id == ManufacturerId) return tedsManufacturerName(getInt(id));
    if (id == CalibrationDate) return calibrationDateText(getInt(id));
    return optionTextByRule(*this, id, index, findTextRow(tedsInfoRows, id));
}

std::optional<int> HBTedsInfoSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, tedsInfoRows);
}

std::wstring HBTedsInfoSettings::getTypeName() const {
    return L"teds_info";
}

std::wstring HBTedsInfoSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, tedsInfoRows, id);
}
