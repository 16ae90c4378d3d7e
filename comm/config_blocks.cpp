/*
 * Writes a device's settings lists as the length-prefixed blocks of a whole-configuration message,
 * and walks such blocks when a message is received. The two device-level writers pick their lists
 * differently, one by list type and one through a table of parts, but both hand each list to
 * appendListBlock, which decides whether it gives a block. The reader only finds the bounds of
 * each block; decoding a body is left to its caller.
 */
#include "comm/config_blocks.h"

#include <array>

#include "comm/device_lists.h"
#include "comm/message_lists.h"
#include "comm/setting_payload.h"

namespace {

// The lists of one audio-engine part: `count` lists of `type` from `first` in engine
// `engine`; every engine list for part 0; no list where count is 0.
struct AudioEnginePart {
    SettingsListType type;
    int engine;
    int first;
    int count;
};

using enum SettingsListType;

// clang-format off
constexpr std::array<AudioEnginePart, 17> kAudioEngineParts = {{
    {AudioEngine, -1, 0, 0},    // 0: every audio-engine list
    {EngineGroup, 0, 0, 4},     // 1
    {EngineGroup, 0, 4, 4},     // 2
    {EngineGroup, 1, 0, 4},     // 3
    {EngineGroup, 1, 4, 4},     // 4
    {NoList, -1, 0, 0},         // 5
    {NoList, -1, 0, 0},         // 6
    {NoList, -1, 0, 0},         // 7
    {NoList, -1, 0, 0},         // 8
    {EngineChannel, 0, 0, 8},   // 9
    {EngineChannel, 0, 8, 8},   // 10
    {EngineChannel, 0, 16, 8},  // 11
    {EngineChannel, 0, 24, 8},  // 12
    {EngineChannel, 1, 0, 8},   // 13
    {EngineChannel, 1, 8, 8},   // 14
    {EngineChannel, 1, 16, 8},  // 15
    {EngineChannel, 1, 24, 8},  // 16
}};
// clang-format on

}  // namespace

void appendListBlock(HBMsgPacket& packet, SettingsListType type, const HBSettingsList& list) {
    const std::optional<SettingRecord> firstSetting = list.getRecordAt(0);
    if (!firstSetting || firstSetting->messageId == kNoMessageId) return;
    // The block length opens before the id, so it counts the id, the index bytes, the data length
    // byte and the data; the inner length must be closed first. With 6 bytes of data a per-channel
    // list gives 1 + 1 + 1 + 6 = 9, an engine list 1 + 3 + 1 + 6 = 11.
    const int blockLength = packet.beginLengthByte();
    packet.appendByte(static_cast<std::uint8_t>(firstSetting->messageId));
    if (isEngineListType(type)) {
        appendIndexBytes(packet, type,
                         {firstSetting->engine, firstSetting->group, firstSetting->channel});
    } else if (isPerChannelListType(type)) {
        appendIndexBytes(packet, type, {-1, -1, list.getListChannel()});
    }
    const int dataLength = packet.beginLengthByte();
    // Nothing is returned to the caller, so a packet that fails midway shows it only in its own
    // failed state.
    for (int position = 0; position < list.getCount() && !packet.failed(); ++position) {
        if (const std::optional<SettingRecord> setting = list.getRecordAt(position))
            appendSettingItem(packet, *setting);
    }
    packet.endLengthByte(dataLength);
    packet.endLengthByte(blockLength);
}

void appendAllDeviceSettings(HBMsgPacket& packet, const HarbrookDevice& device) {
    forEachSettingsList(
        device, MicPre, DeviceInfo,
        [&packet](SettingsListType type, const SettingsKey&, const HBSettingsList& list) {
            appendListBlock(packet, type, list);
        });
}

void appendAudioEngineSettings(HBMsgPacket& packet, const HarbrookDevice& device, int part) {
    if (part < 0 || part >= static_cast<int>(kAudioEngineParts.size())) return;
    const AudioEnginePart& lists = kAudioEngineParts[static_cast<std::size_t>(part)];
    if (lists.type == AudioEngine) {
        forEachSettingsList(
            device, AudioEngine, AudioEngine,
            [&packet](SettingsListType type, const SettingsKey&, const HBSettingsList& list) {
                appendListBlock(packet, type, list);
            });
        return;
    }
    // Part 10 has first 8 and count 8, so it visits channel lists 8 to 15 of engine 0; a NoList
    // part has count 0 and visits none.
    for (int index = lists.first; index < lists.first + lists.count; ++index) {
        const SettingsKey key = lists.type == EngineGroup ? SettingsKey{lists.engine, index, -1}
                                                          : SettingsKey{lists.engine, -1, index};
        if (const HBSettingsList* list = device.getSettingsList(lists.type, key))
            appendListBlock(packet, lists.type, *list);
    }
}

BlockSequenceReader::BlockSequenceReader(HBMsgPacket& packet)
    : packet_(packet), next_(packet.position()), end_(packet.payloadEnd()) {}

std::optional<ConfigBlock> BlockSequenceReader::next() {
    if (next_ < 0 || next_ >= end_) return std::nullopt;
    ConfigBlock block;
    block.length = packet_.at(next_);
    // The block may take at most the bytes behind its length byte. With that byte at offset 10 and
    // the end at 20, a length of 9 is accepted and ends at 20, while 10 is refused.
    if (block.length == 0 || block.length > end_ - next_ - 1) {
        next_ = end_;
        return std::nullopt;
    }
    block.id = packet_.at(next_ + 1);
    block.end = next_ + 1 + block.length;
    packet_.setPosition(next_ + 2);
    next_ = block.end;
    return block;
}
