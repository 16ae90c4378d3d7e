#pragma once

// UnitProof: on which connections the unit that answers has shown that it is a host's device. A
// TCP connection has one peer from its making to its end: a device pulled and another unit
// brought up at its address and port cannot answer on the device's connection, only on one made
// afresh. So a unit shows who it is once per connection (its management address, or its host's
// answer for the address over mDNS, DanteDnssd::unitVerdict), and every later answer on that
// connection is the device's, however late it comes; an answer on a connection whose unit has not
// shown it is checked on that connection before it counts. Not thread-safe: its owner guards it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comm/httpapi/http_api_json.h"

class UnitProof {
public:
    // The unit on the connection (at the endpoint) has shown that it is the host's device.
    void prove(const std::string& host, const DanteDnssdEndpoint& endpoint,
               std::uint64_t connection);
    // Whether it has; never for connection 0 (nothing answered).
    bool holds(std::string_view host, std::uint64_t connection) const;
    // Whether a connection at the endpoint was proven (the next request there is likely to go
    // over it, kept alive).
    bool provenAt(std::string_view host, const DanteDnssdEndpoint& endpoint) const;
    // Nothing answered at the endpoint: its connections there are gone or going.
    void silent(std::string_view host, const DanteDnssdEndpoint& endpoint);
    void forget(std::string_view host);
    void clear() { byHost_.clear(); }

private:
    struct Entry {
        DanteDnssdEndpoint endpoint;
        std::uint64_t connection;
    };
    // Connections proven per host at most: a host's connections are few (one per endpoint and
    // asker); the oldest go first.
    static constexpr std::size_t kPerHost = 16;
    std::map<std::string, std::vector<Entry>, std::less<>> byHost_;
};
