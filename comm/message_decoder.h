#pragma once

// MessageDecoder: the decode of one vendor packet into one device (used by
// handleDeviceMessage, which holds the decode lock around it).
//
// Dispatch by message id:
//   0           firmware major and minor (build 0) to the firmware-version handler
//   1, 2        channel info into the channel's mic-pre list
//   settings    the settings payload into the list of the message (settingsListForMessage)
//   10, 11      the block sequence: each block's body by its id
//   21, 31      the device-information body
//   26          VU meters into the device's meter queue (only while the window's metering is on)
//   34          channel status into the device (only while the window link state is 1)
// After a settings message and a block sequence the window is told that setting events wait.
//
// Every body is read by the bounded readers of the protocol (message_bodies.h,
// setting_payload.h, config_blocks.h): nothing outside the packet is read, and an item,
// entry or block whose bytes are not all there ends its reading.

#include "comm/device_window_sink.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_bodies.h"
#include "comm/parse_trace.h"
#include "comm/setting_payload.h"
#include "settings/harbrook_device.h"

class MessageDecoder {
public:
    // The decoder keeps its own copy of the packet, whose read position it moves.
    MessageDecoder(HarbrookDevice& device, DeviceWindowSink* window, const HBMsgPacket& packet,
                   ParseTrace trace);

    void parse();

private:
    // The body readers; each reads from the packet's position and nothing at or past `end`
    // (-1: the payload end).
    void parseBlockSequence();
    void parseChannelInfo(int end);
    void parseDeviceInfo(int end);
    void parseSettingsList(SettingsListType type, int end);
    // Reads and stores one item's value; false when its bytes are not all there.
    bool parseSettingValue(int id, HBSettingsList& list, const SettingsKey& key,
                           SettingsPayloadReader& reader);
    void parseVuMeters();
    void parseChannelStatus();

    void applyDeviceInfoItem(HBSettingsList& list, const DeviceInfoItem& item);
    void storeSettingValue(HBSettingsList& list, int id, const SettingItemValue& value);
    void traceSettingId(const HBSettingsList& list, int id);
    void traceChannelStatus(const ChannelStatusInfo& status);
    // The packet is a whole-configuration message (ids 10, 11): the body decoders then leave
    // out their own "Parsing" lines.
    bool inBlockSequence() const;

    HarbrookDevice& device_;
    DeviceWindowSink* window_;
    HBMsgPacket packet_;
    ParseTrace trace_;
};
