#include "comm/httpapi/dnssd_api.h"

#include <algorithm>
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

// A request that changes the device.
bool isChange(int kind) {
    return kind == SetMicPreBusSettingsId || kind == IdentifyDeviceId;
}

void traceToCallback(const std::wstring& name, const HBMsgPacket& packet,
                     PacketDirection direction) {
    if (const TraceCallback trace = g_parseTraceCallback.get())
        trace(L"Tx Device: " + name + L"\r\n" + packet.format(direction));
}

}  // namespace

DnssdAPI::DnssdAPI(DanteDnssd& discovery) : DnssdAPI(discovery, Settings{}) {}

DnssdAPI::DnssdAPI(DanteDnssd& discovery, Settings settings)
    : discovery_(discovery), settings_(settings), transport_(settings.http) {
    // A stop ends the read or write in flight, so it never waits for a slow device.
    transport_.setAbandon([this] { return stopped_.load(); });
}

DnssdAPI::~DnssdAPI() {
    stopAndJoin();
    failQueued();
}

void DnssdAPI::startThread() {
    debugPrintf("\nDnssdAPI::startThread()\n\n");
    {
        std::lock_guard lock(queueMutex_);
        stopped_ = false;
    }
    HBBaseThread::startThread();
}

void DnssdAPI::stop() {
    {
        std::lock_guard lock(queueMutex_);
        stopped_ = true;
    }
    HBBaseThread::stop();
    // A running thread fails the queue as it ends; without one nobody else would.
    if (isStartable()) failQueued();
}

void DnssdAPI::failQueued() {
    std::vector<DeviceRequest> queued;
    {
        std::lock_guard lock(queueMutex_);
        queued = queue_.clear();
    }
    failRequests(queued);
}

// ---- Queue and registration -----------------------------------------------------------------

bool DnssdAPI::isRegistered(std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    return registered_.contains(deviceName);
}

void DnssdAPI::queueRequest(DeviceRequest request) {
    RequestQueue::Pushed pushed;
    {
        std::unique_lock lock(queueMutex_);
        if (stopped_) {
            lock.unlock();
            failRequest(request);
            return;
        }
        pushed = queue_.push(std::move(request));
    }
    endSuperseded(pushed.superseded);
    if (pushed.refused) failRequest(*pushed.refused);
    semaphore.release();
}

void DnssdAPI::purgeDeviceRequests(std::wstring_view deviceName) {
    std::vector<DeviceRequest> removed;
    {
        std::lock_guard lock(queueMutex_);
        removed = queue_.purge(deviceName);
        // A change of the device that the thread took and has not sent yet is not sent either.
        ++purges_[std::wstring(deviceName)];
    }
    failRequests(removed);
}

std::optional<DeviceRequest> DnssdAPI::popRequest() {
    std::lock_guard lock(queueMutex_);
    std::optional<DeviceRequest> request = queue_.pop();
    if (request) {
        const auto purged = purges_.find(request->identity.deviceName);
        takenAfterPurges_ = purged != purges_.end() ? purged->second : 0;
    }
    return request;
}

bool DnssdAPI::purgedSinceTaken(const std::wstring& deviceName) {
    std::lock_guard lock(queueMutex_);
    const auto purged = purges_.find(deviceName);
    return (purged != purges_.end() ? purged->second : 0) != takenAfterPurges_;
}

void DnssdAPI::endUnanswered(const DeviceRequest& request) {
    purgeDeviceRequests(request.identity.deviceName);
    failRequest(request);
}

void DnssdAPI::registerDevice(const std::wstring& deviceName, HarbrookDevice* device) {
    std::lock_guard lock(mutex_);
    registered_[deviceName] = {device, ++registrations_, {}};
    lastValues_.erase(deviceName);
    reportedLost_.erase(deviceName);
}

void DnssdAPI::unregisterDevice(const std::wstring& deviceName) {
    {
        std::lock_guard lock(mutex_);
        registered_.erase(deviceName);
        lastValues_.erase(deviceName);
        reportedLost_.erase(deviceName);
    }
    // Its purge count goes with it: a change the thread holds for it fails as unregistered.
    std::lock_guard lock(queueMutex_);
    purges_.erase(deviceName);
}

