#pragma once

// HarbrookDevice: the program's model of one controlled device, the base of every model class.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "settings/device_identity.h"
#include "settings/device_queues.h"
#include "settings/firmware_version.h"
#include "settings/meter_records.h"
#include "settings/setting_record.h"
#include "settings/settings_list.h"

// The maker's products page; model classes append their folder ("m614/").
inline constexpr wchar_t kProductsPage[] = L"https://www.harbrook.com/products/";

// Number of mic-pre snapshot slots of a device.
inline constexpr int kMicPreStatusCount = 24;

// One owned settings list, and an array of them (one per channel, bus, group ...).
using SettingsListPtr = std::unique_ptr<HBSettingsList>;
using SettingsListArray = std::vector<SettingsListPtr>;

// The lists of one audio engine; any of them may be missing.
struct EngineLists {
    SettingsListPtr engineList;      // AudioEngine
    SettingsListArray groupLists;    // EngineGroup, by group
    SettingsListArray channelLists;  // EngineChannel, by channel
};

// One mic-pre channel's snapshot, used while a whole-channel mic-pre message is being sent:
// `pending` set means a channel report for that channel is ignored meanwhile. The codec and
// the mic-pre strip use it from different threads, so every field is atomic.
struct MicPreStatus {
    std::atomic<std::int32_t> channel{0};
    std::atomic<std::int32_t> gain{0};
    std::atomic<std::int32_t> power{0};
    std::atomic<std::int32_t> hpf{0};
    std::atomic<bool> pending{false};
};

// The mic-pre settings a legacy device's channel information carries: settings 1 to 3 of the
// channel's mic-pre list.
inline constexpr int kMicPreGainId = 1;
inline constexpr int kMicPrePowerId = 2;
inline constexpr int kMicPreHpfId = 3;

// The device object: identity, settings lists by SettingsListType and SettingsKey, the
// versions and facts the device reports, protocol flags, and the meter and channel-status
// queues.
//
// Construction: the base constructor builds the local, notification and device-information
// lists; a model constructor then builds the model's lists into the list fields below and sets
// its options. All of this happens before the device is shared between threads; the list
// fields are not changed afterwards.
//
// Threads: the receiving thread writes the device while the user-interface thread reads it.
// Each list guards its own records (HBSettingsList). The device's texts and versions are
// guarded by one device mutex and reached only through getters and setters that copy; its
// numbers and flags are atomic; the two queues have a lock of their own (DeviceQueues).
class HarbrookDevice {
public:
    explicit HarbrookDevice(DeviceIdentity identity);
    virtual ~HarbrookDevice();
    HarbrookDevice(const HarbrookDevice&) = delete;
    HarbrookDevice& operator=(const HarbrookDevice&) = delete;

    // --- Model constants (a model class answers what its model needs) ------------------
    virtual int getInputChannelCount() const;            // 0
    virtual int getMicPreChannelCount() const;           // 0
    virtual int getMeterChannelCount() const;            // getMicPreChannelCount()
    virtual SettingsListType getMeterListType() const;   // MicPre
    virtual int getMeterSettingId() const;               // 1 (the gain)
    virtual int getAudioEngineCount() const;             // 0
    virtual int getEngineGroupCount() const;             // 0: group lists per engine
    virtual int getEngineChannelCount() const;           // 0: channel lists per engine
    virtual int getOutputBusCount() const;               // 0
    virtual int getTedsMicCount() const;                 // 0
    virtual int getTedsInfoCount() const;                // 0
    virtual std::uint32_t getOptions() const;            // the options field
    virtual VersionInfo getMinProtocolVersion() const;   // version 0, "0.0"
    virtual VersionInfo getLegacyMicPreVersion() const;  // version 0, "0.0"
    virtual VersionInfo getSetAllVersion() const;        // version 0, empty text (never)
    virtual std::wstring getProductPage() const;         // kProductsPage
    virtual int getPhantomPowerValue() const;            // 0

    // --- Lists ---------------------------------------------------------------------------
    // The list of a type and key, or null when the device has none: per-channel types by the
    // key's channel (0 <= channel < getListCount), AudioEngine by engine, EngineGroup by
    // engine and group, EngineChannel by engine and channel, single lists whatever the key.
    HBSettingsList* getSettingsList(SettingsListType type, const SettingsKey& key);
    const HBSettingsList* getSettingsList(SettingsListType type, const SettingsKey& key) const;
    // getCount of that list; 0 when there is none.
    int getSettingCount(SettingsListType type, const SettingsKey& key) const;
    // Number of lists of a per-channel or engine type (the model's counts; for EngineGroup
    // the engine's "number_groups" setting when the key names an engine and a group and the
    // model's group count is not 1); -1 for the single-list types.
    int getListCount(SettingsListType type, const SettingsKey& key) const;
    // getTypeName of the type's list with the key {0, 0, 0}; empty when there is none.
    std::wstring getListTypeName(SettingsListType type) const;
    // Position of the first output-bus list whose channel is `channel`; -1 when none.
    int findOutputBus(int channel) const;
    // The mic-pre snapshot slot of a channel (0 <= channel < 24 and below the mic-pre channel
    // count), null for any other channel. A legacy device first fills channel, gain, power and
    // hpf from settings 1 to 3 of the channel's mic-pre list.
    MicPreStatus* getMicPreSnapshot(int channel);

