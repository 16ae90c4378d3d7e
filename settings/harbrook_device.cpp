/*
 * Holds the state of one device and finds its settings lists. A lookup combines the counts a model
 * class answers through virtual methods with the arrays its constructor filled, and gives null
 * when either says there is no such list. Counts, type names and mic-pre snapshots are built on
 * that lookup. Texts and versions pass through two small helpers that copy under the device mutex,
 * so callers never hold a reference into guarded data.
 */
#include "settings/harbrook_device.h"

#include <utility>

#include "settings/device_base_tables.h"
#include "settings/device_info_settings.h"
#include "settings/local_settings.h"
#include "settings/notification_settings.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"

namespace {

// The audio-engine setting that holds the engine's number of groups ("number_groups").
constexpr int kNumberGroupsId = 1;

// List `index` of an array, bounded by the model's count and by the array itself.
HBSettingsList* listAt(const SettingsListArray& lists, int index, int count) {
    // The negative test comes before the cast, which would turn -1 into a huge index. Both upper
    // bounds matter: a model may answer a larger count than the lists it built, or a smaller one.
    // An entry inside both bounds can still be null.
    if (index < 0 || index >= count || static_cast<std::size_t>(index) >= lists.size()) {
        return nullptr;
    }
    return lists[static_cast<std::size_t>(index)].get();
}

// The returned copy is made before the lock guard is destroyed, so it is complete before another
// thread can write the field. Returning a reference instead would let the caller read without the
// lock.
template <typename T>
T copyLocked(std::mutex& mutex, const T& field) {
    std::lock_guard lock(mutex);
    return field;
}

// The value has its own type so that a string view can be assigned straight to a string field.
template <typename T, typename V>
void storeLocked(std::mutex& mutex, T& field, const V& value) {
    std::lock_guard lock(mutex);
    field = value;
}

}  // namespace

HarbrookDevice::HarbrookDevice(DeviceIdentity identity)
    : manufacturer(std::move(identity.manufacturer)),
      deviceName(std::move(identity.deviceName)),
      defaultName(std::move(identity.defaultName)),
      modelNumber(std::move(identity.modelNumber)),
      productName(std::move(identity.productName)),
      isVirtual(identity.isVirtual) {
    // The slots hold atomics, which can't be copied, so each is numbered in place. Slot i belongs
    // to channel i.
    for (int i = 0; i < kMicPreStatusCount; ++i)
        micPreStatus[static_cast<std::size_t>(i)].channel = i;
    localList = std::make_unique<HBLocalSettings>();
    // These three lists come from fixed tables and need no model count. A virtual count called
    // here would run this class's version, not the model's, because the derived part doesn't exist
    // yet.
    localList->load(kLocalSettingCount, localSettingsTable);
    notificationList = std::make_unique<HBNotificationSettings>();
    notificationList->load(kNotificationSettingCount, notificationSettingsTable);
    deviceInfoList = std::make_unique<HBDeviceInfoSettings>();
    deviceInfoList->load(kDeviceInfoSettingCount, deviceInfoSettingsTable);
}

HarbrookDevice::~HarbrookDevice() = default;

// --- Model constants ---------------------------------------------------------------------