template <class Use>
bool DnssdAPI::withDevice(const std::wstring& name, const HarbrookDevice* expected,
                          std::uint64_t& registration, Use&& use) {
    std::lock_guard lock(mutex_);
    const auto found = registered_.find(name);
    if (found == registered_.end() || (expected != nullptr && found->second.device != expected))
        return false;
    registration = found->second.number;
    use(*found->second.device);
    return true;
}

bool DnssdAPI::isCurrentLocked(const std::wstring& name, std::uint64_t registration) const {
    const auto found = registered_.find(name);
    return found != registered_.end() && found->second.number == registration;
}

bool DnssdAPI::stillRegistered(const std::wstring& name, std::uint64_t registration) const {
    std::lock_guard lock(mutex_);
    return isCurrentLocked(name, registration);
}

bool DnssdAPI::rememberValue(const std::wstring& name, std::uint64_t registration,
                             const std::string& keyPath, const std::string& text, bool* changed) {
    std::lock_guard lock(mutex_);
    if (!isCurrentLocked(name, registration)) return false;
    std::string& last = lastValues_[name][keyPath];
    if (changed != nullptr) *changed = last != text;
    last = text;
    return true;
}

std::vector<DnssdAPI::Connected> DnssdAPI::connectedDevices() const {
    std::lock_guard lock(mutex_);
    std::vector<Connected> devices;
    for (const auto& [name, registration] : registered_) {
        const HarbrookDevice& device = *registration.device;
        if (device.localList->getInt(0) == 1 && !device.isVirtual)
            devices.push_back({name, registration.number, toAnsi(device.defaultName)});
    }
    return devices;
}

// ---- The thread -----------------------------------------------------------------------------

void DnssdAPI::run() {
    int presenceCountdown = settings_.presencePasses;
    nextRound_ = std::chrono::steady_clock::now();
    while (isRunning()) {
        // Reads under way go on at once; else the thread waits for the next round.
        const auto untilRound = std::chrono::ceil<std::chrono::milliseconds>(
            nextRound_ - std::chrono::steady_clock::now());
        semaphore.waitFor(!turns_.empty() ? std::chrono::milliseconds(0)
                                          : std::clamp(untilRound, std::chrono::milliseconds(0),
                                                       settings_.passInterval));
        if (!isRunning()) break;
        if (presenceCountdown > 0) --presenceCountdown;
        // A plain request goes first; a probe (a window asking a device that does not answer)
        // only once nothing is under way, so silent devices never starve the others.
        const bool plain = queue_.plainWaiting();
        if (plain) {
            if (std::optional<DeviceRequest> request = popRequest())
                dispatchRequest(std::move(*request));
        }
        switchIdentifyOff();
        const bool turnsEnded = !queue_.plainWaiting() && takeTurns();
        if (!plain && turnsEnded && !queue_.plainWaiting()) {
            if (std::optional<DeviceRequest> probe = popRequest())
                dispatchRequest(std::move(*probe));
        }
        if (presenceCountdown == 0) {
            checkPresence();
            presenceCountdown = settings_.presencePasses;
        }
    }
    endAllTurns();
    failQueued();
}

bool DnssdAPI::pollOnce() {
    if (!roundUnderWay()) nextRound_ = {};
    return takeTurns();
}

bool DnssdAPI::takeTurns() {
    bool roundSeen = roundUnderWay();
    for (;;) {
        // A round starts when it is due, also while windows' reads go on; the turns end once a
        // round ended and nothing else is under way, so that a probe and the presence check come
        // between rounds.
        if (!roundUnderWay() && !(roundSeen && turns_.empty()) &&
            std::chrono::steady_clock::now() >= nextRound_) {
            startRound();
            roundSeen = true;
        }
        if (turns_.empty()) return true;
        if (stopped_) return false;
        // A request that came meanwhile is served first; the turns go on after it.
        if (queue_.plainWaiting()) return false;
        takeTurn();
    }
}

bool DnssdAPI::roundUnderWay() const {
    return std::any_of(turns_.begin(), turns_.end(),
                       [](const DeviceTurns& turns) { return turns.pass.has_value(); });
}

