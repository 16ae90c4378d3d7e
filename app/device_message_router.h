#pragma once

// DeviceMessageRouter: the receiving end of every device message (the device list page's
// onDeviceMessage and onDeviceLost). It runs on the thread that received the message (the
// Dante worker or the HTTP-API device thread): it decodes the message into the device the
// device manager holds (with a share of it, so a release meanwhile never frees it under the
// decoder), hands it to the device's window, and posts a device broadcast to the page
// (WM_USER+12, which selects the device's row). The reply to turning notifications off of a
// device whose window has closed clears the device's notifications flag, which the page waits
// for before it releases the device.
//
// The settings reads, device information and venue meters (ids 10, 11, 17, 18, 21, 34) also go
// to every open venue view.
//
// The windows are the ones the window factory made, each known by its device object (not by
// the device's name, which changes when the device is renamed in the network), from its
// making (on the user-interface thread) until the page forgets it, which the page does when
// the window tells it that it closes (WM_USER+1), or when the window could not be created,
// before the window is destroyed; the venue views likewise from their opening to their close
// notice (WM_USER+3). A window is called on the receiving thread only under the router's lock,
// so it is never called once forgotten.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "ui/framework/window_messages.h"

class HBBaseDlg;
class HBDeviceManager;
class HarbrookDevice;

inline constexpr unsigned kDeviceListChangedMessage = WM_USER + 11;  // HTTP-API device list changed
inline constexpr unsigned kSelectDeviceRowMessage = WM_USER + 12;    // text: the device name

class DeviceMessageRouter {
public:
    DeviceMessageRouter(HBDeviceManager& manager, WindowHandle page);

    // User-interface thread.
    void rememberWindow(const HarbrookDevice* device, HBBaseDlg* window);
    void forgetWindow(WindowHandle window);
    void forgetAllWindows();
    void rememberView(HBBaseDlg* view);
    void forgetView(HBBaseDlg* view);

    // Receiving thread.
    void onDeviceMessage(const std::wstring& deviceName, int kind, const HBMsgPacket& packet);
    void onDeviceLost(const std::wstring& deviceName);

private:
    HBDeviceManager& manager_;
    const WindowHandle page_;
    std::mutex mutex_;
    struct KnownWindow {
        WindowHandle handle;
        HBBaseDlg* window;
    };
    std::map<const HarbrookDevice*, KnownWindow> windows_;  // by the window's device
    std::vector<HBBaseDlg*> views_;
};
