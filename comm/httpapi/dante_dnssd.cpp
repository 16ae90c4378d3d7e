// DanteDnssd: the discovery pipeline (browse, TXT, resolve, addresses, probes) on the worker.
#include "comm/httpapi/dante_dnssd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <tuple>

#include "models/catalog.h"
#include "platform/text_encoding.h"
#include "settings/trace.h"

namespace {

std::string withoutLocalSuffix(std::string host) {
    constexpr std::string_view suffix = ".local.";
    if (host.size() >= suffix.size() &&
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
        host.erase(host.size() - suffix.size());
    return host;
}

bool readable(DNSServiceRef ref) {
    if (ref == nullptr) return false;
    pollfd watched{DNSServiceRefSockFD(ref), POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
}

}  // namespace

DanteDnssd::DanteDnssd() : DanteDnssd(Settings{}) {}

DanteDnssd::DanteDnssd(Settings settings)
    : settings_(std::move(settings)), probeTransport_(settings_.http) {
    deviceAdded_.set(settings_.onDeviceAdded);
}

DanteDnssd::~DanteDnssd() {
    exit();
}

void DanteDnssd::setDeviceAddedCallback(std::function<void()> callback) {
    deviceAdded_.set(std::move(callback));
}

// ---- The browse and the step ----------------------------------------------------------------

void DanteDnssd::startBrowse() {
    if (browse_ != nullptr) return;
    const DNSServiceErrorType error =
        DNSServiceBrowse(&browse_, 0, 0, kHttpServiceType, nullptr, onBrowseReply, this);
    if (error != kDNSServiceErr_NoError) {
        browse_ = nullptr;
        debugPrintf("DanteDnssd: Failed to start browse for %s: %d\n", kHttpServiceType, error);
        return;
    }
    debugPrintf("DanteDnssd: Browsing for %s\n", kHttpServiceType);
}

void DanteDnssd::step() {
    if (browse_ == nullptr && operation_ == nullptr && !probing_) return;
    if (readable(browse_)) DNSServiceProcessResult(browse_);
    if (readable(operation_)) DNSServiceProcessResult(operation_);
    if (operation_ != nullptr && std::chrono::steady_clock::now() >= operationDeadline_) {
        // No answer: the next name must not wait behind this one.
        debugPrintf("DanteDnssd: No answer for '%s' - giving up\n", building_.serviceName.c_str());
        closeOperation();
        resolveNext_ = false;
        if (operationKind_ == Operation::Addresses) addNext_ = !addresses_.empty();
        addressesNext_ = false;
    }
    if (probing_) probeTransport_.poll(0);
    if (!probing_ && operation_ == nullptr) startNext();
    busy_ = probing_ || operation_ != nullptr;
}

void DanteDnssd::openOperation(Operation kind, DNSServiceRef ref) {
    operation_ = ref;
    operationKind_ = kind;
    operationDeadline_ = std::chrono::steady_clock::now() + settings_.operationTimeout;
}

void DanteDnssd::closeOperation() {
    if (operation_ != nullptr) DNSServiceRefDeallocate(operation_);
    operation_ = nullptr;
}

void DanteDnssd::startNext() {
    if (addNext_) {
        addNext_ = false;
        probes_ = probeOrder(addresses_, building_.port);
        probeIndex_ = 0;
        probingManagement_ = false;
        probing_ = true;
        startProbe();
        return;
    }
    if (addressesNext_) {
        addressesNext_ = false;
        addresses_.clear();
        debugPrintf("DanteDnssd: Getting address for '%s'\n", building_.hostName.c_str());
        DNSServiceRef ref = nullptr;
        const DNSServiceErrorType error = DNSServiceGetAddrInfo(
            &ref, 0, 0, kDNSServiceProtocol_IPv4, lookupHost_.c_str(), onAddrInfoReply, this);
        if (error == kDNSServiceErr_NoError) {
            openOperation(Operation::Addresses, ref);
        } else {
            debugPrintf("DanteDnssd: Failed to get address for '%s': %d\n",
                        building_.hostName.c_str(), error);
        }
        return;
    }
    if (resolveNext_) {
        resolveNext_ = false;
        debugPrintf("DanteDnssd: Resolving '%s'\n", building_.serviceName.c_str());
        DNSServiceRef ref = nullptr;
        const DNSServiceErrorType error =
            DNSServiceResolve(&ref, 0, 0, building_.serviceName.c_str(), kHttpServiceType, "local",
                              onResolveReply, this);
        if (error == kDNSServiceErr_NoError) {
            openOperation(Operation::Resolve, ref);
        } else {
            debugPrintf("DanteDnssd: Failed to resolve '%s': %d\n", building_.serviceName.c_str(),
                        error);
        }
        return;
    }
    if (queue_.empty()) return;
    building_ = DanteDnssdDevice{};
    building_.serviceName = queue_.front();
    queue_.pop_front();
    char fullName[kDNSServiceMaxDomainName] = {};
    if (DNSServiceConstructFullName(fullName, building_.serviceName.c_str(), kHttpServiceType,
                                    "local.") != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: Failed to construct fullname for '%s'\n",
                    building_.serviceName.c_str());
        return;
    }
    debugPrintf("DanteDnssd: Querying TXT record for '%s'\n", building_.serviceName.c_str());
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error = DNSServiceQueryRecord(
        &ref, 0, 0, fullName, kDNSServiceType_TXT, kDNSServiceClass_IN, onTxtReply, this);
    if (error == kDNSServiceErr_NoError) {
        openOperation(Operation::Txt, ref);
    } else {
        debugPrintf("DanteDnssd: Failed to query TXT for '%s': %d\n", building_.serviceName.c_str(),
                    error);
    }
}

void DanteDnssd::exit() {
    closeOperation();
    if (browse_ != nullptr) DNSServiceRefDeallocate(browse_);
    browse_ = nullptr;
    probeTransport_.cancelAll();
    probing_ = false;
    queue_.clear();
    building_ = DanteDnssdDevice{};
    lookupHost_.clear();
    addresses_.clear();
    resolveNext_ = addressesNext_ = addNext_ = false;
    busy_ = false;
    std::lock_guard lock(mutex_);
    if (devices_.empty() && goodEndpoints_.empty()) return;
    devices_.clear();
    goodEndpoints_.clear();
    debugPrintf("DanteDnssd: Exited\n");
}

// ---- DNS-SD callbacks -----------------------------------------------------------------------

void DanteDnssd::onBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                               DNSServiceErrorType error, const char* name, const char* type,
                               const char* domain, void* context) {
    auto* self = static_cast<DanteDnssd*>(context);
    if (error != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: Browse error: %d\n", error);
        return;
    }
    if ((flags & kDNSServiceFlagsAdd) != 0) {
        debugPrintf("DanteDnssd: Discovered '%s' in %s%s\n", name, type, domain);
        self->queue_.emplace_back(name);
        return;
    }
    {
        std::lock_guard lock(self->mutex_);
        const auto found =
            std::find_if(self->devices_.begin(), self->devices_.end(),
                         [&](const DanteDnssdDevice& d) { return d.serviceName == name; });
        if (found == self->devices_.end()) {
            debugPrintf("DanteDnssd: Removed '%s' in %s%s\n", name, type, domain);
            return;
        }
        found->online = false;
        // Another record of the host that is still advertised stands in for this one.
        self->markActiveLocked(found->hostName);
        debugPrintf("DanteDnssd: Device offline - '%s'\n", name);
    }
    // The list shows only advertised devices: it changed.
    if (const auto callback = self->deviceAdded_.get()) callback();
}

