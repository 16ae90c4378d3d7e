#pragma once

// WindowSink: how the message decoder reaches a device window (HBBaseDlg) from the thread that
// received a device message.
//
// It holds only the window's shared state and handle, never the window itself, so it stays
// safe to call after the window has been deleted. Nothing here touches a widget: what the
// window must do with its widgets is handed to the user-interface thread.
//   pushSettingEvent          appends the event to the window's queue (merged, bounded:
//                             SettingEventQueue)
//   postSettingEventsWaiting  posts WM_USER+10 when the queue went from empty to non-empty;
//                             the window drains the queue on its thread
//   onSettingChanged          queues {category, key} and posts WM_USER+10, so the change
//                             reaches the window's onSettingChanged in the order the device
//                             reported it among the other queued changes
//   onSettingsRead            runs the window's onSettingsRead on the user-interface thread,
//                             in order with the messages posted to the window
//   isMeterOn                 the window's meter-on flag
// Posts to a window that is gone are dropped.

#include <memory>

#include "comm/device_window_sink.h"
#include "ui/devicewindow/shared_window_state.h"

class WindowSink final : public DeviceWindowSink {
public:
    explicit WindowSink(std::shared_ptr<SharedWindowState> state);

    void pushSettingEvent(const SettingEvent& event) override;
    void postSettingEventsWaiting() override;
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;
    void onSettingsRead() override;
    bool isMeterOn() const override;

private:
    const std::shared_ptr<SharedWindowState> state_;
};
