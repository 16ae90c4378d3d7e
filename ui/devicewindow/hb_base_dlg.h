#pragma once

// HBBaseDlg: the base of every window that shows devices' settings live: the device windows
// and the venue views. It holds what other threads need to reach such a window (the setting-
// event queue the message decoder fills), the state its subclasses share (device, close state,
// meter state, pending refresh, layout margins) and the virtual operations through which the
// decoder, the receive callback, the main window and the controls talk to any such window
// without knowing its class. The windows are modeless and delete themselves after they have
// been destroyed (Dialog).
//
// Threads: widgets are touched on the user-interface thread only. From another thread (the
// thread that received a device message) a window is reached only through
// - its sink (windowSink(), the DeviceWindowSink the message decoder is given): it holds the
//   window's shared state, never the window, so a holder may outlive the window;
// - pushSettingEvent, then postSettingEventsWaiting (WM_USER+10);
// - post(work): any other work, run on the user-interface thread in the order posted (with
//   the window's other posted messages), dropped when the window is gone by then;
// - requestClose, setRefreshPending, the meter-on flag and the atomic close and meter fields.

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "comm/device_window_sink.h"
#include "comm/setting_event.h"
#include "settings/harbrook_device.h"
#include "settings/meter_records.h"
#include "settings/setting_record.h"
#include "ui/devicewindow/close_state.h"
#include "ui/devicewindow/meter_state.h"
#include "ui/devicewindow/sent_changes.h"
#include "ui/devicewindow/shared_window_state.h"
#include "ui/framework/dialog.h"
#include "ui/framework/window_rect.h"

class HBMsgPacket;  // a vendor packet (device communication layer)

// Menu command "E&xit".
inline constexpr int kCommandFileExit = 32774;

class HBBaseDlg : public Dialog {
public:
    // The receiver named in the window's device requests: device name, message id or request
    // kind, packet (the device communication layer's DeviceMessageCallback).
    using ResponseCallback =
        std::function<void(const std::wstring& deviceName, int kind, const HBMsgPacket& packet)>;

    HBBaseDlg(int templateId, QWidget* parent);
    ~HBBaseDlg() override;

    // --- Virtual operations, in slot order (updateData, slot 3, is Dialog's) -------------
    virtual void enableNotifications(bool on);
    // Runs OnCancel; also the handler of the menu command 32774 ("E&xit").
    virtual void OnFileExit();
    // Marks every control for a reload at the window's next 200-ms step, under the window's
    // lock. Any thread.
    virtual void setRefreshPending();
    virtual void onCommandDone(int requestKind);
    virtual void onVendorMessage(HarbrookDevice* device, const HBMsgPacket& packet);
    // Reserved for Dante metering bodies; nothing calls it.
    virtual void onMeterData(HarbrookDevice* device, std::span<const std::uint8_t> message);
    virtual void refreshDevice();
    virtual bool onVersionInfo();
    virtual void onSettingsRead();
    virtual void onSettingChanged(SettingsListType category, const SettingsKey& key);
    // Stores the open capability box (null when it closes).
    virtual void setCapabilitiesBox(Dialog* box);
    // Width in pixels of the text in the window's font; 0 for an empty text.
    virtual int textWidth(std::wstring_view text) const;
    virtual void updateVUMeterInfo(const std::wstring& deviceName,
                                   const ChannelStatusInfo& levelBlock);
    virtual void showMeterPacket(const MeterInfo& packet);
    virtual void animateMeters(int tickMs);
    // Moves and sizes the window without changing its z-order or activating it.
    virtual void scaleWindow(int x, int y, int width, int height);
    // Sizes the window without moving it, changing its z-order or activating it.
    virtual void setWindowSize(int width, int height);
    // Stores the window's rectangle and size, the first child's left and top distance from
    // the window's left and top edges and the last child's distance from the window's bottom
    // edge, all in screen coordinates, and returns the top distance. A null child counts as
    // no distance (0).
    virtual int captureLayout(const QWidget* firstChild, const QWidget* lastChild);
    // A change made in one of the window's controls is about to be sent to `device`: returns
    // the callback its request carries. A device window keeps the change until the device takes
    // it, and shows it undone when the device does not; the base (a venue view) gives none.
    virtual ResponseCallback noteSentChange(HarbrookDevice& device, SentChanges::Change change);

    // --- Threads ----------------------------------------------------------------------------
    // Appends a copy of the event under the window's lock (merged with an equal waiting event;
    // the backlog bounded: SettingEventQueue). Any thread.
    void pushSettingEvent(const SettingEvent& event);
    // Posts WM_USER+10 to the window when the queue went from empty to non-empty since the
    // last post: setting events are waiting. Any thread; false when the window is gone.
    bool postSettingEventsWaiting() const;
    // The window's sink for the message decoder, for a holder on another thread that may
    // outlive the window (WindowSink).
    std::shared_ptr<DeviceWindowSink> windowSink() const { return sink_; }
    // The events queued and not yet handled.
    const SettingEventQueue& settingEvents() const { return state_->events; }
    // Takes the queued events one at a time from the front, releasing the lock before each,
    // and passes each to onSettingChanged, until the queue is empty (the WM_USER+10 handler);
    // kRefreshEverything (the backlog overflowed) sets the pending refresh instead.
    void handleSettingEvents();
    // Whether a reload is pending; clears the mark under the window's lock.
    bool takeRefreshPending();
    // Runs `work` on the user-interface thread in the order posted; dropped when the window
    // is gone. Any thread.
    bool post(std::function<void(HBBaseDlg&)> work) const;
    static bool post(WindowHandle window, std::function<void(HBBaseDlg&)> work);
    // The device's meter switch as the window last read it (0/1); the decoder reads it on the
    // receiving thread. Any thread.
    std::uint8_t meterOn() const { return state_->meterOn.load(); }
    void setMeterOn(std::uint8_t on) { state_->meterOn.store(on); }
    // Asks the window to close at its next step: the close state first, then the request.
    // A close for the program's end holds for good: from then on the window opens no box,
    // whatever the network answers, and traces what a box would have said. Any thread.
    void requestClose(CloseState state, bool programEnding = false);

    // --- Non-virtual operations --------------------------------------------------------------
    // The version code (byte 0 major, byte 1 minor, bytes 2-3 little-endian build) against the
    // device's firmware version: 1 when the code is below it (the device is newer), -1 when
    // above, 0 when equal or without a device.
    int compareDeviceVersion(std::uint32_t versionCode) const;
    std::wstring meterStateText() const;

    // --- Fields ------------------------------------------------------------------------------
    HarbrookDevice* device = nullptr;   // null in a venue view until it binds devices
    ResponseCallback responseCallback;  // set by the window factory
    Dialog* capabilitiesBox = nullptr;  // the open capability box, or null
    std::atomic<bool> closeRequested{false};
    std::atomic<bool> programEnding{false};  // see requestClose
    std::atomic<CloseState> closeState{CloseStateUser};
    std::atomic<int> meterState{MeterStateNone};
    std::atomic<std::uint16_t> meterPacketCount{0};
    WindowRect layoutRect;
    int layoutWidth = 0;
    int layoutHeight = 0;
    int leftMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;

private:
    // What other threads touch: the setting events and the pending-refresh value under the
    // window's one lock, the meter-on flag; shared with the sink.
    const std::shared_ptr<SharedWindowState> state_;
    const std::shared_ptr<DeviceWindowSink> sink_;
};
