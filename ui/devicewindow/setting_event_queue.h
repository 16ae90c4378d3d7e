#pragma once

// SettingEventQueue: a window's queue of setting events and its pending-refresh value, under
// the window's one lock.
//
// The message decoder fills the queue on the thread that received a device message, then
// tells the window (notifyWindow: WM_USER+10, handled on the user-interface thread, where the
// window drains the queue). The window holds the queue through a shared pointer and hands
// copies of it to whoever queues from another thread, so a queue stays valid even when its
// window has been destroyed meanwhile: events pushed then are never read, and the notice finds
// no window and is dropped.
//
// The lock is held only while one event is appended or taken, or the refresh value stored or
// read and cleared; never while a handler runs.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "ui/devicewindow/setting_event.h"
#include "ui/framework/window_messages.h"

// The message that tells a window that setting events are waiting (0x40A).
inline constexpr unsigned kSettingEventsMessage = WM_USER + 10;

class SettingEventQueue {
public:
    explicit SettingEventQueue(WindowHandle window) : window_(window) {}
    SettingEventQueue(const SettingEventQueue&) = delete;
    SettingEventQueue& operator=(const SettingEventQueue&) = delete;

    // Appends a copy at the back. Any thread.
    void push(const SettingEvent& event);
    // Posts WM_USER+10 (wParam and lParam 0) to the window; false when the window is gone.
    // Any thread.
    bool notifyWindow() const;
    // Takes the front event; none when the queue is empty.
    std::optional<SettingEvent> pop();
    std::size_t size() const;

    // Stores the pending-refresh value (the windows pass 1).
    void setRefreshPending(std::uint8_t value);
    // Reads the pending-refresh value and clears it.
    std::uint8_t takeRefreshPending();

    WindowHandle window() const { return window_; }

private:
    const WindowHandle window_;
    mutable std::mutex mutex_;
    std::deque<SettingEvent> events_;
    std::uint8_t refreshPending_ = 0;
};
