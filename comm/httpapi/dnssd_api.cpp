#include "comm/httpapi/dnssd_api.h"

#include <charconv>
#include <cstdio>

#include "comm/device_lists.h"
#include "comm/message_lists.h"
#include "comm/parse_trace.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/device_info_settings.h"
#include "settings/trace.h"

CallbackSlot<DeviceMessageCallback> g_httpMessageCallback;
CallbackSlot<DeviceNameCallback> g_httpDeviceLostCallback;

namespace {

constexpr SettingsListType kFirstPolledType = SettingsListType::MicPre;
constexpr SettingsListType kLastPolledType = SettingsListType::DeviceSpecific;

// The leading decimal number of a text ("-3", "12"); 0 when it starts with none.
std::int32_t leadingNumber(std::string_view text) {
    std::int32_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// Major and minor of a "%d.%d" text; 0 for what is missing.
std::pair<int, int> majorMinor(const std::string& text) {
    int major = 0;
    int minor = 0;
    std::sscanf(text.c_str(), "%d.%d", &major, &minor);
    return {major, minor};
}

std::optional<SettingRecord> deviceInfoRecord(const HarbrookDevice& device, int id) {
    const HBSettingsList* list = device.deviceInfoList.get();
    return list != nullptr ? list->getRecordAt(list->findIndex(id)) : std::nullopt;
}

// The advert's version text "major.minor.buildbNumber" (missing parts 0).
VersionInfo httpFirmwareVersion(const std::string& text) {
    int major = 0;
    int minor = 0;
    int build = 0;
    unsigned number = 0;
    std::sscanf(text.c_str(), "%d.%d.%db%u", &major, &minor, &build, &number);
    VersionInfo version;
    version.version = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor),
                       static_cast<std::uint16_t>(build)};
    version.buildNumber = number;
    version.text = formatToString("%d.%d.%db%d", major, minor, build, static_cast<int>(number));
    return version;
}

void traceToCallback(const std::wstring& name, const HBMsgPacket& packet,
                     PacketDirection direction) {
    if (const TraceCallback trace = g_parseTraceCallback.get())
        trace(L"Tx Device: " + name + L"\r\n" + packet.format(direction));
}

}  // namespace

DnssdAPI::DnssdAPI(DanteDnssd& discovery) : DnssdAPI(discovery, Settings{}) {}

DnssdAPI::DnssdAPI(DanteDnssd& discovery, Settings settings)
    : discovery_(discovery), settings_(settings), transport_(settings.http) {}

DnssdAPI::~DnssdAPI() {
    stopAndJoin();
    failRequests(queue_.clear());
}

DnssdAPI& DnssdAPI::getInstance() {
    static DnssdAPI service(DanteDnssd::instance());
    return service;
}

void DnssdAPI::startThread() {
    debugPrintf("\nDnssdAPI::startThread()\n\n");
    HBBaseThread::startThread();
}

// ---- Queue and registration -----------------------------------------------------------------

bool DnssdAPI::isRegistered(std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    return registered_.contains(deviceName);
}

void DnssdAPI::queueRequest(DeviceRequest request) {
    RequestQueue::Pushed pushed = queue_.push(std::move(request));
    endSuperseded(pushed.superseded);
    if (pushed.refused) failRequest(*pushed.refused);
    semaphore.release();
}

void DnssdAPI::purgeDeviceRequests(std::wstring_view deviceName) {
    failRequests(queue_.purge(deviceName));
}

void DnssdAPI::registerDevice(const std::wstring& deviceName, HarbrookDevice* device) {
    std::lock_guard lock(mutex_);
    registered_[deviceName] = device;
}

void DnssdAPI::unregisterDevice(const std::wstring& deviceName) {
    std::unique_lock lock(mutex_);
    registered_.erase(deviceName);
    lastValues_.erase(deviceName);
    workDone_.wait(lock, [&] { return busyDevice_ != deviceName; });
}

bool DnssdAPI::beginWork(const std::wstring& name) {
    std::lock_guard lock(mutex_);
    if (!registered_.contains(name)) return false;
    busyDevice_ = name;
    return true;
}

void DnssdAPI::endWork() {
    {
        std::lock_guard lock(mutex_);
        busyDevice_.clear();
    }
    workDone_.notify_all();
}

