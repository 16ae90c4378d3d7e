#pragma once

// RequestQueue: the worker's queue of DeviceRequests, in two lines. Plain requests go first in,
// first out (push at the back, pop at the front). Probes (DeviceRequest::probe) wait in a line
// of their own, first in, first out, popped only when no plain request waits: a device that
// does not answer is asked again only in the link's spare time, and every other request, of
// any device, goes before it whenever it was queued. One lock guards every operation for its
// whole length: a push with its coalescing, a pop, a purge pass, a clear. No operation calls out
// while it holds the lock: the requests a push supersedes or refuses, a purge removes or a clear
// empties are handed back, and the caller ends them after the lock is released.
//
// The queue stays bounded however fast requests come for a device that answers slowly or not
// at all (each plain request may hold the worker 3 x 7 s, a probe 7 s):
//   - a mic-pre change (the gain, filter and power sliders and switches) replaces the waiting
//     change of the same setting or channel of the same device (supersedes): the older leaves
//     the queue, the newer goes to the back, so the newest value is sent, after everything
//     queued before it;
//   - a probe replaces the waiting probe of the same kind for the same device and takes its
//     place in the probes' line, so a silent device's probes never pile up and a device that is
//     asked again keeps its turn;
//   - each device has at most kMaxPerDevice waiting requests, probes included; a request past
//     that is refused and handed back, so its caller hears of it.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "comm/device_request.h"

class RequestQueue {
public:
    // More than a whole device's settings sent one by one (sendEachSetting) of any model.
    static constexpr std::size_t kMaxPerDevice = 1024;

    // What a push did besides queueing.
    struct Pushed {
        bool queued = false;
        std::vector<DeviceRequest> superseded;  // older changes it replaced (endSuperseded)
        std::optional<DeviceRequest> refused;   // the request, when its device's share is full
    };

    Pushed push(DeviceRequest request);

    // Takes the front plain request, or when none waits the front probe; none when empty.
    std::optional<DeviceRequest> pop();
    // The same among the requests `of` accepts (a device's): the first such plain request, or
    // when none waits the first such probe. `of` runs under the queue's lock.
    std::optional<DeviceRequest> popFirst(const std::function<bool(const DeviceRequest&)>& of);

    // Removes every request whose identity has that Dante name, probes included; the others
    // keep their order.
    std::vector<DeviceRequest> purge(std::wstring_view deviceName);

    // Empties the queue, probes included.
    std::vector<DeviceRequest> clear();

    // Over both lines.
    bool empty() const;
    // Whether a request other than a probe waits.
    bool plainWaiting() const;
    std::size_t size() const;

private:
    // The waiting requests are requests_[head_...]; the slots before head_ were popped. The
    // vector keeps its capacity, so a queue that fills and drains allocates nothing (a deque
    // allocates a block per push: a request is larger than its blocks).
    void compactLocked();

    mutable std::mutex mutex_;
    std::vector<DeviceRequest> requests_;
    std::size_t head_ = 0;
    // The waiting probes, front first: at most one per device and kind, so a short line.
    std::vector<DeviceRequest> probes_;
};

// Whether `newer` replaces the waiting `older`: the same kind for the same device, and either
// both probes, or neither a probe and the same change of a mic-pre channel: a SetChannelInfoId
// of the same channel (first data byte; it carries the channel's gain, power and filter as the
// list held them when it was queued, so the newer one carries the older one's change too), or a
// SetMicPreBusSettingsId of the same setting (setting id and list key) and index. Other setting
// messages are never replaced: a momentary control sends press and release of one setting, and
// both must reach the device (the per-device share bounds them).
bool supersedes(const DeviceRequest& newer, const DeviceRequest& older);
