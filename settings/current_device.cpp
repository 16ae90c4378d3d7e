/*
 * Forwards firmware, build, meter and status data to the calling thread's current device, and
 * drops it when that pointer is null.
 */
#include "settings/current_device.h"

#include "settings/firmware_version.h"
#include "settings/harbrook_device.h"

// Starts null in each thread, so setting it in one thread has no effect on another. Nothing here
// deletes the device.
thread_local HarbrookDevice* g_currentDevice = nullptr;

void onFirmwareVersion(std::uint8_t major, std::uint8_t minor, std::uint16_t build) {
    // The extra device argument selects the other overload, so this is not a recursive call.
    if (g_currentDevice) onFirmwareVersion(*g_currentDevice, major, minor, build);
}

void onBuildDate(std::uint8_t year, std::uint8_t month, std::uint8_t day, std::uint8_t buildByte) {
    if (g_currentDevice) onBuildDate(*g_currentDevice, year, month, day, buildByte);
}

void postMeterInfo(const MeterInfo& info) {
    if (g_currentDevice) g_currentDevice->postMeterInfo(info);
}

void postChannelStatus(const ChannelStatusInfo& info) {
    if (g_currentDevice) g_currentDevice->postChannelStatus(info);
}
