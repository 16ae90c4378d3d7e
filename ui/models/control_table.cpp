/*
 * Stating a strip, radio group or rule appends a ControlUnit or Rule, and exchange, bind and
 * refresh later walk these lists in the order of registration. Units hold references to the
 * window's controls, so the controls must live as long as the table is run. A user's commit takes
 * another path: the handler set by commitOn commits the control and then calls runTriggeredRules.
 */
#include "ui/models/control_table.h"

#include <algorithm>

#include "ui/models/flat_window.h"

void ControlTable::strip(DialogMicPreStrip& strip, const MicPreStripIds& ids, int layout,
                         StripPlace place) {
    routeStripParts(window_, strip, ids, layout);
    units_.push_back(
        ControlUnit{[&strip, ids](DataExchange& exchange) { strip.exchange(exchange, ids); },
                    [&strip, layout, place, this](HBBaseDlg* owner, HarbrookDevice* device) {
                        // metered_ is set only while bind runs, so this function must not be
                        // called outside it. A strip is collected only if attachStrip returns true
                        // and place.metered is set.
                        if (attachStrip(strip, owner, device, place.list, place.channel, layout) &&
                            place.metered) {
                            metered_->push_back(&strip);
                        }
                    },
                    [&strip, place](SettingsListType category, const SettingsKey& key) {
                        if (category == SettingsListType::MicPre && key.channel == place.channel) {
                            strip.refresh();
                        }
                    }});
}

void ControlTable::radios(DialogRadioGroup& group, SettingsListType type, int settingId,
                          std::span<const int> ids, int label, int groupBox) {
    // Each button gets a handler that commits the whole group; commitOn skips an id of IDC_STATIC.
    for (const int id : ids) {
        commitOn(group, id);
    }
    boundById(group, type, settingId, label, groupBox,
              [&group, ids](DataExchange& exchange) { group.exchangeButtons(exchange, ids); });
}

void ControlTable::rule(SettingsListType category, std::function<void()> apply,
                        std::initializer_list<int> triggers) {
    rules_.push_back({category, std::move(apply), std::vector<int>(triggers)});
}

void ControlTable::exchange(DataExchange& exchange) {
    for (const ControlUnit& unit : units_) {
        if (unit.exchange) unit.exchange(exchange);
    }
}

void ControlTable::bind(HBBaseDlg* owner, HarbrookDevice* device,
                        std::vector<DialogMicPreStrip*>& metered) {
    device_ = device;
    metered_ = &metered;
    for (const ControlUnit& unit : units_) {
        if (unit.bind) unit.bind(owner, device);
    }
    metered_ = nullptr;
    // Rules come after the units so that they read controls that are already bound.
    for (const Rule& rule : rules_) {
        rule.apply();
    }
}

void ControlTable::refresh(SettingsListType category, const SettingsKey& key) {
    if (device_ == nullptr) return;
    for (const ControlUnit& unit : units_) {
        if (unit.refresh) unit.refresh(category, key);
    }
    for (const Rule& rule : rules_) {
        // Only the category is compared, not the key, so a rule on a per-channel list runs for a
        // change on any channel.
        if (rule.category == category) rule.apply();
    }
}

void ControlTable::runTriggeredRules(int id) {
    for (const Rule& rule : rules_) {
        if (std::find(rule.triggers.begin(), rule.triggers.end(), id) != rule.triggers.end()) {
            rule.apply();
        }
    }
}

int ControlTable::rowCount(SettingsListType type, const SettingsKey& key) const {
    // A negative count is reported as 0, the same as having no device.
    return device_ != nullptr ? std::max(0, device_->getSettingCount(type, key)) : 0;
}
