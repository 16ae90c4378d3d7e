/*
 * Gives the result codes of two notifications their texts through a row table shared by formatting
 * and parsing. One label array has external linkage because it also serves code outside this
 * class, so its order and size bind both users.
 */
#include "settings/notification_settings.h"

#include "settings/setting_text_rules.h"

// clang-format off
const wchar_t* const notificationResultLabels[5] = {L"Success", L"Failure (Unknown)", L"USB Drive Not Found", L"No Files Found", L"Files Corrupted"};
// clang-format on

namespace {

// Notification 0 knows just two outcomes, 0 and 1; the detailed causes belong to the five labels
// of notification 1.
constexpr const wchar_t* successFailureLabels[] = {L"Success", L"Failure"};

// Notification 0 is built without option values: its label follows its current value.
// clang-format off
constexpr SettingTextRow notificationRows[] = {
    {0, nullptr, nullptr, OptionTextRule::Labels, ParseRule::Labels, successFailureLabels},
    {1, nullptr, nullptr, OptionTextRule::Labels, ParseRule::Labels, notificationResultLabels},
};
// clang-format on

}  // namespace

std::wstring HBNotificationSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBNotificationSettings::getOptionText(int id, int index) const {
    return commonOptionText(*this, id, index, notificationRows);
}

std::optional<int> HBNotificationSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, notificationRows);
}

std::wstring HBNotificationSettings::getTypeName() const {
    return L"task";
}