int HarbrookDevice::getInputChannelCount() const {
    return 0;
}
int HarbrookDevice::getMicPreChannelCount() const {
    return 0;
}
int HarbrookDevice::getMeterChannelCount() const {
    // This goes through the virtual call, so a model that overrides only the mic-pre count changes
    // its meter count as well.
    return getMicPreChannelCount();
}
SettingsListType HarbrookDevice::getMeterListType() const {
    return SettingsListType::MicPre;
}
int HarbrookDevice::getMeterSettingId() const {
    return 1;
}
int HarbrookDevice::getAudioEngineCount() const {
    return 0;
}
int HarbrookDevice::getEngineGroupCount() const {
    return 0;
}
int HarbrookDevice::getEngineChannelCount() const {
    return 0;
}
int HarbrookDevice::getOutputBusCount() const {
    return 0;
}
int HarbrookDevice::getTedsMicCount() const {
    return 0;
}
int HarbrookDevice::getTedsInfoCount() const {
    return 0;
}
std::uint32_t HarbrookDevice::getOptions() const {
    return options.load();
}
VersionInfo HarbrookDevice::getMinProtocolVersion() const {
    return {{}, 0, L"0.0"};
}
VersionInfo HarbrookDevice::getLegacyMicPreVersion() const {
    // Version 0 is below or equal to every firmware version, so onFirmwareVersion never sets
    // legacyMicPre for a model that keeps this default.
    return {{}, 0, L"0.0"};
}
VersionInfo HarbrookDevice::getSetAllVersion() const {
    // The empty text is what marks "no threshold" for onFirmwareVersion; giving it a text would
    // turn useSetAll on for every firmware.
    return {};
}
std::wstring HarbrookDevice::getProductPage() const {
    return kProductsPage;
}
int HarbrookDevice::getPhantomPowerValue() const {
    return 0;
}

// --- Lists -------------------------------------------------------------------------------

HBSettingsList* HarbrookDevice::getSettingsList(SettingsListType type, const SettingsKey& key) {
    // Sends the call to the const overload so the lookup rules exist once. The cast only takes off
    // the const added here, since this overload runs on a non-const device.
    return const_cast<HBSettingsList*>(std::as_const(*this).getSettingsList(type, key));
}

const HBSettingsList* HarbrookDevice::getSettingsList(SettingsListType type,
                                                      const SettingsKey& key) const {
    const int count = getListCount(type, key);
    const EngineLists* engine = nullptr;
    // The engine index is checked against the lists actually built, not against
    // getAudioEngineCount. A key with engine -1 leaves the pointer null, and the three engine
    // types then return null.
    if (key.engine >= 0 && static_cast<std::size_t>(key.engine) < engines.size()) {
        engine = &engines[static_cast<std::size_t>(key.engine)];
    }
    switch (type) {
        case SettingsListType::MicPre:
            return listAt(micPreLists, key.channel, count);
        case SettingsListType::InputChannel:
            return listAt(inputChannelLists, key.channel, count);
        case SettingsListType::OutputBus:
            return listAt(outputBusLists, key.channel, count);
        case SettingsListType::TedsMic:
            return listAt(tedsMicLists, key.channel, count);
        case SettingsListType::TedsInfo:
            return listAt(tedsInfoLists, key.channel, count);
        case SettingsListType::AudioEngine:
            return engine ? engine->engineList.get() : nullptr;
        case SettingsListType::EngineGroup:
            // Bounded by the array alone, not by the count above, which can follow the engine's
            // current number of groups. With four group lists and a setting of 2, group 3 is still
            // found here although getListCount answers 2.
            return engine ? listAt(engine->groupLists, key.group,
                                   static_cast<int>(engine->groupLists.size()))
                          : nullptr;
        case SettingsListType::EngineChannel:
            return engine ? listAt(engine->channelLists, key.channel, count) : nullptr;
        case SettingsListType::Headphone:
            return headphoneList.get();
        case SettingsListType::Buttons:
            return buttonList.get();
        case SettingsListType::System:
            return systemList.get();
        case SettingsListType::DeviceSpecific:
            return deviceSpecificList.get();
        case SettingsListType::Status:
            return statusList.get();
        case SettingsListType::Local:
            return localList.get();
        case SettingsListType::Task:
            return taskList.get();
        case SettingsListType::Notification:
            return notificationList.get();
        case SettingsListType::DeviceInfo:
            return deviceInfoList.get();
        default:
            return nullptr;
    }
}

int HarbrookDevice::getSettingCount(SettingsListType type, const SettingsKey& key) const {
    const HBSettingsList* list = getSettingsList(type, key);
    // A missing list counts as empty, so a loop over the settings of an absent list simply does
    // nothing.
    return list ? list->getCount() : 0;
}

