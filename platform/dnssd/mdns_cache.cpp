#include "platform/dnssd/mdns_cache.h"

#include <algorithm>
#include <climits>

#include "platform/dnssd/dns_name.h"

namespace {

constexpr int64_t kSecond = 1000000;
// A unique record set belongs to one host, which has a few addresses, one SRV and one TXT
// record per name; a larger set comes from a broken or hostile sender. The bound also bounds
// what a cache-flush looks at.
constexpr std::size_t kLargestUniqueSet = 64;
// Records of the message being stored that making room passes over before it gives up.
constexpr std::size_t kMostPassedOver = 64;

}  // namespace

std::string MdnsCache::keyOf(std::string_view wireName, uint16_t type) {
    std::string key = dnsNameKey(wireName);
    key.push_back(static_cast<char>(type >> 8));
    key.push_back(static_cast<char>(type & 0xFF));
    return key;
}

bool MdnsCache::isFresh(const MdnsCachedRecord& record, int64_t now) {
    return record.reconfirmBy == 0 && record.heldSince == 0 && record.record.ttl > 0 &&
           (record.expires - now) * 2 > static_cast<int64_t>(record.record.ttl) * kSecond;
}

namespace {

// The point of the record's lifetime, in hundredths of a percent.
int64_t lifetimeAt(const MdnsCachedRecord& record, int64_t permyriad) {
    return record.received + static_cast<int64_t>(record.record.ttl) * kSecond / 10000 * permyriad;
}

}  // namespace

int64_t MdnsCache::refreshTime(const MdnsCachedRecord& record) {
    if (record.refreshStage >= 4 || record.record.ttl == 0) return INT64_MAX;
    return lifetimeAt(record, 8000 + 500 * record.refreshStage);  // 80, 85, 90 or 95 %
}

int64_t MdnsCache::refreshOpened(const MdnsCachedRecord& record) {
    return lifetimeAt(record, 8000 + 500 * (std::max(record.refreshStage, 1) - 1));
}

int64_t MdnsCache::refreshesBegan(const MdnsCachedRecord& record) {
    return lifetimeAt(record, 8000);
}

int64_t MdnsCache::lifetimeEnds(const MdnsCachedRecord& record) {
    return lifetimeAt(record, 10000);
}

int64_t MdnsCache::nextEvent(const MdnsCachedRecord& record) {
    int64_t when = std::min(record.expires, record.nextRefresh);
    if (record.reconfirmBy != 0) when = std::min(when, record.reconfirmBy);
    return when;
}

void MdnsCache::schedule(uint64_t id) {
    events_.push({nextEvent(records_.at(id)), id});
}

std::string MdnsCache::dataKey(uint32_t interfaceIndex, uint16_t klass, const std::string& rdata) {
    std::string key(reinterpret_cast<const char*>(&interfaceIndex), sizeof interfaceIndex);
    key.append(reinterpret_cast<const char*>(&klass), sizeof klass);
    return key + rdata;
}

bool MdnsCache::isShared(const DnsRecord& record) {
    // DNS-SD's names have an underscore label ("_netaudio-arc._udp.local", subtypes,
    // "_services._dns-sd._udp.local", "b._dns-sd._udp.local"); a reverse-mapping PTR record
    // ("5.1.168.192.in-addr.arpa") is unique.
    if (record.type != kDnsTypePtr) return false;
    for (std::size_t at = 0; at < record.name.size() && record.name[at] != '\0';
         at += static_cast<unsigned char>(record.name[at]) + 1u) {
        if (at + 1 < record.name.size() && record.name[at + 1] == '_') return true;
    }
    return false;
}

MdnsCache::Rank MdnsCache::rankOf(const MdnsCachedRecord& record) const {
    if (record.resolvedMark != 0) return kResolved;
    const bool asked = interest_ && interest_(record);
    // The PTR records of a browsed service type are many under a flood; the records asked
    // about by their own name and those of an advertised instance are few and resolve it.
    if ((asked && !isShared(record.record)) || isInstanceData(record)) return kWanted;
    return asked ? kBrowsed : kUnwanted;
}