void DnssdAPI::startRound() {
    nextRound_ = std::chrono::steady_clock::now() + settings_.passInterval;
    for (const Connected& connected : connectedDevices()) {
        // A device whose window reads all its settings has its pass in that read.
        const auto reading = std::find_if(turns_.begin(), turns_.end(), [&](const DeviceTurns& t) {
            return t.name == connected.name && !t.reads.empty();
        });
        if (reading != turns_.end()) continue;
        PollPass pass{connected, {}, 0};
        std::uint64_t registration = 0;
        std::string from;
        if (!withDevice(connected.name, nullptr, registration, [&](const HarbrookDevice& device) {
                for (SettingsBlock& block : settingsBlocks(device)) {
                    for (PolledSetting& item : block.settings) {
                        if (!item.keyPath.empty()) pass.reads.push_back(std::move(item));
                    }
                }
                from = registered_.find(connected.name)->second.pollFrom;
            }))
            continue;
        // Every key once, from where its last pass ended unanswered.
        const auto start =
            std::find_if(pass.reads.begin(), pass.reads.end(),
                         [&](const PolledSetting& item) { return item.keyPath == from; });
        if (start != pass.reads.end()) std::rotate(pass.reads.begin(), start, pass.reads.end());
        if (registration == connected.registration && !pass.reads.empty())
            turnsOf(connected.name).pass = std::move(pass);
    }
}

DnssdAPI::DeviceTurns& DnssdAPI::turnsOf(const std::wstring& name) {
    const auto found = std::find_if(turns_.begin(), turns_.end(),
                                    [&](const DeviceTurns& turns) { return turns.name == name; });
    if (found != turns_.end()) return *found;
    DeviceTurns& made = turns_.emplace_back();
    made.name = name;
    return made;
}

void DnssdAPI::takeTurn() {
    if (nextTurn_ >= turns_.size()) nextTurn_ = 0;
    DeviceTurns& turns = turns_[nextTurn_];
    const bool answered = turns.reads.empty() ? pollNext(turns) : readNext(turns);
    // The stop ends every turn (endAllTurns).
    if (stopped_) return;
    if (!answered) endTurnsOf(turns);
    if (turns.reads.empty() && !turns.pass) {
        turns_.erase(turns_.begin() + static_cast<std::ptrdiff_t>(nextTurn_));
    } else {
        ++nextTurn_;
    }
}

void DnssdAPI::endTurnsOf(DeviceTurns& turns) {
    std::vector<DeviceRequest> reads;
    for (SettingsRead& read : turns.reads)
        reads.push_back(std::move(read.request));
    turns.reads.clear();
    turns.pass.reset();
    failRequests(reads);
}

void DnssdAPI::endAllTurns() {
    std::vector<DeviceRequest> reads;
    for (DeviceTurns& turns : turns_) {
        for (SettingsRead& read : turns.reads)
            reads.push_back(std::move(read.request));
    }
    turns_.clear();
    nextTurn_ = 0;
    failRequests(reads);
}

