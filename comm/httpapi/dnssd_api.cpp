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
    : discovery_(discovery),
      settings_(settings),
      // A stop ends the exchanges under way, so it never waits for a slow device.
      lanes_(
          settings.lanes, settings.http, [this] { return stopped_.load(); },
          [this] { semaphore.release(); }) {}

DnssdAPI::~DnssdAPI() {
    stopAndJoin();
    // The lanes pollOnce used, when the thread did not run: what they served fails.
    lanes_.stop();
    lanes_.finish();
    endAllWork();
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
        queuedHosts_.clear();
    }
    failRequests(queued);
}

// ---- Queue and registration -----------------------------------------------------------------

bool DnssdAPI::isRegistered(std::wstring_view deviceName) const {
    std::lock_guard lock(mutex_);
    return registered_.contains(deviceName);
}

void DnssdAPI::queueRequest(DeviceRequest request) {
    const std::string host = toAnsi(request.identity.defaultName);
    RequestQueue::Pushed pushed;
    {
        std::unique_lock lock(queueMutex_);
        if (stopped_) {
            lock.unlock();
            failRequest(request);
            return;
        }
        pushed = queue_.push(std::move(request));
        if (pushed.queued) queuedHosts_.insert(host);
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

std::optional<DnssdAPI::Taken> DnssdAPI::popRequestOf(const std::string& host) {
    std::lock_guard lock(queueMutex_);
    std::optional<DeviceRequest> request = queue_.popFirst(
        [&](const DeviceRequest& queued) { return toAnsi(queued.identity.defaultName) == host; });
    if (!request) return std::nullopt;
    const auto purged = purges_.find(request->identity.deviceName);
    return Taken{std::move(*request), purged != purges_.end() ? purged->second : 0};
}

std::uint64_t DnssdAPI::purgesOf(const std::wstring& deviceName) {
    std::lock_guard lock(queueMutex_);
    const auto purged = purges_.find(deviceName);
    return purged != purges_.end() ? purged->second : 0;
}

bool DnssdAPI::purgedSince(const std::wstring& deviceName, std::uint64_t purges) {
    return purgesOf(deviceName) != purges;
}

void DnssdAPI::endUnanswered(const DeviceRequest& request) {
    purgeDeviceRequests(request.identity.deviceName);
    failRequest(request);
}

void DnssdAPI::notServed(const DeviceRequest& request) {
    debugPrintf("DnssdAPI: request %d for '%s' not served\n", request.kind,
                toAnsi(request.identity.deviceName).c_str());
    endUnanswered(request);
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
    const Clock::time_point started = Clock::now();
    nextPollCheck_ = started;
    nextPresence_ = started + settings_.passInterval * settings_.presencePasses;
    while (isRunning()) {
        serve(true);
        semaphore.waitFor(untilDue(true));
    }
    // The lanes end their exchanges (the stop's abandon), whose requests then fail.
    lanes_.stop();
    lanes_.finish();
    endAllWork();
    failQueued();
}

bool DnssdAPI::pollOnce() {
    const Clock::time_point now = Clock::now();
    for (Connected& connected : connectedDevices()) {
        const std::string host = connected.host;
        DeviceWork& work = work_[host];
        work.polled = std::move(connected);
        work.nextPass = now;
        startPassIfDue(host, work, now);
    }
    while (!stopped_) {
        serve(false);
        const bool underWay = !lanes_.idle() || !identifyOff_.empty() ||
                              std::any_of(work_.begin(), work_.end(), [](const auto& entry) {
                                  const DeviceWork& work = entry.second;
                                  return work.askAgain || !work.reads.empty() || work.pass;
                              });
        if (!underWay && queue_.empty()) return true;
        semaphore.waitFor(untilDue(false));
    }
    return false;
}

void DnssdAPI::serve(bool poll) {
    for (const std::string& host : lanes_.finish())
        lanes_.want(host);
    const Clock::time_point now = Clock::now();
    while (!wakes_.empty() && wakes_.begin()->first <= now) {
        const std::string host = std::move(wakes_.begin()->second);
        wakes_.erase(wakes_.begin());
        const auto work = work_.find(host);
        if (poll && work != work_.end()) startPassIfDue(host, work->second, now);
        lanes_.want(host);
    }
    switchIdentifyOff();
    if (poll && now >= nextPollCheck_) checkPoll(now);
    std::set<std::string, std::less<>> queued;
    {
        std::lock_guard lock(queueMutex_);
        queued.swap(queuedHosts_);
    }
    for (const std::string& host : queued)
        lanes_.want(host);
    if (poll && now >= nextPresence_) {
        checkPresence();
        nextPresence_ = now + settings_.passInterval * settings_.presencePasses;
    }
    lanes_.dispatch([this](const std::string& host) { return nextExchange(host); });
}

std::chrono::milliseconds DnssdAPI::untilDue(bool poll) const {
    std::optional<Clock::time_point> next = lanes_.nextHold();
    const auto consider = [&](Clock::time_point due) {
        if (!next || due < *next) next = due;
    };
    if (!wakes_.empty()) consider(wakes_.begin()->first);
    if (nextIdentifyOff_) consider(*nextIdentifyOff_);
    if (poll) {
        consider(nextPollCheck_);
        consider(nextPresence_);
    }
    if (!next) return settings_.passInterval;
    return std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()),
                      std::chrono::milliseconds(0), settings_.passInterval);
}

