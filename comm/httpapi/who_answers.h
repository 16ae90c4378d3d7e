#pragma once

// WhoAnswers: whether what answers at an address is a host's device. What the API says of who
// answers names no name, serial or MAC address; a device's identity on the network is its mDNS
// host name, and the querier keeps the mapping from that name to its addresses coherent (RFC 6762:
// cache-flush announcements on every change, goodbyes, reconfirmation, after which a record nobody
// confirms leaves the cache). So an address its host's records hold is the device's while its
// address record stands in the cache unchallenged, whatever connection a request goes over, new
// or kept; once that record left the cache (its time to live ran out, a goodbye, a confirmation
// nobody answered) the address is not the device's, whatever answers there, until its host's
// record holds it again.
//
// A challenge comes from an event at the address: a failure there (no connection, a connection
// made only after its first request went unanswered), another host's address record
// naming it, or a management address that names another specific unicast address than the one
// known. While a failure's challenge lasts,
// answers there are neither taken nor counted against the device; while one of another unit's
// management address lasts, the address is not the device's. The owner asks the network once to
// confirm the record (the querier asks several times within its reconfirmation). Its host's
// answer ends the challenge: the device's again. The record's leaving the cache ends it too: the
// address is not the device's. A challenge that neither ends by the time the querier's
// reconfirmation is over (its host renamed meanwhile, the follow gone) ends as not the device's.
// The device's own management address (a specific unicast address, the one learned as its
// identity), read at the address, ends a challenge or a departure there: the device answers.
//
// Every change of an address's verdict counts in its era: an answer whose request was sent in
// another era of its address is never taken as the device's.
//
// The link layer tells units apart where the records cannot: the hardware address behind an
// address where the device answered as itself is noted, and a connection whose hardware address
// is the same is the device's however it was made, while a different one makes the address not
// the device's (another unit's cause) before anything is sent there. The noted address outlives the
// address's record, so that the device's own management address read there vouches for it only
// from its own interface (another unit may report the same one); it is forgotten when the host
// answers for the address after a challenge or announces it again (a new interface card answers
// for it).
//
// Keyed by host name and dotted address; the times are the owner's clock. Not thread-safe: its
// owner guards it.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class WhoAnswers {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Verdict { Device, Challenged, NotDevice };
    // What started a challenge: a failure at the address, or another host's address record naming
    // it (its answers are put off either way), or a unit naming another management address there
    // (not the device's meanwhile).
    enum class Cause { Failure, AnotherHost, AnotherUnit };
    struct Address {
        std::string host;
        std::string ip;
    };

    Verdict verdict(std::string_view host, std::string_view ip) const;
    // Challenges the address (the caller knows the host's records hold it); whether a
    // confirmation is to be asked for (false when one is under way or the address is not the
    // device's; another unit's management address then makes it not the device's meanwhile).
    bool challenge(const std::string& host, const std::string& ip, TimePoint now, Cause cause);
    // The host's record for the address was answered for or added: the device's again.
    void heldAgain(std::string_view host, std::string_view ip);
    // The device's own management address was read there: the device's again, whatever was in
    // question; whether the verdict changed.
    bool vouch(const std::string& host, const std::string& ip);
    // Whether the address's last change of verdict was its host's answer to a challenge, and
    // nothing changed since `era`: what answers there now is the device, whatever it says.
    bool vouched(std::string_view host, std::string_view ip, std::uint64_t era) const;
    // The host's record for the address left the cache: not the device's there any more;
    // whether that changed the verdict.
    bool left(const std::string& host, const std::string& ip);
    // The challenges whose confirmation has not been asked for yet; each once.
    std::vector<Address> due();
    // The host's records were asked for again (a reconfirmation that replaces the wait of one
    // under way): the challenges of its addresses whose confirmation was asked for count from
    // `now`, so that none ends before the querier's reconfirmation does (its host's answer may
    // still come, and ends the challenge as the device's).
    void askedAgain(std::string_view host, TimePoint now);
    // Ends the challenges older than `bound` as not the device's; those ended.
    std::vector<Address> overdue(TimePoint now, std::chrono::milliseconds bound);
    // Counts the changes of the address's verdict: an answer whose request was sent in another
    // era is not taken as the device's.
    std::uint64_t era(std::string_view host, std::string_view ip) const;
    // The hardware address behind the address where the device answered as itself, noted when
    // none is (empty: none known).
    void noteHardware(const std::string& host, const std::string& ip, const std::string& hardware);
    std::string hardware(std::string_view host, std::string_view ip) const;
    void forget(std::string_view host);
    void clear();

private:
    enum class State { Device, Challenged, Disowned, Gone };
    struct Entry {
        std::string ip;
        State state = State::Device;
        bool asked = false;      // its challenge's confirmation was asked for
        TimePoint since{};       // when its challenge began
        std::uint64_t era = 0;   // of its last change (0: none)
        bool vouched = false;    // its last change was its host's answer to a challenge
        std::string hardware{};  // behind the address where the device answered (empty: none)
    };
    Entry* find(std::string_view host, std::string_view ip);
    const Entry* find(std::string_view host, std::string_view ip) const;
    Entry& entry(const std::string& host, const std::string& ip);
    void change(Entry& entry, State state, bool vouched = false);

    std::uint64_t changes_ = 0;
    std::map<std::string, std::vector<Entry>, std::less<>> hosts_;
};

// Whether a management address tells no unit from another: none or malformed, 0.0.0.0 (the port
// unplugged), 255.255.255.255, a loopback address, or the address asked itself (a device with one
// port). Such an answer is never learned and proves nothing.
bool tellsNoUnitApart(std::string_view managementIp, std::string_view asked);