void DnssdAPI::dispatchRequest(DeviceRequest request) {
    const std::wstring name = request.identity.deviceName;
    const std::string host = toAnsi(request.identity.defaultName);
    if (isChange(request.kind) && !madeWithinBound(request)) {
        // Its window is told now, and shows it undone; sent later, it would reach the device
        // behind the user's back.
        debugPrintf("DnssdAPI: change %d for '%s' not sent - made more than %ld ms ago\n",
                    request.kind, toAnsi(name).c_str(), settings_.http.failOverMs);
        endUnanswered(request);
        return;
    }
    // The request's device object is reached only through its registration: once the device
    // is unregistered the object may be gone.
    bool isVirtual = request.identity.isVirtual;
    std::uint64_t registration = 0;
    const bool hasDevice =
        request.device != nullptr &&
        withDevice(name, request.device, registration, [&](const HarbrookDevice& device) {
            isVirtual = isVirtual || device.isVirtual;
        });
    const std::optional<DanteDnssdDevice> record =
        isVirtual ? std::nullopt : discovery_.findDevice(host);
    if (record && !record->reachable) {
        // Listed unreachable: the discovery probes it, and now sooner since its window asks.
        // The request fails at once rather than holding the thread for a read's bound.
        discovery_.reprobeSoon(host);
        debugPrintf("DnssdAPI: request %d for '%s' not served - listed unreachable\n", request.kind,
                    toAnsi(name).c_str());
        endUnanswered(request);
        return;
    }
    bool served = false;
    switch (request.kind) {
        case GetVersionId:
            served = record && replyVersion(request, host);
            break;
        case GetAllDeviceSettingsId:
            // Read among its device's turns; it replies once every key is read.
            if (!isVirtual && hasDevice && startSettingsRead(request, host, registration)) return;
            break;
        case GetDeviceInfoId:
            served = record && hasDevice && replyDeviceInfo(request, *record, registration);
            break;
        case SetMicPreBusSettingsId:
            served = record && hasDevice && writeSetting(request, host);
            break;
        case IdentifyDeviceId:
            served = record && setIdentify(host, true, &request);
            if (served) {
                std::lock_guard lock(mutex_);
                identifyDeadlines_[host] =
                    std::chrono::steady_clock::now() + settings_.identifyDuration;
            }
            break;
        default:
            break;
    }
    if (!served) {
        debugPrintf("DnssdAPI: request %d for '%s' not served\n", request.kind,
                    toAnsi(name).c_str());
        endUnanswered(request);
    } else if (request.kind == SetMicPreBusSettingsId || request.kind == IdentifyDeviceId) {
        HBMsgPacket done;
        done.makeResponse(request.kind, ResponseOk);
        if (request.callback) request.callback(name, request.kind, done);
    }
}

void DnssdAPI::sendReply(const DeviceRequest& request, const HBMsgPacket& packet) {
    packet.print(PacketDirection::Sent);
    traceToCallback(request.identity.deviceName, packet, PacketDirection::Sent);
    if (request.callback) request.callback(request.identity.deviceName, request.kind, packet);
}

bool DnssdAPI::replyVersion(const DeviceRequest& request, const std::string& host) {
    bool reached = false;
    const std::optional<std::string> read =
        discovery_.getValue(transport_, host, kVersionKey, &reached);
    // A read the stop cut short, or one the device did not answer, gives no reply.
    if (stopped_ || !reached) return false;
    // A device without the version key reads as 0.0.
    const std::string version = read.value_or(std::string("0.0"));
    const auto [major, minor] = majorMinor(version);
    HBMsgPacket packet;
    packet.beginReply(GetVersionId, ResponseOk);
    packet.appendByte(static_cast<std::uint8_t>(major));
    packet.appendByte(static_cast<std::uint8_t>(minor));
    // A reply that cannot be built (a field past a packet's length) fails the request.
    if (!packet.finish()) return false;
    sendReply(request, packet);
    return true;
}

bool DnssdAPI::replyDeviceInfo(const DeviceRequest& request, const DanteDnssdDevice& record,
                               std::uint64_t registration) {
    std::optional<SettingRecord> serial, ip, management, port;
    if (!withDevice(request.identity.deviceName, request.device, registration,
                    [&](HarbrookDevice& device) {
                        device.setHttpFirmwareVersion(httpFirmwareVersion(record.version));
                        serial = deviceInfoRecord(device, DeviceInfoSerialNumber);
                        ip = deviceInfoRecord(device, DeviceInfoNetworkIpAddress);
                        management = deviceInfoRecord(device, DeviceInfoNetworkMgmtIpAddress);
                        port = deviceInfoRecord(device, DeviceInfoNetworkPort);
                    }))
        return false;
    bool reached = false;
    const auto [major, minor] =
        majorMinor(discovery_.getValue(transport_, record.hostName, kVersionKey, &reached)
                       .value_or(std::string()));
    // The device did not answer: no reply shows the addresses it had as its own.
    if (!reached) return false;
    HBMsgPacket packet;
    packet.beginReply(GetDeviceInfoId, ResponseOk);
    const int length = packet.beginLengthByte();
    packet.appendByte(DeviceInfoFirmwareMcu1);
    packet.appendByte(static_cast<std::uint8_t>(major));
    packet.appendByte(static_cast<std::uint8_t>(minor));
    packet.appendByte(0);
    if (serial) packet.appendSetting(*serial, leadingNumber(record.serial));
    if (ip) packet.appendStringSetting(*ip, fromUtf8(record.ip));
    if (management) packet.appendStringSetting(*management, fromUtf8(record.managementIp));
    if (port) packet.appendSetting(*port, record.port);
    packet.endLengthByte(length);
    // Unregistered meanwhile, or stopped: the reply goes nowhere and the request fails.
    if (stopped_ || !stillRegistered(request.identity.deviceName, registration)) return false;
    // A reply that cannot be built (a field past a packet's length) fails the request.
    if (!packet.finish()) return false;
    sendReply(request, packet);
    return true;
}

