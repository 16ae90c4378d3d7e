#include "comm/message_decoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "comm/config_blocks.h"
#include "comm/message_lists.h"
#include "comm/vendor_message_ids.h"
#include "models/device_option.h"
#include "platform/text_encoding.h"
#include "settings/device_base_tables.h"
#include "settings/device_info_settings.h"
#include "settings/firmware_version.h"
#include "settings/number_format.h"

namespace {

using enum SettingsListType;

// The message ids whose payload is a settings payload of the message's list.
// clang-format off
constexpr std::array<int, 21> kSettingsMessageIds = {
    4, 5, 6, 7, 8, 9,  // headphone, buttons, system
    12, 13,            // device-specific
    17, 18, 19, 20,    // mic-pre, input channel
    27, 28, 29, 30,    // output bus, status
    36,                // notification
    37, 38, 39, 40,    // TEDS microphone, TEDS information
};
// clang-format on

// The high-pass filter value stored when channel info reports the filter on.
constexpr int kHighPassFilterOn = 75;

// Capability bits that change the size of meter and channel-status entries.
constexpr std::uint32_t kCapabilityVuMeterV2 = 0x20;           // VU meter entries of 4 bytes
constexpr std::uint32_t kCapabilityVenueViewMeterV2 = 0x1000;  // channel data of 11 bytes

// Local setting 0: the window link state; channel status is decoded only while it is 1.
constexpr int kLinkStateId = 0;
constexpr int kLinkConnected = 1;

// Counts every decoded VU meter message; each meter record carries the value before its
// message was counted. Both decoding threads take from it.
std::atomic<std::uint16_t> meterSequence{0};

bool isSettingsMessage(int id) {
    return std::ranges::find(kSettingsMessageIds, id) != kSettingsMessageIds.end();
}

// The version record of device-information items 1 and 2: text "%d.%02d.%02d", or "%d.%02d"
// when the build byte is 0.
VersionInfo itemVersion(const DeviceInfoItem& item) {
    VersionInfo version;
    version.version = {item.bytes[0], item.bytes[1], item.bytes[2]};
    version.text = item.bytes[2] == 0 ? formatPrintf(L"%d.%02d", {item.bytes[0], item.bytes[1]})
                                      : formatPrintf(L"%d.%02d.%02d",
                                                     {item.bytes[0], item.bytes[1], item.bytes[2]});
    return version;
}

// The serial-number text: "%05d" for a model whose option word is negative, "%s-%05d" with the
// model number when the model text is a product name, else "M%s-%05d".
std::wstring serialText(const HarbrookDevice& device, std::uint32_t serial) {
    const std::uint32_t options = device.getOptions();
    if ((options & OptionPlainSerial) != 0) return formatPrintf(L"%05d", {serial});
    if ((options & OptionProductName) != 0)
        return formatPrintf(L"%s-%05d", {device.modelNumber, serial});
    return formatPrintf(L"M%s-%05d", {device.modelNumber, serial});
}

}  // namespace

MessageDecoder::MessageDecoder(HarbrookDevice& device, DeviceWindowSink* window,
                               const HBMsgPacket& packet, ParseTrace trace)
    : device_(device), window_(window), trace_(std::move(trace)) {
    // The decode reads the caller's bytes where they are; it lives only as long as the call.
    packet_.view(packet.bytes());
}

bool MessageDecoder::inBlockSequence() const {
    const int id = packet_.messageId();
    return id == GetAllDeviceSettingsId || id == SetAllDeviceSettingsId;
}

void MessageDecoder::parse() {
    // A packet that fails the receive checks, and a reply whose code is not 0, carry nothing
    // to decode.
    if (packet_.checkReceived() != ResponseOk) return;
    packet_.startReading();
    const int id = packet_.messageId();
    switch (id) {
        case GetVersionId: {
            const VersionBody version = readVersionBody(packet_);
            onFirmwareVersion(device_, version.major, version.minor, 0);
            return;
        }
        case GetChannelInfoId:
        case SetChannelInfoId:
            parseChannelInfo(-1);
            return;
        case GetAllDeviceSettingsId:
        case SetAllDeviceSettingsId:
            parseBlockSequence();
            break;
        case GetDeviceInfoId:
        case SetDeviceInfoId:
            parseDeviceInfo(-1);
            return;
        case SendVuMeterId:
            if (window_ != nullptr && window_->isMeterOn()) parseVuMeters();
            return;
        case SendVenueViewMeterId: {
            const HBSettingsList* local = device_.getSettingsList(Local, {});
            if (local != nullptr && local->getInt(kLinkStateId) == kLinkConnected)
                parseChannelStatus();
            return;
        }
        default:
            if (!isSettingsMessage(id)) return;
            parseSettingsList(settingsListForMessage(id), -1);
            break;
    }
    if (window_ != nullptr) window_->postSettingEventsWaiting();
    trace_.print("Parsing End.\r\n\r\n");
}

