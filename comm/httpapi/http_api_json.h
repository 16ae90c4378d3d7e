#pragma once

// The JSON of an HTTP-API device, built and read with jansson: request bodies are made from
// values, never by pasting texts between quotes, so no text of a user or a device can change
// a body's structure; replies are parsed whole, so a malformed reply reads as no value.
//
// Read:  GET  "/API/get_device_status", body {"path":"$.<key path>"}
// Write: POST "/API/configure_device",  body {"path":"$.<key path>","value":<value>}
// A reply carries the value read as the member "value" of its member "data", or of the first
// object in "data" when that is an array ({"data":[{"path":...,"value":...}]}); a write
// succeeded when the reply's member "code" is 200.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One address at which a device answers HTTP.
struct DanteDnssdEndpoint {
    enum Role : int { Primary = 0, Other = 1, FoundAt = 2 };
    std::string ip;
    std::uint16_t port = 80;
    int role = FoundAt;
    bool link = true;  // the interface reports its link up

    friend bool operator==(const DanteDnssdEndpoint&, const DanteDnssdEndpoint&) = default;
};

// Whether two endpoints are one address and port, whatever role and link each was listed with.
inline bool sameEndpoint(const DanteDnssdEndpoint& a, const DanteDnssdEndpoint& b) {
    return a.ip == b.ip && a.port == b.port;
}

// {"path":"$.<key path>"}, compact.
std::string httpApiReadBody(std::string_view keyPath);

// {"path":"$.<key path>","value":<value>}, compact. The value text goes as a number when it is
// non-empty and all decimal digits (as a string when it would not fit 64 bits), as true or
// false when it is exactly that word, else as a string (so "-3" is written "-3" in quotes).
std::string httpApiWriteBody(std::string_view keyPath, std::string_view value);

// The value of a read reply as text: a string as it is, true "1", false "0", a number in its
// JSON form, an array or object compact; none when the reply is no JSON object or has no
// data value.
std::optional<std::string> httpApiReplyValue(std::string_view reply);

// Whether a reply is in the API's own form: a JSON object with an integer "code" or a "data"
// member (a read's reply has "data", a write's and a "path not found" have "code"). A web
// server that is not the device's API answers otherwise.
bool httpApiIsReply(std::string_view reply);

// Whether a write reply's "code" is 200.
bool httpApiWriteSucceeded(std::string_view reply);

// The most endpoints taken from one device's interface list: a device has a few interfaces
// (primary, secondary, management), and each endpoint that does not answer costs a read its
// share of the read's bound.
inline constexpr std::size_t kMaxDeviceEndpoints = 8;

// The endpoints of a reply to "network.interfaces": the first kMaxDeviceEndpoints of the
// array's objects whose "control_port" is true and whose "web_server_url" is not empty
// ("ip:port", or "ip" for port 80; a port that is no number from 1 to 65535 skips the object).
// Role 0 when "primary_gateway" is true, or when "ifname" has at least 7 characters and
// contains "Primary"; else 1. Link: "link" is true.
std::vector<DanteDnssdEndpoint> httpApiInterfaces(std::string_view reply);
