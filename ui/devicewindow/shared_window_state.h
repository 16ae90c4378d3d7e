#pragma once

// SharedWindowState: the part of a device window that other threads touch: the setting-event
// queue with its pending-refresh value (under the window's one lock), the meter-on flag the
// message decoder reads, and the window's handle to post to.
//
// The window and its sink (WindowSink) both hold it through shared pointers, so a receiving
// thread that still holds the sink after the window was deleted finds it intact: events pushed
// then are never read, and whatever is posted to the handle finds no window and is dropped.

#include <atomic>
#include <cstdint>

#include "ui/devicewindow/setting_event_queue.h"
#include "ui/framework/window_messages.h"

// The message that tells a window that setting events are waiting (0x40A).
inline constexpr unsigned kSettingEventsMessage = WM_USER + 10;

struct SharedWindowState {
    explicit SharedWindowState(WindowHandle handle) : window(handle) {}
    SharedWindowState(const SharedWindowState&) = delete;
    SharedWindowState& operator=(const SharedWindowState&) = delete;

    // Posts WM_USER+10 (wParam and lParam 0) to the window; false when the window is gone.
    // Any thread.
    bool notifyWindow() const;
    // Posts WM_USER+10 only when the queue went from empty to non-empty since the last post:
    // one message per drain, however many events wait. True when nothing was due. Any thread.
    bool notifyWindowIfDue();

    const WindowHandle window;
    SettingEventQueue events;
    // The device's meter switch as the window last read it (0/1).
    std::atomic<std::uint8_t> meterOn{0};
};