void DanteDnssd::onTxtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                            DNSServiceErrorType error, const char*, uint16_t, uint16_t,
                            uint16_t length, const void* data, uint32_t, void* context) {
    auto* self = static_cast<DanteDnssd*>(context);
    const char* name = self->building_.serviceName.c_str();
    if (error != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: TXT query error for '%s': %d\n", name, error);
    } else if ((flags & kDNSServiceFlagsAdd) != 0) {
        debugPrintf("DanteDnssd: TXT record for '%s':\n", name);
        if (parseTxtRecord(static_cast<const std::uint8_t*>(data), length, self->building_)) {
            self->resolveNext_ = true;
        } else {
            debugPrintf("DanteDnssd: '%s' did not match vendor/product filter - skipping\n", name);
        }
    }
    self->closeOperation();  // one answer is enough
}

void DanteDnssd::onResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                const char*, const char* host, uint16_t port, uint16_t,
                                const unsigned char*, void* context) {
    auto* self = static_cast<DanteDnssd*>(context);
    if (error != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: Resolve error for '%s': %d\n", self->building_.serviceName.c_str(),
                    error);
    } else {
        const std::uint16_t hostPort = ntohs(port);
        debugPrintf("DanteDnssd: Resolved '%s' -> hostname '%s', port %u\n",
                    self->building_.serviceName.c_str(), host, static_cast<unsigned>(hostPort));
        self->lookupHost_ = host;
        self->building_.hostName = withoutLocalSuffix(host);
        self->building_.port = hostPort;
        self->addressesNext_ = true;
    }
    self->closeOperation();
}