    // Whether the identity's model number equals the text, ASCII letter case ignored.
    bool isModel(std::wstring_view model) const;
    // Stores the hardware revision, also as the text of device-information setting 4.
    void setHardwareRevision(std::wstring_view revision);
    std::wstring getHardwareRevision() const;
    // "http://%d.%d.%d.%d" of managementAddress, most significant byte first.
    std::wstring getWebAddress() const;

    // --- Texts and versions (copies, under the device mutex) ---------------------------
    // The device's Dante name now: deviceName until the device manager follows a rename of
    // the device in the network. Requests to the device are addressed with it.
    std::wstring getDanteName() const;
    void setDanteName(std::wstring_view name);
    std::wstring getDanteModelName() const;
    void setDanteModelName(std::wstring_view name);
    VersionInfo getManufacturerVersion() const;  // text "%d.%d.%d"
    void setManufacturerVersion(const VersionInfo& version);
    VersionInfo getDanteVersion() const;  // text "%d.%d.%d.%d"
    void setDanteVersion(const VersionInfo& version);
    VersionInfo getDanteSecondVersion() const;
    void setDanteSecondVersion(const VersionInfo& version);
    VersionInfo getFirmwareVersion() const;  // written by onFirmwareVersion
    void setFirmwareVersion(const VersionInfo& version);
    VersionInfo getMcu2Version() const;  // text "%d.%02d.%02d" or "%d.%02d"
    void setMcu2Version(const VersionInfo& version);
    VersionInfo getFpga1Version() const;
    void setFpga1Version(const VersionInfo& version);
    // An HTTP-API device's firmware version from its advert, text "%d.%d.%db%d".
    VersionInfo getHttpFirmwareVersion() const;
    void setHttpFirmwareVersion(const VersionInfo& version);
    BuildDate getBuildDate() const;  // written by onBuildDate
    void setBuildDate(const BuildDate& date);

    // --- Queues (DeviceQueues) -----------------------------------------------------------
    void postMeterInfo(const MeterInfo& info) { queues_.postMeterInfo(info); }
    MeterInfo takeLatestMeterInfo() { return queues_.takeLatestMeterInfo(); }
    std::size_t getMeterBacklog() const { return queues_.getMeterBacklog(); }
    void postChannelStatus(const ChannelStatusInfo& info) { queues_.postChannelStatus(info); }
    ChannelStatusInfo getLatestChannelStatus() const { return queues_.getLatestChannelStatus(); }

    // --- Lists, owned; filled by the constructors ------------------------------------------
    SettingsListPtr headphoneList;
    SettingsListPtr buttonList;
    SettingsListPtr systemList;
    SettingsListPtr deviceSpecificList;   // a model-specific list class
    SettingsListArray inputChannelLists;  // by channel
    SettingsListArray micPreLists;        // by channel; objects of the mic-pre list class
    SettingsListArray outputBusLists;     // by position
    SettingsListPtr statusList;
    SettingsListPtr localList;         // built by this class
    SettingsListPtr taskList;          // M65X models only
    SettingsListPtr notificationList;  // built by this class
    SettingsListArray tedsMicLists;
    SettingsListArray tedsInfoLists;
    SettingsListPtr deviceInfoList;    // built by this class
    std::vector<EngineLists> engines;  // per audio engine; its size is the engine count

    // --- Identity, fixed at construction -----------------------------------------------
    const std::wstring manufacturer;
    const std::wstring deviceName;
    const std::wstring defaultName;
    const std::wstring modelNumber;
    const std::wstring productName;
    const bool isVirtual;

    // --- Numbers and flags -------------------------------------------------------------
    std::atomic<std::uint16_t> serialNumber{0};       // device-information setting 3
    std::atomic<std::uint16_t> hardwareCode{0};       // device-information setting 4
    std::atomic<std::uint32_t> options{0};            // DeviceOption bits
    std::atomic<std::uint32_t> capabilities{0};       // device-information setting 5
    std::atomic<std::uint32_t> managementAddress{0};  // IPv4, most significant byte first
    std::atomic<std::int32_t> referenceCount{0};      // holders; kept by the device manager
    // Non-zero while the device's window has the device's event notifications on; written by
    // the window's reply handling on the receiving thread, read by the device list page.
    std::atomic<std::int32_t> notificationsEnabled{0};
    std::atomic<std::uint32_t> displayFlags{0};  // bit 0: the window shows limiter lamps
    std::atomic<bool> protocolSupported{false};
    std::atomic<bool> legacyMicPre{false};  // only ever set
    std::atomic<bool> useSetAll{false};     // only ever set
    std::array<MicPreStatus, kMicPreStatusCount> micPreStatus;

private:
    mutable std::mutex mutex_;  // guards the texts and versions below
    std::wstring danteName_;    // empty: deviceName
    std::wstring danteModelName_;
    VersionInfo manufacturerVersion_;
    VersionInfo danteVersion_;
    VersionInfo danteSecondVersion_;
    VersionInfo firmwareVersion_;
    VersionInfo mcu2Version_;
    VersionInfo fpga1Version_;
    VersionInfo httpFirmwareVersion_;
    BuildDate buildDate_;
    std::wstring hardwareRevision_;

    DeviceQueues queues_;
};