bool MdnsCache::isInstanceData(const MdnsCachedRecord& held) const {
    const DnsRecord& record = held.record;
    // A PTR record of a service type whose instance's SRV or TXT record is held: a device's
    // advert (a made-up name comes without them).
    if (record.type == kDnsTypePtr) {
        return isShared(record) && (byKey_.count(keyOf(record.rdata, kDnsTypeSrv)) != 0 ||
                                    byKey_.count(keyOf(record.rdata, kDnsTypeTxt)) != 0);
    }
    if (record.type == kDnsTypeA || record.type == kDnsTypeAaaa)
        return srvTargets_.count(dnsNameKey(record.name)) != 0;
    if ((record.type != kDnsTypeSrv && record.type != kDnsTypeTxt) || record.name.empty())
        return false;
    // The instance's PTR record: under the name less its first label, with the name as data.
    const std::size_t first = static_cast<unsigned char>(record.name[0]) + 1u;
    if (first >= record.name.size()) return false;
    const auto found = byKey_.find(keyOf(std::string_view(record.name).substr(first), kDnsTypePtr));
    return found != byKey_.end() &&
           found->second.byData.count(dataKey(held.interfaceIndex, kDnsClassIn, record.name)) != 0;
}

void MdnsCache::countTarget(const DnsRecord& record, int change) {
    // SRV data: priority, weight and port (six bytes), then the target host.
    if (record.type != kDnsTypeSrv || record.rdata.size() < 7) return;
    const std::string target = dnsNameKey(std::string_view(record.rdata).substr(6));
    if (change > 0) {
        ++srvTargets_[target];
        return;
    }
    const auto found = srvTargets_.find(target);
    if (found != srvTargets_.end() && --found->second == 0) srvTargets_.erase(found);
}

void MdnsCache::noteExpiry(uint64_t id) {
    const MdnsCachedRecord& entry = records_.at(id);
    byExpiry_[rankOf(entry)].push({entry.expires, id});
    std::size_t noted = 0;
    for (const auto& queue : byExpiry_)
        noted += queue.size();
    if (noted <= 4 * records_.size() + 64) return;
    for (auto& queue : byExpiry_)
        queue = {};
    for (const auto& [held, other] : records_)
        byExpiry_[rankOf(other)].push({other.expires, held});
}

void MdnsCache::flush(Bucket& bucket, const DnsRecord& record, uint32_t interfaceIndex,
                      int64_t now) {
    // A unique record set was announced anew: what it does not repeat, received more than a
    // second ago, goes in a second (RFC 6762 §10.2).
    for (const uint64_t id : bucket.ids) {
        MdnsCachedRecord& entry = records_.at(id);
        if (entry.interfaceIndex == interfaceIndex && entry.record.klass == record.klass &&
            entry.record.rdata != record.rdata && entry.received < now - kSecond &&
            entry.expires > now + kSecond) {
            entry.expires = now + kSecond;
            entry.nextRefresh = INT64_MAX;
            entry.heldSince = 0;  // replaced: no longer held through a silence
            schedule(id);
            noteExpiry(id);
        }
    }
}

bool MdnsCache::makeRoom(int64_t now, const Visitor& evicted) {
    // Records of the message being stored stay: a device's own records must not push each
    // other out. Passing over a few of them is enough; past that the new record is refused,
    // so a message of many short-lived records costs no more than that per record.
    std::vector<std::pair<Rank, Event>> kept;
    bool made = false;
    for (int rank = kUnwanted; rank < kRanks && !made; ++rank) {
        auto& queue = byExpiry_[rank];
        while (!made && !queue.empty() && kept.size() < kMostPassedOver) {
            const Event next = queue.top();
            queue.pop();
            const auto found = records_.find(next.id);
            if (found == records_.end() || found->second.expires != next.when) continue;  // stale
            const Rank current = rankOf(found->second);
            if (current > rank) {
                byExpiry_[current].push(next);  // asked about or resolved since it was noted
                continue;
            }
            if (found->second.received == now) {
                kept.emplace_back(current, next);
                continue;
            }
            const MdnsCachedRecord gone = found->second;
            erase(next.id);
            ++evicted_;
            evicted(gone);
            made = true;
        }
    }
    for (const auto& [rank, event] : kept)
        byExpiry_[rank].push(event);
    return made;
}

