#include "peers/harbrook/simulated_device.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "comm/conmon/conmon_api.h"
#include "models/model_factory.h"
#include "settings/ansi_text.h"
#include "settings/current_device.h"

namespace {

constexpr wchar_t kManufacturer[] = L"Harbrook";

// A device id made from the name: its bytes, folded into 8.
aud_id64 idFromName(const std::string& name) {
    // Characters seven places apart share a byte. In an eight-character name from 's' (115) to 'a'
    // (97), byte 1 becomes 115 * 31 + 97 = 3662, which is cut to 78.
    aud_id64 id{};
    id.data[0] = 0x4B;  // never all zero
    for (std::size_t i = 0; i < name.size(); ++i)
        id.data[1 + i % 7] = static_cast<std::uint8_t>(id.data[1 + i % 7] * 31 + name[i]);
    return id;
}

ConMonStandIn::DeviceMessage statusMessage(const HBMsgPacket& packet,
                                           std::uint16_t channelType = CONMON_CHANNEL_TYPE_STATUS) {
    ConMonStandIn::DeviceMessage message;
    message.channelType = channelType;
    message.body.assign(packet.bytes().begin(), packet.bytes().end());
    return message;
}

// A meter reading in dB that rises from -54 to -6 dB and falls back over 32 steps (4 s), each
// channel 5 steps behind the one before.
std::int8_t simulatedLevel(int channel, int step) {
    constexpr int kPeriod = 32;
    // The second modulo is needed because % keeps the sign of a negative step. Channel 1 at step 0
    // gives -5, then 27, so the rise is 32 - 27 = 5 and the level -54 + 15 = -39 dB.
    const int phase = ((step - channel * 5) % kPeriod + kPeriod) % kPeriod;
    const int rise = phase < kPeriod / 2 ? phase : kPeriod - phase;
    return static_cast<std::int8_t>(-54 + rise * 3);
}

bool isAllZero(const aud_id64& id) {
    return std::all_of(std::begin(id.data), std::end(id.data),
                       [](std::uint8_t b) { return b == 0; });
}

}  // namespace

// name_ is read from config_, not from the moved-from parameter, so config_ has to stay declared
// ahead of name_ in the class.
SimulatedDevice::SimulatedDevice(ConMonStandIn& service, Config config)
    : service_(service), config_(std::move(config)), name_(toAnsi(config_.name)) {
    // Making a model makes it the thread's current device: the test thread's stays as it was.
    HarbrookDevice* const current = g_currentDevice;
    model_ = createDeviceModel(identity());
    g_currentDevice = current;
    ConMonStandIn::Device device;
    device.name = name_;
    device.deviceId = isAllZero(config_.deviceId) ? idFromName(name_) : config_.deviceId;
    device.manufacturerId = ConMonStandIn::idFromText(toAnsi(kManufacturer));
    const FirmwareVersion& firmware = config_.facts.firmware;
    device.audinate.productVersion = firmware.key();
    device.audinate.modelName = toAnsi(config_.model);
    if (model_ != nullptr) {
        device.handler = [this](const ConMonStandIn::ControlMessage& control) {
            return answer(control);
        };
    }
    // Comes last because the service may call the handler from its own thread once the device is
    // added. The handler holds a plain `this`, which is why the destructor removes the device
    // again.
    service_.addDevice(device);
}

SimulatedDevice::~SimulatedDevice() {
    service_.removeDevice(name_);
}

DeviceIdentity SimulatedDevice::identity() const {
    return {kManufacturer, config_.name, config_.name, config_.model, L"", false, true};
}

void SimulatedDevice::scriptFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

std::vector<HBMsgPacket> SimulatedDevice::received() const {
    std::lock_guard lock(mutex_);
    return received_.list();
}

std::size_t SimulatedDevice::receivedCount(int messageId) const {
    std::lock_guard lock(mutex_);
    return messageId >= 0 && static_cast<std::size_t>(messageId) < receivedCounts_.size()
               ? receivedCounts_[static_cast<std::size_t>(messageId)]
               : 0;
}

