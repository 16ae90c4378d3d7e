#pragma once

// The entry points through which every part of the program asks something of a device.
// Requests go to the router of the program's DanteAPI (g_danteApi); without one they are
// dropped. A dropped request that has a callback is ended with failRequest, on the caller's
// thread.

#include <cstdint>
#include <span>

#include "comm/device_request.h"
#include "settings/harbrook_device.h"

// Builds a request of `kind` for the device and routes it. Nothing is queued for no device or
// one whose protocol is not verified. For a legacy device (mic-pre settings travel as channel
// info) a SetMicPreBusSettingsId request becomes SetChannelInfoId with the channel-info bytes of
// channel `index` filled from its mic-pre list, that channel's snapshot is marked pending until
// the request is dispatched, and the index becomes -1. True when the request was handed to a
// queue.
bool queueDeviceRequest(int kind, HarbrookDevice* device, const SettingRecord* setting,
                        std::span<const std::uint8_t> data, int index,
                        DeviceMessageCallback callback = {});

// Queues a probe (DeviceRequest::probe) of `kind` for the device: a version read or another
// kind queueDeviceRequest takes with no setting, data or index; a GetManufacturerInfoId probe,
// the query that verifies the protocol, bypasses the verified gate (any device object that is
// not virtual). The probe is sent once, after every other request, and replaces the device's
// waiting probe of the kind, whose callback gets the outcome marked superseded (endSuperseded) on
// this thread. A probe for an HTTP-API model goes to the HTTP-API queue like any request. True when
// queued; a dropped probe is ended with failRequest.
bool queueDeviceProbe(int kind, HarbrookDevice* device, DeviceMessageCallback callback);

// An audio-engine part request (kind 33, part 0 to 16 as the index) for a verified device.
void queueAudioEngineRequest(HarbrookDevice* device, int part);

// The whole configuration: one SetAllDeviceSettingsId request for a verified device that takes
// it; sendEachSetting for a device that does not take it.
void sendAllDeviceSettings(HarbrookDevice* device);

// One request per setting, list types 0 to 16 in order: for the per-channel types every list
// from position 0 with the list's channel as index; for the audio engines the part requests
// (part 0; per engine e parts 2e + 1 and 2e + 2; per engine e parts 4e + 9 to 4e + 12), for a
// device that has engines; for every other list type each setting of its list with index -1.
// Settings that no message carries (message id 42, the local list among them) and the
// device-information list (its message needs a block no setting supplies) are not sent.
void sendEachSetting(HarbrookDevice* device);
