#pragma once

// The current device of a thread: the device the vendor-message decoder writes into, set by
// the receive path before it decodes a message. It is thread_local, so a thread that decodes
// (the worker, the HTTP-API device thread) and a thread that builds a device (the factory)
// each have their own and never change the other's target while a message is decoded.
//
// The functions below are the documented entry points that act on this thread's current
// device; each does nothing when there is none. Code that knows its device calls the forms
// with an explicit device instead (onFirmwareVersion (device, ...), device.postMeterInfo ...).

#include <cstdint>

#include "settings/meter_records.h"

class HarbrookDevice;

// Global per thread: the documented entry points below take no device, so the decoding thread's
// target must be reachable without one; thread_local keeps each thread's its own.
extern thread_local HarbrookDevice* g_currentDevice;

void onFirmwareVersion(std::uint8_t major, std::uint8_t minor, std::uint16_t build);
void onBuildDate(std::uint8_t year, std::uint8_t month, std::uint8_t day, std::uint8_t buildByte);
void postMeterInfo(const MeterInfo& info);
void postChannelStatus(const ChannelStatusInfo& info);