std::vector<std::pair<std::wstring, HarbrookDevice*>> DnssdAPI::connectedDevices() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::wstring, HarbrookDevice*>> devices;
    for (const auto& [name, device] : registered_) {
        if (device->localList->getInt(0) == 1) devices.emplace_back(name, device);
    }
    return devices;
}

// ---- The thread -----------------------------------------------------------------------------

void DnssdAPI::run() {
    int presenceCountdown = settings_.presencePasses;
    int idleCountdown = 1;
    while (isRunning()) {
        semaphore.waitFor(settings_.passInterval);
        if (!isRunning()) break;
        if (presenceCountdown > 0) --presenceCountdown;
        if (idleCountdown > 0) --idleCountdown;
        if (std::optional<DeviceRequest> request = queue_.pop())
            dispatchRequest(std::move(*request));
        switchIdentifyOff();
        if (idleCountdown == 0 && queue_.empty()) {
            pollOnce();
            idleCountdown = 1;
        }
        if (presenceCountdown == 0) {
            checkPresence();
            presenceCountdown = settings_.presencePasses;
        }
    }
}

void DnssdAPI::pollOnce() {
    for (const auto& [name, device] : connectedDevices()) {
        if (!beginWork(name)) continue;
        refreshDevice(name, *device);
        endWork();
    }
}

void DnssdAPI::dispatchRequest(DeviceRequest request) {
    const std::wstring name = request.identity.deviceName;
    const bool registered = beginWork(name);
    const std::string host = toAnsi(request.identity.defaultName);
    const bool isVirtual =
        request.identity.isVirtual || (request.device && request.device->isVirtual);
    const std::optional<DanteDnssdDevice> record =
        isVirtual ? std::nullopt : discovery_.findDevice(host);
    // Replies are built from the device object: only while it is registered.
    const bool hasDevice = registered && request.device != nullptr;
    bool served = false;
    switch (request.kind) {
        case GetVersionId:
            if (record) {
                replyVersion(request, host);
                served = true;
            }
            break;
        case GetAllDeviceSettingsId:
            if (!isVirtual && hasDevice) {
                replyAllSettings(request, host);
                served = true;
            }
            break;
        case GetDeviceInfoId:
            if (record && hasDevice) {
                replyDeviceInfo(request, *record);
                served = true;
            }
            break;
        case SetMicPreBusSettingsId:
            served = record && hasDevice && writeSetting(request, host);
            break;
        case IdentifyDeviceId:
            served = record && setIdentify(host, true);
            if (served) {
                std::lock_guard lock(mutex_);
                identifyDeadlines_[host] =
                    std::chrono::steady_clock::now() + settings_.identifyDuration;
            }
            break;
        default:
            break;
    }
    if (registered) endWork();
    if (!served) {
        debugPrintf("DnssdAPI: request %d for '%s' not served\n", request.kind,
                    toAnsi(name).c_str());
        failRequest(request);
    } else if (request.kind == SetMicPreBusSettingsId || request.kind == IdentifyDeviceId) {
        HBMsgPacket done;
        done.makeResponse(request.kind, ResponseOk);
        if (request.callback) request.callback(name, request.kind, done);
    }
}

std::string DnssdAPI::readValue(const std::string& host, const std::string& keyPath) {
    return discovery_.getValue(transport_, host, keyPath);
}

void DnssdAPI::sendReply(const DeviceRequest& request, const HBMsgPacket& packet) {
    packet.print(PacketDirection::Sent);
    traceToCallback(request.identity.deviceName, packet, PacketDirection::Sent);
    if (request.callback) request.callback(request.identity.deviceName, request.kind, packet);
}

void DnssdAPI::replyVersion(const DeviceRequest& request, const std::string& host) {
    std::string version = readValue(host, kVersionKey);
    if (version.empty()) version = "0.0";
    const auto [major, minor] = majorMinor(version);
    HBMsgPacket packet;
    packet.beginReply(GetVersionId, ResponseOk);
    packet.appendByte(static_cast<std::uint8_t>(major));
    packet.appendByte(static_cast<std::uint8_t>(minor));
    if (packet.finish()) sendReply(request, packet);
}

