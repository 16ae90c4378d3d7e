#include "comm/request_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "comm/vendor_message_ids.h"

namespace {

// Moves the requests of [from, line's end) that have that Dante name to the back of `removed`;
// the others keep their order.
void moveDevicesRequests(std::vector<DeviceRequest>& line, std::size_t from,
                         std::wstring_view deviceName, std::vector<DeviceRequest>& removed) {
    const auto waiting = line.begin() + static_cast<std::ptrdiff_t>(from);
    const auto kept = std::stable_partition(waiting, line.end(), [&](const DeviceRequest& r) {
        return r.identity.deviceName != deviceName;
    });
    removed.insert(removed.end(), std::make_move_iterator(kept),
                   std::make_move_iterator(line.end()));
    line.erase(kept, line.end());
}

}  // namespace

bool supersedes(const DeviceRequest& newer, const DeviceRequest& older) {
    if (newer.kind != older.kind || newer.identity.deviceName != older.identity.deviceName) {
        return false;
    }
    if (newer.probe || older.probe) return newer.probe && older.probe;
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
    if (request.probe) {
        for (DeviceRequest& waiting : probes_) {
            if (!supersedes(request, waiting)) continue;
            pushed.superseded.push_back(std::exchange(waiting, std::move(request)));
            pushed.queued = true;
            return pushed;
        }
    }
    std::size_t share = static_cast<std::size_t>(
        std::count_if(probes_.begin(), probes_.end(), [&](const DeviceRequest& waiting) {
            return waiting.identity.deviceName == request.identity.deviceName;
        }));
    for (auto it = requests_.begin() + static_cast<std::ptrdiff_t>(head_); it != requests_.end();) {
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
    if (request.probe) {
        probes_.push_back(std::move(request));
    } else {
        compactLocked();
        requests_.push_back(std::move(request));
    }
    pushed.queued = true;
    return pushed;
}

std::optional<DeviceRequest> RequestQueue::pop() {
    std::lock_guard lock(mutex_);
    if (head_ == requests_.size()) {
        if (probes_.empty()) return std::nullopt;
        std::optional<DeviceRequest> probe(std::move(probes_.front()));
        probes_.erase(probes_.begin());
        return probe;
    }
    std::optional<DeviceRequest> request(std::move(requests_[head_++]));
    if (head_ == requests_.size()) {
        requests_.clear();
        head_ = 0;
    }
    return request;
}

std::optional<DeviceRequest> RequestQueue::popFirst(
    const std::function<bool(const DeviceRequest&)>& of) {
    std::lock_guard lock(mutex_);
    const auto plain =
        std::find_if(requests_.begin() + static_cast<std::ptrdiff_t>(head_), requests_.end(), of);
    if (plain != requests_.end()) {
        std::optional<DeviceRequest> request(std::move(*plain));
        if (plain == requests_.begin() + static_cast<std::ptrdiff_t>(head_)) {
            ++head_;
        } else {
            requests_.erase(plain);
        }
        if (head_ == requests_.size()) {
            requests_.clear();
            head_ = 0;
        }
        return request;
    }
    const auto probe = std::find_if(probes_.begin(), probes_.end(), of);
    if (probe == probes_.end()) return std::nullopt;
    std::optional<DeviceRequest> request(std::move(*probe));
    probes_.erase(probe);
    return request;
}

void RequestQueue::compactLocked() {
    // Popped slots are dropped once they are the larger part, so a queue that never drains
    // stays within twice its length.
    if (head_ > 0 && head_ >= requests_.size() - head_) {
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

std::vector<DeviceRequest> RequestQueue::purge(std::wstring_view deviceName) {
    std::vector<DeviceRequest> removed;
    std::lock_guard lock(mutex_);
    moveDevicesRequests(requests_, head_, deviceName, removed);
    moveDevicesRequests(probes_, 0, deviceName, removed);
    return removed;
}

std::vector<DeviceRequest> RequestQueue::clear() {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRequest> removed(
        std::make_move_iterator(requests_.begin() + static_cast<std::ptrdiff_t>(head_)),
        std::make_move_iterator(requests_.end()));
    removed.insert(removed.end(), std::make_move_iterator(probes_.begin()),
                   std::make_move_iterator(probes_.end()));
    requests_.clear();
    probes_.clear();
    head_ = 0;
    return removed;
}

bool RequestQueue::empty() const {
    std::lock_guard lock(mutex_);
    return head_ == requests_.size() && probes_.empty();
}

bool RequestQueue::plainWaiting() const {
    std::lock_guard lock(mutex_);
    return head_ != requests_.size();
}

std::size_t RequestQueue::size() const {
    std::lock_guard lock(mutex_);
    return requests_.size() - head_ + probes_.size();
}
