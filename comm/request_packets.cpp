#include "comm/request_packets.h"

#include <algorithm>
#include <array>

#include "comm/config_blocks.h"
#include "comm/setting_payload.h"
#include "comm/vendor_message_ids.h"

namespace {

// How each request kind is sent.
enum class SendForm {
    Nothing,             // nothing is sent
    IdAlone,             // the id alone
    ArgumentByte,        // the id and data[0]
    EnableEvents,        // the id and data[0]; below 4 awaited, else sent once
    ChannelInfo,         // id 2 and the four channel-info bytes
    SingleSetting,       // the setting's message with its SettingTlv
    WholeConfiguration,  // id 11 with every list of the device
    CountedBlock,        // the id and the counted block of data
    AudioEnginePart,     // id 11 with the audio-engine part `index`
    Audinate,            // the Audinate-vendor query
};

// clang-format off
constexpr std::array<SendForm, kLastRequestKind + 1> kSendForms = {
    SendForm::IdAlone,             // 0 GetVersionId
    SendForm::ArgumentByte,        // 1 GetChannelInfoId
    SendForm::ChannelInfo,         // 2 SetChannelInfoId
    SendForm::EnableEvents,        // 3 EnableEventsId
    SendForm::IdAlone,             // 4 GetHeadphoneSettingsId
    SendForm::SingleSetting,       // 5 SetHeadphoneSettingsId
    SendForm::IdAlone,             // 6 GetButtonSettingsId
    SendForm::SingleSetting,       // 7 SetButtonSettingsId
    SendForm::IdAlone,             // 8 GetSystemSettingsId
    SendForm::SingleSetting,       // 9 SetSystemSettingsId
    SendForm::IdAlone,             // 10 GetAllDeviceSettingsId
    SendForm::WholeConfiguration,  // 11 SetAllDeviceSettingsId
    SendForm::IdAlone,             // 12 GetDeviceSpecificSettingsId
    SendForm::SingleSetting,       // 13 SetDeviceSpecificSettingsId
    SendForm::ArgumentByte,        // 14 LoadFactoryUserDefaultsId
    SendForm::Nothing,             // 15 SaveFactoryUserDefaultsId
    SendForm::IdAlone,             // 16 MicKillId
    SendForm::IdAlone,             // 17 GetMicPreBusSettingsId
    SendForm::SingleSetting,       // 18 SetMicPreBusSettingsId
    SendForm::IdAlone,             // 19 GetChannelSettingsId
    SendForm::SingleSetting,       // 20 SetChannelSettingsId
    SendForm::CountedBlock,        // 21 GetDeviceInfoId
    SendForm::Nothing,             // 22 SetOutputRemotelyId
    SendForm::Nothing,             // 23 GetOutputRemotelyId
    SendForm::Nothing,             // 24 SetHeadphoneLevelRemotelyId
    SendForm::Nothing,             // 25 GetHeadphoneLevelRemotelyId
    SendForm::Nothing,             // 26 SendVuMeterId
    SendForm::IdAlone,             // 27 GetOutputBusSettingsId
    SendForm::SingleSetting,       // 28 SetOutputBusSettingsId
    SendForm::IdAlone,             // 29 GetStatusSettingsId
    SendForm::SingleSetting,       // 30 SetStatusSettingsId
    SendForm::CountedBlock,        // 31 SetDeviceInfoId
    SendForm::IdAlone,             // 32 GetAudioEngineSettingsId
    SendForm::AudioEnginePart,     // 33 SetAudioEngineSettingsId
    SendForm::Nothing,             // 34 SendVenueViewMeterId
    SendForm::SingleSetting,       // 35 SendTaskMsgCmdId
    SendForm::SingleSetting,       // 36 SendNotificationId
    SendForm::IdAlone,             // 37 GetTedsMicSettingsId
    SendForm::SingleSetting,       // 38 SetTedsMicSettingsId
    SendForm::IdAlone,             // 39 GetTedsMicInfoId
    SendForm::SingleSetting,       // 40 SetTedsMicInfoId
    SendForm::Nothing,             // 41 DeviceBroadcastId
    SendForm::Audinate,            // 42 IdentifyDeviceId
    SendForm::Audinate,            // 43 GetDanteVersionsId
    SendForm::Audinate,            // 44 GetManufacturerInfoId
};
// clang-format on

// An EnableEventsId argument from which the message is sent once and not awaited.
constexpr std::uint8_t kUnawaitedEventsArgument = 4;

constexpr std::size_t kChannelInfoSize = 4;

// A packet of `messageId` that cannot be built for lack of data: traced, and false.
bool failForMissingData(HBMsgPacket& packet, int messageId) {
    packet.beginRequest(messageId);
    packet.fail(PacketBuildError::MissingData);
    return packet.finish();
}

}  // namespace

