// A simulated Harbrook device on the stand-in ConMon service.
//
// It is built from a catalogue model through the program's own settings model
// (createDeviceModel): its settings lists are the model's, filled from the model's parameter
// tables. It answers every vendor message the stand-in hands it (simulated_replies.h): reads
// come from its lists, changes are written into them (the whole configuration included), and
// the device information reports its SimulatedFacts. The stand-in answers the three Audinate
// queries from the device's AudinateInfo, which the device fills: its manufacturer version is
// its firmware, so a device whose firmware reaches its model's protocol minimum is verified.
// It sends messages of its own: meters, setting changes (a status change among them), the
// device broadcast.
//
// Faults are scripted per device and apply to the vendor messages it receives, in order: the
// usual answer for N messages (so a later fault meets a later message), no reply for N
// messages, a reply with an error code, a reply with a bad CRC, a reply held back until
// releaseLateReplies(), a reply that comes from another device of the stand-in.
//
// Threads: the stand-in calls the device on its own thread with the stand-in's lock held; the
// device's state has a lock of its own, never held while the device calls the stand-in.
// Destroying the device removes it from the stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "models/model_makers.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_replies.h"
#include "peers/recent_records.h"
#include "settings/device_identity.h"

class SimulatedDevice {
public:
    struct Config {
        std::wstring name = L"sim-614";  // Dante name
        std::wstring model = L"614";     // catalogue model number
        SimulatedFacts facts;
        // The device id on the network; all zero: made from the name.
        aud_id64 deviceId{};
    };

    struct Fault {
        enum class Kind {
            None,             // `count` messages are answered as usual (a later fault waits)
            NoReply,          // `count` messages get no reply
            ErrorCode,        // the reply is 0x5A, id | 0x80, `code`, CRC
            BadCrc,           // the reply's CRC byte is wrong
            Late,             // the reply is held until releaseLateReplies()
            FromOtherDevice,  // the reply comes from `otherDevice` instead
        };
        Kind kind = Kind::NoReply;
        int count = 1;  // messages the fault applies to
        std::uint8_t code = 3;
        std::string otherDevice;

        static Fault none(int count) { return {Kind::None, count, 0, {}}; }
        static Fault noReply(int count) { return {Kind::NoReply, count, 0, {}}; }
        static Fault errorCode(std::uint8_t code) { return {Kind::ErrorCode, 1, code, {}}; }
        static Fault badCrc() { return {Kind::BadCrc, 1, 0, {}}; }
        static Fault late() { return {Kind::Late, 1, 0, {}}; }
        static Fault fromOtherDevice(std::string name) {
            return {Kind::FromOtherDevice, 1, 0, std::move(name)};
        }
    };

    SimulatedDevice(ConMonStandIn& service, Config config);
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // The identity under which the program knows the device.
    DeviceIdentity identity() const;
    const std::string& name() const { return name_; }
    // The device's own settings (its lists are safe to read from any thread).
    HarbrookDevice& model() { return *model_; }

    void scriptFault(const Fault& fault);
    // Sends the replies held back by Late faults, in order.
    void releaseLateReplies();
    // How many replies Late faults hold back now.
    std::size_t lateReplies() const;

    // The last vendor packets the device received (RecentRecords::kKept of them), in order, and
    // how many of all it received had the message id.
    std::vector<HBMsgPacket> received() const;
    std::size_t receivedCount(int messageId) const;

    // Messages of its own.
    void sendMeters(const std::vector<MeterEntry>& entries);
    // One step of the device's meters, one every kMeterStepMs of its clock (`step` counts
    // them): levels that rise and fall, per meter channel (at least one). With the VU-meter
    // capability and its meter switch (system setting 18) on, or without such a switch, a meter
    // packet of the step's levels; with the venue-view meter capability, every eighth step a
    // level block of the last eight steps.
    static constexpr int kMeterStepMs = 125;
    void sendMeterStep(int step);
    void sendSettingChange(SettingsListType type, const SettingsKey& key, int settingId);
    // DeviceBroadcastId on the vendor-broadcast channel, with or without its name in it.
    void sendBroadcast(bool withName);
    // Any packet on a channel (the status channel unless given).
    void sendPacket(const HBMsgPacket& packet,
                    std::uint16_t channelType = CONMON_CHANNEL_TYPE_STATUS);

private:
    std::vector<ConMonStandIn::DeviceMessage> answer(const ConMonStandIn::ControlMessage& control);

    ConMonStandIn& service_;
    const Config config_;
    const std::string name_;
    DevicePtr model_;

    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
    RecentRecords<HBMsgPacket> received_;
    std::array<std::size_t, 128> receivedCounts_{};  // by message id
    std::vector<ConMonStandIn::DeviceMessage> late_;
};