void DanteDnssd::onAddrInfoReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                 DNSServiceErrorType error, const char*,
                                 const struct sockaddr* address, uint32_t, void* context) {
    auto* self = static_cast<DanteDnssd*>(context);
    if (error != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: Address info error for '%s': %d\n",
                    self->building_.hostName.c_str(), error);
        self->closeOperation();
        return;
    }
    if ((flags & kDNSServiceFlagsAdd) != 0 && address != nullptr && address->sa_family == AF_INET) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
        if (std::find(self->addresses_.begin(), self->addresses_.end(), text) ==
            self->addresses_.end())
            self->addresses_.emplace_back(text);
    }
    if ((flags & kDNSServiceFlagsMoreComing) == 0) {
        self->addNext_ = !self->addresses_.empty();
        self->closeOperation();
    }
}

// ---- TXT and probes -------------------------------------------------------------------------

bool DanteDnssd::parseTxtRecord(const std::uint8_t* txt, std::size_t length,
                                DanteDnssdDevice& record) {
    std::size_t offset = 0;
    while (offset < length) {
        const std::size_t size = txt[offset];
        if (offset + 1 + size > length) break;  // runs past the end
        const std::string entry(reinterpret_cast<const char*>(txt + offset + 1), size);
        offset += 1 + size;
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            debugPrintf("  TXT '%s': %s\n", record.serviceName.c_str(), entry.c_str());
            continue;
        }
        const std::string key = entry.substr(0, colon);
        std::string value = entry.substr(colon + 1);
        debugPrintf("  TXT '%s': %s = %s\n", record.serviceName.c_str(), key.c_str(),
                    value.c_str());
        if (key == "vendor") {
            record.vendor = std::move(value);
        } else if (key == "product") {
            const std::size_t digit = value.find_first_of("0123456789");
            record.model = digit == std::string::npos ? std::string() : value.substr(digit);
            record.product = std::move(value);
        } else if (key == "serial") {
            record.serial = std::move(value);
        } else if (key == "version") {
            record.version = std::move(value);
        } else if (key == "firmware_generation") {
            record.firmwareGeneration = std::move(value);
        }
    }
    return record.vendor.starts_with(kHarbrookMakerName) && !record.model.empty() &&
           isHttpApiModel(fromUtf8(record.model));
}

std::vector<DanteDnssdEndpoint> DanteDnssd::probeOrder(const std::vector<std::string>& addresses,
                                                       std::uint16_t port) {
    std::vector<DanteDnssdEndpoint> probes;
    auto add = [&probes](const std::string& ip, std::uint16_t probePort) {
        const DanteDnssdEndpoint probe{ip, probePort, DanteDnssdEndpoint::FoundAt, true};
        if (std::find(probes.begin(), probes.end(), probe) == probes.end()) probes.push_back(probe);
    };
    if (addresses.empty()) return probes;
    add(addresses.front(), port);
    for (const std::string& address : addresses) {
        add(address, 80);
        if (port != 80) add(address, port);
    }
    return probes;
}

