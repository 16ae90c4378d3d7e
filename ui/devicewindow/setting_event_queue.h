#pragma once

// SettingEventQueue: a window's queue of setting events and its pending-refresh value, under
// the window's one lock.
//
// The message decoder fills the queue on the thread that received a device message; the
// window drains it on the user-interface thread when WM_USER+10 arrives. The lock is held only
// while one event is appended or taken, or the refresh value stored or read and cleared; never
// while a handler runs.
//
// The queue stays small however fast a device talks and however slowly the window drains:
//   - an event equal to one already waiting (same category and key) is merged into it: the
//     window reads the values from the device's lists, so one event per list is enough;
//   - the window needs telling (WM_USER+10) only when the queue goes from empty to non-empty
//     (takeNotifyDue); while events wait, the window's drain will reach the new ones too;
//   - at kCapacity waiting events the backlog is replaced by one kRefreshEverything event,
//     which covers every change pushed while it waits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

#include "comm/setting_event.h"

// The event that stands for "every list may have changed": the window reloads all controls.
inline constexpr SettingEvent kRefreshEverything{SettingsListType::NoList, {}};

class SettingEventQueue {
public:
    // More distinct lists than any device has.
    static constexpr std::size_t kCapacity = 1024;

    SettingEventQueue() = default;
    SettingEventQueue(const SettingEventQueue&) = delete;
    SettingEventQueue& operator=(const SettingEventQueue&) = delete;

    // Appends a copy at the back unless an equal event waits; on overflow the backlog becomes
    // kRefreshEverything. Any thread.
    void push(const SettingEvent& event);
    // Whether the window must be told: true once after the queue went from empty to
    // non-empty. Any thread.
    bool takeNotifyDue();
    // Takes the front event; none when the queue is empty.
    std::optional<SettingEvent> pop();
    std::size_t size() const;

    // Marks every control for a reload at the window's next step.
    void setRefreshPending();
    // Whether a reload is pending; clears the mark.
    bool takeRefreshPending();

private:
    using Key = std::array<std::int32_t, 4>;
    static Key keyOf(const SettingEvent& event);

    mutable std::mutex mutex_;
    std::deque<SettingEvent> events_;
    std::set<Key> waiting_;  // the keys of events_
    bool notifyDue_ = false;
    bool refreshPending_ = false;
};