std::vector<DnssdAPI::SettingsBlock> DnssdAPI::settingsBlocks(const HarbrookDevice& device) {
    std::vector<SettingsBlock> blocks;
    forEachSettingsList(
        device, kFirstPolledType, kLastPolledType,
        [&](SettingsListType type, const SettingsKey&, const HBSettingsList& list) {
            const std::optional<SettingRecord> first = list.getRecordAt(0);
            if (!first) return;
            SettingsBlock& block = blocks.emplace_back();
            block.messageId = first->messageId;
            if (isPerChannelListType(type)) block.channel = list.getListChannel();
            for (int position = 0; position < list.getCount(); ++position) {
                if (const std::optional<SettingRecord> setting = list.getRecordAt(position))
                    block.settings.push_back({*setting, keyPathOf(device, *setting)});
            }
        });
    return blocks;
}

bool DnssdAPI::startSettingsRead(const DeviceRequest& request, const std::string& host,
                                 std::uint64_t registration) {
    SettingsRead read{request, registration, host, {}, {}, {}, 0};
    if (!withDevice(request.identity.deviceName, request.device, read.registration,
                    [&](const HarbrookDevice& device) { read.blocks = settingsBlocks(device); }))
        return false;
    for (std::size_t block = 0; block < read.blocks.size(); ++block) {
        for (std::size_t position = 0; position < read.blocks[block].settings.size(); ++position) {
            if (!read.blocks[block].settings[position].keyPath.empty())
                read.keys.emplace_back(block, position);
        }
    }
    read.values.resize(read.keys.size());
    DeviceTurns& turns = turnsOf(request.identity.deviceName);
    // The read asks every key the pass would.
    turns.pass.reset();
    turns.reads.push_back(std::move(read));
    return true;
}

bool DnssdAPI::readNext(DeviceTurns& turns) {
    SettingsRead& read = turns.reads.front();
    const std::wstring& name = read.request.identity.deviceName;
    bool served = stillRegistered(name, read.registration);
    if (served && read.next < read.keys.size()) {
        const auto [block, position] = read.keys[read.next];
        bool reached = false;
        std::optional<std::string> text = discovery_.getValue(
            transport_, read.host, read.blocks[block].settings[position].keyPath, &reached);
        // A read the stop cut short gives no reply (endAllTurns).
        if (stopped_) return true;
        if (!reached) {
            // A device that did not answer gets no reply made of the values its object holds:
            // its window would show them as read. The request fails as a time-out does.
            const DeviceRequest failed = std::move(read.request);
            turns.reads.pop_front();
            debugPrintf("DnssdAPI: request %d for '%s' not served\n", failed.kind,
                        toAnsi(failed.identity.deviceName).c_str());
            endUnanswered(failed);
            return false;
        }
        read.values[read.next++] = std::move(text);
        if (read.next < read.keys.size()) return true;
    }
    served = served && replySettings(read);
    const DeviceRequest done = std::move(read.request);
    turns.reads.pop_front();
    if (!served) {
        debugPrintf("DnssdAPI: request %d for '%s' not served\n", done.kind,
                    toAnsi(done.identity.deviceName).c_str());
        endUnanswered(done);
    }
    return true;
}

