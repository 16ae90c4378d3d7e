#pragma once

// The block sequence of the whole configuration (messages 10 and 11).
//
// Each block: one byte block length (the bytes of the block after this byte), one byte block
// id (the message id that carries the block's list), then the body: for block id 2 a
// channel-info body, for 31 a device-information body, for any other id a settings payload of
// that id's list. The blocks fill the packet up to the CRC.

#include <optional>

#include "comm/hb_msg_packet.h"
#include "settings/harbrook_device.h"

// Appends the block of one list: block length, the message id of the list's first setting,
// the index bytes of the list type (three, from the first setting's key, for an engine type;
// one, the list's channel, for a per-channel type; else none), the data length, then every
// setting as an item (a text setting as a text item). A list without settings, or whose
// settings no message carries (message id 42), gives no block.
void appendListBlock(HBMsgPacket& packet, SettingsListType type, const HBSettingsList& list);

// Appends one block per list of the device, list types 0 to 16 in order (forEachSettingsList):
// the body of SetAllDeviceSettingsId.
void appendAllDeviceSettings(HBMsgPacket& packet, const HarbrookDevice& device);

// Appends the blocks of one audio-engine part (the body of a part message, id 11): part 0 every
// audio-engine list; parts 1 and 2 engine 0's group lists 0-3 and 4-7, parts 3 and 4 engine
// 1's; parts 9 to 12 engine 0's channel lists 0-7, 8-15, 16-23, 24-31, parts 13 to 16 engine
// 1's; any other part no block.
void appendAudioEngineSettings(HBMsgPacket& packet, const HarbrookDevice& device, int part);

// One block of a received sequence.
struct ConfigBlock {
    int length = 0;  // the block length byte
    int id = 0;      // the block id
    int end = 0;     // offset just past the block
};

// Reads the blocks of a received sequence from the packet's position up to its payload end.
class BlockSequenceReader {
public:
    explicit BlockSequenceReader(HBMsgPacket& packet);

    // The next block, with the packet's position at its body; the body is read up to
    // block.end. Each call goes on behind the previous block whatever its reader consumed.
    // None at the end of the sequence, and for a block that is malformed (length 0) or
    // longer than the bytes left: reading stops there.
    std::optional<ConfigBlock> next();

private:
    HBMsgPacket& packet_;
    int next_ = 0;
    int end_ = 0;
};
