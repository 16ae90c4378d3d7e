#pragma once

// The querier's cache of resource records (RFC 6762 §5.2, §10): one entry per record and
// interface it arrived on, with its time to live (at most 75 minutes, whatever the sender
// asks). It tells when a record is due its refresh queries, at 80, 85, 90 and 95 % of its
// lifetime (its owner sends each within the next 2 %), removes records when they expire, one
// second after a goodbye (TTL 0) or after a failed reconfirmation, and flushes older records of
// a unique record set (the cache-flush bit; never shared records such as the PTR records of a
// service type, whatever bit a sender sets). It holds at most `ceiling` records, and at most 64
// records of one unique record set, so a flood of adverts cannot grow it without bound: when
// full, a new record takes the place of the record nearest to expiry, never of one that came in
// the same message: first among records nobody asks about, then among the PTR records of the
// service types browsed (where a flood of made-up names lands), then among the records asked about
// by name and the records of advertised instances (the SRV and TXT records of an instance whose PTR
// record is held, the PTR record of an instance whose SRV or TXT record is held, the addresses of a
// host an SRV record held names), and last among the PTR records of instances that resolved (the
// devices a browse lists), so that made-up names that never resolve go before the records a device
// needs to be resolved and listed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dnssd/dns_message.h"

struct MdnsCachedRecord {
    uint64_t id = 0;   // the cache's, for at() and awaitsRefresh()
    DnsRecord record;  // ttl as last received; cacheFlush not kept
    uint32_t interfaceIndex = 0;
    int64_t received = 0;     // microseconds of the querier's clock
    int64_t expires = 0;      // removal time
    int64_t nextRefresh = 0;  // next refresh query, INT64_MAX when none is left
    int refreshStage = 0;     // refresh queries already asked for (0 to 4)
    int64_t reconfirmBy = 0;  // removal unless seen again before then; 0 when not reconfirming
    // A PTR record whose instance was resolved: the owner's mark of when it last was (marks
    // grow with time); 0 when never.
    uint64_t resolvedMark = 0;
    // Its lifetime ran out and its owner held it past it (runDue's hold): since when; 0 when not
    // held. A held record is never listed as a known answer and is asked no refresh query.
    int64_t heldSince = 0;
};

class MdnsCache {
public:
    // Called for every record that leaves the cache, and for every record due a refresh query.
    using Visitor = std::function<void(const MdnsCachedRecord&)>;
    // Asked for a record whose lifetime ran out (not a goodbye's end, a cache-flush's or a
    // reconfirmation's), and again for a held one when its hold ends: until when it is held past
    // its lifetime; a time not after now removes it.
    using Hold = std::function<int64_t(const MdnsCachedRecord&)>;

    // Whether an operation asks about a record (its owner decides); such records leave last
    // when room is made.
    using Interest = std::function<bool(const MdnsCachedRecord&)>;

    // The longest time to live a record keeps (RFC 6762 §10: 75 minutes).
    static constexpr uint32_t kLongestTtl = 4500;

    explicit MdnsCache(std::size_t ceiling, Interest interest = nullptr)
        : ceiling_(ceiling), interest_(std::move(interest)) {}

    // The key of a name and type: the lowered wire name followed by the type.
    static std::string keyOf(std::string_view wireName, uint16_t type);

    // Reannounced: a held PTR record of a service type received again at least a second after
    // it was last received (announced again: worth another try to a browse that does not list
    // its instance). Confirmed: a held record being reconfirmed (reconfirm) received again: its
    // owner answered for it.
    enum class Stored { Added, Refreshed, Reannounced, Confirmed, Ignored, Full };
    // Stores a record received at `now` on an interface. A goodbye for a held record makes it
    // expire a second later; a goodbye for a record not held is ignored. A record that makes
    // room for a new one is passed to evicted().
    Stored store(const DnsRecord& record, uint32_t interfaceIndex, int64_t now,
                 const Visitor& evicted);

    // The records held under a key, in arrival order (null when none).
    const std::set<uint64_t>* find(const std::string& key) const;
    // The record held with this name, type, class and data on an interface (null when none).
    const MdnsCachedRecord* held(const DnsRecord& record, uint32_t interfaceIndex) const;
    const MdnsCachedRecord& at(uint64_t id) const { return records_.at(id); }

