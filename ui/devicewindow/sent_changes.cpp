#include "ui/devicewindow/sent_changes.h"

#include <algorithm>

#include "comm/vendor_message_ids.h"
#include "settings/settings_list.h"

namespace {

bool sameSetting(const SentChanges::Change& a, const SentChanges::Change& b) {
    return a.type == b.type && a.key == b.key && a.settingId == b.settingId;
}

// Whether a reply of message `replyId` answers a change sent with `sentId`.
bool answers(int replyId, int sentId) {
    return replyId == sentId || (replyId == SetChannelInfoId && sentId == SetMicPreBusSettingsId);
}

// Whether the list still holds the value the change sent (nothing newer came since).
bool holdsSent(const HBSettingsList& list, const SentChanges::Change& change) {
    if (list.isText(change.settingId))
        return list.getStoredText(change.settingId) == change.sent.text;
    return list.getInt(change.settingId) == change.sent.value.load();
}

// Gives the setting the value the change replaced when it still holds the value sent; whether
// it did.
bool restore(HarbrookDevice& device, const SentChanges::Change& change) {
    HBSettingsList* list = device.getSettingsList(change.type, change.key);
    if (list == nullptr || !holdsSent(*list, change)) return false;
    if (list->isText(change.settingId)) {
        list->setText(change.settingId, change.replaced.text);
    } else {
        list->setInt(change.settingId, change.replaced.value.load());
    }
    return true;
}

}  // namespace

void SentChanges::add(Change change) {
    const auto waiting = std::find_if(changes_.begin(), changes_.end(),
                                      [&](const Change& c) { return sameSetting(c, change); });
    if (waiting == changes_.end()) {
        changes_.push_back(std::move(change));
        return;
    }
    waiting->sent = change.sent;
    ++waiting->requests;
}

std::vector<SentChanges::Change>::iterator SentChanges::oldestOf(int messageId) {
    return std::find_if(changes_.begin(), changes_.end(),
                        [&](const Change& c) { return answers(messageId, c.messageId); });
}

void SentChanges::ended(int messageId) {
    const auto oldest = oldestOf(messageId);
    if (oldest == changes_.end()) return;
    if (--oldest->requests <= 0) changes_.erase(oldest);
}

std::vector<SentChanges::Change> SentChanges::undoAll(HarbrookDevice& device) {
    std::vector<Change> undone;
    for (Change& change : changes_) {
        if (restore(device, change)) undone.push_back(std::move(change));
    }
    changes_.clear();
    return undone;
}

std::optional<SentChanges::Change> SentChanges::undoOldest(HarbrookDevice& device, int messageId) {
    const auto oldest = oldestOf(messageId);
    if (oldest == changes_.end()) return std::nullopt;
    Change change = std::move(*oldest);
    changes_.erase(oldest);
    if (!restore(device, change)) return std::nullopt;
    return change;
}