MdnsCache::Stored MdnsCache::store(const DnsRecord& record, uint32_t interfaceIndex, int64_t now,
                                   const Visitor& evicted) {
    const std::string key = keyOf(record.name, record.type);
    const uint32_t ttl = std::min(record.ttl, kLongestTtl);
    std::string data = dataKey(interfaceIndex, record.klass, record.rdata);
    {
        Bucket& bucket = byKey_[key];
        if (record.cacheFlush && ttl > 0 && !isShared(record))
            flush(bucket, record, interfaceIndex, now);
        const auto held = bucket.byData.find(data);
        if (held != bucket.byData.end()) {
            bool reannounced = false;
            const uint64_t id = held->second;
            MdnsCachedRecord& entry = records_.at(id);
            const bool confirmed = entry.reconfirmBy != 0;
            if (ttl == 0) {
                entry.expires = std::min(entry.expires, now + kSecond);
                entry.nextRefresh = INT64_MAX;
                entry.record.ttl = 0;
            } else {
                reannounced = isShared(record) && entry.received <= now - kSecond;
                entry.record.ttl = ttl;
                entry.record.name = record.name;
                entry.received = now;
                entry.expires = now + static_cast<int64_t>(ttl) * kSecond;
                entry.refreshStage = 0;
                entry.reconfirmBy = 0;
                entry.heldSince = 0;
                entry.nextRefresh = refreshTime(entry);
            }
            schedule(id);
            noteExpiry(id);
            if (ttl == 0) return Stored::Ignored;
            if (reannounced) return Stored::Reannounced;
            return confirmed ? Stored::Confirmed : Stored::Refreshed;
        }
        if (ttl == 0 || (!isShared(record) && bucket.ids.size() >= kLargestUniqueSet)) {
            if (bucket.ids.empty()) byKey_.erase(key);
            if (ttl == 0) return Stored::Ignored;
            ++refused_;
            return Stored::Full;
        }
        if (bucket.ids.empty()) byKey_.erase(key);
    }
    // Making room may empty and drop any bucket, so the record's own is looked up after it.
    if (records_.size() >= ceiling_ && !makeRoom(now, evicted)) {
        ++refused_;
        return Stored::Full;
    }
    const uint64_t id = nextId_++;
    MdnsCachedRecord& entry = records_[id];
    entry.id = id;
    entry.record = record;
    entry.record.ttl = ttl;
    entry.record.cacheFlush = false;
    entry.interfaceIndex = interfaceIndex;
    entry.received = now;
    entry.expires = now + static_cast<int64_t>(ttl) * kSecond;
    entry.nextRefresh = refreshTime(entry);
    Bucket& bucket = byKey_[key];
    bucket.ids.insert(bucket.ids.end(), id);
    bucket.byData.emplace(std::move(data), id);
    countTarget(entry.record, 1);
    schedule(id);
    noteExpiry(id);
    return Stored::Added;
}

const std::set<uint64_t>* MdnsCache::find(const std::string& key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &found->second.ids;
}

const MdnsCachedRecord* MdnsCache::held(const DnsRecord& record, uint32_t interfaceIndex) const {
    const auto found = byKey_.find(keyOf(record.name, record.type));
    if (found == byKey_.end()) return nullptr;
    const auto held =
        found->second.byData.find(dataKey(interfaceIndex, record.klass, record.rdata));
    return held == found->second.byData.end() ? nullptr : &records_.at(held->second);
}

std::vector<uint64_t> MdnsCache::reconfirm(const std::string& key, uint32_t interfaceIndex,
                                           uint16_t klass, const std::string* rdata, int64_t by) {
    std::vector<uint64_t> marked;
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return marked;
    const auto mark = [&](uint64_t id) {
        MdnsCachedRecord& entry = records_.at(id);
        if (entry.reconfirmBy < by) {
            entry.reconfirmBy = by;
            schedule(id);
        }
        marked.push_back(id);
    };
    if (interfaceIndex != 0 && rdata != nullptr) {
        const auto held = found->second.byData.find(dataKey(interfaceIndex, klass, *rdata));
        if (held != found->second.byData.end()) mark(held->second);
        return marked;
    }
    for (const uint64_t id : found->second.ids) {
        const MdnsCachedRecord& entry = records_.at(id);
        if (interfaceIndex != 0 && entry.interfaceIndex != interfaceIndex) continue;
        if (rdata != nullptr && (entry.record.rdata != *rdata || entry.record.klass != klass))
            continue;
        mark(id);
    }
    return marked;
}