    // Marks the records of a key (on one interface, 0 for all; only the one of this class with
    // this data when rdata is given) for removal at `by` unless they are received again first.
    // A record already marked keeps the later of its removal times: a reconfirmation asked for
    // later gets its whole wait. Returns the ids of the records marked.
    std::vector<uint64_t> reconfirm(const std::string& key, uint32_t interfaceIndex, uint16_t klass,
                                    const std::string* rdata, int64_t by);
    // Whether the record is held and marked by reconfirm, not received again since.
    bool awaitsConfirmation(uint64_t id) const;
    // Whether the record is held and was due a refresh query, not received again since.
    bool awaitsRefresh(uint64_t id) const;

    // Marks the PTR record under a key with this data (the instance's name) on an interface as
    // one whose instance resolved, at `mark` (above 0); it then leaves last when room is made.
    void markResolved(const std::string& key, uint32_t interfaceIndex, const std::string& rdata,
                      uint64_t mark);

    // Runs the time events due at `now`: refresh() for each record due a refresh query, then
    // removes each expired record that hold() (when given) does not hold, calling removed() for
    // it.
    void runDue(int64_t now, const Visitor& refresh, const Visitor& removed,
                const Hold& hold = nullptr);
    // The records held past their lifetime on an interface.
    std::vector<uint64_t> heldOn(uint32_t interfaceIndex) const;

    // The time of the next event, INT64_MAX when none.
    int64_t nextDeadline();

    std::size_t size() const { return records_.size(); }
    std::size_t refused() const { return refused_; }
    std::size_t evicted() const { return evicted_; }
    // Shared records (RFC 6762 §10.2) have many owners; a cache-flush bit on them is ignored.
    // DNS-SD's PTR records of a service type are the shared records the querier sees.
    static bool isShared(const DnsRecord& record);
    // True when the remaining lifetime is more than half the received TTL (RFC 6762 §7.1).
    static bool isFresh(const MdnsCachedRecord& record, int64_t now);
    // When the refresh query last due for the record (one passed to runDue's refresh()) became
    // due: 80, 85, 90 or 95 % of its lifetime.
    static int64_t refreshOpened(const MdnsCachedRecord& record);
    // When its first refresh query became due (80 % of its lifetime), and when its lifetime ends.
    static int64_t refreshesBegan(const MdnsCachedRecord& record);
    static int64_t lifetimeEnds(const MdnsCachedRecord& record);

private:
    struct Event {
        int64_t when;
        uint64_t id;
        bool operator>(const Event& other) const { return when > other.when; }
    };

    struct Bucket;
    // The order in which room is made, first to last.
    enum Rank { kUnwanted, kBrowsed, kWanted, kResolved, kRanks };
    Rank rankOf(const MdnsCachedRecord& record) const;
    bool isInstanceData(const MdnsCachedRecord& record) const;
    void countTarget(const DnsRecord& record, int change);

    void schedule(uint64_t id);
    void erase(uint64_t id);
    void noteExpiry(uint64_t id);
    void flush(Bucket& bucket, const DnsRecord& record, uint32_t interfaceIndex, int64_t now);
    bool makeRoom(int64_t now, const Visitor& evicted);
    static int64_t nextEvent(const MdnsCachedRecord& record);
    static int64_t refreshTime(const MdnsCachedRecord& record);

    std::size_t ceiling_;
    Interest interest_;
    std::size_t refused_ = 0;
    std::size_t evicted_ = 0;
    uint64_t nextId_ = 1;
    // The records of one name and type: in arrival order (ids grow with arrival), and by
    // interface and data. A service type's PTR records may be tens of thousands under one key,
    // so neither is ever walked to find one record.
    struct Bucket {
        std::set<uint64_t> ids;
        std::unordered_map<std::string, uint64_t> byData;
    };
    static std::string dataKey(uint32_t interfaceIndex, uint16_t klass, const std::string& rdata);

    std::unordered_map<uint64_t, MdnsCachedRecord> records_;
    std::unordered_map<std::string, Bucket> byKey_;
    // The lowered host names the SRV records held point at, with the number of such records.
    std::unordered_map<std::string, std::size_t> srvTargets_;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
    // Expiry times by the rank records had when noted (entries of records whose expiry changed
    // since are stale; a record whose rank rose since moves up when it is met).
    std::priority_queue<Event, std::vector<Event>, std::greater<>> byExpiry_[kRanks];
};
