#pragma once

// EndpointStanding: where each listed device's API answers as the device. An endpoint (address
// and port) stands for a host once the device answered one of the host's requests there with
// success (a 2xx reply in the API's form), and stands while the device, being asked, answers with
// success there within `lapse`: a silence, a lost request or an error status does not end it, being
// asked for `lapse` without a success there does. While an endpoint stands, any reply there is the
// device's answer (an error status: the device is there and lacks that key); elsewhere only a
// success is. Time in which nobody asked the device is no time of its standing: the count runs
// from one request to the next, and a request that comes `lapse` or more after the one before
// there (the last success, or another request without success) adds nothing for the time between,
// so a window opened on a device nobody asked for a while takes the device's error statuses as
// its answers, and a lost request followed by a while of nobody asking counts as the one request
// it was. The time after the last request counts as long as a request may be under way
// (`underWay`, a read's bound), no longer. Nor is the time a host waits for other hosts: an asker
// that asks hosts one at a time (a thread's transport) notes its turns (beginTurn, endTurn), and
// while it asks one host, the time of the others it asked counts for none of them, so a device
// polled in turn with others, or behind another window's reads, stands on its own answers. A
// request that never got a connection did not ask the device: its owner notes none. The owner ends
// a standing where it knows more (the device listed unreachable, found elsewhere, the endpoint
// another device's). The times are the owner's clock; not thread-safe: its owner guards it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comm/httpapi/http_api_json.h"
#include "comm/httpapi/http_api_transport.h"

class EndpointStanding {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    EndpointStanding(std::chrono::milliseconds lapse, std::chrono::milliseconds underWay)
        : lapse_(lapse), underWay_(underWay) {}

    // Notes what answered a request of the host at the endpoint at `now`; whether it is the
    // device's answer (a success, or any reply where the endpoint stands; never silence).
    bool note(const std::string& host, const DanteDnssdEndpoint& endpoint,
              HttpApiTransport::Answer answer, TimePoint now);
    // Ends the host's standing at the endpoint, or everywhere.
    void forget(std::string_view host, const DanteDnssdEndpoint& endpoint);
    void forget(std::string_view host);
    // Ends the host's standing everywhere but at these endpoints (where it was found now).
    void keepOnly(std::string_view host, const std::vector<DanteDnssdEndpoint>& endpoints);
    // Whether an endpoint has been asked without success since its last success (only then can
    // a standing lapse).
    bool failing() const { return !failing_.empty(); }
    // The endpoints that stand for the host.
    std::vector<DanteDnssdEndpoint> endpoints(std::string_view host) const;
    // When the device last answered with success at an endpoint that stands for it.
    std::optional<TimePoint> lastSuccess(std::string_view host) const;
    // Ends every standing that lapsed by `now`; the hosts that had no other standing endpoint.
    std::vector<std::string> expire(TimePoint now);
    void clear();

    // An asker's turn with a host begins or ends; the asker (nonzero) asks one host at a time.
    using Asker = std::uint64_t;
    void beginTurn(Asker asker, const std::string& host, TimePoint now);
    void endTurn(Asker asker, TimePoint now);

private:
    struct Entry {
        DanteDnssdEndpoint endpoint;
        TimePoint asked;      // when the device was last asked there, a success included
        TimePoint succeeded;  // its last success there
        // Since when the device has been asked there without success, less the whiles in which
        // nobody asked it: none while every request since the last success succeeded.
        std::optional<TimePoint> failingFrom;
        // The asker whose turns the host last had, and its turns' time then.
        Asker asker = 0;
        TimePoint::duration askersTurns{};
    };
    using Entries = std::vector<Entry>;
    // An asker's turns: their time so far (those ended), and the one under way.
    struct Turns {
        TimePoint::duration ended{};
        std::string host;
        std::optional<TimePoint> from;
    };

    // Asked for `lapse` without success by `now`: up to its last request, and a request under
    // way after it; the time the host waited for others' turns since is none of it.
    bool lapsed(const Entry& entry, std::string_view host, TimePoint now) const {
        return entry.failingFrom &&
               std::min(now - waited(entry, host, now), entry.asked + underWay_) -
                       *entry.failingFrom >=
                   lapse_;
    }
    // The time of other hosts' turns of the entry's asker since the host last had its own.
    TimePoint::duration waited(const Entry& entry, std::string_view host, TimePoint now) const;
    // Moves the entry's times on by the time it waited for others, which so counts as none.
    void settle(Entry& entry, std::string_view host, TimePoint now);
    // Drops the host's record once it holds no entry, and its place among the failing hosts
    // once none of its entries is failing.
    void tidy(std::map<std::string, Entries, std::less<>>::iterator host);

    std::chrono::milliseconds lapse_;
    std::chrono::milliseconds underWay_;
    std::map<std::string, Entries, std::less<>> byHost_;
    // The hosts with an entry asked without success since its last success: the only ones
    // expire() looks at, so many listed devices that answer cost it nothing.
    std::set<std::string, std::less<>> failing_;
    std::map<Asker, Turns> turns_;
};
