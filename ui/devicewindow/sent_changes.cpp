/*
 * Remembers, for each setting with unanswered requests, the value the device is taken to hold, so
 * that the list can be put back when a change is not accepted. add numbers a request and counts it
 * as a carrier of each setting it contains; ended removes the request and lowers those counts, and
 * the last carrier to end settles what the list shows. undoAll settles everything at once.
 * requests_ and tracked_ must change together, since every carried entry stands for one count. The
 * returned changes name the settings whose list value was put back.
 */
#include "ui/devicewindow/sent_changes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "comm/vendor_message_ids.h"
#include "settings/settings_list.h"

namespace {

// Whether the two records hold the same value of the list's setting `id`.
bool sameValue(const HBSettingsList& list, int id, const SettingRecord& a, const SettingRecord& b) {
    return list.isText(id) ? a.text == b.text : a.value.load() == b.value.load();
}

// Whether the list holds the record's value of its setting `id`.
bool holds(const HBSettingsList& list, int id, const SettingRecord& record) {
    if (list.isText(id)) return list.getStoredText(id) == record.text;
    return list.getInt(id) == record.value.load();
}

}  // namespace

std::vector<SentChanges::Carried> SentChanges::carriedBy(const HarbrookDevice& device,
                                                         const Change& change) {
    const SettingRef own{change.type, change.key, change.settingId};
    // The changed setting always comes first, with the value it replaced; the extra settings of a
    // legacy request follow it.
    std::vector<Carried> carried{{own, change.replaced, change.sent}};
    if (!device.legacyMicPre.load() || change.messageId != SetMicPreBusSettingsId) return carried;
    // A legacy device gets a mic-pre change as its channel's channel information, which carries
    // the channel's gain, power and filter as its list holds them now (queueDeviceRequest).
    const HBSettingsList* list = device.getSettingsList(change.type, change.key);
    if (list == nullptr) return carried;
    const SettingsKey channelKey{-1, -1, list->getListChannel()};
    const HBSettingsList* channel = device.getSettingsList(SettingsListType::MicPre, channelKey);
    if (channel == nullptr) return carried;
    for (const int id : {kMicPreGainId, kMicPrePowerId, kMicPreHpfId}) {
        const SettingRef setting{SettingsListType::MicPre, channelKey, id};
        const std::optional<SettingRecord> record = channel->getRecordAt(channel->findIndex(id));
        // The changed setting is already in the list; adding it again would count this request
        // twice as its carrier.
        if (setting == own || !record) continue;
        // Before and sent are the same record because this request does not alter the setting,
        // only repeats it.
        carried.push_back({setting, *record, *record});
    }
    return carried;
}

std::vector<SentChanges::Tracked>::iterator SentChanges::find(const SettingRef& setting) {
    return std::find_if(tracked_.begin(), tracked_.end(),
                        [&](const Tracked& t) { return t.setting == setting; });
}

int SentChanges::add(const HarbrookDevice& device, const Change& change) {
    Request request{++lastNumber_, carriedBy(device, change)};
    for (const Carried& carried : request.carried) {
        auto tracked = find(carried.setting);
        if (tracked == tracked_.end()) {
            Tracked first;
            first.setting = carried.setting;
            first.messageId = change.messageId;
            // Set only by the first unanswered request. A later one replaces a value that is
            // itself unconfirmed, so its before value must not be used here.
            first.onDevice = carried.before;
            tracked = tracked_.insert(tracked_.end(), std::move(first));
        }
        tracked->lastSent = carried.sent;
        ++tracked->carriers;
    }
    requests_.push_back(std::move(request));
    return lastNumber_;
}

bool SentChanges::showDevicesValue(HarbrookDevice& device, const Tracked& tracked) {
    HBSettingsList* list = device.getSettingsList(tracked.setting.type, tracked.setting.key);
    const int id = tracked.setting.id;
    // Writes only while the list still holds the last value sent; if something else has changed it
    // since, that newer value stays.
    if (list == nullptr || !holds(*list, id, tracked.lastSent) ||
        sameValue(*list, id, tracked.lastSent, tracked.onDevice)) {
        return false;
    }
    if (list->isText(id)) {
        list->setText(id, tracked.onDevice.text);
    } else {
        list->setInt(id, tracked.onDevice.value.load());
    }
    return true;
}

SentChanges::Change SentChanges::shownChange(const Tracked& tracked) {
    return {tracked.setting.type, tracked.setting.key, tracked.setting.id,
            tracked.messageId,    tracked.onDevice,    tracked.lastSent};
}

// Example: a setting goes from 0 to 1 in request 1, then to 2 in request 2. Request 1 is taken, so
// onDevice becomes 1 with one carrier left. Request 2 then ends without being taken, and the list
// goes from 2 back to 1, not to 0.
std::vector<SentChanges::Change> SentChanges::ended(HarbrookDevice& device, int request,
                                                    Outcome outcome) {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [&](const Request& r) { return r.number == request; });
    if (found == requests_.end()) return {};
    // Moved out first, because the erase invalidates the iterator.
    const Request ending = std::move(*found);
    requests_.erase(found);
    std::vector<Change> shown;
    for (const Carried& carried : ending.carried) {
        const auto tracked = find(carried.setting);
        if (tracked == tracked_.end()) continue;
        // The device takes requests in the order sent: an older one's reply says nothing new.
        if (outcome == Outcome::Taken && ending.number > tracked->onDeviceFrom) {
            tracked->onDevice = carried.sent;
            tracked->onDeviceFrom = ending.number;
        }
        // While another request still carries the setting, the list keeps showing the latest value
        // sent.
        if (--tracked->carriers > 0) continue;
        if (showDevicesValue(device, *tracked)) shown.push_back(shownChange(*tracked));
        tracked_.erase(tracked);
    }
    return shown;
}

std::vector<SentChanges::Change> SentChanges::undoAll(HarbrookDevice& device) {
    std::vector<Change> shown;
    for (const Tracked& tracked : tracked_) {
        if (showDevicesValue(device, tracked)) shown.push_back(shownChange(tracked));
    }
    // A reply that arrives later for one of these requests finds no entry in ended and changes
    // nothing; lastNumber_ runs on, so new requests do not reuse their numbers.
    requests_.clear();
    tracked_.clear();
    return shown;
}
