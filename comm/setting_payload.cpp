#include "comm/setting_payload.h"

#include <algorithm>
#include <string_view>

#include "comm/message_lists.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::uint8_t kNoIndex = 255;

std::int32_t keyPart(std::uint8_t byte) {
    return byte == kNoIndex ? -1 : byte;
}

}  // namespace

std::uint8_t indexByte(std::int32_t part) {
    return part < 0 ? kNoIndex : static_cast<std::uint8_t>(part);
}

void appendIndexBytes(HBMsgPacket& packet, SettingsListType type, const SettingsKey& key) {
    if (isEngineListType(type)) {
        packet.appendByte(indexByte(key.engine));
        packet.appendByte(indexByte(key.group));
        packet.appendByte(indexByte(key.channel));
    } else if (isPerChannelListType(type)) {
        packet.appendByte(indexByte(key.channel));
    }
}

int appendSettingItem(HBMsgPacket& packet, const SettingRecord& setting) {
    if (settingValueSize(setting.kind) == 0)
        return packet.appendStringSetting(setting, setting.text);
    return packet.appendSetting(setting, setting.value.load());
}

void appendSettingTlv(HBMsgPacket& packet, const SettingRecord& setting) {
    if (setting.engine >= 0) {
        packet.appendByte(indexByte(setting.engine));
        packet.appendByte(indexByte(setting.group));
        packet.appendByte(indexByte(setting.channel));
    } else if (setting.channel >= 0) {
        packet.appendByte(indexByte(setting.channel));
    }
    const int dataLength = packet.beginLengthByte();
    appendSettingItem(packet, setting);
    packet.endLengthByte(dataLength);
}

std::optional<SettingItemValue> readItemValue(HBMsgPacket& packet, std::int32_t kind, int end) {
    end = packet.readLimit(end);
    const int size = settingValueSize(kind);
    const int start = packet.position();
    SettingItemValue item;
    if (size == 0) {
        if (start >= end) return std::nullopt;
        const int count = packet.at(start);
        if (count > end - start - 1) return std::nullopt;
        packet.readByte();
        const auto* first = packet.data() + packet.position();
        const std::string_view raw(reinterpret_cast<const char*>(first),
                                   static_cast<std::size_t>(count));
        item.isText = true;
        item.text = fromUtf8(raw.substr(0, raw.find('\0')));
        packet.setPosition(packet.position() + count);
        return item;
    }
    if (size > end - start) return std::nullopt;
    std::uint32_t raw = 0;
    for (int i = 0; i < size; ++i)
        raw |= static_cast<std::uint32_t>(packet.readByte()) << (8 * i);
    if (isSignedKind(kind) && size < 4) {
        const std::uint32_t signBit = 1u << (8 * size - 1);
        if ((raw & signBit) != 0) raw |= ~((signBit << 1) - 1);
    }
    item.value = static_cast<std::int32_t>(raw);
    return item;
}

SettingsPayloadReader::SettingsPayloadReader(HBMsgPacket& packet, SettingsListType listType,
                                             int end)
    : packet_(packet), listType_(listType) {
    end = packet.readLimit(end);
    const int indexCount = isEngineListType(listType) ? 3 : isPerChannelListType(listType) ? 1 : 0;
    const int start = packet.position();
    dataEnd_ = std::max(start, 0);
    if (start < 0 || indexCount + 1 > end - start) {
        stop();
        return;
    }
    if (indexCount == 3) {
        key_.engine = keyPart(packet.readByte());
        key_.group = keyPart(packet.readByte());
        key_.channel = keyPart(packet.readByte());
        if (key_.channel != -1) {
            listType_ = SettingsListType::EngineChannel;
        } else if (key_.group != -1) {
            listType_ = SettingsListType::EngineGroup;
        } else {
            listType_ = SettingsListType::AudioEngine;
        }
    } else if (indexCount == 1) {
        key_.channel = packet.readByte();
    }
    dataLength_ = packet.readByte();
    const int available = end - packet.position();
    truncated_ = dataLength_ > available;
    dataEnd_ = packet.position() + std::min(dataLength_, available);
    valid_ = true;
}

std::optional<int> SettingsPayloadReader::nextId() {
    if (!valid_ || dataLeft() < 2) return std::nullopt;
    return packet_.readByte();
}

std::optional<SettingItemValue> SettingsPayloadReader::readValue(std::int32_t kind) {
    if (!valid_) return std::nullopt;
    std::optional<SettingItemValue> item = readItemValue(packet_, kind, dataEnd_);
    if (!item) stop();
    return item;
}
