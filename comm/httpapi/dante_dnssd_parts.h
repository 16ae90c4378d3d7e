#pragma once

// The parts of DanteDnssd that its source files share (comm/httpapi only): a name on its way
// through the lookup, a listed name's own record with the follow of its DNS-SD records, and the
// helpers both read DNS-SD answers with.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "comm/httpapi/dante_dnssd.h"
#include "settings/trace.h"

namespace dante_dnssd {

inline std::string withoutLocalSuffix(std::string host) {
    constexpr std::string_view suffix = ".local.";
    if (host.size() >= suffix.size() &&
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
        host.erase(host.size() - suffix.size());
    return host;
}

inline HttpApiTransport::Deadline failOverDeadline(const HttpApiTransport& transport) {
    return transport.now() + std::chrono::milliseconds(transport.timeouts().failOverMs);
}

// Whether the record lists the address and port: as where it was found, or as an endpoint.
inline bool listsEndpoint(const DanteDnssdDevice& record, const std::string& ip,
                          std::uint16_t port) {
    const auto same = [&](const std::string& otherIp, std::uint16_t otherPort) {
        return otherIp == ip && otherPort == port;
    };
    return same(record.ip, record.port) ||
           std::any_of(record.endpoints.begin(), record.endpoints.end(),
                       [&](const DanteDnssdEndpoint& e) { return same(e.ip, e.port); });
}

// What a device's TXT record gives its record (the model follows from the product).
using TxtFields = std::tuple<std::string, std::string, std::string, std::string, std::string>;
inline TxtFields txtFields(const DanteDnssdDevice& device) {
    return {device.vendor, device.product, device.serial, device.version,
            device.firmwareGeneration};
}

// What a resolve says of a device: its SRV target and port, and the values of its TXT record.
struct ResolvedRecords {
    std::string host;  // with its trailing dot
    std::uint16_t port = 0;
    TxtFields txt;
    bool operator==(const ResolvedRecords&) const = default;
};

inline ResolvedRecords resolvedRecords(const char* host, std::uint16_t networkPort,
                                       const unsigned char* txt, std::uint16_t txtLength) {
    DanteDnssdDevice announced;
    DanteDnssd::parseTxtRecord(txt, txtLength, announced, false);
    return {host, ntohs(networkPort), txtFields(announced)};
}

// The interfaces each address of a host came on.
using AddressInterfaces = std::map<std::string, std::set<std::uint32_t>>;

// The dotted text of an IPv4 address a DNS-SD answer gives.
inline std::string ipv4Text(const struct sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                sizeof text);
    return text;
}

inline bool readable(DNSServiceRef ref) {
    if (ref == nullptr) return false;
    pollfd watched{DNSServiceRefSockFD(ref), POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
}

}  // namespace dante_dnssd

// One name on its way: the stage it is at, its open operation (at most one), the record being
// built and, while probing, its own HTTP requests. Going, it closes what it still has open.
struct DanteDnssd::Lookup {
    enum class Stage { Txt, Resolve, Addresses, Probe, Done };

    Lookup(DanteDnssd& owner, std::string serviceName, unsigned tries, bool fromCache)
        : owner(owner), tries(tries), fromCache(fromCache) {
        building.serviceName = std::move(serviceName);
    }
    ~Lookup() { close(); }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // Keeps the operation a DNS-SD call made, or traces why the call failed ("Failed to
    // resolve 'name': -65537").
    void open(Stage opened, DNSServiceErrorType error, DNSServiceRef ref, const char* failedTo,
              const std::string& name) {
        if (error != kDNSServiceErr_NoError) {
            if (owner.nameTrace_.allow())
                debugPrintf("DanteDnssd: Failed to %s '%s': %d\n", failedTo, name.c_str(), error);
            return;
        }
        operation = ref;
        stage = opened;
        deadline = owner.runNow() + owner.settings_.operationTimeout;
    }
    void close() {
        if (operation != nullptr) DNSServiceRefDeallocate(operation);
        operation = nullptr;
    }
    bool finished() const { return operation == nullptr && !probing && next == Stage::Done; }

