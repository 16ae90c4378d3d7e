// DanteDnssd: the list of devices, the good-endpoint cache and fail-over (any thread).
#include <algorithm>
#include <set>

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
    // Before the record it renews is replaced: a device listed all along keeps the identity it
    // showed, one that advertises anew after its advert was withdrawn is found afresh.
    learnIdentityLocked(record);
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
    const auto ofRecord = [&](const DanteDnssdDevice& d) {
        return d.hostName == hostName && listsEndpoint(d, endpoint.ip, endpoint.port);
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

bool DanteDnssd::holdsAddressLocked(const DanteDnssdDevice& record, const std::string& ip) const {
    const auto followed = followedAddresses_.find(record.serviceName);
    return followed == followedAddresses_.end() || followed->second.contains(ip);
}

bool DanteDnssd::recordsHoldLocked(std::string_view hostName, const std::string& ip) const {
    return std::any_of(devices_.begin(), devices_.end(), [&](const DanteDnssdDevice& device) {
        return device.hostName == hostName && holdsAddressLocked(device, ip);
    });
}

std::string DanteDnssd::hardwareTellingLocked(const NeighbourTable& table,
                                              std::string_view hostName,
                                              const std::string& ip) const {
    const std::string hardware = table.hardwareOf(ip);
    if (hardware.empty()) return {};
    std::set<std::string> own{ip};
    for (const DanteDnssdDevice& device : devices_) {
        if (device.hostName != hostName) continue;
        own.insert(device.ip);
        for (const DanteDnssdEndpoint& e : device.endpoints)
            own.insert(e.ip);
    }
    return table.sharedBeyond(hardware, own) ? std::string() : hardware;
}

bool DanteDnssd::takenLocked(std::string_view hostName, const DanteDnssdEndpoint& endpoint) const {
    const auto found = taken_.find(hostName);
    return found != taken_.end() &&
           std::any_of(found->second.begin(), found->second.end(), [&](const TakenEndpoint& e) {
               return !e.released && e.ip == endpoint.ip && e.port == endpoint.port;
           });
}

bool DanteDnssd::othersEndpointLocked(std::string_view hostName, const DanteDnssdEndpoint& endpoint,
                                      bool recordsNow) {
    // Its host no longer answers for the address (its record left the cache), or another unit
    // answers there: not the device there. A device that showed a management address of its own
    // keeps where it stood until its confirmation reads it there (or the standing's time passes):
    // what answers there renews nothing of it meanwhile.
    if (whoAnswers_.verdict(hostName, endpoint.ip) == WhoAnswers::Verdict::NotDevice) {
        if (identityLocked(hostName).empty()) standing_.forget(hostName, endpoint);
        return true;
    }
    const bool taken = takenLocked(hostName, endpoint);
    bool holds = recordsNow;
    std::string_view serial;
    for (const DanteDnssdDevice& device : devices_) {
        if (!device.online || device.hostName != hostName) continue;
        holds = holds || holdsAddressLocked(device, endpoint.ip);
        if (serial.empty()) serial = device.serial;
    }
    // Its own records hold the address and nobody took it since: a device there answers as
    // itself.
    if (holds && !taken) return false;
    // Records of the same serial are one device's, whatever hosts they name.
    const bool others =
        std::any_of(devices_.begin(), devices_.end(), [&](const DanteDnssdDevice& other) {
            return other.online && other.hostName != hostName &&
                   (serial.empty() || other.serial != serial) &&
                   listsEndpoint(other, endpoint.ip, endpoint.port) &&
                   holdsAddressLocked(other, endpoint.ip);
        });
    // Whatever answers there is the other device: nothing of it stands for this one.
    if (others) standing_.forget(hostName, endpoint);
    return others;
}

std::string DanteDnssd::identityLocked(std::string_view hostName) const {
    // Whether or not its advert stands now: a device whose advert was withdrawn may still answer,
    // and one that advertises anew with another management address shows it by its host's name.
    for (const DanteDnssdDevice& device : devices_) {
        if (device.hostName == hostName && !device.identity.empty()) return device.identity;
    }
    return {};
}

void DanteDnssd::learnIdentityLocked(DanteDnssdDevice& record) {
    record.identity = identityLocked(record.hostName);
    if (record.identity.empty() && record.reachable &&
        !tellsNoUnitApart(record.managementIp, record.ip))
        record.identity = record.managementIp;
}

DanteDnssd::Unit DanteDnssd::heardAt(const std::string& hostName,
                                     const DanteDnssdEndpoint& endpoint,
                                     const HttpApiTransport::Reply& reply, std::uint64_t era,
                                     bool recordsNow) {
    std::lock_guard lock(mutex_);
    // Nothing was sent: its connection check put the address in question already.
    if (reply.withheld) return Unit::Unknown;
    const Unit answered = reply.answered() ? Unit::Another : Unit::Unknown;
    if (othersEndpointLocked(hostName, endpoint, recordsNow)) return answered;
    // The address was challenged, or its record came and went, since the request was sent: what
    // answered it may have been another unit, and its silence may have been the change. An
    // answer is taken once its host answered for the address (the caller waits for that).
    if (whoAnswers_.era(hostName, endpoint.ip) != era ||
        whoAnswers_.verdict(hostName, endpoint.ip) == WhoAnswers::Verdict::Challenged)
        return reply.answered() ? Unit::InQuestion : Unit::Unknown;
    // A connection that could not be made: the device may have left the address, so its host is
    // asked. A request that went out on a connection judged the device's (mayCarry) and got no
    // reply is the device's silence or the link's: who holds the address is not in question.
    if (!reply.answered() && !reply.sent) challengeLocked(hostName, endpoint);
    if (standing_.note(hostName, endpoint, reply.answer, standingNowLocked())) return Unit::Device;
    return answered;
}

bool DanteDnssd::mayCarry(const std::string& host, const DanteDnssdEndpoint& endpoint,
                          const HttpApiTransport::Connection& connection, ConnectionSeen& seen,
                          bool probe) {
    // A kept connection carried the device's requests before (each was checked when made).
    if (connection.reused && !connection.again) return true;
    const NeighbourTable table =
        settings_.neighbours ? settings_.neighbours() : NeighbourTable::read();
    std::lock_guard lock(mutex_);
    const WhoAnswers::Verdict verdict = whoAnswers_.verdict(host, endpoint.ip);
    // Not the device's there: only a probe of a device known by a management address of its own
    // may ask, since that address, read there, would tell it is back.
    if (verdict == WhoAnswers::Verdict::NotDevice && (!probe || identityLocked(host).empty()))
        return false;
    seen.hardware = hardwareTellingLocked(table, host, endpoint.ip);
    const std::string noted = whoAnswers_.hardware(host, endpoint.ip);
    if (!seen.hardware.empty() && !noted.empty()) {
        // The interface the device answered from answers: however late, it is the device. At an
        // address not the device's (its record left, another unit answered there) only a probe
        // gets here: the device's own management address read there tells it answers again.
        if (seen.hardware == noted) return verdict != WhoAnswers::Verdict::Challenged;
        debugPrintf("DanteDnssd: %s:%u answers from %s, not from %s as '%s' did\n",
                    endpoint.ip.c_str(), static_cast<unsigned>(endpoint.port),
                    seen.hardware.c_str(), noted.c_str(), host.c_str());
        if (!recordsHoldLocked(host, endpoint.ip)) return false;
        // Another interface holds the address: another unit answers there, as a management
        // address naming another unit would say. Not the device's meanwhile (listed unreachable
        // where it holds no other address), until its host answers for the address (a new
        // interface card of its own).
        return !anotherUnitAtLocked(host, endpoint);
    }
    // A probe asks who answers there: its answer is judged by what it reads (the management
    // address) and by the hardware address alone.
    if (probe) return true;
    // Sent again right after its host answered for the address, nothing changed there since: the
    // connection it waited for may come as late as the first.
    if (seen.vouchedEra != 0 && whoAnswers_.era(host, endpoint.ip) == seen.vouchedEra)
        return verdict == WhoAnswers::Verdict::Device;
    if (connection.late || connection.again || connection.afterReset) {
        // Whoever held the address when the connection was made would carry the request; its
        // host is asked first, where a record of its holds the address.
        const bool askable = recordsHoldLocked(host, endpoint.ip);
        debugPrintf("DanteDnssd: connection to %s:%u for '%s' made %s - %s\n", endpoint.ip.c_str(),
                    static_cast<unsigned>(endpoint.port), host.c_str(),
                    connection.late    ? "late"
                    : connection.again ? "again under its request"
                                       : "after the last one was reset",
                    askable ? "asking its host first"
                            : "no record of its host's holds the address, nothing sent there");
        return askable && !challengeLocked(host, endpoint);
    }
    return verdict == WhoAnswers::Verdict::Device;
}

HttpApiTransport::MayCarry DanteDnssd::connectionCheck(const std::string& host,
                                                       const DanteDnssdEndpoint& endpoint,
                                                       ConnectionSeen& seen, bool probe) {
    return [this, host, endpoint, &seen, probe](const HttpApiTransport::Connection& connection) {
        return mayCarry(host, endpoint, connection, seen, probe);
    };
}

void DanteDnssd::noteHardwareSeen(const std::string& host, const DanteDnssdEndpoint& endpoint,
                                  const ConnectionSeen& seen, std::uint64_t era) {
    if (seen.hardware.empty()) return;
    std::lock_guard lock(mutex_);
    if (whoAnswers_.era(host, endpoint.ip) == era &&
        whoAnswers_.verdict(host, endpoint.ip) == WhoAnswers::Verdict::Device)
        whoAnswers_.noteHardware(host, endpoint.ip, seen.hardware);
}

std::uint64_t DanteDnssd::eraOf(const std::string& hostName, const std::string& ip) const {
    std::lock_guard lock(mutex_);
    return whoAnswers_.era(hostName, ip);
}

bool DanteDnssd::anotherUnitAtLocked(const std::string& hostName,
                                     const DanteDnssdEndpoint& endpoint) {
    const bool inQuestion = challengeLocked(hostName, endpoint, WhoAnswers::Cause::AnotherUnit);
    if (inQuestion) disownLocked(hostName);
    return inQuestion;
}

bool DanteDnssd::challengeLocked(const std::string& hostName, const DanteDnssdEndpoint& endpoint,
                                 WhoAnswers::Cause cause) {
    const bool listedThere =
        std::any_of(devices_.begin(), devices_.end(), [&](const DanteDnssdDevice& device) {
            if (!device.online || device.hostName != hostName ||
                !listsEndpoint(device, endpoint.ip, endpoint.port))
                return false;
            const auto followed = followedAddresses_.find(device.serviceName);
            return followed != followedAddresses_.end() && followed->second.contains(endpoint.ip);
        });
    if (!listedThere) return false;
    if (whoAnswers_.challenge(hostName, endpoint.ip, standingNowLocked(), cause)) {
        const char* what = cause == WhoAnswers::Cause::Failure       ? "No answer from"
                           : cause == WhoAnswers::Cause::AnotherHost ? "Another host names"
                                                                     : "Another unit answers for";
        debugPrintf(
            "DanteDnssd: %s '%s' at %s:%u - asking whether it still answers for that "
            "address\n",
            what, hostName.c_str(), endpoint.ip.c_str(), static_cast<unsigned>(endpoint.port));
    }
    if (cause == WhoAnswers::Cause::AnotherUnit) standing_.forget(hostName, endpoint);
    return whoAnswers_.verdict(hostName, endpoint.ip) != WhoAnswers::Verdict::Device;
}

void DanteDnssd::namedBy(const std::string& host, const std::string& serial,
                         const std::string& ip) {
    std::lock_guard lock(mutex_);
    for (const DanteDnssdDevice& device : devices_) {
        if (!device.online || device.hostName == host ||
            (!serial.empty() && device.serial == serial))
            continue;
        std::vector<DanteDnssdEndpoint> named = device.endpoints;
        named.push_back({device.ip, device.port, DanteDnssdEndpoint::FoundAt, true});
        for (const DanteDnssdEndpoint& endpoint : named) {
            if (endpoint.ip == ip)
                challengeLocked(device.hostName, endpoint, WhoAnswers::Cause::AnotherHost);
        }
    }
}

bool DanteDnssd::answersNowhereLocked(const std::string& hostName) {
    for (const DanteDnssdDevice& device : devices_) {
        if (!device.online || device.hostName != hostName) continue;
        std::vector<DanteDnssdEndpoint> named = device.endpoints;
        if (!device.ip.empty())
            named.push_back({device.ip, device.port, DanteDnssdEndpoint::FoundAt, true});
        for (const DanteDnssdEndpoint& endpoint : named) {
            if (!othersEndpointLocked(hostName, endpoint)) return false;
        }
    }
    return true;
}

void DanteDnssd::forgetStanding(const std::string& hostName) {
    std::lock_guard lock(mutex_);
    standing_.forget(hostName);
}

std::optional<std::string> DanteDnssd::getValue(HttpApiTransport& transport,
                                                std::string_view hostName, std::string_view keyPath,
                                                bool* reached) {
    std::optional<std::string> value;
    const bool answered = askEndpoints(
        transport, std::string(hostName),
        [&](const DanteDnssdEndpoint& endpoint, HttpApiTransport::Deadline deadline,
            HttpApiTransport::Deadline connectBy, const HttpApiTransport::MayCarry& mayCarry) {
            HttpApiTransport::Reply reply;
            value = transport.getJSON(endpoint.ip, keyPath, endpoint.port, &reply, deadline,
                                      connectBy, mayCarry);
            return reply;
        });
    if (reached != nullptr) *reached = answered;
    // The device answered, with the value or without one (an error status, a key it does not
    // have); what else answered says nothing of it.
    return answered ? value : std::nullopt;
}

bool DanteDnssd::setValue(HttpApiTransport& transport, std::string_view hostName,
                          std::string_view keyPath, std::string_view value,
                          const std::function<bool()>& sendNow, HttpApiTransport::Deadline by) {
    bool confirmed = false;
    // Confirmed, or refused by the device itself: either way it is there.
    const bool answered = askEndpoints(
        transport, std::string(hostName),
        [&](const DanteDnssdEndpoint& endpoint, HttpApiTransport::Deadline deadline,
            HttpApiTransport::Deadline connectBy,
            const HttpApiTransport::MayCarry& mayCarry) -> std::optional<HttpApiTransport::Reply> {
            if (sendNow && !sendNow()) return std::nullopt;
            HttpApiTransport::Reply reply;
            confirmed = transport.postJSON(endpoint.ip, keyPath, value, endpoint.port, &reply,
                                           deadline, connectBy, mayCarry);
            return reply;
        },
        by, true);
    return answered && confirmed;
}

DanteDnssd::AskingTurn::AskingTurn(DanteDnssd& discovery, const HttpApiTransport& transport,
                                   const std::string& host)
    : discovery_(discovery), asker_(transport.id()) {
    std::lock_guard lock(discovery_.mutex_);
    discovery_.standing_.beginTurn(asker_, host, discovery_.standingNowLocked());
}

DanteDnssd::AskingTurn::~AskingTurn() {
    std::lock_guard lock(discovery_.mutex_);
    discovery_.standing_.endTurn(asker_, discovery_.standingNowLocked());
}

std::uint64_t DanteDnssd::listingLocked(std::string_view host) const {
    const auto found = listings_.find(host);
    return found == listings_.end() ? 0 : found->second;
}

bool DanteDnssd::vouchedNow(const std::string& host, const std::string& ip) const {
    std::lock_guard lock(mutex_);
    return whoAnswers_.verdict(host, ip) == WhoAnswers::Verdict::Device &&
           whoAnswers_.vouched(host, ip, whoAnswers_.era(host, ip));
}

WhoAnswers::Verdict DanteDnssd::awaitVerdict(const HttpApiTransport& transport,
                                             const std::string& host, const std::string& ip,
                                             HttpApiTransport::Deadline deadline,
                                             std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            if (whoAnswers_.verdict(host, ip) != WhoAnswers::Verdict::Challenged)
                return whoAnswers_.verdict(host, ip);
            verdictChanged_.wait_for(lock, std::chrono::milliseconds(20));
            if (whoAnswers_.verdict(host, ip) != WhoAnswers::Verdict::Challenged)
                return whoAnswers_.verdict(host, ip);
        }
        if (transport.abandoned() || transport.now() >= deadline ||
            std::chrono::steady_clock::now() >= until)
            return WhoAnswers::Verdict::Challenged;
    }
}