void DnssdAPI::wakeAt(Clock::time_point when, const std::string& host) {
    wakes_.emplace(when, host);
}

std::optional<DnssdAPI::Exchange> DnssdAPI::nextExchange(const std::string& host) {
    const auto found = work_.find(host);
    if (found != work_.end() && found->second.askAgain) {
        // Its requests keep their order: nothing else of the device goes before it.
        if (Clock::now() < found->second.askAgain->second) return std::nullopt;
        Taken again = std::move(found->second.askAgain->first);
        found->second.askAgain.reset();
        if (std::optional<Exchange> exchange = serveRequest(std::move(again), true))
            return exchange;
    }
    if (identifyOff_.erase(host) != 0 && discovery_.findDevice(host)) return setIdentifyOff(host);
    while (std::optional<Taken> taken = popRequestOf(host)) {
        if (std::optional<Exchange> exchange = serveRequest(std::move(*taken), false))
            return exchange;
    }
    // An all-settings read served above may have made the device's work.
    const auto work = work_.find(host);
    if (work == work_.end()) return std::nullopt;
    return nextRead(host, work->second);
}

std::optional<DnssdAPI::Exchange> DnssdAPI::serveRequest(Taken taken, bool again) {
    const DeviceRequest& request = taken.request;
    const std::wstring name = request.identity.deviceName;
    const std::string host = toAnsi(request.identity.defaultName);
    if (isChange(request.kind) && !madeWithinBound(request.made)) {
        // Its window is told now, and shows it undone; sent later, it would reach the device
        // behind the user's back.
        debugPrintf("DnssdAPI: change %d for '%s' not sent - made more than %ld ms ago\n",
                    request.kind, toAnsi(name).c_str(), settings_.http.failOverMs);
        endUnanswered(request);
        return std::nullopt;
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
        // The request fails at once rather than holding its device's lane for a read's bound.
        discovery_.reprobeSoon(host);
        debugPrintf("DnssdAPI: request %d for '%s' not served - listed unreachable\n", request.kind,
                    toAnsi(name).c_str());
        endUnanswered(request);
        return std::nullopt;
    }
    std::optional<Exchange> exchange;
    switch (request.kind) {
        case GetVersionId:
            if (record) return readVersion(std::move(taken), again);
            break;
        case GetAllDeviceSettingsId:
            // Read among its device's reads; it replies once they end.
            if (!isVirtual && hasDevice && startSettingsRead(request, host, registration))
                return std::nullopt;
            break;
        case GetDeviceInfoId:
            if (record && hasDevice) exchange = readDeviceInfo(taken, *record, registration, again);
            break;
        case SetMicPreBusSettingsId:
            if (record && hasDevice) exchange = writeSetting(taken);
            break;
        case IdentifyDeviceId:
            if (record) return setIdentifyOn(taken);
            break;
        default:
            break;
    }
    if (!exchange) notServed(taken.request);
    return exchange;
}