void MessageDecoder::parseBlockSequence() {
    trace_.print("Parsing\r\n%s\r\n", HBMsgPacket::messageIdName(packet_.messageId()));
    BlockSequenceReader blocks(packet_);
    while (const std::optional<ConfigBlock> block = blocks.next()) {
        trace_.print("Settings Length: 0x%x, %d\r\n", block->length, block->length);
        trace_.print("Settings CMD ID: 0x%x, %s\r\n", block->id,
                     HBMsgPacket::messageIdName(block->id));
        if (block->id == SetChannelInfoId) {
            parseChannelInfo(block->end);
        } else if (block->id == SetDeviceInfoId) {
            parseDeviceInfo(block->end);
            if (window_ != nullptr) window_->onSettingsRead();
        } else if (const SettingsListType type = settingsListForMessage(block->id);
                   type != NoList) {
            parseSettingsList(type, block->end);
        }
        // The next block starts behind this one, whatever its decoder consumed.
    }
}

void MessageDecoder::parseChannelInfo(int end) {
    const std::optional<ChannelInfoBody> body = readChannelInfoBody(packet_, end);
    if (!body) return;
    const int channel = body->channel;
    // A channel the device does not have, or whose change is still queued or unsent (so a
    // control the user is moving does not jump back), is left as it is.
    if (channel >= device_.getMicPreChannelCount() || channel >= kMicPreStatusCount) return;
    if (device_.micPreStatus[static_cast<std::size_t>(channel)].pending) return;
    const SettingsKey key{-1, -1, channel};
    if (HBSettingsList* list = device_.getSettingsList(MicPre, key)) {
        list->setInt(kMicPreGainId, body->gain);
        list->setInt(kMicPrePowerId, body->power != 0 ? device_.getPhantomPowerValue() : 0);
        list->setInt(kMicPreHpfId, body->filter != 0 ? kHighPassFilterOn : 0);
    }
    if (window_ != nullptr) window_->onSettingChanged(MicPre, key);
}

void MessageDecoder::parseSettingsList(SettingsListType type, int end) {
    const bool ownLines = !inBlockSequence();
    if (ownLines)
        trace_.print("Parsing\r\n%s\r\n", HBMsgPacket::messageIdName(packet_.messageId()));
    SettingsPayloadReader reader(packet_, type, end);
    // Without its index bytes and data length the payload names no list.
    if (!reader.valid()) return;
    const SettingsListType listType = reader.listType();
    const SettingsKey key = reader.key();
    if (listType == OutputBus) {
        trace_.print("Bus: 0x%x, %d\r\n", key.channel, key.channel);
    } else if (isPerChannelListType(listType)) {
        trace_.print("Channel: 0x%x, %d\r\n", key.channel, key.channel);
    } else if (isEngineListType(listType)) {
        trace_.print("Engine: %d, Group: %d, Channel: %d\r\n", key.engine, key.group, key.channel);
    }
    trace_.print("Data Length: 0x%x, %d\r\n", reader.dataLength(), reader.dataLength());

    // An output bus is named by its bus number; the list is the one whose channel is that
    // number.
    SettingsKey listKey = key;
    if (listType == OutputBus) listKey.channel = device_.findOutputBus(key.channel);
    HBSettingsList* list = device_.getSettingsList(listType, listKey);
    while (const std::optional<int> id = reader.nextId()) {
        if (list == nullptr) {
            trace_.print("Settings ID: 0x%x, %d, not recognized. Skip rest of settings.\r\n", *id,
                         *id);
            reader.stop();
            break;
        }
        if (!parseSettingValue(*id, *list, key, reader)) break;
    }
    if (ownLines) trace_.print("Parsing End.\r\n\r\n");
    if (window_ != nullptr) window_->pushSettingEvent({listType, key});
}