bool writeCommand(HBMsgPacket& packet, int messageId) {
    packet.beginRequest(messageId);
    return packet.finish();
}

bool writeCommandByte(HBMsgPacket& packet, int messageId, std::uint8_t argument) {
    packet.beginRequest(messageId);
    packet.appendByte(argument);
    return packet.finish();
}

bool writeSetChannelInfo(HBMsgPacket& packet, std::span<const std::uint8_t> channelInfo) {
    if (channelInfo.size() < kChannelInfoSize) return failForMissingData(packet, SetChannelInfoId);
    packet.beginRequest(SetChannelInfoId);
    packet.appendBytes(channelInfo.first(kChannelInfoSize));
    return packet.finish();
}

bool writeSetting(HBMsgPacket& packet, const SettingRecord& setting) {
    packet.beginRequest(setting.messageId);
    appendSettingTlv(packet, setting);
    return packet.finish();
}

bool writeCountedBlock(HBMsgPacket& packet, int messageId, std::span<const std::uint8_t> block) {
    if (block.empty() || block[0] > block.size() - 1) return failForMissingData(packet, messageId);
    packet.beginRequest(messageId);
    packet.appendBytes(block.first(std::size_t{block[0]} + 1));
    return packet.finish();
}

bool writeAllDeviceSettings(HBMsgPacket& packet, const HarbrookDevice& device) {
    packet.beginRequest(SetAllDeviceSettingsId);
    appendAllDeviceSettings(packet, device);
    return packet.finish();
}

bool writeAudioEngineSettings(HBMsgPacket& packet, const HarbrookDevice& device, int part) {
    packet.beginRequest(SetAllDeviceSettingsId);
    appendAudioEngineSettings(packet, device, part);
    return packet.finish();
}

RequestMessage buildRequestMessage(const DeviceRequest& request, HBMsgPacket& packet) {
    RequestMessage message;
    if (request.kind < 0 || request.kind > kLastRequestKind) return message;
    const int kind = request.kind;
    bool built = true;
    switch (kSendForms[static_cast<std::size_t>(kind)]) {
        case SendForm::Nothing:
            return message;
        case SendForm::IdAlone:
            built = writeCommand(packet, kind);
            break;
        case SendForm::ArgumentByte:
        case SendForm::EnableEvents:
            if (request.data.empty()) {
                built = failForMissingData(packet, kind);
                break;
            }
            built = writeCommandByte(packet, kind, request.data[0]);
            if (kind == EnableEventsId && request.data[0] >= kUnawaitedEventsArgument)
                message.transmissions = 0;
            break;
        case SendForm::ChannelInfo:
            built = writeSetChannelInfo(packet, request.data);
            message.opensQuietWindow = true;
            break;
        case SendForm::SingleSetting:
            built = request.setting ? writeSetting(packet, *request.setting)
                                    : failForMissingData(packet, kind);
            message.opensQuietWindow = true;
            break;
        case SendForm::WholeConfiguration:
            built = request.device ? writeAllDeviceSettings(packet, *request.device)
                                   : failForMissingData(packet, kind);
            break;
        case SendForm::CountedBlock:
            built = writeCountedBlock(packet, kind, request.data);
            break;
        case SendForm::AudioEnginePart:
            built = request.device
                        ? writeAudioEngineSettings(packet, *request.device, request.index)
                        : failForMissingData(packet, SetAllDeviceSettingsId);
            break;
        case SendForm::Audinate:
            message.form = RequestMessage::Form::AudinateQuery;
            message.query = *audinateQueryFor(kind);
            return message;
    }
    // A probe holds the link for one reply wait at most: a device that does not answer is not
    // asked again within it.
    if (request.probe) message.transmissions = std::min(message.transmissions, 1);
    message.form = built ? RequestMessage::Form::VendorPacket : RequestMessage::Form::Failed;
    return message;
}
