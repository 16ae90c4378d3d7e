#pragma once

// SettingEventQueue: a window's queue of setting events and its pending-refresh value, under
// the window's one lock.
//
// The message decoder fills the queue on the thread that received a device message; the
// window drains it on the user-interface thread when WM_USER+10 arrives. The lock is held only
// while one event is appended or taken, or the refresh value stored or read and cleared; never
// while a handler runs.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "comm/setting_event.h"

class SettingEventQueue {
public:
    SettingEventQueue() = default;
    SettingEventQueue(const SettingEventQueue&) = delete;
    SettingEventQueue& operator=(const SettingEventQueue&) = delete;

    // Appends a copy at the back. Any thread.
    void push(const SettingEvent& event);
    // Takes the front event; none when the queue is empty.
    std::optional<SettingEvent> pop();
    std::size_t size() const;

    // Stores the pending-refresh value (the windows pass 1).
    void setRefreshPending(std::uint8_t value);
    // Reads the pending-refresh value and clears it.
    std::uint8_t takeRefreshPending();

private:
    mutable std::mutex mutex_;
    std::deque<SettingEvent> events_;
    std::uint8_t refreshPending_ = 0;
};