    DanteDnssd& owner;
    unsigned tries;           // this one included
    bool fromCache;           // taken among the names whose records the cache held
    bool unanswered = false;  // an operation got no answer within its time-out
    DanteDnssdDevice building;
    Stage stage = Stage::Txt;  // of the open operation
    Stage next = Stage::Txt;   // what follows once no operation is open
    DNSServiceRef operation = nullptr;
    std::chrono::steady_clock::time_point deadline{};
    std::string lookupHost;
    // What the resolve answered (its TXT record alone, not the TXT query's), and where.
    dante_dnssd::ResolvedRecords resolved;
    std::uint32_t resolvedOn = 0;
    std::vector<std::string> addresses;
    dante_dnssd::AddressInterfaces addressesOn;        // the same, with the interfaces each came on
    std::unique_ptr<HttpApiTransport> probeTransport;  // while probing
    // Every probe of the name, the management address's included, ends by it.
    HttpApiTransport::Deadline probeDeadline{};
    std::vector<DanteDnssdEndpoint> probes;
    std::size_t probeIndex = 0;
    std::vector<DanteDnssdEndpoint> asked;  // the probes made so far
    bool probing = false;
    bool probingManagement = false;
    // The probe's interface list and management read, and the era of its host's verdicts when
    // the probe began (WhoAnswers::era): an answer read across a change is not the device's.
    HttpApiTransport::Reply interfacesReply;
    HttpApiTransport::Reply managementReply;
    std::uint64_t era = 0;
    // What the connection check of the probe's interface read saw (DanteDnssd::mayCarry).
    DanteDnssd::ConnectionSeen seen;
    // A probe was answered by something that is not the device (another unit, another device's
    // endpoint, a host that is not its API).
    bool answeredByAnother = false;
    // A probe was answered by the API while its address came in question (its host is being
    // asked whether it still answers there): no verdict either way.
    bool answeredInQuestion = false;
    // Set for a re-probe of a device listed unreachable, or of one listed reachable whose
    // addresses all left the cache (`confirming`): what it probes.
    std::optional<ReprobeSchedule::Target> reprobe;
    bool confirming = false;
};

// The records of a listed device, followed while it is listed: its resolve (SRV target and port,
// TXT record) and its host's IPv4 addresses stay open, on the follows' shared connection. It
// keeps what the records said as last reported, starting from what the lookup that listed it
// found: `moved` is set once they say something they did not (another target, port or TXT value
// on an interface, an address the host did not have), `addressless` once the host's last
// address left the cache, `renewed` once the host answered for an address where an endpoint
// was taken from it (DanteDnssd::TakenEndpoint); each asks the step's attention for the name.
struct DanteDnssd::Follow {
    Follow(DanteDnssd& owner, const Lookup& listed)
        : owner(owner),
          host(listed.lookupHost),
          addresses(listed.addressesOn),
          cacheToReport(listed.addressesOn) {
        resolved.emplace(listed.resolvedOn, listed.resolved);
    }
    ~Follow() {
        for (DNSServiceRef ref : {resolve, addressQuery}) {
            if (ref != nullptr) DNSServiceRefDeallocate(ref);
        }
    }
    Follow(const Follow&) = delete;
    Follow& operator=(const Follow&) = delete;

    void changed() { owner.attention_.emplace(*name); }

    DanteDnssd& owner;
    const std::string* name = nullptr;  // the listed names' key
    std::string host;                   // the SRV target as resolved, with its trailing dot
    std::map<std::uint32_t, dante_dnssd::ResolvedRecords> resolved;  // by interface
    dante_dnssd::AddressInterfaces addresses;  // the host's addresses the cache holds, as reported
    // What the querier reports at once of what its cache held when the follow began: those
    // reports are no answer of the host's.
    dante_dnssd::AddressInterfaces cacheToReport;
    DNSServiceRef resolve = nullptr;
    DNSServiceRef addressQuery = nullptr;
    bool moved = false;
    bool addressless = false;
    bool renewed = false;
};

// Everything the discovery keeps about a listed name beside its record in the list, on the
// worker: one per name, made when a lookup lists it (or a request to it first fails) and dropped
// whole when its advert is withdrawn or expires, so nothing of it asks for the name afterwards.
struct DanteDnssd::ListedName {
    using TimePoint = std::chrono::steady_clock::time_point;

    std::unique_ptr<Follow> follow;  // its records, followed
    // Its addresses all left the cache: to be probed where it answered, once a slot is free and
    // not before `confirmAt` (a confirmation that met only silence while it stood is made again
    // after `confirmPause`, twice as long each time).
    bool confirmWanted = false;
    std::optional<TimePoint> confirmAt;
    std::chrono::milliseconds confirmPause{0};
    // Its records were asked for again after its requests failed: looked up again then.
    std::optional<TimePoint> lookUpAt;
    // When it was last looked up again for new records or an answer, and when its records were
    // last asked for again (each at most once in kAskAgainInterval).
    std::optional<TimePoint> lookedUpAgainAt;
    std::optional<TimePoint> confirmedAt;
};
