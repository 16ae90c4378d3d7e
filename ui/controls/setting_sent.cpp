/*
 * Holds one program-wide window handle in an atomic, so that registering the page and sending a
 * notice may happen on different threads.
 */
#include "ui/controls/setting_sent.h"

#include <atomic>

namespace {

std::atomic<WindowHandle> g_deviceInfoPage{};

}  // namespace

void setDeviceListPage(WindowHandle page) {
    g_deviceInfoPage.store(page);
}

WindowHandle deviceListPage() {
    return g_deviceInfoPage.load();
}

void notifySettingSent(const HarbrookDevice& device, SettingsListType type) {
    // Read once, so the test and the send use the same handle.
    const WindowHandle page = deviceListPage();
    if (!page) return;
    sendMessage(page,
                {kSettingSentMessage, 0, static_cast<std::intptr_t>(type), device.deviceName});
}