bool MdnsCache::awaitsConfirmation(uint64_t id) const {
    const auto found = records_.find(id);
    return found != records_.end() && found->second.reconfirmBy != 0;
}

bool MdnsCache::awaitsRefresh(uint64_t id) const {
    const auto found = records_.find(id);
    return found != records_.end() && found->second.refreshStage > 0 &&
           found->second.record.ttl > 0;
}

void MdnsCache::markResolved(const std::string& key, uint32_t interfaceIndex,
                             const std::string& rdata, uint64_t mark) {
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return;
    const auto held = found->second.byData.find(dataKey(interfaceIndex, kDnsClassIn, rdata));
    if (held == found->second.byData.end()) return;
    records_.at(held->second).resolvedMark = mark;
}

void MdnsCache::erase(uint64_t id) {
    const auto found = records_.find(id);
    const std::string key = keyOf(found->second.record.name, found->second.record.type);
    Bucket& bucket = byKey_[key];
    bucket.ids.erase(id);
    bucket.byData.erase(dataKey(found->second.interfaceIndex, found->second.record.klass,
                                found->second.record.rdata));
    if (bucket.ids.empty()) byKey_.erase(key);
    countTarget(found->second.record, -1);
    records_.erase(found);
}

void MdnsCache::runDue(int64_t now, const Visitor& refresh, const Visitor& removed,
                       const Hold& hold) {
    while (!events_.empty() && events_.top().when <= now) {
        const Event event = events_.top();
        events_.pop();
        const auto found = records_.find(event.id);
        // Events of records gone or rescheduled since are stale.
        if (found == records_.end() || nextEvent(found->second) != event.when) continue;
        MdnsCachedRecord& entry = found->second;
        const bool unconfirmed = entry.reconfirmBy != 0 && entry.reconfirmBy <= now;
        if (entry.expires <= now || unconfirmed) {
            // Its lifetime ran out (or a hold of it ended), not a goodbye's second, a flush's or a
            // reconfirmation: its owner may hold it.
            const bool ranOut = entry.record.ttl > 0 &&
                                (entry.heldSince != 0 || entry.expires == lifetimeEnds(entry));
            if (!unconfirmed && ranOut && hold) {
                const int64_t until = hold(entry);
                if (until > now) {
                    if (entry.heldSince == 0) entry.heldSince = now;
                    entry.expires = until;
                    entry.nextRefresh = INT64_MAX;
                    schedule(event.id);
                    noteExpiry(event.id);
                    continue;
                }
            }
            const MdnsCachedRecord gone = entry;
            erase(event.id);
            removed(gone);
            continue;
        }
        if (entry.nextRefresh <= now) {
            ++entry.refreshStage;
            entry.nextRefresh = refreshTime(entry);
            refresh(entry);
        }
        schedule(event.id);
    }
    // Stale events pile up as records are refreshed; rebuild the queue when they dominate.
    if (events_.size() > 4 * records_.size() + 64) {
        events_ = {};
        for (const auto& item : records_)
            schedule(item.first);
    }
}

std::vector<uint64_t> MdnsCache::heldOn(uint32_t interfaceIndex) const {
    std::vector<uint64_t> held;
    for (const auto& [id, entry] : records_) {
        if (entry.heldSince != 0 && entry.interfaceIndex == interfaceIndex) held.push_back(id);
    }
    return held;
}

int64_t MdnsCache::nextDeadline() {
    while (!events_.empty()) {
        const Event& event = events_.top();
        const auto found = records_.find(event.id);
        if (found != records_.end() && nextEvent(found->second) == event.when) return event.when;
        events_.pop();
    }
    return INT64_MAX;
}