void DnssdAPI::replyDeviceInfo(const DeviceRequest& request, const DanteDnssdDevice& record) {
    HarbrookDevice& device = *request.device;
    device.setHttpFirmwareVersion(httpFirmwareVersion(record.version));
    const auto [major, minor] = majorMinor(readValue(record.hostName, kVersionKey));
    HBMsgPacket packet;
    packet.beginReply(GetDeviceInfoId, ResponseOk);
    const int length = packet.beginLengthByte();
    packet.appendByte(DeviceInfoFirmwareMcu1);
    packet.appendByte(static_cast<std::uint8_t>(major));
    packet.appendByte(static_cast<std::uint8_t>(minor));
    packet.appendByte(0);
    if (const auto serial = deviceInfoRecord(device, DeviceInfoSerialNumber))
        packet.appendSetting(*serial, leadingNumber(record.serial));
    if (const auto ip = deviceInfoRecord(device, DeviceInfoNetworkIpAddress))
        packet.appendStringSetting(*ip, fromUtf8(record.ip));
    if (const auto management = deviceInfoRecord(device, DeviceInfoNetworkMgmtIpAddress))
        packet.appendStringSetting(*management, fromUtf8(record.managementIp));
    if (const auto port = deviceInfoRecord(device, DeviceInfoNetworkPort))
        packet.appendSetting(*port, record.port);
    packet.endLengthByte(length);
    if (packet.finish()) sendReply(request, packet);
}

void DnssdAPI::replyAllSettings(const DeviceRequest& request, const std::string& host) {
    const HarbrookDevice& device = *request.device;
    const std::wstring& name = request.identity.deviceName;
    HBMsgPacket packet;
    packet.beginReply(GetAllDeviceSettingsId, ResponseOk);
    forEachSettingsList(
        device, kFirstPolledType, kLastPolledType,
        [&](SettingsListType type, const SettingsKey&, const HBSettingsList& list) {
            const std::optional<SettingRecord> first = list.getRecordAt(0);
            if (!first) return;
            const int block = packet.beginLengthByte();
            packet.appendByte(static_cast<std::uint8_t>(first->messageId));
            if (isPerChannelListType(type))
                packet.appendByte(static_cast<std::uint8_t>(list.getListChannel()));
            const int data = packet.beginLengthByte();
            for (int position = 0; position < list.getCount(); ++position) {
                if (const std::optional<SettingRecord> setting = list.getRecordAt(position))
                    encodeSetting(packet, name, device, *setting, host);
            }
            packet.endLengthByte(data);
            packet.endLengthByte(block);
        });
    if (packet.finish()) sendReply(request, packet);
}

std::string DnssdAPI::keyPathOf(const HarbrookDevice& device, const SettingRecord& setting) {
    if (setting.apiPath.empty()) return {};
    const SettingsListType type = settingsListForMessage(setting.messageId);
    if (setting.channel < 0 || device.getListCount(type, {-1, -1, setting.channel}) < 2)
        return setting.apiPath;
    return setting.apiPath + "[" + std::to_string(setting.channel) + "]";
}

int DnssdAPI::appendValue(HBMsgPacket& packet, const SettingRecord& setting,
                          const std::string& text) {
    if (settingValueSize(setting.kind) == 0)
        return packet.appendStringSetting(setting, fromUtf8(text));
    std::int32_t value = leadingNumber(text);
    if ((setting.kind & SettingKind::Toggle) != 0 && setting.optionValues != nullptr &&
        setting.optionCount >= 2)
        value = setting.optionValues[value != 0 ? 1 : 0];
    return packet.appendSetting(setting, value);
}

int DnssdAPI::encodeSetting(HBMsgPacket& packet, const std::wstring& name,
                            const HarbrookDevice& device, const SettingRecord& setting,
                            const std::string& host) {
    const std::string keyPath = keyPathOf(device, setting);
    if (keyPath.empty()) {
        return settingValueSize(setting.kind) == 0
                   ? packet.appendStringSetting(setting, setting.text)
                   : packet.appendSetting(setting, setting.value);
    }
    const std::string text = readValue(host, keyPath);
    {
        std::lock_guard lock(mutex_);
        if (registered_.contains(name)) lastValues_[name][keyPath] = text;
    }
    return appendValue(packet, setting, text);
}