bool DanteDnssd::askEndpoints(HttpApiTransport& transport, const std::string& host,
                              const EndpointRequest& request, HttpApiTransport::Deadline by,
                              bool once) {
    const AskingTurn turn(*this, transport, host);
    bool answeredByOther = false;
    bool challenged = false;
    // Whether a request went out and got no reply, and whether one got no connection.
    bool wentUnanswered = false;
    bool unconnected = false;
    std::uint64_t listing = 0;  // of the host, when the request began
    {
        std::lock_guard lock(mutex_);
        listing = listingLocked(host);
    }
    const HttpApiTransport::Deadline fullBound = failOverDeadline(transport);
    const HttpApiTransport::Deadline deadline = std::min(fullBound, by);
    // Ended by the transport's abandon, or by the caller's own bound before the read's: what did
    // not come by then says nothing of the host.
    const auto cutShort = [&] {
        return transport.abandoned() || (deadline < fullBound && transport.now() >= deadline);
    };
    const std::vector<DanteDnssdEndpoint> candidates = candidateEndpoints(host);
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const DanteDnssdEndpoint& endpoint = candidates[index];
        if (cutShort()) return false;
        if (transport.now() >= deadline) break;
        bool others = false;
        {
            std::lock_guard lock(mutex_);
            others = othersEndpointLocked(host, endpoint);
        }
        const WhoAnswers::Verdict verdict =
            others ? WhoAnswers::Verdict::NotDevice
                   : awaitVerdict(transport, host, endpoint.ip, deadline);
        if (cutShort()) return false;
        if (verdict == WhoAnswers::Verdict::NotDevice) {
            // Another device's: nothing is read from it or written to it in this one's name.
            answeredByOther = true;
            forgetGoodEndpoint(host);
            continue;
        }
        if (verdict == WhoAnswers::Verdict::Challenged) {
            // Whether the device is still there is being asked of its host, and no answer came
            // in time: nothing is sent in its name there.
            challenged = true;
            continue;
        }
        // A connection not made by the endpoint's share of the bound leaves the rest to the
        // others.
        std::uint64_t era = eraOf(host, endpoint.ip);
        ConnectionSeen seen;
        std::optional<HttpApiTransport::Reply> made = request(
            endpoint, deadline, transport.connectionShare(deadline, candidates.size() - index),
            connectionCheck(host, endpoint, seen));
        // Held back while its host is asked whether it still answers for the address: sent
        // again there once it did, by the request's own bound.
        while (made && made->withheld && !cutShort() &&
               awaitVerdict(transport, host, endpoint.ip, deadline, kHeldWait) ==
                   WhoAnswers::Verdict::Device &&
               vouchedNow(host, endpoint.ip) && transport.now() < deadline) {
            era = eraOf(host, endpoint.ip);
            seen = {.hardware = {}, .vouchedEra = era};
            made = request(endpoint, deadline, deadline, connectionCheck(host, endpoint, seen));
        }
        if (!made) return false;
        HttpApiTransport::Reply reply = *made;
        // Cut short: says nothing of the host.
        if (!reply.answered() && cutShort()) return false;
        if (reply.withheld) {
            // Nothing was sent; the address is not the device's, or its host did not answer in
            // time.
            bool notDevice = false;
            {
                std::lock_guard lock(mutex_);
                notDevice =
                    whoAnswers_.verdict(host, endpoint.ip) == WhoAnswers::Verdict::NotDevice;
            }
            if (notDevice) {
                answeredByOther = true;
                forgetGoodEndpoint(host);
            } else {
                challenged = true;
            }
            continue;
        }
        Unit unit = heardAt(host, endpoint, reply, era);
        if (unit == Unit::InQuestion) {
            // Its address came in question while the request was under way: taken once its host
            // answered for the address since the answer came, then the device held it all along.
            const WhoAnswers::Verdict verdict =
                awaitVerdict(transport, host, endpoint.ip, deadline, kHeldWait);
            if (cutShort()) return false;
            if (verdict != WhoAnswers::Verdict::Device || !vouchedNow(host, endpoint.ip)) {
                challenged = true;
                if (once) break;
                continue;
            }
            unit = heardAt(host, endpoint, reply, eraOf(host, endpoint.ip));
        }
        if (unit == Unit::Device) {
            noteHardwareSeen(host, endpoint, seen, era);
            // Its other endpoints would say the same.
            cacheGoodEndpoint(host, endpoint);
            return true;
        }
        if (cutShort()) return false;
        if (!reply.answered()) (reply.sent ? wentUnanswered : unconnected) = true;
        // Something that is not the device answered there: another unit, or a host that is not
        // its API.
        answeredByOther = answeredByOther || unit == Unit::Another;
        forgetGoodEndpoint(host);
        // A write that went out may have been taken: it goes to no other address of the device.
        if (once && reply.sent) break;
    }
    // Its host is being asked whether it is still where it was: that answer tells.
    if (challenged && !answeredByOther) return false;
    // Its requests went out on connections judged its own and met silence: the device's or the
    // link's, counted against its standing, which a device that stays silent loses. Its records
    // are not in doubt: asking the network for them again would only risk, under mDNS loss, a
    // question nobody's answer reaches and the device listed unreachable while it answers.
    if (wentUnanswered && !unconnected && !answeredByOther) return false;
    // The device answered nowhere: it may have moved; and when another unit answered, it is
    // not there.
    askAgain(host);
    if (answeredByOther) {
        std::lock_guard lock(mutex_);
        // Listed anew while the request was under way: what it met where the device was says
        // nothing of where it is now.
        if (listingLocked(host) == listing &&
            std::find(answeredByOthers_.begin(), answeredByOthers_.end(), host) ==
                answeredByOthers_.end())
            answeredByOthers_.push_back(host);
    }
    return false;
}