DnssdAPI::Exchange DnssdAPI::readKey(const std::string& host, const std::string& keyPath,
                                     std::function<void(KeyRead read)> answered) {
    auto read = std::make_shared<KeyRead>();
    return {[this, host, keyPath, read](HttpApiTransport& transport) {
                read->text = discovery_.getValue(transport, host, keyPath, &read->reached);
            },
            [read, answered = std::move(answered)] { answered(std::move(*read)); }};
}

void DnssdAPI::notAnswered(Taken taken, bool again) {
    if (again) {
        notServed(taken.request);
        return;
    }
    const std::string host = toAnsi(taken.request.identity.defaultName);
    const Clock::time_point when = Clock::now() + settings_.retryWait;
    work_[host].askAgain.emplace(std::move(taken), when);
    wakeAt(when, host);
}

DnssdAPI::Exchange DnssdAPI::readVersion(Taken taken, bool again) {
    const std::string host = toAnsi(taken.request.identity.defaultName);
    return readKey(host, kVersionKey, [this, taken = std::move(taken), again](const KeyRead& read) {
        // A read the stop cut short gives no reply.
        if (stopped_) return notServed(taken.request);
        // Not answered: asked again once, else it fails.
        if (!read.reached) return notAnswered(taken, again);
        // A device without the version key reads as 0.0.
        const auto [major, minor] = majorMinor(read.text.value_or(std::string("0.0")));
        HBMsgPacket packet;
        packet.beginReply(GetVersionId, ResponseOk);
        packet.appendByte(static_cast<std::uint8_t>(major));
        packet.appendByte(static_cast<std::uint8_t>(minor));
        // A reply that cannot be built (a field past a packet's length) fails the request.
        if (!packet.finish()) return notServed(taken.request);
        sendReply(taken.request, packet);
    });
}

std::optional<DnssdAPI::Exchange> DnssdAPI::readDeviceInfo(const Taken& taken,
                                                           const DanteDnssdDevice& record,
                                                           std::uint64_t registration, bool again) {
    const DeviceRequest& request = taken.request;
    std::optional<SettingRecord> serial, ip, management, port;
    if (!withDevice(request.identity.deviceName, request.device, registration,
                    [&](HarbrookDevice& device) {
                        device.setHttpFirmwareVersion(httpFirmwareVersion(record.version));
                        serial = deviceInfoRecord(device, DeviceInfoSerialNumber);
                        ip = deviceInfoRecord(device, DeviceInfoNetworkIpAddress);
                        management = deviceInfoRecord(device, DeviceInfoNetworkMgmtIpAddress);
                        port = deviceInfoRecord(device, DeviceInfoNetworkPort);
                    }))
        return std::nullopt;
    return readKey(record.hostName, kVersionKey, [=, this](const KeyRead& read) {
        if (stopped_) return notServed(taken.request);
        // The device did not answer: no reply shows the addresses it had as its own.
        if (!read.reached) return notAnswered(taken, again);
        const auto [major, minor] = majorMinor(read.text.value_or(std::string()));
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
        // Unregistered meanwhile: the reply goes nowhere and the request fails. So does a reply
        // that cannot be built (a field past a packet's length).
        if (!stillRegistered(taken.request.identity.deviceName, registration) || !packet.finish())
            return notServed(taken.request);
        sendReply(taken.request, packet);
    });
}

void DnssdAPI::sendReply(const DeviceRequest& request, const HBMsgPacket& packet) {
    packet.print(PacketDirection::Sent);
    traceToCallback(request.identity.deviceName, packet, PacketDirection::Sent);
    if (request.callback) request.callback(request.identity.deviceName, request.kind, packet);
}

std::optional<DnssdAPI::Exchange> DnssdAPI::writeSetting(const Taken& taken) {
    const DeviceRequest& request = taken.request;
    if (!request.setting) return std::nullopt;
    const std::wstring& name = request.identity.deviceName;
    const std::string host = toAnsi(request.identity.defaultName);
    const SettingRecord& setting = *request.setting;
    std::string keyPath;
    std::uint64_t registration = 0;
    if (!withDevice(name, request.device, registration,
                    [&](const HarbrookDevice& device) { keyPath = keyPathOf(device, setting); }))
        return std::nullopt;
    if (keyPath.empty()) return std::nullopt;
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
    auto confirmed = std::make_shared<bool>(false);
    auto write = [this, change = boundOf(taken), host, keyPath, value,
                  confirmed](HttpApiTransport& transport) {
        *confirmed = writeChange(transport, change, host, keyPath, value);
    };
    auto answered = [this, taken, host, keyPath, asRead, registration, confirmed] {
        if (stopped_ || !*confirmed) return notServed(taken.request);
        // The value the device has now: a poll that reads another one reports it, and a window's
        // read that read the key before the write carries it. A write the device did not confirm
        // leaves the value last read, so a poll shows what the device has.
        rememberValue(taken.request.identity.deviceName, registration, keyPath, asRead, nullptr);
        noteWritten(host, keyPath, asRead);
        confirmChange(taken.request);
    };
    return Exchange{std::move(write), std::move(answered)};
}

