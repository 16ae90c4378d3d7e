#pragma once

// DeviceRequest: one thing the program asks of a device, queued until the thread that serves
// the device turns it into a message.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "settings/device_identity.h"
#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

// Receives one message for a device: its Dante name, the message id or request kind, and the
// packet (for request kinds 42 to 44 the raw Audinate reply body). The packet is valid only
// during the call.
using DeviceMessageCallback =
    std::function<void(const std::wstring& deviceName, int kind, const HBMsgPacket& packet)>;

// Receives a device name (a device whose subscription was lost).
using DeviceNameCallback = std::function<void(const std::wstring& deviceName)>;

// One request, copied by value into and out of the queues. It owns copies of its setting and
// data, so nothing a caller passed has to outlive the request.
struct DeviceRequest {
    // A vendor message id 0-41, or IdentifyDeviceId, GetDanteVersionsId, GetManufacturerInfoId.
    int kind = -1;
    DeviceIdentity identity;               // copy of the device's identity
    HarbrookDevice* device = nullptr;      // the device object, or none
    std::optional<SettingRecord> setting;  // the setting to send (a copy), or none
    // By kind: 1, 3, 14 the argument byte (data[0]); 2 the channel-info bytes {channel, gain,
    // power, filter}; 21, 31 a counted block (count byte n, then n bytes); else unused.
    std::vector<std::uint8_t> data;
    int index = -1;                  // a channel, list position or part number; -1 for none
    DeviceMessageCallback callback;  // receives the reply, or none
    // A request that only asks whether a device that does not answer answers again: it waits
    // until no other request does, it is sent with one transmission, and a newer probe of the
    // same kind for the same device replaces it (see RequestQueue).
    bool probe = false;
    // When it was made (for a change, the user's action): the HTTP-API service sends no change
    // later than a read's bound after it (DnssdAPI).
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
};

// The identity of a device object (reachable: a device object exists only for a device that
// was reachable when it was made).
DeviceIdentity identityOf(const HarbrookDevice& device);

// The channel-info bytes of a mic-pre snapshot: the low byte of channel, gain, power, filter.
std::vector<std::uint8_t> channelInfoData(const MicPreStatus& status);

// Clears the pending mark of the mic-pre channel a SetChannelInfoId request carries (data[0]).
void clearMicPrePending(const DeviceRequest& request);

// Ends a request that will never be answered: a SetChannelInfoId request's pending mark is
// cleared, and its callback, when it has one, gets a locally made reply with code 7
// "Response Timeout", on the calling thread, so no waiter is left hanging. Never call it
// while holding a queue's lock: the callback may queue further requests.
void failRequest(const DeviceRequest& request);
void failRequests(const std::vector<DeviceRequest>& requests);
// Ends requests that a newer one replaced (RequestQueue): the callback, when there is one, gets
// a locally made outcome marked superseded (HBMsgPacket::makeSuperseded; no failure: the newer
// request carries what it carried, and its reply tells what the device has); a pending mark
// stays, as the newer request carries it.
void endSuperseded(const std::vector<DeviceRequest>& requests);
