/*
 * Looks up who should receive a message in two tables, windows by device object and a plain list
 * of views, which the remember and forget calls maintain. One mutex covers both tables and stays
 * held for the whole delivery, so a forget call returns only after a delivery in progress has
 * ended. The mutex is not recursive: nothing called during a delivery may call a remember or
 * forget function on the same thread.
 */
#include "app/device_message_router.h"

#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "devices/hb_device_manager.h"
#include "ui/devicewindow/close_state.h"
#include "ui/devicewindow/hb_base_dlg.h"

DeviceMessageRouter::DeviceMessageRouter(HBDeviceManager& manager, WindowHandle page)
    : manager_(manager), page_(page) {}

// A second window for the same device object replaces the first entry. The handle is stored beside
// the pointer so that forgetWindow can match without touching the window.
void DeviceMessageRouter::rememberWindow(const HarbrookDevice* device, HBBaseDlg* window) {
    std::lock_guard lock(mutex_);
    windows_[device] = {window->handle(), window};
}

void DeviceMessageRouter::forgetWindow(WindowHandle window) {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [window](const auto& known) { return known.second.handle == window; });
}

void DeviceMessageRouter::forgetAllWindows() {
    std::lock_guard lock(mutex_);
    windows_.clear();
    views_.clear();
}

void DeviceMessageRouter::rememberView(HBBaseDlg* view) {
    std::lock_guard lock(mutex_);
    views_.push_back(view);
}

void DeviceMessageRouter::forgetView(HBBaseDlg* view) {
    std::lock_guard lock(mutex_);
    std::erase(views_, view);
}

namespace {

// The messages the venue views take.
bool forVenueViews(int kind) {
    switch (kind) {
        case GetAllDeviceSettingsId:
        case SetAllDeviceSettingsId:
        case GetMicPreBusSettingsId:
        case SetMicPreBusSettingsId:
        case GetDeviceInfoId:
        case SendVenueViewMeterId:
            return true;
        default:
            return false;
    }
}

}  // namespace

void DeviceMessageRouter::onDeviceMessage(const std::wstring& deviceName, int kind,
                                          const HBMsgPacket& packet) {
    // Handled before the device lookup, so a broadcast needs no entry in the manager and takes no
    // lock.
    if (kind == DeviceBroadcastId) {
        postMessage(page_, {kSelectDeviceRowMessage, 0, 0, deviceName});
        return;
    }
    // The entry's share keeps the device alive while its message is decoded and handed on,
    // even when the device is released meanwhile.
    const std::optional<HBDeviceManager::EntryInfo> entry = manager_.findEntry(deviceName);
    if (!entry || !entry->device) return;  // a device nobody holds: dropped
    HarbrookDevice* const device = entry->device.get();
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(device);
    HBBaseDlg* window = found != windows_.end() ? found->second.window : nullptr;
    // A known window whose entry is not marked shown gets no sink: the message is still decoded
    // into the device. The local share keeps the sink alive until decoding ends.
    const std::shared_ptr<DeviceWindowSink> sink =
        window != nullptr && entry->dialogShown ? window->windowSink() : nullptr;
    g_currentDeviceDialog = sink.get();
    handleDeviceMessage(device, sink.get(), kind, packet);
    // Cleared before the sink's share goes, so the global does not keep a pointer to it.
    g_currentDeviceDialog = nullptr;
    if (window == nullptr && packet.messageId() == EnableEventsId && packet.isResponse()) {
        // The reply to the closed window's "notifications off" (or its time-out): no window
        // wants them now, and the device's release waits for this.
        device->notificationsEnabled.store(0);
    }
    if (window != nullptr) {
        if (kind == GetManufacturerInfoId) {
            window->onCommandDone(kind);
            return;
        }
        // This depends on the window being known, not on dialogShown, so a hidden window is called
        // too. Kinds outside the id range stop here.
        if (kind >= 0 && kind < kMessageIdCount) window->onVendorMessage(device, packet);
    }
    if (!forVenueViews(kind)) return;
    for (HBBaseDlg* view : views_)
        view->onVendorMessage(device, packet);
}

// Asks only the device's own window to close; the device stays with the manager and the views are
// not told.
void DeviceMessageRouter::onDeviceLost(const std::wstring& deviceName) {
    const std::shared_ptr<HarbrookDevice> device = manager_.findDevice(deviceName);
    if (!device) return;
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(device.get());
    if (found != windows_.end()) found->second.window->requestClose(CloseStateConnectionLost);
}
