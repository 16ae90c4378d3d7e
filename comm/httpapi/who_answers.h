#pragma once

// WhoAnswers: whether what answers at an address is a host's device. What the API says of who
// answers names no name, serial or MAC address; a device's identity on the network is its mDNS
// host name, and the querier keeps the mapping from that name to its addresses coherent (RFC 6762:
// cache-flush announcements on every change, goodbyes, reconfirmation, after which a record nobody
// confirms leaves the cache). So an address is the device's while its host's address record for it
// stands in the cache unchallenged, whatever connection a request goes over, new or kept.
//
// A challenge comes from an event at the address: a failure there (no connection, no reply), or a
// management address that names another specific unicast address than the one known. While it
// lasts, answers there are neither taken nor counted against the device, and the owner asks the
// network to confirm the record, paced (at once, then 1, 2, 4, 8 and 16 s apart). Its host's
// answer ends the challenge: the device's again. The record's leaving the cache ends it too: the
// address is not the device's until its host's record holds it again. An answer read across a
// change of the verdict (`era`) is never learned as the device's.
//
// Keyed by host name and dotted address; the times are the owner's clock. Not thread-safe: its
// owner guards it.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WhoAnswers {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Verdict { Device, Challenged, NotDevice };
    struct Address {
        std::string host;
        std::string ip;
    };

    Verdict verdict(std::string_view host, std::string_view ip) const;
    // Challenges the address (the caller knows the host's records hold it); false when it is
    // challenged already or not the device's.
    bool challenge(const std::string& host, const std::string& ip, TimePoint now);
    // The host's record for the address was answered for or added: the device's again.
    void heldAgain(std::string_view host, std::string_view ip);
    // Whether the host's last change of verdict was its answer for a challenged address, and
    // nothing changed since `era`: what answers there now is the device, whatever it says.
    bool vouched(std::string_view host, std::uint64_t era) const;
    // The host's record for the address left the cache; whether that ended a challenge (the
    // address is not the device's now).
    bool left(std::string_view host, std::string_view ip);
    // The challenges whose confirmation is due by `now`; each is due again twice as late.
    std::vector<Address> due(TimePoint now);
    // Counts the changes of the host's verdicts: an answer whose request began in another era
    // is not learned as the device's.
    std::uint64_t era(std::string_view host) const;
    void forget(std::string_view host);
    void clear();

private:
    struct Entry {
        std::string ip;
        bool challenged = true;  // else: not the device's
        TimePoint nextAsk{};
        std::chrono::milliseconds interval{};
    };
    struct Host {
        std::vector<Entry> entries;
        std::uint64_t era = 0;
        std::uint64_t vouchedEra = 0;  // the era its host's answer began (0: none)
    };
    Entry* find(std::string_view host, std::string_view ip);
    const Entry* find(std::string_view host, std::string_view ip) const;
    // Drops the entry at the address, counting a change.
    void drop(std::string_view host, std::string_view ip);

    std::map<std::string, Host, std::less<>> hosts_;
};

// Whether a management address tells no unit from another: none or malformed, 0.0.0.0 (the port
// unplugged), 255.255.255.255, a loopback address, or the address asked itself (a device with one
// port). Such an answer is never learned and proves nothing.
bool tellsNoUnitApart(std::string_view managementIp, std::string_view asked);
