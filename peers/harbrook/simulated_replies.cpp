/*
 * Builds the packets a simulated device sends, both its answers to requests and the messages it
 * starts itself. answerRequest() checks a request, looks up its id in kAnswers and follows the
 * kind of answer found there. Requests that change something go through handleDeviceMessage()
 * first, so the model is up to date before the reply is written. Nothing is kept between calls:
 * the settings live in the model and the fixed data in the facts, both passed in by the caller.
 * Most packets are begun, filled and then closed with finish().
 */
#include "peers/harbrook/simulated_replies.h"

#include <array>
#include <optional>

#include "comm/config_blocks.h"
#include "comm/device_lists.h"
#include "comm/message_lists.h"
#include "comm/request_packets.h"
#include "comm/setting_payload.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"

namespace {

using enum SettingsListType;

// How a device answers each message id.
enum class Answer {
    // Has to stay first: as the enumerator with value zero, it is what an entry of kAnswers gets
    // if the table is ever shorter than kMessageIdCount.
    Unsupported,      // code 3
    Empty,            // the reply alone
    Version,          // firmware major and minor
    ChannelInfo,      // the channel-info body of the channel asked for
    SetChannelInfo,   // the change, then the channel-info body
    ReadList,         // the settings payload of the message's list
    WriteSetting,     // the change, then the request's payload
    ReadAll,          // the block sequence of every list
    WriteAll,         // the change, then an empty sequence
    DeviceInfo,       // the device-information body
    WriteDeviceInfo,  // the change, then the device-information body
};

// clang-format off
constexpr std::array<Answer, kMessageIdCount> kAnswers = {
    Answer::Version,          // 0 GetVersionId
    Answer::ChannelInfo,      // 1 GetChannelInfoId
    Answer::SetChannelInfo,   // 2 SetChannelInfoId
    Answer::Empty,            // 3 EnableEventsId
    Answer::ReadList,         // 4 GetHeadphoneSettingsId
    Answer::WriteSetting,     // 5 SetHeadphoneSettingsId
    Answer::ReadList,         // 6 GetButtonSettingsId
    Answer::WriteSetting,     // 7 SetButtonSettingsId
    Answer::ReadList,         // 8 GetSystemSettingsId
    Answer::WriteSetting,     // 9 SetSystemSettingsId
    Answer::ReadAll,          // 10 GetAllDeviceSettingsId
    Answer::WriteAll,         // 11 SetAllDeviceSettingsId
    Answer::ReadList,         // 12 GetDeviceSpecificSettingsId
    Answer::WriteSetting,     // 13 SetDeviceSpecificSettingsId
    Answer::Empty,            // 14 LoadFactoryUserDefaultsId
    Answer::Unsupported,      // 15 SaveFactoryUserDefaultsId
    Answer::Empty,            // 16 MicKillId
    Answer::ReadList,         // 17 GetMicPreBusSettingsId
    Answer::WriteSetting,     // 18 SetMicPreBusSettingsId
    Answer::ReadList,         // 19 GetChannelSettingsId
    Answer::WriteSetting,     // 20 SetChannelSettingsId
    Answer::DeviceInfo,       // 21 GetDeviceInfoId
    Answer::Unsupported,      // 22 SetOutputRemotelyId
    Answer::Unsupported,      // 23 GetOutputRemotelyId
    Answer::Unsupported,      // 24 SetHeadphoneLevelRemotelyId
    Answer::Unsupported,      // 25 GetHeadphoneLevelRemotelyId
    Answer::Unsupported,      // 26 SendVuMeterId
    Answer::ReadList,         // 27 GetOutputBusSettingsId
    Answer::WriteSetting,     // 28 SetOutputBusSettingsId
    Answer::ReadList,         // 29 GetStatusSettingsId
    Answer::WriteSetting,     // 30 SetStatusSettingsId
    Answer::WriteDeviceInfo,  // 31 SetDeviceInfoId
    Answer::Empty,            // 32 GetAudioEngineSettingsId
    Answer::Unsupported,      // 33 SetAudioEngineSettingsId
    Answer::Unsupported,      // 34 SendVenueViewMeterId
    Answer::WriteSetting,     // 35 SendTaskMsgCmdId
    Answer::WriteSetting,     // 36 SendNotificationId
    Answer::ReadList,         // 37 GetTedsMicSettingsId
    Answer::WriteSetting,     // 38 SetTedsMicSettingsId
    Answer::ReadList,         // 39 GetTedsMicInfoId
    Answer::WriteSetting,     // 40 SetTedsMicInfoId
    Answer::Unsupported,      // 41 DeviceBroadcastId
};
// clang-format on

// Mic-pre settings that channel info carries.
constexpr int kGainId = 1;
constexpr int kPowerId = 2;
constexpr int kFilterId = 3;

// Device-information items.
constexpr std::uint8_t kItemFirmware = 0;
constexpr std::uint8_t kItemSerial = 3;
constexpr std::uint8_t kItemHardware = 4;
constexpr std::uint8_t kItemCapabilities = 5;
constexpr std::uint8_t kItemAddress = 6;

// The packet from makeResponse() is complete, so callers return it without calling finish().
HBMsgPacket errorReply(int id, int code) {
    HBMsgPacket reply;
    reply.makeResponse(id, code);
    return reply;
}

// The payload bytes of a request (between its header and its CRC).
std::span<const std::uint8_t> payloadOf(const HBMsgPacket& request) {
    const int start = request.payloadOffset();
    const int end = request.payloadEnd();
    // Without this check a request with no payload could turn a negative difference into a huge
    // unsigned length. The span returned points into the request, which must outlive it.
    if (end <= start) return {};
    return request.bytes().subspan(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(end - start));
}

// The settings payload of one list: index bytes, data length, every setting as an item.
void appendListPayload(HBMsgPacket& packet, SettingsListType type, const HBSettingsList& list) {
    // Of the three index values only the list's channel is filled in; the other two stay at -1.
    // The length is closed after the loop because the number of items varies, and positions
    // without a record add nothing.
    appendIndexBytes(packet, type, {-1, -1, list.getListChannel()});
    const int length = packet.beginLengthByte();
    for (int position = 0; position < list.getCount(); ++position) {
        if (const std::optional<SettingRecord> record = list.getRecordAt(position))
            appendSettingItem(packet, *record);
    }
    packet.endLengthByte(length);
}

void appendChannelInfo(HBMsgPacket& packet, HarbrookDevice& model, std::uint8_t channel) {
    // A channel without a mic-pre list is still answered, with gain, power and filter all 0. Power
    // and filter go out as 0 or 1 whatever non-zero value the list holds.
    const HBSettingsList* list = model.getSettingsList(MicPre, {-1, -1, channel});
    packet.appendByte(channel);
    packet.appendByte(static_cast<std::uint8_t>(list != nullptr ? list->getInt(kGainId) : 0));
    packet.appendByte(list != nullptr && list->getInt(kPowerId) != 0 ? 1 : 0);
    packet.appendByte(list != nullptr && list->getInt(kFilterId) != 0 ? 1 : 0);
}

void appendDeviceInfo(HBMsgPacket& packet, const SimulatedFacts& facts) {
    // Each item is an id byte followed by a value of fixed width, so the items take 4 + 3 + 3 + 5
    // + 5 = 20 bytes. The firmware build is cut to its low byte: build 300 would go out as 44.
    const int length = packet.beginLengthByte();
    packet.appendByte(kItemFirmware);
    packet.appendByte(facts.firmware.major);
    packet.appendByte(facts.firmware.minor);
    packet.appendByte(static_cast<std::uint8_t>(facts.firmware.build));
    packet.appendByte(kItemSerial);
    packet.appendLittleEndian(facts.serialNumber, 2);
    packet.appendByte(kItemHardware);
    packet.appendLittleEndian(facts.hardware, 2);
    packet.appendByte(kItemCapabilities);
    packet.appendLittleEndian(facts.capabilities, 4);
    packet.appendByte(kItemAddress);
    packet.appendLittleEndian(facts.address, 4);
    packet.endLengthByte(length);
}

// The block sequence a device reports as its whole configuration: one block per settings list,
// list types 0 to 15, then the device-information block, whose body is a device-information
// body (as in the reply to GetDeviceInfoId), not the device-information list's settings.
void appendWholeConfiguration(HBMsgPacket& packet, const HarbrookDevice& model,
                              const SimulatedFacts& facts) {
    forEachSettingsList(
        model, MicPre, TedsInfo,
        [&packet](SettingsListType type, const SettingsKey&, const HBSettingsList& list) {
            appendListBlock(packet, type, list);
        });
    // Two lengths are nested here. The outer one spans the message id and the body, and the body
    // opens with a length of its own, which appendDeviceInfo() closes before the outer one is
    // closed.
    const int blockLength = packet.beginLengthByte();
    packet.appendByte(SetDeviceInfoId);
    appendDeviceInfo(packet, facts);
    packet.endLengthByte(blockLength);
}

// A read of a list type: the first list as the reply, the others as the device's own setting
// messages.
SimulatedAnswer readLists(HarbrookDevice& model, int id) {
    // Follow-ups use id + 1 because in kAnswers each ReadList id is directly followed by the
    // WriteSetting id of the same list type. With three mic-pre lists, a read with id 17 gives one
    // reply with id 17 and two messages with id 18.
    SimulatedAnswer answer;
    const SettingsListType type = settingsListForMessage(id);
    bool first = true;
    forEachSettingsList(
        model, type, type, [&](SettingsListType, const SettingsKey&, const HBSettingsList& list) {
            HBMsgPacket& packet = first ? answer.reply : answer.followUps.emplace_back();
            if (first) {
                packet.beginReply(id, ResponseOk);
            } else {
                packet.beginRequest(id + 1);
            }
            appendListPayload(packet, type, list);
            packet.finish();
            first = false;
        });
    // No list of this type was visited, so the model does not have one and the read is refused.
    if (first) answer.reply = errorReply(id, ResponseUnsupportedCommand);
    return answer;
}

}  // namespace

