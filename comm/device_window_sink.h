#pragma once

// DeviceWindowSink: what the vendor-message decoder needs of the window that shows a device.
//
// The decoder runs on the thread that received the message (the Dante worker or the HTTP-API
// device thread) and must not know the window classes, which sit above the communication
// layer. The device windows' base class implements this interface. Every operation is called
// on the receiving thread: pushSettingEvent and postSettingEventsWaiting only queue work for
// the user-interface thread; onSettingChanged and onSettingsRead are the window's own hooks.

#include "comm/setting_event.h"
#include "settings/setting_record.h"

class DeviceWindowSink {
public:
    virtual ~DeviceWindowSink() = default;

    // Appends the event at the back of the window's setting-event queue, under the window's
    // lock.
    virtual void pushSettingEvent(const SettingEvent& event) = 0;
    // Posts WM_USER+10 (wParam and lParam 0) to the window: setting events are waiting.
    virtual void postSettingEventsWaiting() = 0;
    // The settings list of a category and key changed (channel info of one mic-pre channel).
    virtual void onSettingChanged(SettingsListType category, const SettingsKey& key) = 0;
    // The device information of a whole-configuration message was read.
    virtual void onSettingsRead() = 0;
    // Whether the window's metering is on (the device's meter switch as the window last read
    // it); meter packets are decoded only then.
    virtual bool isMeterOn() const = 0;
};
