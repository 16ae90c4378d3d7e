#include "settings/ae_channel_settings.h"

#include "settings/setting_text_rules.h"
#include "settings/value_text.h"

namespace {

enum AEChannelSettingId : int {
    RxGain = 1,
    TxGain = 2,
};

// The gains show the current value at every option position; their rows carry key and parse
// rule only. The label is a text setting, read back as a text (parseText gives 0).
// clang-format off
constexpr SettingTextRow aeChannelRows[] = {
    {0, L"label", nullptr, OptionTextRule::BaseText, ParseRule::Zero, {}},
    {RxGain, L"rx_gain", nullptr, OptionTextRule::None, ParseRule::Integer, {}},
    {TxGain, L"tx_gain", nullptr, OptionTextRule::None, ParseRule::Integer, {}},
};
// clang-format on

}  // namespace

std::wstring HBAEChannelSettings::getText(int id) const {
    return getCurrentOptionText(id);
}

std::wstring HBAEChannelSettings::getOptionText(int id, int index) const {
    std::wstring text = HBSettingsList::getOptionText(id, index);
    if (!text.empty() || !hasSetting(id)) return text;
    if (id == RxGain || id == TxGain) return formatDb(getInt(id), false);
    return optionTextByRule(*this, id, index, findTextRow(aeChannelRows, id));
}

std::optional<int> HBAEChannelSettings::tryParseText(int id, std::string_view text) const {
    return commonTryParseText(*this, id, text, aeChannelRows);
}

std::wstring HBAEChannelSettings::getTypeName() const {
    return L"hbae_channel";
}

std::wstring HBAEChannelSettings::getSettingKey(int id) const {
    return settingKeyByRow(*this, aeChannelRows, id);
}
