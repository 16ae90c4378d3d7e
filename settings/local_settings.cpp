/*
 * Supplies the texts and keys of four connection-state settings from one row table. Each row ties
 * an id to a key and a label array, and the shared row helpers use it for both formatting and
 * parsing, so a new state text needs only a table change.
 */
#include "settings/local_settings.h"

#include "settings/setting_text_rules.h"

namespace {

// clang-format off
constexpr const wchar_t* deviceStatusLabels[] = {L"Disconnected", L"Connected", L"Connecting"};
// The position is the stored value, so new labels belong at the end; inserting one would shift the
// meaning of those after it.
constexpr const wchar_t* subscriptionLabels[] = {L"None", L"Subscribed", L"Subscribing", L"Failed"};
constexpr const wchar_t* presenceLabels[] = {L"Offline", L"Online"};
// Values 0 to 2 read as in deviceStatusLabels; only value 3 is added.
constexpr const wchar_t* venueViewStatusLabels[] = {L"Disconnected", L"Connected", L"Connecting", L"Update Device"};

constexpr SettingTextRow localRows[] = {
    {0, L"device_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, deviceStatusLabels},
    {1, L"subscription", nullptr, OptionTextRule::Labels, ParseRule::Labels, subscriptionLabels},
    {2, L"presence", nullptr, OptionTextRule::Labels, ParseRule::Labels, presenceLabels},
    {3, L"vv_device_status", nullptr, OptionTextRule::Labels, ParseRule::Labels, venueViewStatusLabels},
};
// clang-format on

}  // namespace

std::wstring HBLocalSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBLocalSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, localRows);
}

std::optional<int> HBLocalSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, localRows);
}

std::wstring HBLocalSettings::getTypeName() const {
    return L"local";
}

std::wstring HBLocalSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, localRows, id);
}
