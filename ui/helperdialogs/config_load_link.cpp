#include "ui/helperdialogs/config_load_link.h"

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"

ConMonLoadLink::ConMonLoadLink(ConMonAPI& link, DanteAPI& api,
                               std::function<void(const std::wstring&)> refreshWindow)
    : link_(link), api_(api), refreshWindow_(std::move(refreshWindow)) {}

bool ConMonLoadLink::isDeviceSubscribed(const DeviceIdentity& identity) {
    return link_.isDeviceSubscribed(identity);
}

bool ConMonLoadLink::subscribeDevice(const DeviceIdentity& identity) {
    return link_.subscribeDevice(identity);
}

void ConMonLoadLink::unsubscribeDevice(const DeviceIdentity& identity) {
    link_.unsubscribeDevice(identity);
}

bool ConMonLoadLink::isIdle() {
    // The queue first: once it is drained, the last request popped is in flight or answered.
    return api_.queueDrained() && !link_.isMessageInFlight();
}

void ConMonLoadLink::refreshDeviceWindow(const std::wstring& deviceName) {
    if (refreshWindow_) refreshWindow_(deviceName);
}
