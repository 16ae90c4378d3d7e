/*
 * Gives the device information settings their names and texts through a table of twelve rows. The
 * rows share one pair of rules, so the settings differ only in id and name. Texts flow one way,
 * from the list's records to the display; the read rule does not recover a value from them.
 */
#include "settings/device_info_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// No keys; every value shown by the base text and read back as 0.
// clang-format off
constexpr SettingTextRow deviceInfoRows[] = {
    {0, nullptr, L"Firmware Version MCU 1", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {1, nullptr, L"Firmware Version MCU 2", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {2, nullptr, L"Firmware Version FPGA 1", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {3, nullptr, L"Serial Number", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {4, nullptr, L"Hardware", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {5, nullptr, L"Capabilities", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {6, nullptr, L"Management IP", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {7, nullptr, L"Firmware Version FPGA 2", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {8, nullptr, L"Build Info FPGA 1", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {9, nullptr, L"Network IP Address", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {10, nullptr, L"Network Mgmt IP Address", OptionTextRule::BaseText, ParseRule::Zero, {}},
    {11, nullptr, L"Network Port", OptionTextRule::BaseText, ParseRule::Zero, {}},
};
// clang-format on

}  // namespace

// Takes the same route as the other lists, by way of the current option, although these settings
// are free values without labels to choose from.
std::wstring HBDeviceInfoSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBDeviceInfoSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, deviceInfoRows);
}

// With the Zero rule, a result of 0 says nothing about the text: "80" for the network port is not
// read as 80. Callers must not use this to write a shown value back.
std::optional<int> HBDeviceInfoSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, deviceInfoRows);
}

std::wstring HBDeviceInfoSettings::getTypeName() const {
    return L"deviceinfo";
}

// The names are the only column that differs between rows, apart from the id.
std::wstring HBDeviceInfoSettings::getSettingName(int id) const {
    return settingNameByRow(deviceInfoRows, id);
}
