#pragma once

// The settings payload: what every message that carries settings of one list holds.
//
//   index bytes  by list type: one byte (channel, or bus number) for the per-channel types 0, 1,
//                2, 10, 15; three bytes (engine, group, channel; 255 = none) for the engine
//                types 7, 8, 9; none for the others
//   data length  one byte: the bytes of the items that follow
//   items        one byte setting id, then the value: 1 to 4 bytes little-endian by the
//                setting's size code, or for a text (size code 0) one byte holding the text
//                length plus 1, the text in UTF-8 and a 0
//
// A request that changes one setting (SettingTlv) carries this payload with exactly one item;
// its index bytes come from the setting's own key: engine, group, channel when the engine is
// 0 or more, else the channel when it is 0 or more, else none.

#include <cstdint>
#include <optional>
#include <string>

#include "comm/hb_msg_packet.h"
#include "settings/setting_record.h"

// The value byte of a key part: the part itself, 255 for none (-1).
std::uint8_t indexByte(std::int32_t part);

// Appends the index bytes of a list type for a key.
void appendIndexBytes(HBMsgPacket& packet, SettingsListType type, const SettingsKey& key);

// Appends one item: the setting's id and its value, a text setting (size code 0) as a text
// item. Returns the item's bytes.
int appendSettingItem(HBMsgPacket& packet, const SettingRecord& setting);

// Appends the single-setting payload (SettingTlv) of a setting: index bytes from its key, the
// data length and the setting's item.
void appendSettingTlv(HBMsgPacket& packet, const SettingRecord& setting);

// One decoded item value.
struct SettingItemValue {
    bool isText = false;
    std::int32_t value = 0;  // a numeric value, sign-extended for a signed size code
    std::wstring text;       // a text, up to its first 0
};

// Reads a settings payload from the packet's position. Nothing at or past `end` is read
// (-1: the packet's payload end, where its CRC sits), so a data length that counts more bytes
// than are there cannot make a reader run over: only complete items are taken.
class SettingsPayloadReader {
public:
    // Reads the index bytes of the list type and the data length.
    SettingsPayloadReader(HBMsgPacket& packet, SettingsListType listType, int end = -1);

    // The index bytes and the data length were there.
    bool valid() const { return valid_; }
    // The list type; an engine type refined by the index bytes (a channel other than 255
    // selects EngineChannel, else a group other than 255 EngineGroup, else AudioEngine).
    SettingsListType listType() const { return listType_; }
    // The key read from the index bytes; -1 where the payload has none.
    SettingsKey key() const { return key_; }
    // The data length as received.
    int dataLength() const { return dataLength_; }
    // The data bytes not yet read (within what the packet holds).
    int dataLeft() const { return dataEnd_ - packet_.position(); }
    // The data length counts more bytes than the packet holds.
    bool truncated() const { return truncated_; }

    // The next item's setting id; none when fewer than 2 data bytes are left.
    std::optional<int> nextId();
    // The value of the item whose id nextId gave, sized by the kind word of the setting it
    // goes to. None when its bytes are not all there; reading ends there.
    std::optional<SettingItemValue> readValue(std::int32_t kind);
    // Gives up the rest of the payload (an item no list holds).
    void stop() { packet_.setPosition(dataEnd_); }

private:
    HBMsgPacket& packet_;
    SettingsListType listType_;
    SettingsKey key_;
    int dataLength_ = 0;
    int dataEnd_ = 0;
    bool valid_ = false;
    bool truncated_ = false;
};

// Reads one item value of a kind word from the packet's position, reading nothing at or past
// `end`; none when its bytes are not all there. Also used for the device-information items
// that have the layout of a settings item.
std::optional<SettingItemValue> readItemValue(HBMsgPacket& packet, std::int32_t kind, int end);