std::vector<ConMonStandIn::DeviceMessage> SimulatedDevice::answer(
    const ConMonStandIn::ControlMessage& control) {
    HBMsgPacket request;
    // Packets of another vendor, or ones that do not parse, are neither recorded nor counted, and
    // they use up no fault.
    if (std::memcmp(control.vendorId.data, kHarbrookVendorId, 8) != 0 ||
        !request.assign(control.body)) {
        return {};
    }
    Fault fault;
    bool faulted = false;
    {
        std::lock_guard lock(mutex_);
        if (request.messageId() >= 0)
            ++receivedCounts_[static_cast<std::size_t>(request.messageId())];
        received_.push(request);
        // The fault is copied out so that it can be used after the lock is released. With none(2)
        // and then badCrc() queued, messages 1 and 2 are answered as usual and message 3 gets the
        // bad CRC. A count of 0 still covers one message.
        if (!faults_.empty()) {
            fault = faults_.front();
            faulted = true;
            if (--faults_.front().count <= 0) faults_.pop_front();
        }
    }
    if (faulted && fault.kind == Fault::Kind::NoReply) return {};  // the message was lost
    if (faulted && fault.kind == Fault::Kind::ErrorCode) {
        // The device refuses the message and changes nothing.
        HBMsgPacket error;
        error.makeResponse(request.messageId(), fault.code);
        return {statusMessage(error)};
    }

    // The request takes effect in the model here. For Late, BadCrc and FromOtherDevice a change is
    // therefore already made, although the sender gets no good reply from this device. model_ is
    // not null, since the handler is installed only with a model.
    SimulatedAnswer answer = answerRequest(*model_, config_.facts, request);
    std::vector<ConMonStandIn::DeviceMessage> messages{statusMessage(answer.reply)};
    for (const HBMsgPacket& followUp : answer.followUps)
        messages.push_back(statusMessage(followUp));
    if (!faulted) return messages;
    switch (fault.kind) {
        case Fault::Kind::Late: {
            std::lock_guard lock(mutex_);
            late_.insert(late_.end(), messages.begin(), messages.end());
            return {};
        }
        case Fault::Kind::BadCrc:
            messages.front().body.back() ^= 0xFF;
            return messages;
        case Fault::Kind::FromOtherDevice:
            // Runs on the stand-in's thread with its lock held, which it may take again.
            for (const ConMonStandIn::DeviceMessage& message : messages)
                service_.sendFromDevice(fault.otherDevice, message);
            return {};
        case Fault::Kind::None:
        case Fault::Kind::NoReply:
        case Fault::Kind::ErrorCode:
            break;
    }
    return messages;
}

// Counts messages, not requests: a held-back read of several lists adds its reply and each
// follow-up.
std::size_t SimulatedDevice::lateReplies() const {
    std::lock_guard lock(mutex_);
    return late_.size();
}

void SimulatedDevice::releaseLateReplies() {
    // The replies are moved out first and sent without mutex_. The service's thread takes its own
    // lock and then mutex_ in answer(), so sending with mutex_ held would take the two in the
    // opposite order and could deadlock.
    std::vector<ConMonStandIn::DeviceMessage> late;
    {
        std::lock_guard lock(mutex_);
        late.swap(late_);
    }
    for (const ConMonStandIn::DeviceMessage& message : late)
        service_.sendFromDevice(name_, message);
}

void SimulatedDevice::sendPacket(const HBMsgPacket& packet, std::uint16_t channelType) {
    service_.sendFromDevice(name_, statusMessage(packet, channelType));
}

void SimulatedDevice::sendMeters(const std::vector<MeterEntry>& entries) {
    sendPacket(meterMessage(entries, (config_.facts.capabilities & kCapabilityVuMeterV2) != 0));
}

void SimulatedDevice::sendSettingChange(SettingsListType type, const SettingsKey& key,
                                        int settingId) {
    sendPacket(settingMessage(*model_, type, key, settingId));
}

void SimulatedDevice::sendBroadcast(bool withName) {
    sendPacket(broadcastMessage(withName ? name_ : std::string()),
               CONMON_CHANNEL_TYPE_VENDOR_BROADCAST);
}

void SimulatedDevice::sendMeterStep(int step) {
    constexpr int kMeterSwitchId = 18;
    constexpr int kMaxChannels = 16;
    constexpr int kStepsPerBlock = 8;
    const std::uint32_t capabilities = config_.facts.capabilities;
    const int channels =
        std::clamp(model_ != nullptr ? model_->getMeterChannelCount() : 0, 1, kMaxChannels);
    const HBSettingsList* system = model_ != nullptr ? model_->systemList.get() : nullptr;
    const bool switchedOn = system == nullptr || !system->hasSetting(kMeterSwitchId) ||
                            system->getInt(kMeterSwitchId) != 0;
    if ((capabilities & kCapabilityVuMeter) != 0 && switchedOn) {
        std::vector<MeterEntry> entries;
        for (int channel = 0; channel < channels; ++channel) {
            // The peak covers this step and the seven before it. On channel 0 at step 20 the level
            // is -18 dB, but step 16 was at the top, so the peak is -6 dB.
            std::int8_t peak = simulatedLevel(channel, step);
            for (int back = 1; back < kStepsPerBlock; ++back)
                peak = std::max(peak, simulatedLevel(channel, step - back));
            entries.push_back({static_cast<std::uint8_t>(channel),
                               static_cast<std::uint8_t>(simulatedLevel(channel, step)),
                               static_cast<std::uint8_t>(peak), 0});
        }
        sendMeters(entries);
    }
    // The meter switch has no say here. Step 8 sends steps 1 to 8, oldest first, and step 16 sends
    // 9 to 16, so blocks neither overlap nor leave gaps. Step 0 reaches back to step -7, which
    // simulatedLevel() accepts.
    if ((capabilities & kCapabilityVenueViewMeter) != 0 && step % kStepsPerBlock == 0) {
        std::vector<LevelBlockEntry> entries;
        for (int channel = 0; channel < channels; ++channel) {
            LevelBlockEntry& entry = entries.emplace_back();
            entry.channel = static_cast<std::uint8_t>(channel);
            entry.peak = INT8_MIN;
            for (int i = 0; i < kStepsPerBlock; ++i) {
                entry.levels[i] = simulatedLevel(channel, step - (kStepsPerBlock - 1) + i);
                entry.peak = std::max(entry.peak, entry.levels[i]);
            }
        }
        sendPacket(levelBlockMessage(entries, (capabilities & kCapabilityVenueViewMeterV2) != 0));
    }
}
