// DanteDnssd: the list of devices, the good-endpoint cache and fail-over (any thread).
#include <algorithm>

#include "comm/httpapi/dante_dnssd_parts.h"
#include "platform/text_encoding.h"

using namespace dante_dnssd;

// ---- The list, the cache and fail-over ------------------------------------------------------

std::vector<DanteDnssdDevice>::iterator DanteDnssd::findRecordLocked(std::string_view serviceName) {
    return std::find_if(devices_.begin(), devices_.end(),
                        [&](const DanteDnssdDevice& d) { return d.serviceName == serviceName; });
}

void DanteDnssd::addRecord(DanteDnssdDevice record) {
    std::lock_guard lock(mutex_);
    const std::string host = record.hostName;
    const auto returning = findRecordLocked(record.serviceName);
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
    const auto same = [&](const std::string& ip, std::uint16_t port) {
        return ip == endpoint.ip && port == endpoint.port;
    };
    const auto ofRecord = [&](const DanteDnssdDevice& d) {
        return d.hostName == hostName &&
               (same(d.ip, d.port) ||
                std::any_of(d.endpoints.begin(), d.endpoints.end(),
                            [&](const auto& e) { return same(e.ip, e.port); }));
    };
    std::lock_guard lock(mutex_);
    // An answer that came after the host's records moved on (its device listed at a new address
    // while the request was under way) says nothing of where it is now: kept, it would draw the
    // next requests back to the former address whenever something still answers there.
    if (std::none_of(devices_.begin(), devices_.end(), ofRecord)) return;
    goodEndpoints_.insert_or_assign(hostName, endpoint);
    // Every answer of a device listed unreachable counts, whichever request it answered: the
    // worker's next step lists it reachable.
    const bool listedUnreachable = std::any_of(
        devices_.begin(), devices_.end(),
        [&](const auto& d) { return d.online && !d.reachable && d.hostName == hostName; });
    if (listedUnreachable &&
        std::find(answered_.begin(), answered_.end(), hostName) == answered_.end())
        answered_.push_back(hostName);
}

void DanteDnssd::forgetGoodEndpoint(const std::string& hostName) {
    std::lock_guard lock(mutex_);
    goodEndpoints_.erase(hostName);
}

bool DanteDnssd::isDevicesAnswer(const std::string& hostName, const DanteDnssdEndpoint& endpoint,
                                 HttpApiTransport::Answer answer) {
    const auto same = [&](const DanteDnssdEndpoint& e) {
        return e.ip == endpoint.ip && e.port == endpoint.port;
    };
    std::lock_guard lock(mutex_);
    const auto found = shownEndpoints_.find(hostName);
    const bool shown = found != shownEndpoints_.end() &&
                       std::any_of(found->second.begin(), found->second.end(), same);
    switch (answer) {
        case HttpApiTransport::Answer::Api:
            if (!shown) shownEndpoints_[hostName].push_back(endpoint);
            return true;
        case HttpApiTransport::Answer::Other:
            return shown;
        case HttpApiTransport::Answer::None:
            if (shown) {
                std::erase_if(found->second, same);
                if (found->second.empty()) shownEndpoints_.erase(found);
            }
            return false;
    }
    return false;
}

void DanteDnssd::forgetShownEndpoints(const std::string& hostName) {
    std::lock_guard lock(mutex_);
    if (const auto found = shownEndpoints_.find(hostName); found != shownEndpoints_.end())
        shownEndpoints_.erase(found);
}

std::optional<std::string> DanteDnssd::getValue(HttpApiTransport& transport,
                                                std::string_view hostName, std::string_view keyPath,
                                                bool* reached) {
    const std::string host(hostName);
    bool answeredAny = false;
    if (reached == nullptr) reached = &answeredAny;
    *reached = false;
    const HttpApiTransport::Deadline deadline = failOverDeadline(transport);
    for (const DanteDnssdEndpoint& endpoint : candidateEndpoints(hostName)) {
        if (transport.now() >= deadline) break;
        HttpApiTransport::Answer answer = HttpApiTransport::Answer::None;
        std::optional<std::string> value =
            transport.getJSON(endpoint.ip, keyPath, endpoint.port, &answer, deadline);
        // Cut short: says nothing of the host.
        if (answer == HttpApiTransport::Answer::None && transport.abandoned()) return std::nullopt;
        if (isDevicesAnswer(host, endpoint, answer)) {
            // The device answered there, with the value or without one (an error status, a key
            // it does not have): its other endpoints would say the same.
            *reached = true;
            cacheGoodEndpoint(host, endpoint);
            return value;
        }
        forgetGoodEndpoint(host);
    }
    askAgain(host);
    return std::nullopt;
}

bool DanteDnssd::setValue(HttpApiTransport& transport, std::string_view hostName,
                          std::string_view keyPath, std::string_view value) {
    const std::string host(hostName);
    const HttpApiTransport::Deadline deadline = failOverDeadline(transport);
    for (const DanteDnssdEndpoint& endpoint : candidateEndpoints(hostName)) {
        if (transport.now() >= deadline) break;
        HttpApiTransport::Answer answer = HttpApiTransport::Answer::None;
        const bool confirmed =
            transport.postJSON(endpoint.ip, keyPath, value, endpoint.port, &answer, deadline);
        if (answer == HttpApiTransport::Answer::None && transport.abandoned()) return false;
        if (isDevicesAnswer(host, endpoint, answer)) {
            // Confirmed, or refused by the device itself: either way it is there.
            cacheGoodEndpoint(host, endpoint);
            return confirmed;
        }
        forgetGoodEndpoint(host);
    }
    // The device answered nowhere: it may have moved.
    askAgain(host);
    return false;
}
