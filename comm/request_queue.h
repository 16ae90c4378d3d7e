#pragma once

// RequestQueue: first in, first out queue of DeviceRequests (push at the back, pop at the
// front). One lock guards every operation for its whole length: a push, a pop with its merge
// run, a purge pass, a clear. No operation calls out while it holds the lock: the requests a
// pop supersedes, a purge removes or a clear empties are handed back, and the caller ends them
// (failRequest) after the lock is released.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "comm/device_request.h"

class RequestQueue {
public:
    // The request to send and the older requests it replaced in the merge run.
    struct Popped {
        DeviceRequest request;
        std::vector<DeviceRequest> superseded;
    };

    void push(DeviceRequest request);

    // Pops the front request, then runs the merges, so only the newest of consecutive changes
    // of one channel or one setting of one device is sent: a SetChannelInfoId request is
    // replaced while the new front is SetChannelInfoId for the same device and channel (its
    // first data byte); a SetMicPreBusSettingsId request while the new front is
    // SetMicPreBusSettingsId for the same device, setting id and index. None when empty.
    std::optional<Popped> pop();

    // Removes every request whose identity has that Dante name; the others keep their order.
    std::vector<DeviceRequest> purge(std::wstring_view deviceName);

    // Empties the queue.
    std::vector<DeviceRequest> clear();

    bool empty() const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<DeviceRequest> requests_;
};

// Whether `newer`, queued right behind `older`, replaces it in the merge run of a pop.
bool supersedes(const DeviceRequest& newer, const DeviceRequest& older);