void DanteDnssd::startProbe() {
    if (probeIndex_ >= probes_.size()) {
        finishProbes();
        return;
    }
    const DanteDnssdEndpoint& probe = probes_[probeIndex_];
    const char* key = probingManagement_ ? kManagementAddressKey : kInterfacesKey;
    if (!probingManagement_)
        debugPrintf("DanteDnssd: Fetching interfaces from %s:%u\n", probe.ip.c_str(),
                    static_cast<unsigned>(probe.port));
    if (!probeTransport_.startRead(probe.ip, probe.port, key,
                                   [this](const std::string& reply) { onProbeReply(reply); })) {
        onProbeReply(std::string());
    }
}

void DanteDnssd::onProbeReply(const std::string& reply) {
    const DanteDnssdEndpoint probe = probes_[probeIndex_];
    if (probingManagement_) {
        building_.managementIp = httpApiReplyValue(reply).value_or(std::string());
        finishProbes();
        return;
    }
    if (reply.empty()) {
        debugPrintf("DanteDnssd: No interfaces response from %s (unreachable)\n", probe.ip.c_str());
        ++probeIndex_;
        startProbe();
        return;
    }
    building_.endpoints = httpApiInterfaces(reply);
    if (building_.endpoints.empty()) building_.endpoints = {probe};
    building_.ip = probe.ip;
    building_.port = probe.port;
    building_.reachable = true;
    probingManagement_ = true;
    startProbe();
}

void DanteDnssd::finishProbes() {
    probing_ = false;
    if (!building_.reachable) {
        building_.ip = addresses_.empty() ? std::string() : addresses_.front();
        building_.endpoints.clear();
    }
    building_.online = true;
    building_.active = true;
    const DanteDnssdDevice record = building_;
    addRecord(record);
    debugPrintf(
        "DanteDnssd: Device added - hostname: '%s', IP: %s:%u, reachable: %d, endpoints: "
        "%d, mgmt: %s, product: %s\n",
        record.hostName.c_str(), record.ip.c_str(), static_cast<unsigned>(record.port),
        static_cast<int>(record.reachable), static_cast<int>(record.endpoints.size()),
        record.managementIp.c_str(), record.product.c_str());
    for (std::size_t i = 0; i < addresses_.size(); ++i)
        debugPrintf("  resolved addr[%d]: %s\n", static_cast<int>(i), addresses_[i].c_str());
    for (std::size_t i = 0; i < record.endpoints.size(); ++i) {
        const DanteDnssdEndpoint& endpoint = record.endpoints[i];
        debugPrintf("  endpoint[%d]: %s:%u role=%d link=%d\n", static_cast<int>(i),
                    endpoint.ip.c_str(), static_cast<unsigned>(endpoint.port), endpoint.role,
                    static_cast<int>(endpoint.link));
    }
    if (const auto callback = deviceAdded_.get()) callback();
}

// ---- The list, the cache and fail-over ------------------------------------------------------

void DanteDnssd::addRecord(DanteDnssdDevice record) {
    std::lock_guard lock(mutex_);
    const std::string host = record.hostName;
    const auto returning = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) {
        return d.serviceName == record.serviceName;
    });
    if (returning != devices_.end()) {
        // The device advertises again under its name (a restart, a cable put back): its
        // record takes what was found now, address and port included, and is online again.
        const std::string formerHost = returning->hostName;
        *returning = std::move(record);
        goodEndpoints_.erase(formerHost);
        goodEndpoints_.erase(host);
        if (formerHost != host) markActiveLocked(formerHost);
        markActiveLocked(host);
        return;
    }
    const auto same = std::find_if(devices_.begin(), devices_.end(),
                                   [&](const auto& d) { return d.hostName == record.hostName; });
    if (same != devices_.end()) {
        if (record.port == 80) {
            same->active = false;
        } else {
            record.active = false;
        }
    }
    devices_.push_back(std::move(record));
    markActiveLocked(host);
}

void DanteDnssd::markActiveLocked(const std::string& hostName) {
    // The first record of the host, replaced by a later one that is better by, in turn: still
    // advertised, reachable, on port 80.
    const auto rank = [](const DanteDnssdDevice& device) {
        return std::tuple(device.online, device.reachable, device.port == 80);
    };
    DanteDnssdDevice* best = nullptr;
    for (DanteDnssdDevice& device : devices_) {
        if (device.hostName != hostName) continue;
        if (best == nullptr || rank(device) > rank(*best)) best = &device;
    }
    for (DanteDnssdDevice& device : devices_) {
        if (device.hostName == hostName) device.active = &device == best;
    }
}

