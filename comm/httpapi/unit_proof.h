#pragma once

// UnitProof: at which endpoints (address and port) the unit that answers has shown that it is a
// host's device. A unit shows it by answering, there, the identity the device answered when it was
// listed (its management address: the one answer of the API that tells units apart); from then
// on it is taken for the device there while it goes on answering as the device, each answer within
// `hold` of the one before, and no request there unanswered in between. A device pulled and
// another unit brought up at its address and port leave a silence there for whoever asks, or a
// while in which nobody asked: either ends the proof, and the unit that answers after it shows its
// identity again before any answer of it counts. The times are the owner's clock; not thread-safe:
// its owner guards it.

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comm/httpapi/http_api_json.h"

class UnitProof {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit UnitProof(std::chrono::milliseconds hold) : hold_(hold) {}

    // The unit at the endpoint showed the host's identity, or answered as the device where the
    // proof holds, at `now`.
    void answered(const std::string& host, const DanteDnssdEndpoint& endpoint, TimePoint now);
    // Whether the unit at the endpoint has shown that it is the host's device, and goes on.
    bool holds(std::string_view host, const DanteDnssdEndpoint& endpoint, TimePoint now) const;
    // Nothing answered a request of the host's at the endpoint: whatever answers next shows its
    // identity again.
    void silent(std::string_view host, const DanteDnssdEndpoint& endpoint);
    void forget(std::string_view host);
    void clear() { byHost_.clear(); }

private:
    struct Entry {
        DanteDnssdEndpoint endpoint;
        TimePoint answered;
    };
    std::chrono::milliseconds hold_;
    std::map<std::string, std::vector<Entry>, std::less<>> byHost_;
};