bool DnssdAPI::replySettings(const SettingsRead& read) {
    const std::wstring& name = read.request.identity.deviceName;
    HBMsgPacket packet;
    packet.beginReply(GetAllDeviceSettingsId, ResponseOk);
    std::size_t key = 0;
    for (std::size_t block = 0; block < read.blocks.size(); ++block) {
        const SettingsBlock& list = read.blocks[block];
        const int blockLength = packet.beginLengthByte();
        packet.appendByte(static_cast<std::uint8_t>(list.messageId));
        if (list.channel >= 0) packet.appendByte(static_cast<std::uint8_t>(list.channel));
        const int data = packet.beginLengthByte();
        for (std::size_t position = 0; position < list.settings.size(); ++position) {
            const bool keyed =
                key < read.keys.size() &&
                read.keys[key] == std::pair<std::size_t, std::size_t>(block, position);
            appendSetting(packet, list.settings[position].setting,
                          keyed ? read.values[key++] : std::nullopt);
        }
        packet.endLengthByte(data);
        packet.endLengthByte(blockLength);
    }
    for (std::size_t k = 0; k < read.keys.size(); ++k) {
        if (!read.values[k]) continue;
        const auto [block, position] = read.keys[k];
        if (!rememberValue(name, read.registration, read.blocks[block].settings[position].keyPath,
                           *read.values[k], nullptr))
            return false;
    }
    if (stopped_ || !stillRegistered(name, read.registration)) return false;
    // A reply that cannot be built (a field past a packet's length) fails the request.
    if (!packet.finish()) return false;
    sendReply(read.request, packet);
    return true;
}