std::vector<DanteDnssdDevice> DanteDnssd::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<DeviceIdentity> DanteDnssd::listedDevices() const {
    std::vector<DeviceIdentity> listed;
    std::lock_guard lock(mutex_);
    for (const DanteDnssdDevice& device : devices_) {
        if (!device.online || !device.active) continue;
        DeviceIdentity identity;
        identity.manufacturer = fromUtf8(device.vendor);
        identity.deviceName = fromUtf8(device.serviceName);
        identity.defaultName = fromUtf8(device.hostName);
        identity.modelNumber = fromUtf8(device.model);
        identity.productName = L"Model " + identity.modelNumber;
        identity.reachable = device.reachable;
        listed.push_back(std::move(identity));
    }
    return listed;
}

std::optional<DanteDnssdDevice> DanteDnssd::findDevice(std::string_view hostName) const {
    std::lock_guard lock(mutex_);
    for (const DanteDnssdDevice& device : devices_) {
        if (device.active && device.hostName == hostName) return device;
    }
    return std::nullopt;
}

std::vector<DanteDnssdEndpoint> DanteDnssd::candidateEndpoints(std::string_view hostName) const {
    std::vector<DanteDnssdEndpoint> candidates;
    std::vector<DanteDnssdEndpoint> ofRecords;
    {
        std::lock_guard lock(mutex_);
        if (const auto good = goodEndpoints_.find(hostName); good != goodEndpoints_.end())
            candidates.push_back(good->second);
        for (const DanteDnssdDevice& device : devices_) {
            if (device.hostName != hostName) continue;
            ofRecords.insert(ofRecords.end(), device.endpoints.begin(), device.endpoints.end());
            if (!device.ip.empty())
                ofRecords.push_back({device.ip, device.port, DanteDnssdEndpoint::FoundAt, true});
        }
    }
    std::stable_sort(ofRecords.begin(), ofRecords.end(), [](const auto& a, const auto& b) {
        if (a.role != b.role) return a.role < b.role;
        return a.link && !b.link;
    });
    for (const DanteDnssdEndpoint& endpoint : ofRecords) {
        const bool listed = std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) {
            return c.ip == endpoint.ip && c.port == endpoint.port;
        });
        if (!listed) candidates.push_back(endpoint);
    }
    return candidates;
}

void DanteDnssd::cacheGoodEndpoint(const std::string& hostName,
                                   const DanteDnssdEndpoint& endpoint) {
    std::lock_guard lock(mutex_);
    goodEndpoints_[hostName] = endpoint;
}

void DanteDnssd::forgetGoodEndpoint(const std::string& hostName) {
    std::lock_guard lock(mutex_);
    goodEndpoints_.erase(hostName);
}

std::optional<std::string> DanteDnssd::getValue(HttpApiTransport& transport,
                                                std::string_view hostName, std::string_view keyPath,
                                                bool* reached) {
    const std::string host(hostName);
    if (reached != nullptr) *reached = false;
    for (const DanteDnssdEndpoint& endpoint : candidateEndpoints(hostName)) {
        bool answered = false;
        std::optional<std::string> value =
            transport.getJSON(endpoint.ip, keyPath, endpoint.port, &answered);
        if (answered && reached != nullptr) *reached = true;
        if (value) {
            cacheGoodEndpoint(host, endpoint);
            return value;
        }
        forgetGoodEndpoint(host);
    }
    return std::nullopt;
}

bool DanteDnssd::setValue(HttpApiTransport& transport, std::string_view hostName,
                          std::string_view keyPath, std::string_view value) {
    const std::string host(hostName);
    for (const DanteDnssdEndpoint& endpoint : candidateEndpoints(hostName)) {
        if (transport.postJSON(endpoint.ip, keyPath, value, endpoint.port)) {
            cacheGoodEndpoint(host, endpoint);
            return true;
        }
        forgetGoodEndpoint(host);
    }
    return false;
}
