#include "platform/dnssd/mdns_cache.h"

#include <algorithm>
#include <climits>

#include "platform/dnssd/dns_name.h"

namespace {

constexpr int64_t kSecond = 1000000;

}  // namespace

std::string MdnsCache::keyOf(std::string_view wireName, uint16_t type) {
    std::string key = dnsNameKey(wireName);
    key.push_back(static_cast<char>(type >> 8));
    key.push_back(static_cast<char>(type & 0xFF));
    return key;
}

bool MdnsCache::isFresh(const MdnsCachedRecord& record, int64_t now) {
    return record.reconfirmBy == 0 && record.record.ttl > 0 &&
           (record.expires - now) * 2 > static_cast<int64_t>(record.record.ttl) * kSecond;
}

int64_t MdnsCache::refreshTime(const MdnsCachedRecord& record) {
    if (record.refreshStage >= 4 || record.record.ttl == 0) return INT64_MAX;
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // 80, 85, 90 or 95 % of the lifetime plus 0 to 2 % at random (in hundredths of a percent).
    const int64_t permyriad = 8000 + 500 * record.refreshStage + random_ % 201;
    return record.received + static_cast<int64_t>(record.record.ttl) * kSecond / 10000 * permyriad;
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

MdnsCache::Stored MdnsCache::store(const DnsRecord& record, uint32_t interfaceIndex, int64_t now) {
    const std::string key = keyOf(record.name, record.type);
    Bucket& bucket = byKey_[key];
    if (record.cacheFlush && record.ttl > 0) {
        // A unique record set was announced anew: what it does not repeat goes in a second.
        for (const uint64_t id : bucket.ids) {
            MdnsCachedRecord& entry = records_.at(id);
            if (entry.interfaceIndex == interfaceIndex && entry.record.klass == record.klass &&
                entry.record.rdata != record.rdata && entry.received < now - kSecond &&
                entry.expires > now + kSecond) {
                entry.expires = now + kSecond;
                entry.nextRefresh = INT64_MAX;
                schedule(id);
            }
        }
    }
    std::string data = dataKey(interfaceIndex, record.klass, record.rdata);
    const auto held = bucket.byData.find(data);
    if (held != bucket.byData.end()) {
        MdnsCachedRecord& entry = records_.at(held->second);
        if (record.ttl == 0) {
            entry.expires = std::min(entry.expires, now + kSecond);
            entry.nextRefresh = INT64_MAX;
            entry.record.ttl = 0;
        } else {
            entry.record.ttl = record.ttl;
            entry.record.name = record.name;
            entry.received = now;
            entry.expires = now + static_cast<int64_t>(record.ttl) * kSecond;
            entry.refreshStage = 0;
            entry.reconfirmBy = 0;
            entry.nextRefresh = refreshTime(entry);
        }
        schedule(held->second);
        return record.ttl == 0 ? Stored::Ignored : Stored::Refreshed;
    }
    if (record.ttl == 0 || records_.size() >= ceiling_) {
        if (bucket.ids.empty()) byKey_.erase(key);
        if (record.ttl == 0) return Stored::Ignored;
        ++refused_;
        return Stored::Full;
    }
    const uint64_t id = nextId_++;
    MdnsCachedRecord& entry = records_[id];
    entry.record = record;
    entry.record.cacheFlush = false;
    entry.interfaceIndex = interfaceIndex;
    entry.received = now;
    entry.expires = now + static_cast<int64_t>(record.ttl) * kSecond;
    entry.nextRefresh = refreshTime(entry);
    bucket.ids.push_back(id);
    bucket.byData.emplace(std::move(data), id);
    schedule(id);
    return Stored::Added;
}

const std::vector<uint64_t>* MdnsCache::find(const std::string& key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &found->second.ids;
}

std::size_t MdnsCache::reconfirm(const std::string& key, uint32_t interfaceIndex,
                                 const std::string* rdata, int64_t by) {
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return 0;
    std::size_t marked = 0;
    for (const uint64_t id : found->second.ids) {
        MdnsCachedRecord& entry = records_.at(id);
        if (interfaceIndex != 0 && entry.interfaceIndex != interfaceIndex) continue;
        if (rdata != nullptr && entry.record.rdata != *rdata) continue;
        if (entry.reconfirmBy == 0 || entry.reconfirmBy > by) entry.reconfirmBy = by;
        schedule(id);
        ++marked;
    }
    return marked;
}

void MdnsCache::erase(uint64_t id) {
    const auto found = records_.find(id);
    const std::string key = keyOf(found->second.record.name, found->second.record.type);
    Bucket& bucket = byKey_[key];
    bucket.ids.erase(std::find(bucket.ids.begin(), bucket.ids.end(), id));
    bucket.byData.erase(dataKey(found->second.interfaceIndex, found->second.record.klass,
                                found->second.record.rdata));
    if (bucket.ids.empty()) byKey_.erase(key);
    records_.erase(found);
}

void MdnsCache::runDue(int64_t now, const Visitor& refresh, const Visitor& removed) {
    while (!events_.empty() && events_.top().when <= now) {
        const Event event = events_.top();
        events_.pop();
        const auto found = records_.find(event.id);
        // Events of records gone or rescheduled since are stale.
        if (found == records_.end() || nextEvent(found->second) != event.when) continue;
        MdnsCachedRecord& entry = found->second;
        if (entry.expires <= now || (entry.reconfirmBy != 0 && entry.reconfirmBy <= now)) {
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

int64_t MdnsCache::nextDeadline() {
    while (!events_.empty()) {
        const Event& event = events_.top();
        const auto found = records_.find(event.id);
        if (found != records_.end() && nextEvent(found->second) == event.when) return event.when;
        events_.pop();
    }
    return INT64_MAX;
}