bool DnssdAPI::writeSetting(const DeviceRequest& request, const std::string& host) {
    if (!request.setting || request.device == nullptr) return false;
    const SettingRecord& setting = *request.setting;
    const std::string keyPath = keyPathOf(*request.device, setting);
    if (keyPath.empty()) return false;
    std::string value;
    if (settingValueSize(setting.kind) == 0) {
        value = toAnsi(setting.text);
    } else if ((setting.kind & SettingKind::Toggle) != 0) {
        value = setting.value != 0 ? "true" : "false";
    } else {
        value = std::to_string(setting.value.load());
    }
    {
        std::lock_guard lock(mutex_);
        if (registered_.contains(request.identity.deviceName))
            lastValues_[request.identity.deviceName][keyPath] = value;
    }
    if (const TraceCallback trace = g_parseTraceCallback.get()) {
        const std::optional<DanteDnssdDevice> record = discovery_.findDevice(host);
        trace(L"Tx Device: " + request.identity.deviceName + L"\r\n");
        trace(L"IP Addr: " + fromUtf8(record ? record->ip : std::string()) + L"\r\n");
        trace(L"Path: " + fromUtf8(keyPath) + L"\r\n");
        trace(L"Value: " + fromUtf8(value) + L"\r\n\r\n");
    }
    return discovery_.setValue(transport_, host, keyPath, value);
}

bool DnssdAPI::setIdentify(const std::string& host, bool on) {
    return discovery_.findDevice(host) &&
           discovery_.setValue(transport_, host, kIdentifyKey, on ? "true" : "false");
}

void DnssdAPI::switchIdentifyOff() {
    std::vector<std::string> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        for (auto entry = identifyDeadlines_.begin(); entry != identifyDeadlines_.end();) {
            if (now >= entry->second) {
                due.push_back(entry->first);
                entry = identifyDeadlines_.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (const std::string& host : due)
        setIdentify(host, false);
}

void DnssdAPI::refreshDevice(const std::wstring& name, HarbrookDevice& device) {
    if (device.isVirtual) return;
    const std::string host = toAnsi(device.defaultName);
    bool stopped = false;
    forEachSettingsList(
        device, kFirstPolledType, kLastPolledType,
        [&](SettingsListType, const SettingsKey&, const HBSettingsList& list) {
            for (int position = 0; position < list.getCount() && !stopped; ++position) {
                const std::optional<SettingRecord> setting = list.getRecordAt(position);
                if (!setting || setting->apiPath.empty()) continue;
                const std::string keyPath = keyPathOf(device, *setting);
                bool reached = false;
                const std::string text = discovery_.getValue(transport_, host, keyPath, &reached);
                // A device that answers nothing is not asked for its other values in this
                // pass, and a request that came meanwhile is served first: a silent device
                // costs one round of time-outs per pass, not one per value.
                if (!reached || !queue_.empty()) {
                    stopped = true;
                    continue;
                }
                {
                    std::lock_guard lock(mutex_);
                    std::string& last = lastValues_[name][keyPath];
                    if (last == text) continue;
                    last = text;
                }
                sendSettingChanged(name, *setting, text);
            }
        });
}

void DnssdAPI::sendSettingChanged(const std::wstring& name, const SettingRecord& setting,
                                  const std::string& text) {
    HBMsgPacket packet;
    packet.beginRequest(setting.messageId);
    if (setting.channel >= 0) packet.appendByte(static_cast<std::uint8_t>(setting.channel));
    const int length = packet.beginLengthByte();
    appendValue(packet, setting, text);
    packet.endLengthByte(length);
    if (!packet.finish()) return;
    packet.print(PacketDirection::Sent);
    traceToCallback(name, packet, PacketDirection::Sent);
    if (const DeviceMessageCallback changed = g_httpMessageCallback.get())
        changed(name, setting.messageId, packet);
}

void DnssdAPI::checkPresence() {
    for (const auto& [name, device] : connectedDevices()) {
        if (!beginWork(name)) continue;
        const std::optional<DanteDnssdDevice> record =
            discovery_.findDevice(toAnsi(device->defaultName));
        endWork();
        if (record && !record->online) {
            if (const DeviceNameCallback lost = g_httpDeviceLostCallback.get()) lost(name);
        }
    }
}
