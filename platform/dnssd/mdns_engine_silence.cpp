// The querier's judgement of a silent network: whether a record whose lifetime ran out left with
// its owner, or only the network went quiet (see MdnsEngine::Silence).

#include <algorithm>
#include <climits>

#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/mdns_engine.h"

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
// How long the other hosts' answers to a check are awaited: a responder answers a question about
// its own address at once, within a few hundred milliseconds on a busy link.
constexpr int64_t kSilenceCheckWait = kMicrosecondsPerSecond;
// While the network is silent, how often the other hosts are asked again (one packet).
constexpr int64_t kSilentRecheck = 10 * kMicrosecondsPerSecond;
// How long a held record waits before its hold is looked at again while the network is silent.
constexpr int64_t kSilentHold = 60 * kMicrosecondsPerSecond;
// A record is held past its lifetime for at most the longest lifetime the cache grants.
constexpr int64_t kLongestHold = int64_t{MdnsCache::kLongestTtl} * kMicrosecondsPerSecond;
// The other hosts a check asks about: enough that one lost answer does not make a silence.
constexpr std::size_t kOthersAsked = 4;

// The host whose silence a record's leaving would tell: an address record's own name, an SRV
// record's target, another record's own name (lowered).
std::string hostOf(const DnsRecord& record) {
    if (record.type == kDnsTypeSrv && record.rdata.size() > 6)
        return dnsNameKey(record.rdata.substr(6));
    return dnsNameKey(record.name);
}

}  // namespace

int64_t MdnsEngine::holdThroughSilence(const MdnsCachedRecord& record, int64_t now) {
    if (!wanted(record) || now >= MdnsCache::lifetimeEnds(record) + kLongestHold) return 0;
    // An interface no query goes out on asks nobody: its silence says nothing.
    if (std::find(settings_.interfaces.begin(), settings_.interfaces.end(),
                  record.interfaceIndex) == settings_.interfaces.end())
        return 0;
    Silence& silence = silences_[record.interfaceIndex];
    if (silence.silent) return now + kSilentHold;
    // Held through a silence that ended since: its reconfirmation decides.
    if (record.heldSince != 0) return record.reconfirmBy;
    // Something asked about was answered there while its refresh queries went unanswered: the
    // network carries answers, its owner gave none.
    if (silence.lastAnswered >= MdnsCache::refreshesBegan(record)) return 0;
    if (silence.checkSince == 0) {
        if (!chooseOthers(silence, record)) return 0;
        silence.checkSince = now;
        silence.checkSent = false;
    }
    return silence.checkSince + kSilenceCheckWait;
}

bool MdnsEngine::chooseOthers(Silence& silence, const MdnsCachedRecord& record) {
    const std::string leaving = hostOf(record.record);
    silence.others.clear();
    for (const auto& [key, question] : questions_) {
        if (silence.others.size() == kOthersAsked) break;
        if (question.type != kDnsTypeA ||
            (question.interfaceIndex != 0 && question.interfaceIndex != record.interfaceIndex) ||
            dnsNameKey(question.name) == leaving)
            continue;
        const auto* ids = cache_.find(MdnsCache::keyOf(question.name, kDnsTypeA));
        if (ids == nullptr || std::none_of(ids->begin(), ids->end(), [&](uint64_t id) {
                return cache_.at(id).interfaceIndex == record.interfaceIndex;
            }))
            continue;
        silence.others.emplace_back(question.name, kDnsTypeA);
    }
    return !silence.others.empty();
}

void MdnsEngine::decideSilenceChecks(int64_t now) {
    for (auto& [index, silence] : silences_) {
        if (silence.checkSince == 0 || now < silence.checkSince + kSilenceCheckWait) continue;
        silence.silent = silence.lastAnswered < silence.checkSince;
        silence.nextAsk = now + kSilentRecheck;
        silence.checkSince = 0;
    }
}

void MdnsEngine::askAboutSilence(int64_t now, std::vector<MdnsPacket>& out) {
    for (auto& [index, silence] : silences_) {
        const bool checkDue = silence.checkSince != 0 && !silence.checkSent;
        const bool askAgain = silence.silent && silence.nextAsk <= now;
        if (!checkDue && !askAgain) continue;
        buildQueries(index, silence.others, now, out, false);
        silence.checkSent = true;
        if (askAgain) silence.nextAsk = now + kSilentRecheck;
    }
}

void MdnsEngine::heardOn(uint32_t interfaceIndex, int64_t now) {
    Silence& silence = silences_[interfaceIndex];
    silence.lastAnswered = now;
    if (!silence.silent) return;
    silence.silent = false;
    // Whoever still holds a record held through the silence answers for it now; the others left
    // meanwhile.
    for (const uint64_t id : cache_.heldOn(interfaceIndex)) {
        const MdnsCachedRecord& held = cache_.at(id);
        const DnsRecord record = held.record;
        reconfirm(interfaceIndex, record.name, record.type, record.klass, &record.rdata, now);
    }
}

int64_t MdnsEngine::nextSilenceEvent() const {
    int64_t next = INT64_MAX;
    for (const auto& [index, silence] : silences_) {
        if (silence.checkSince != 0) {
            next = std::min(next, silence.checkSent ? silence.checkSince + kSilenceCheckWait
                                                    : silence.checkSince);
        }
        if (silence.silent) next = std::min(next, silence.nextAsk);
    }
    return next;
}