int HarbrookDevice::getListCount(SettingsListType type, const SettingsKey& key) const {
    switch (type) {
        case SettingsListType::MicPre:
            return getMicPreChannelCount();
        case SettingsListType::InputChannel:
            return getInputChannelCount();
        case SettingsListType::OutputBus:
            return getOutputBusCount();
        case SettingsListType::AudioEngine:
            return getAudioEngineCount();
        case SettingsListType::EngineGroup: {
            // The model's count is the fallback: it stands when the key names no existing engine
            // or group, when the engine has no list, or when that list lacks the setting. A model
            // count of 1 is final and the engine isn't asked.
            const int count = getEngineGroupCount();
            // An engine's own number of groups, for a key that names an existing engine.
            if (count != 1 && key.engine != -1 && key.group != -1 && key.engine >= 0 &&
                static_cast<std::size_t>(key.engine) < engines.size()) {
                const HBSettingsList* engineList =
                    engines[static_cast<std::size_t>(key.engine)].engineList.get();
                if (engineList && engineList->hasSetting(kNumberGroupsId)) {
                    // The setting's value is returned as it is, without comparing it with the
                    // number of group lists built, so a list looked up by a group below this count
                    // may still be null.
                    return engineList->getInt(kNumberGroupsId);
                }
            }
            return count;
        }
        case SettingsListType::EngineChannel:
            return getEngineChannelCount();
        case SettingsListType::TedsMic:
            return getTedsMicCount();
        case SettingsListType::TedsInfo:
            return getTedsInfoCount();
        default:
            return -1;
    }
}

std::wstring HarbrookDevice::getListTypeName(SettingsListType type) const {
    // For per-channel types this key picks the first list, so a device that has none of them
    // yields an empty name.
    const HBSettingsList* list = getSettingsList(type, SettingsKey{0, 0, 0});
    return list ? list->getTypeName() : std::wstring();
}

int HarbrookDevice::findOutputBus(int channel) const {
    const int count = getOutputBusCount();
    for (int position = 0; position < count; ++position) {
        // The position in the array and the channel a list carries are separate numbers: if the
        // lists carry channels 1 and 2, searching for channel 2 returns position 1. Null entries
        // are skipped.
        const HBSettingsList* list = listAt(outputBusLists, position, count);
        if (list && list->getListChannel() == channel) return position;
    }
    return -1;
}

MicPreStatus* HarbrookDevice::getMicPreSnapshot(int channel) {
    // The slot array has a fixed size, so a model with 32 mic-pre channels gets snapshots for
    // channels 0 to 23 only.
    if (channel < 0 || channel >= kMicPreStatusCount || channel >= getMicPreChannelCount()) {
        return nullptr;
    }
    MicPreStatus& slot = micPreStatus[static_cast<std::size_t>(channel)];
    // Only a legacy device has its slot refreshed from the list; otherwise the slot is returned as
    // last written. The pending flag is left alone in both cases, so asking for a snapshot doesn't
    // disturb a send in progress.
    if (legacyMicPre) {
        // The lookup uses just the channel for mic-pre lists, so engine and group can be -1. If
        // the channel has no list, the three values below become 0.
        const HBSettingsList* list = getSettingsList(SettingsListType::MicPre, {-1, -1, channel});
        slot.channel = channel;
        slot.gain = list ? list->getInt(kMicPreGainId) : 0;
        slot.power = list ? list->getInt(kMicPrePowerId) : 0;
        slot.hpf = list ? list->getInt(kMicPreHpfId) : 0;
    }
    return &slot;
}

bool HarbrookDevice::isModel(std::wstring_view model) const {
    return equalsIgnoreCase(modelNumber, model);
}

void HarbrookDevice::setHardwareRevision(std::wstring_view revision) {
    // The device mutex is released before the list is written, so this method never holds it while
    // the list takes its own lock. A reader may briefly see the new text here and the old one in
    // the list.
    storeLocked(mutex_, hardwareRevision_, revision);
    deviceInfoList->setText(DeviceInfoHardware, revision);
}