SimulatedAnswer answerRequest(HarbrookDevice& model, const SimulatedFacts& facts,
                              const HBMsgPacket& request) {
    const int id = request.messageId();
    // A failed check decides the error code even if the packet is also a response. A well-formed
    // response is refused too, because only requests are answered.
    const ResponseCode check = request.checkReceived();
    if (check != ResponseOk || request.isResponse()) {
        return {errorReply(id, check != ResponseOk ? check : ResponseNotAResponseCommand), {}};
    }
    SimulatedAnswer answer;
    HBMsgPacket& reply = answer.reply;
    // The lookup has no bounds check of its own, so only ids within the table may get past the
    // check above. Cases that break leave the reply open for the shared finish() below; those that
    // return hand back packets that are already finished.
    switch (kAnswers[static_cast<std::size_t>(id)]) {
        case Answer::Unsupported:
            return {errorReply(id, ResponseUnsupportedCommand), {}};
        case Answer::Empty:
            // The request is acknowledged but the model is left alone, so ids 14 and 16, for
            // example, change no setting.
            reply.beginReply(id, ResponseOk);
            break;
        case Answer::Version:
            reply.beginReply(id, ResponseOk);
            reply.appendByte(facts.firmware.major);
            reply.appendByte(facts.firmware.minor);
            break;
        case Answer::ChannelInfo:
            reply.beginReply(id, ResponseOk);
            appendChannelInfo(reply, model, request.at(request.payloadOffset()));
            break;
        case Answer::SetChannelInfo:
            // Must run before the reply is built, since appendChannelInfo() reads the values back
            // from the model.
            handleDeviceMessage(&model, nullptr, id, request);
            reply.beginReply(id, ResponseOk);
            appendChannelInfo(reply, model, request.at(request.payloadOffset()));
            break;
        case Answer::ReadList:
            return readLists(model, id);
        case Answer::WriteSetting:
            handleDeviceMessage(&model, nullptr, id, request);
            reply.beginReply(id, ResponseOk);
            // Echoes the request's own bytes rather than reading the list again, so the reply does
            // not show what the model made of the value.
            reply.appendBytes(payloadOf(request));
            break;
        case Answer::ReadAll:
            reply.beginReply(id, ResponseOk);
            appendWholeConfiguration(reply, model, facts);
            break;
        case Answer::WriteAll:
            handleDeviceMessage(&model, nullptr, id, request);
            reply.beginReply(id, ResponseOk);
            break;
        case Answer::WriteDeviceInfo:
            // The change goes to the model, while the body below is written from facts, which are
            // const here. The reply therefore reports the same device information as a plain read.
            handleDeviceMessage(&model, nullptr, id, request);
            [[fallthrough]];
        case Answer::DeviceInfo:
            reply.beginReply(id, ResponseOk);
            appendDeviceInfo(reply, facts);
            break;
    }
    // A configuration too large for one packet is refused.
    if (!reply.finish()) reply = errorReply(id, ResponseInvalidPacketLength);
    return answer;
}