DnssdAPI::Exchange DnssdAPI::setIdentifyOn(const Taken& taken) {
    const std::string host = toAnsi(taken.request.identity.defaultName);
    auto confirmed = std::make_shared<bool>(false);
    auto write = [this, change = boundOf(taken), host, confirmed](HttpApiTransport& transport) {
        *confirmed = writeChange(transport, change, host, kIdentifyKey, "true");
    };
    auto answered = [this, taken, host, confirmed] {
        if (stopped_ || !*confirmed) return notServed(taken.request);
        {
            std::lock_guard lock(mutex_);
            identifyDeadlines_[host] = Clock::now() + settings_.identifyDuration;
        }
        confirmChange(taken.request);
    };
    return Exchange{std::move(write), std::move(answered)};
}

DnssdAPI::Exchange DnssdAPI::setIdentifyOff(const std::string& host) {
    return Exchange{[this, host](HttpApiTransport& transport) {
                        discovery_.setValue(transport, host, kIdentifyKey, "false");
                    },
                    [] {}};
}

bool DnssdAPI::writeChange(HttpApiTransport& transport, const ChangeBound& change,
                           const std::string& host, const std::string& keyPath,
                           const std::string& value) {
    // Asked just before the bytes go out, after any check of who answers, which may take a while.
    return discovery_.setValue(
        transport, host, keyPath, value, [&] { return changeGoesNow(change); },
        changeDeadline(change.made, transport));
}

void DnssdAPI::confirmChange(const DeviceRequest& change) {
    HBMsgPacket done;
    done.makeResponse(change.kind, ResponseOk);
    if (change.callback) change.callback(change.identity.deviceName, change.kind, done);
}

DnssdAPI::ChangeBound DnssdAPI::boundOf(const Taken& change) {
    return {change.request.made, change.request.identity.deviceName, change.purges};
}

bool DnssdAPI::madeWithinBound(Clock::time_point made) const {
    // Later, it would reach the device behind the window's back: the window shows a change
    // refused only once the request ends, and a device answering late held it meanwhile.
    return Clock::now() < made + std::chrono::milliseconds(settings_.http.failOverMs);
}

HttpApiTransport::Deadline DnssdAPI::changeDeadline(Clock::time_point made,
                                                    const HttpApiTransport& transport) const {
    const auto left = made + std::chrono::milliseconds(settings_.http.failOverMs) - Clock::now();
    return transport.now() + left;
}

bool DnssdAPI::changeGoesNow(const ChangeBound& change) {
    return madeWithinBound(change.made) && !purgedSince(change.device, change.purges);
}

void DnssdAPI::switchIdentifyOff() {
    std::vector<std::string> due;
    nextIdentifyOff_.reset();
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        for (auto entry = identifyDeadlines_.begin(); entry != identifyDeadlines_.end();) {
            if (now >= entry->second) {
                due.push_back(entry->first);
                entry = identifyDeadlines_.erase(entry);
                continue;
            }
            if (!nextIdentifyOff_ || entry->second < *nextIdentifyOff_)
                nextIdentifyOff_ = entry->second;
            ++entry;
        }
    }
    for (const std::string& host : due) {
        identifyOff_.insert(host);
        lanes_.want(host);
    }
}

// ---- The poll and the windows' all-settings reads ------------------------------------------