bool MessageDecoder::parseSettingValue(int id, HBSettingsList& list, const SettingsKey& key,
                                       SettingsPayloadReader& reader) {
    // The value's size comes from the list; an id the list does not hold reads as a text item.
    const std::int32_t kind = list.hasSetting(id) ? list.getKind(id) : 0;
    traceSettingId(list, id);
    const std::optional<SettingItemValue> value = reader.readValue(kind);
    if (!value) return false;
    storeSettingValue(list, id, *value);
    if (key.engine >= 0 && key.group >= 0 && key.channel >= 0) list.setKey(id, key);
    return true;
}

void MessageDecoder::traceSettingId(const HBSettingsList& list, int id) {
    if (!trace_.active()) return;
    const std::wstring name = list.getSettingName(id);
    if (name.empty()) {
        trace_.print("Settings ID: 0x%x, %d\r\n", id, id);
    } else {
        trace_.print("Settings ID: 0x%x, %d, %s\r\n", id, id, toUtf8(name).c_str());
    }
}

void MessageDecoder::storeSettingValue(HBSettingsList& list, int id,
                                       const SettingItemValue& value) {
    if (value.isText) {
        list.setText(id, value.text);
        trace_.print("String: %s\r\n", toUtf8(value.text).c_str());
        return;
    }
    list.setInt(id, value.value);
    if (!trace_.active()) return;
    const std::wstring text = list.getText(id);
    if (text.empty()) {
        trace_.print("Value: 0x%x, %d\r\n", static_cast<unsigned>(value.value), value.value);
    } else {
        trace_.print("Value: 0x%x, %d, %s\r\n", static_cast<unsigned>(value.value), value.value,
                     toUtf8(text).c_str());
    }
}

void MessageDecoder::parseDeviceInfo(int end) {
    // Without even its data length there is no body.
    if (packet_.readLimit(end) - packet_.position() < 1) return;
    const DeviceInfoBody body = readDeviceInfoBody(packet_, end);
    const bool ownLines = !inBlockSequence();
    if (ownLines) {
        trace_.print("Parsing\r\n%s\r\n\r\n", HBMsgPacket::messageIdName(packet_.messageId()));
        trace_.print("Data Length: 0x%x, %d\r\n", body.dataLength, body.dataLength);
    }
    if (HBSettingsList* list = device_.getSettingsList(DeviceInfo, {})) {
        for (const DeviceInfoItem& item : body.items)
            applyDeviceInfoItem(*list, item);
    }
    if (ownLines) trace_.print("Parsing End.\r\n\r\n");
    if (window_ != nullptr) window_->pushSettingEvent({DeviceInfo, {}});
}

void MessageDecoder::applyDeviceInfoItem(HBSettingsList& list, const DeviceInfoItem& item) {
    const auto& bytes = item.bytes;
    switch (item.id) {
        case DeviceInfoFirmwareMcu1:
            onFirmwareVersion(device_, bytes[0], bytes[1], bytes[2]);
            return;
        case DeviceInfoFirmwareMcu2: {
            const VersionInfo version = itemVersion(item);
            device_.setMcu2Version(version);
            list.setText(item.id, version.text);
            return;
        }
        case DeviceInfoFirmwareFpga1: {
            const VersionInfo version = itemVersion(item);
            device_.setFpga1Version(version);
            list.setText(item.id, version.text);
            return;
        }
        case DeviceInfoSerialNumber:
            device_.serialNumber = static_cast<std::uint16_t>(item.value);
            list.setInt(item.id, static_cast<int>(item.value));
            list.setText(item.id, serialText(device_, item.value));
            return;
        case DeviceInfoHardware:
            device_.hardwareCode = static_cast<std::uint16_t>(item.value);
            list.setInt(item.id, static_cast<int>(item.value));
            return;
        case DeviceInfoCapabilities:
            device_.capabilities = item.value;
            list.setInt(item.id, static_cast<int>(item.value));
            return;
        case DeviceInfoManagementIp:
            device_.managementAddress = item.value;
            list.setInt(item.id, static_cast<int>(item.value));
            return;
        case DeviceInfoBuildInfoFpga1:
            onBuildDate(device_, bytes[0], bytes[1], bytes[2], bytes[3]);
            return;
        default: {
            // Items 7, 9, 10 and 11: a value in the layout of a settings item.
            SettingItemValue value;
            value.isText = settingValueSize(deviceInfoSettingsTable[item.id].kind) == 0;
            value.value = static_cast<std::int32_t>(item.value);
            value.text = item.text;
            traceSettingId(list, item.id);
            storeSettingValue(list, item.id, value);
            return;
        }
    }
}