std::wstring HarbrookDevice::getHardwareRevision() const {
    return copyLocked(mutex_, hardwareRevision_);
}

std::wstring HarbrookDevice::getWebAddress() const {
    // Loaded once, so all four numbers come from the same address even if another thread changes
    // it meanwhile. The shift by 24 yields the first number and the bare mask the last.
    const std::uint32_t address = managementAddress.load();
    return formatPrintf(L"http://%d.%d.%d.%d", {(address >> 24) & 0xFF, (address >> 16) & 0xFF,
                                                (address >> 8) & 0xFF, address & 0xFF});
}

// --- Texts and versions ------------------------------------------------------------------

std::wstring HarbrookDevice::getDanteName() const {
    // The emptiness test and the result use one copy, so a rename in between can't mix them. The
    // fallback deviceName is const and needs no lock.
    std::wstring name = copyLocked(mutex_, danteName_);
    return name.empty() ? deviceName : name;
}

void HarbrookDevice::setDanteName(std::wstring_view name) {
    storeLocked(mutex_, danteName_, name);
}

std::wstring HarbrookDevice::getDanteModelName() const {
    return copyLocked(mutex_, danteModelName_);
}
void HarbrookDevice::setDanteModelName(std::wstring_view name) {
    storeLocked(mutex_, danteModelName_, name);
}
VersionInfo HarbrookDevice::getManufacturerVersion() const {
    // The numbers and the text are copied under one lock, so a caller never gets the numbers of
    // one report with the text of another. The version getters below work the same way.
    return copyLocked(mutex_, manufacturerVersion_);
}
void HarbrookDevice::setManufacturerVersion(const VersionInfo& version) {
    storeLocked(mutex_, manufacturerVersion_, version);
}
VersionInfo HarbrookDevice::getDanteVersion() const {
    return copyLocked(mutex_, danteVersion_);
}
void HarbrookDevice::setDanteVersion(const VersionInfo& version) {
    storeLocked(mutex_, danteVersion_, version);
}
VersionInfo HarbrookDevice::getDanteSecondVersion() const {
    return copyLocked(mutex_, danteSecondVersion_);
}
void HarbrookDevice::setDanteSecondVersion(const VersionInfo& version) {
    storeLocked(mutex_, danteSecondVersion_, version);
}
VersionInfo HarbrookDevice::getFirmwareVersion() const {
    return copyLocked(mutex_, firmwareVersion_);
}
void HarbrookDevice::setFirmwareVersion(const VersionInfo& version) {
    // Replaces the whole record at once; onFirmwareVersion therefore fills in the text before it
    // calls this.
    storeLocked(mutex_, firmwareVersion_, version);
}
VersionInfo HarbrookDevice::getMcu2Version() const {
    return copyLocked(mutex_, mcu2Version_);
}
void HarbrookDevice::setMcu2Version(const VersionInfo& version) {
    storeLocked(mutex_, mcu2Version_, version);
}
VersionInfo HarbrookDevice::getFpga1Version() const {
    return copyLocked(mutex_, fpga1Version_);
}
void HarbrookDevice::setFpga1Version(const VersionInfo& version) {
    storeLocked(mutex_, fpga1Version_, version);
}
VersionInfo HarbrookDevice::getHttpFirmwareVersion() const {
    return copyLocked(mutex_, httpFirmwareVersion_);
}
void HarbrookDevice::setHttpFirmwareVersion(const VersionInfo& version) {
    storeLocked(mutex_, httpFirmwareVersion_, version);
}
BuildDate HarbrookDevice::getBuildDate() const {
    return copyLocked(mutex_, buildDate_);
}
void HarbrookDevice::setBuildDate(const BuildDate& date) {
    // As with the versions, the date and its text change together, so the record must arrive
    // complete.
    storeLocked(mutex_, buildDate_, date);
}
