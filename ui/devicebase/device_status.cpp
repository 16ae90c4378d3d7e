/*
 * Writes a device's link state or venue-view state into its local settings and only then notifies
 * the list page, so a page that reads the setting while handling the notice finds the new value.
 */
#include "ui/devicebase/device_status.h"

#include "ui/controls/setting_sent.h"
#include "ui/devicebase/device_base_dlg.h"

namespace {

void notifyPage(const HarbrookDevice& device, std::intptr_t what) {
    if (const WindowHandle page = deviceListPage()) {
        sendMessage(page, {kDeviceStatusMessage, 0, what, device.getDanteName()});
    }
}

}  // namespace

void setDeviceLinkState(HarbrookDevice& device, int state) {
    if (device.localList != nullptr) device.localList->setInt(kLocalLinkState, state);
    notifyPage(device, 0);
}

void setDeviceState(HarbrookDevice& device, int state) {
    if (device.localList != nullptr) device.localList->setInt(kLocalDeviceState, state);
    notifyPage(device, 3);
}