void MessageDecoder::parseVuMeters() {
    MeterInfo meters;
    meters.sequence = meterSequence.fetch_add(1);
    const bool fourByteEntries = (device_.capabilities & kCapabilityVuMeterV2) != 0;
    if (readVuMeterBody(packet_, fourByteEntries, meters) > 0) device_.postMeterInfo(meters);
}

void MessageDecoder::parseChannelStatus() {
    // The one-shot switch covers this message only.
    const bool traced = g_traceNextChannelStatus.exchange(false) && trace_.active();
    const bool elevenByteEntries = (device_.capabilities & kCapabilityVenueViewMeterV2) != 0;
    const int start = packet_.position();
    if (traced) {
        const int bodyLength = start < packet_.payloadEnd() ? packet_.at(start) : 0;
        trace_.print("Parsing\r\n%s\r\n", HBMsgPacket::messageIdName(packet_.messageId()));
        trace_.print("Packet Length: 0x%x, %d\r\n", bodyLength, bodyLength);
    }
    ChannelStatusInfo status;
    if (readChannelStatusBody(packet_, elevenByteEntries, status)) {
        device_.postChannelStatus(status);
        if (traced) {
            packet_.setPosition(start);
            traceChannelStatus(status);
        }
    }
    if (traced) trace_.print("Parsing End.\r\n\r\n");
}

// The trace lists what was stored: the channel-data entries by channel, then the status
// entries in arrival order. Which channels were stored is found by reading the body once more
// into a record filled with 0xFF: a channel holds different data in the two records exactly
// when the body wrote it (whatever its values).
void MessageDecoder::traceChannelStatus(const ChannelStatusInfo& status) {
    const bool elevenByteEntries = (device_.capabilities & kCapabilityVenueViewMeterV2) != 0;
    MeterLevelBlock mark;
    std::ranges::fill(mark.levels, -1);
    mark.peak = -1;
    mark.flags = 0xFF;
    ChannelStatusInfo marked;
    std::ranges::fill(marked.channels, mark);
    readChannelStatusBody(packet_, elevenByteEntries, marked);
    const MeterLevelBlock untouched{};

    if (status.channelCount > 0) {
        trace_.print("\r\nSettings ID: 0x%x, %d, Channel Data\r\n", 0, 0);
        trace_.print("Message Packet Size: %d\r\n", elevenByteEntries ? 11 : 10);
    }
    for (int channel = 0; channel < kMeterCount; ++channel) {
        const MeterLevelBlock& block = status.channels[channel];
        const bool stored = std::memcmp(&block, &untouched, sizeof block) != 0 ||
                            std::memcmp(&marked.channels[channel], &mark, sizeof mark) != 0;
        if (!stored) continue;
        trace_.print("Channel: 0x%x, %d\r\n", channel, channel);
        trace_.print("VU: %d, %d, %d, %d, %d, %d, %d, %d\r\n", block.levels[0], block.levels[1],
                     block.levels[2], block.levels[3], block.levels[4], block.levels[5],
                     block.levels[6], block.levels[7]);
        trace_.print("Peak: 0x%x, %d\r\n", static_cast<std::uint8_t>(block.peak), block.peak);
        trace_.print("Flags: 0x%x, %d\r\n", block.flags, block.flags);
    }
    if (status.statusCount > 0) trace_.print("Channel Status\r\n");
    for (int index = 0; index < status.statusCount && index < kMeterCount; ++index) {
        const ChannelStatusEntry& entry = status.statuses[index];
        trace_.print("ChStatusType: chSrc: %d, ch: %d, status: %d, mute: %d\r\n", entry.direction,
                     entry.channel, entry.status, entry.flags);
    }
}