void DnssdAPI::checkPoll(Clock::time_point now) {
    nextPollCheck_ = now + settings_.passInterval;
    std::set<std::string, std::less<>> connected;
    for (Connected& device : connectedDevices()) {
        const std::string host = device.host;
        connected.insert(host);
        DeviceWork& work = work_[host];
        if (!work.polled || work.polled->name != device.name ||
            work.polled->registration != device.registration)
            work.polled = std::move(device);
        startPassIfDue(host, work, now);
    }
    for (auto entry = work_.begin(); entry != work_.end();) {
        DeviceWork& work = entry->second;
        if (connected.contains(entry->first)) {
            ++entry;
            continue;
        }
        work.polled.reset();
        if (!work.askAgain && work.reads.empty() && !work.pass) {
            entry = work_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void DnssdAPI::startPassIfDue(const std::string& host, DeviceWork& work, Clock::time_point now) {
    // A device whose window reads all its settings has its pass in that read.
    if (work.pass || !work.reads.empty() || !work.polled || now < work.nextPass) return;
    PollPass pass;
    pass.device = *work.polled;
    bool linked = false;
    std::uint64_t registration = 0;
    std::string from;
    if (!withDevice(pass.device.name, nullptr, registration,
                    [&](const HarbrookDevice& device) {
                        linked = device.localList->getInt(0) == 1 && !device.isVirtual;
                        for (SettingsBlock& block : settingsBlocks(device)) {
                            for (PolledSetting& item : block.settings) {
                                if (!item.keyPath.empty()) pass.reads.push_back(std::move(item));
                            }
                        }
                        from = registered_.find(pass.device.name)->second.pollFrom;
                    }) ||
        registration != pass.device.registration || !linked) {
        // No longer connected as that registration: the poll's check takes it up again.
        work.polled.reset();
        return;
    }
    if (pass.reads.empty()) return;
    // Every key once, from where its last pass ended unanswered.
    const auto start =
        std::find_if(pass.reads.begin(), pass.reads.end(),
                     [&](const PolledSetting& item) { return item.keyPath == from; });
    if (start != pass.reads.end()) std::rotate(pass.reads.begin(), start, pass.reads.end());
    pass.number = ++readNumbers_;
    work.nextPass = now + settings_.passInterval;
    work.pass = std::move(pass);
    lanes_.want(host);
}

void DnssdAPI::endPass(const std::string& host, DeviceWork& work) {
    work.pass.reset();
    wakeAt(work.nextPass, host);
}

std::optional<DnssdAPI::Exchange> DnssdAPI::nextRead(const std::string& host, DeviceWork& work) {
    const Clock::time_point now = Clock::now();
    while (!work.reads.empty()) {
        SettingsRead& read = work.reads.front();
        if (!stillRegistered(read.request.identity.deviceName, read.registration)) {
            failOldestRead(work);
            continue;
        }
        if (read.next >= read.keys.size()) {
            replyOldestRead(work);
            continue;
        }
        if (read.retryAt && now < *read.retryAt) return std::nullopt;
        const auto [block, position] = read.keys[read.next];
        return readKey(host, read.blocks[block].settings[position].keyPath,
                       [this, host, number = read.number](KeyRead answer) {
                           readAnswered(host, number, std::move(answer));
                       });
    }
    if (!work.pass) return std::nullopt;
    const PollPass& pass = *work.pass;
    if (pass.retryAt && now < *pass.retryAt) return std::nullopt;
    return readKey(host, pass.reads[pass.next].keyPath,
                   [this, host, number = pass.number](KeyRead answer) {
                       passAnswered(host, number, std::move(answer));
                   });
}

void DnssdAPI::passAnswered(const std::string& host, std::uint64_t number, KeyRead answer) {
    if (stopped_) return;
    const auto found = work_.find(host);
    if (found == work_.end() || !found->second.pass || found->second.pass->number != number) return;
    DeviceWork& work = found->second;
    PollPass& pass = *work.pass;
    if (answer.reached) {
        pass.retryAt.reset();
        pass.answered = true;
        const PolledSetting& item = pass.reads[pass.next++];
        // An answer without a value (an error status: the device lacks that key) changes
        // nothing, and the pass goes on: the device is there.
        if (answer.text) {
            bool changed = false;
            // Unregistered meanwhile: its pass ends here and its result goes nowhere.
            if (!rememberValue(pass.device.name, pass.device.registration, item.keyPath,
                               *answer.text, &changed)) {
                work.pass.reset();
                return;
            }
            if (changed) sendSettingChanged(pass.device.name, item.setting, *answer.text);
        }
        if (pass.next >= pass.reads.size()) endPass(host, work);
        return;
    }
    if (!pass.retryAt) {
        pass.retryAt = Clock::now() + settings_.retryWait;
        wakeAt(*pass.retryAt, host);
        return;
    }
    // Lost: the pass ends here, and the next begins after it, so a device that went silent is
    // found out by the next pass's first key, not after every key of this one asked twice.
    {
        std::lock_guard lock(mutex_);
        const auto registered = registered_.find(pass.device.name);
        if (registered != registered_.end() &&
            registered->second.number == pass.device.registration)
            registered->second.pollFrom = pass.reads[(pass.next + 1) % pass.reads.size()].keyPath;
    }
    const Connected device = pass.device;
    const bool silent = !pass.answered;
    endPass(host, work);
    // It answered none of this pass: its window hears of it as of a read of its own that failed,
    // and shows its link down.
    if (silent) reportPollNotAnswered(device.name, device.registration);
}

bool DnssdAPI::startSettingsRead(const DeviceRequest& request, const std::string& host,
                                 std::uint64_t registration) {
    SettingsRead read;
    read.request = request;
    read.registration = registration;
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
    read.number = ++readNumbers_;
    DeviceWork& work = work_[host];
    // The read asks every key the pass would.
    work.pass.reset();
    work.reads.push_back(std::move(read));
    return true;
}

void DnssdAPI::readAnswered(const std::string& host, std::uint64_t number, KeyRead answer) {
    // A read the stop cut short gives no reply (endAllWork).
    if (stopped_) return;
    const auto found = work_.find(host);
    if (found == work_.end() || found->second.reads.empty() ||
        found->second.reads.front().number != number)
        return;
    DeviceWork& work = found->second;
    SettingsRead& read = work.reads.front();
    if (answer.reached) {
        read.retryAt.reset();
        read.answered = read.answeredSinceLost = true;
        read.values[read.next++] = std::move(answer.text);
        return;
    }
    if (!read.retryAt) {
        read.retryAt = Clock::now() + settings_.retryWait;
        wakeAt(*read.retryAt, host);
        return;
    }
    // Lost: the key carries what a key without a value carries, and the read goes on while the
    // device answers between its lost keys.
    read.retryAt.reset();
    ++read.next;
    const bool goesOn = read.answeredSinceLost;
    read.answeredSinceLost = false;
    if (goesOn && read.next < read.keys.size()) return;
    if (read.answered) {
        replyOldestRead(work);
        return;
    }
    // It answered none of the read: no reply is made of the values its object holds, which its
    // window would show as read. The request fails as a time-out does.
    failOldestRead(work);
    endReadsOf(work);
}

void DnssdAPI::replyOldestRead(DeviceWork& work) {
    const SettingsRead read = std::move(work.reads.front());
    work.reads.pop_front();
    if (!replySettings(read)) notServed(read.request);
}

void DnssdAPI::failOldestRead(DeviceWork& work) {
    const DeviceRequest failed = std::move(work.reads.front().request);
    work.reads.pop_front();
    notServed(failed);
}

void DnssdAPI::endReadsOf(DeviceWork& work) {
    std::vector<DeviceRequest> reads;
    for (SettingsRead& read : work.reads)
        reads.push_back(std::move(read.request));
    work.reads.clear();
    work.pass.reset();
    failRequests(reads);
}

void DnssdAPI::endAllWork() {
    std::vector<DeviceRequest> ended;
    for (auto& [host, work] : work_) {
        if (work.askAgain) ended.push_back(std::move(work.askAgain->first.request));
        for (SettingsRead& read : work.reads)
            ended.push_back(std::move(read.request));
    }
    work_.clear();
    wakes_.clear();
    identifyOff_.clear();
    failRequests(ended);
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

void DnssdAPI::noteWritten(const std::string& host, const std::string& keyPath,
                           const std::string& text) {
    const auto found = work_.find(host);
    if (found == work_.end()) return;
    for (SettingsRead& read : found->second.reads) {
        for (std::size_t k = 0; k < read.next; ++k) {
            const auto [block, position] = read.keys[k];
            if (read.blocks[block].settings[position].keyPath == keyPath) read.values[k] = text;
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