void DnssdAPI::noteWritten(const std::wstring& name, const std::string& keyPath,
                           const std::string& text) {
    for (DeviceTurns& turns : turns_) {
        if (turns.name != name) continue;
        for (SettingsRead& read : turns.reads) {
            for (std::size_t k = 0; k < read.next; ++k) {
                const auto [block, position] = read.keys[k];
                if (read.blocks[block].settings[position].keyPath == keyPath) read.values[k] = text;
            }
        }
    }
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

void DnssdAPI::appendSetting(HBMsgPacket& packet, const SettingRecord& setting,
                             const std::optional<std::string>& text) {
    if (text) {
        appendValue(packet, setting, *text);
    } else if (settingValueSize(setting.kind) == 0) {
        packet.appendStringSetting(setting, setting.text);
    } else {
        packet.appendSetting(setting, setting.value);
    }
}

bool DnssdAPI::writeSetting(const DeviceRequest& request, const std::string& host) {
    if (!request.setting) return false;
    const std::wstring& name = request.identity.deviceName;
    const SettingRecord& setting = *request.setting;
    std::string keyPath;
    std::uint64_t registration = 0;
    if (!withDevice(name, request.device, registration,
                    [&](const HarbrookDevice& device) { keyPath = keyPathOf(device, setting); }))
        return false;
    if (keyPath.empty()) return false;
    // The value as it is written, and as a read gives it (a toggle reads as 1 or 0).
    std::string value;
    std::string asRead;
    if (settingValueSize(setting.kind) == 0) {
        value = asRead = toAnsi(setting.text);
    } else if ((setting.kind & SettingKind::Toggle) != 0) {
        value = setting.value != 0 ? "true" : "false";
        asRead = setting.value != 0 ? "1" : "0";
    } else {
        value = asRead = std::to_string(setting.value.load());
    }
    if (const TraceCallback trace = g_parseTraceCallback.get()) {
        const std::optional<DanteDnssdDevice> record = discovery_.findDevice(host);
        trace(L"Tx Device: " + name + L"\r\n");
        trace(L"IP Addr: " + fromUtf8(record ? record->ip : std::string()) + L"\r\n");
        trace(L"Path: " + fromUtf8(keyPath) + L"\r\n");
        trace(L"Value: " + fromUtf8(value) + L"\r\n\r\n");
    }
    // Asked just before the bytes go out, after any check of who answers, which may take a while.
    if (!discovery_.setValue(
            transport_, host, keyPath, value, [&] { return changeGoesNow(request); },
            changeDeadline(request)))
        return false;
    // The value the device has now: a poll that reads another one reports it, and a window's
    // read that read the key before the write carries it. A write the device did not confirm
    // leaves the value last read, so a poll shows what the device has.
    rememberValue(name, registration, keyPath, asRead, nullptr);
    noteWritten(name, keyPath, asRead);
    return true;
}

bool DnssdAPI::setIdentify(const std::string& host, bool on, const DeviceRequest* change) {
    if (!discovery_.findDevice(host)) return false;
    if (change == nullptr)
        return discovery_.setValue(transport_, host, kIdentifyKey, on ? "true" : "false");
    return discovery_.setValue(
        transport_, host, kIdentifyKey, on ? "true" : "false",
        [&] { return changeGoesNow(*change); }, changeDeadline(*change));
}

bool DnssdAPI::madeWithinBound(const DeviceRequest& change) const {
    // Later, it would reach the device behind the window's back: the window shows a change
    // refused only once the request ends, and a device answering late held it meanwhile.
    return std::chrono::steady_clock::now() <
           change.made + std::chrono::milliseconds(settings_.http.failOverMs);
}

HttpApiTransport::Deadline DnssdAPI::changeDeadline(const DeviceRequest& change) const {
    const auto left = change.made + std::chrono::milliseconds(settings_.http.failOverMs) -
                      std::chrono::steady_clock::now();
    return transport_.now() + left;
}

bool DnssdAPI::changeGoesNow(const DeviceRequest& change) {
    return madeWithinBound(change) && !purgedSinceTaken(change.identity.deviceName);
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

bool DnssdAPI::pollNext(DeviceTurns& turns) {
    PollPass& pass = *turns.pass;
    const Connected& connected = pass.device;
    const PolledSetting& item = pass.reads[pass.next++];
    bool reached = false;
    const std::optional<std::string> text =
        discovery_.getValue(transport_, connected.host, item.keyPath, &reached);
    if (stopped_) return true;
    // A device that answers nothing is not asked for its other values in this round: a silent
    // device costs one round of time-outs per pass, not one per value. Its window hears of it
    // as of a read of its own that failed, and shows its link down.
    if (!reached) {
        {
            std::lock_guard lock(mutex_);
            const auto found = registered_.find(connected.name);
            if (found != registered_.end() && found->second.number == connected.registration)
                found->second.pollFrom = pass.reads[pass.next % pass.reads.size()].keyPath;
        }
        reportPollNotAnswered(connected.name, connected.registration);
        return false;
    }
    // An answer without a value (an error status: the device lacks that key) changes nothing,
    // and the pass goes on: the device is there.
    if (text) {
        bool changed = false;
        // Unregistered meanwhile: its pass ends here and its result goes nowhere.
        if (!rememberValue(connected.name, connected.registration, item.keyPath, *text, &changed)) {
            turns.pass.reset();
            return true;
        }
        if (changed) sendSettingChanged(connected.name, item.setting, *text);
    }
    if (pass.next >= pass.reads.size()) turns.pass.reset();
    return true;
}

void DnssdAPI::reportPollNotAnswered(const std::wstring& name, std::uint64_t registration) {
    if (!stillRegistered(name, registration)) return;
    // Its window takes its link down and shows the changes not taken undone: the device's
    // queued requests end here, so none of those changes is taken and sent meanwhile.
    purgeDeviceRequests(name);
    const HBMsgPacket failed = makeTimeoutReply(GetAllDeviceSettingsId);
    traceToCallback(name, failed, PacketDirection::Sent);
    if (const DeviceMessageCallback report = g_httpMessageCallback.get())
        report(name, GetAllDeviceSettingsId, failed);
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
    for (const Connected& device : connectedDevices()) {
        const std::optional<DanteDnssdDevice> record = discovery_.findDevice(device.host);
        if (!record) continue;
        {
            // Once per absence: reported when the advert is withdrawn, again only after it
            // came back.
            std::lock_guard lock(mutex_);
            if (!isCurrentLocked(device.name, device.registration)) continue;
            if (record->online) {
                reportedLost_.erase(device.name);
                continue;
            }
            if (!reportedLost_.insert(device.name).second) continue;
        }
        if (const DeviceNameCallback lost = g_httpDeviceLostCallback.get()) lost(device.name);
    }
}
