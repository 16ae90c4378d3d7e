#include "comm/request_queue.h"

#include <utility>

#include "comm/vendor_message_ids.h"

bool supersedes(const DeviceRequest& newer, const DeviceRequest& older) {
    if (newer.kind != older.kind || newer.identity.deviceName != older.identity.deviceName) {
        return false;
    }
    if (older.kind == SetChannelInfoId) {
        return !newer.data.empty() && !older.data.empty() && newer.data[0] == older.data[0];
    }
    if (older.kind == SetMicPreBusSettingsId) {
        return newer.setting && older.setting && newer.setting->id == older.setting->id &&
               newer.setting->engine == older.setting->engine &&
               newer.setting->group == older.setting->group &&
               newer.setting->channel == older.setting->channel && newer.index == older.index;
    }
    return false;
}

RequestQueue::Pushed RequestQueue::push(DeviceRequest request) {
    Pushed pushed;
    std::lock_guard lock(mutex_);
    std::size_t share = 0;
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (supersedes(request, *it)) {
            pushed.superseded.push_back(std::move(*it));
            it = requests_.erase(it);
            continue;
        }
        if (it->identity.deviceName == request.identity.deviceName) ++share;
        ++it;
    }
    if (share >= kMaxPerDevice) {
        pushed.refused = std::move(request);
        return pushed;
    }
    requests_.push_back(std::move(request));
    pushed.queued = true;
    return pushed;
}

std::optional<DeviceRequest> RequestQueue::pop() {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    DeviceRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

std::vector<DeviceRequest> RequestQueue::purge(std::wstring_view deviceName) {
    std::vector<DeviceRequest> removed;
    std::lock_guard lock(mutex_);
    std::deque<DeviceRequest> kept;
    for (DeviceRequest& request : requests_) {
        if (request.identity.deviceName == deviceName) {
            removed.push_back(std::move(request));
        } else {
            kept.push_back(std::move(request));
        }
    }
    requests_ = std::move(kept);
    return removed;
}

std::vector<DeviceRequest> RequestQueue::clear() {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRequest> removed(std::make_move_iterator(requests_.begin()),
                                       std::make_move_iterator(requests_.end()));
    requests_.clear();
    return removed;
}

bool RequestQueue::empty() const {
    std::lock_guard lock(mutex_);
    return requests_.empty();
}

std::size_t RequestQueue::size() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}