// An entry takes three bytes, or four with its flags. The packet does not say which, so the caller
// picks the form from the device's capabilities. Levels are signed dB values carried in unsigned
// bytes: -54 goes out as 202.
HBMsgPacket meterMessage(const std::vector<MeterEntry>& entries, bool fourByteEntries) {
    HBMsgPacket packet;
    packet.beginRequest(SendVuMeterId);
    const int length = packet.beginLengthByte();
    for (const MeterEntry& entry : entries) {
        packet.appendByte(entry.index);
        packet.appendByte(entry.level);
        packet.appendByte(entry.peak);
        if (fourByteEntries) packet.appendByte(entry.flags);
    }
    packet.endLengthByte(length);
    packet.finish();
    return packet;
}

HBMsgPacket levelBlockMessage(const std::vector<LevelBlockEntry>& entries, bool elevenByteEntries) {
    constexpr std::uint8_t kChannelDataSection = 0;
    HBMsgPacket packet;
    packet.beginRequest(SendVenueViewMeterId);
    const int body = packet.beginLengthByte();
    packet.appendByte(kChannelDataSection);
    // The section lies inside the body, so its length is opened second and closed first. An entry
    // is a channel, eight levels and a peak, 10 bytes, or 11 with flags. Sixteen channels make at
    // most 176 bytes, which still fits a one-byte length.
    const int section = packet.beginLengthByte();
    for (const LevelBlockEntry& entry : entries) {
        packet.appendByte(entry.channel);
        for (const std::int8_t level : entry.levels)
            packet.appendByte(static_cast<std::uint8_t>(level));
        packet.appendByte(static_cast<std::uint8_t>(entry.peak));
        if (elevenByteEntries) packet.appendByte(entry.flags);
    }
    packet.endLengthByte(section);
    packet.endLengthByte(body);
    packet.finish();
    return packet;
}

// The packet comes back with nothing written if the model has no list for the key or the list
// gives no record for the setting. Otherwise writeSetting() fills it, with no begin or finish call
// here.
HBMsgPacket settingMessage(const HarbrookDevice& model, SettingsListType type,
                           const SettingsKey& key, int settingId) {
    HBMsgPacket packet;
    const HBSettingsList* list = model.getSettingsList(type, key);
    if (list == nullptr) return packet;
    const std::optional<SettingRecord> record = list->getRecordAt(list->findIndex(settingId));
    if (record) writeSetting(packet, *record);
    return packet;
}

// An empty name leaves just the two zero bytes as payload. A name follows them with a terminating
// zero, so "sim-614" makes 2 + 7 + 1 = 10 bytes.
HBMsgPacket broadcastMessage(const std::string& name) {
    HBMsgPacket packet;
    packet.beginRequest(DeviceBroadcastId);
    packet.appendByte(0);
    packet.appendByte(0);
    if (!name.empty()) {
        packet.appendBytes({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
        packet.appendByte(0);
    }
    packet.finish();
    return packet;
}
