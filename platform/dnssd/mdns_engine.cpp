#include "platform/dnssd/mdns_engine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>

#include "platform/dnssd/dns_name.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kLongestInterval = 3600 * kSecond;  // RFC 6762 §5.2: at most 60 minutes
// The longest interval of a question a record of which left the cache, until it is answered: a
// host whose address went (its answers lost) is looked for again within a minute.
constexpr int64_t kLongestIntervalAfterLoss = 60 * kSecond;
// A reconfirmation's queries, in percent of the wait after it began: early and close together,
// so that with a query or its answer lost the next one follows soon, and the last with time left
// for its answer.
constexpr int64_t kReconfirmQueries[] = {0, 10, 20, 40, 60, 80};

std::string questionKey(const std::string& name, uint16_t type, uint32_t interfaceIndex) {
    std::string key = MdnsCache::keyOf(name, type);
    key.append(reinterpret_cast<const char*>(&interfaceIndex), sizeof interfaceIndex);
    return key;
}

// Splits a wire name after `labels` labels; the second part keeps the final zero.
std::pair<std::string, std::string> splitAfter(const std::string& wire, int labels) {
    std::size_t i = 0;
    for (int n = 0; n < labels && i < wire.size() && wire[i] != '\0'; ++n) {
        i += static_cast<unsigned char>(wire[i]) + 1u;
    }
    i = std::min(i, wire.size());
    std::string head = wire.substr(0, i);
    head.push_back('\0');
    return {head, wire.substr(i)};
}

std::vector<uint16_t> askedTypes(const MdnsOperation& operation) {
    switch (operation.kind) {
        case MdnsOperationKind::Browse:
            return {kDnsTypePtr};
        case MdnsOperationKind::Resolve:
            return {kDnsTypeSrv, kDnsTypeTxt};
        case MdnsOperationKind::AddrInfo:
            return {kDnsTypeA};
        case MdnsOperationKind::QueryRecord:
            return {operation.type};
    }
    return {};
}

}  // namespace

MdnsEngine::MdnsEngine(Settings settings)
    : settings_(std::move(settings)),
      cache_(settings_.cacheCeiling,
             [this](const MdnsCachedRecord& record) { return wanted(record); }) {}

void MdnsEngine::start(MdnsOperation* operation, int64_t now) {
    operation->startMark = ++marks_;
    operations_.emplace(dnsNameKey(operation->name), operation);
    for (const uint16_t type : askedTypes(*operation)) {
        addQuestion(operation->name, type, operation->interfaceIndex, now);
        if (const auto* ids = cache_.find(MdnsCache::keyOf(operation->name, type))) {
            const std::vector<uint64_t> held(ids->begin(), ids->end());
            for (const uint64_t id : held)
                reportTo(operation, cache_.at(id), true);
        }
    }
}

void MdnsEngine::stop(MdnsOperation* operation) {
    const auto range = operations_.equal_range(dnsNameKey(operation->name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == operation) {
            operations_.erase(it);
            break;
        }
    }
    for (const uint16_t type : askedTypes(*operation)) {
        dropQuestion(operation->name, type, operation->interfaceIndex);
    }
}

bool MdnsEngine::answeredFresh(const std::string& name, uint16_t type, uint32_t interfaceIndex,
                               int64_t now) const {
    const auto* ids = cache_.find(MdnsCache::keyOf(name, type));
    return ids != nullptr && std::any_of(ids->begin(), ids->end(), [&](uint64_t id) {
               const MdnsCachedRecord& cached = cache_.at(id);
               return (interfaceIndex == 0 || cached.interfaceIndex == interfaceIndex) &&
                      MdnsCache::isFresh(cached, now);
           });
}

void MdnsEngine::askAgain(Question& question, int64_t now) {
    question.nextSend = std::max(now, question.lastSent + kSecond);
    question.interval = 0;
}

void MdnsEngine::addQuestion(const std::string& name, uint16_t type, uint32_t interfaceIndex,
                             int64_t now) {
    Question& question = questions_[questionKey(name, type, interfaceIndex)];
    if (question.users++ != 0) {
        // Joined by another operation: a question backed off while the cache has nothing fresh
        // to give is asked at once, as the new operation's own question would be. One whose
        // records left and that got no answer since keeps its pace after that query (RFC 6762
        // §5.2: a name that does not answer is asked ever less often), so that lookups made
        // again and again of a host that has gone do not start it over from 1 s each time.
        if (answeredFresh(name, type, interfaceIndex, now)) return;
        if (question.lost) {
            question.nextSend =
                std::min(question.nextSend, std::max(now, question.lastSent + kSecond));
        } else {
            askAgain(question, now);
        }
        return;
    }
    question.name = name;
    question.type = type;
    question.interfaceIndex = interfaceIndex;
    question.nextSend = now;
    question.interval = 0;
    // A question the cache already answers with fresh records waits one interval before it
    // is first asked (RFC 6762 §7: traffic reduction); those records then go as known answers.
    if (answeredFresh(name, type, interfaceIndex, now)) {
        question.nextSend = now + kSecond;
        question.interval = kSecond;
    }
}

void MdnsEngine::dropQuestion(const std::string& name, uint16_t type, uint32_t interfaceIndex) {
    const auto found = questions_.find(questionKey(name, type, interfaceIndex));
    if (found == questions_.end() || --found->second.users != 0) return;
    if (found->second.lost) --lostQuestions_;
    questions_.erase(found);
}

template <typename Visit>
void MdnsEngine::forQuestionsAbout(const DnsRecord& record, uint32_t interfaceIndex, Visit visit) {
    const std::string keys[] = {
        questionKey(record.name, record.type, interfaceIndex),
        questionKey(record.name, record.type, 0),
        questionKey(record.name, kDnsTypeAny, interfaceIndex),
        questionKey(record.name, kDnsTypeAny, 0),
    };
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        if (std::find(keys, keys + i, keys[i]) != keys + i) continue;  // asked once
        const auto found = questions_.find(keys[i]);
        if (found != questions_.end()) visit(found->second);
    }
}

void MdnsEngine::recordLeft(const MdnsCachedRecord& record, int64_t now) {
    // Asked again at once and paced from 1 s to a minute at most: the record may have gone only
    // because its answers were lost (a reconfirmation, a refresh), and the question's own pace may
    // have backed off to an hour.
    forQuestionsAbout(record.record, record.interfaceIndex, [&](Question& question) {
        if (!question.lost) ++lostQuestions_;
        question.lost = true;
        askAgain(question, now);
    });
}

void MdnsEngine::recordReceived(const DnsRecord& record, uint32_t interfaceIndex) {
    if (lostQuestions_ == 0) return;
    forQuestionsAbout(record, interfaceIndex, [&](Question& question) {
        if (question.lost) --lostQuestions_;
        question.lost = false;
    });
}

void MdnsEngine::planRefresh(const MdnsCachedRecord& record, int64_t now) {
    const int64_t opened = MdnsCache::refreshOpened(record);
    const int64_t window = static_cast<int64_t>(record.record.ttl) * kSecond / 50;  // 2 %
    const auto [found, made] = refreshes_.try_emplace(
        questionKey(record.record.name, record.record.type, record.interfaceIndex));
    Refresh& refresh = found->second;
    refresh.records.push_back(record.id);
    // A query planned within this record's window asks about it too: the record is not listed
    // as a known answer by then.
    if (!made && refresh.due <= opened + window) return;
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    const int64_t due =
        std::max(now, opened + static_cast<int64_t>(random_ % 1000) * window / 1000);
    if (made) {
        refresh.name = record.record.name;
        refresh.type = record.record.type;
        refresh.interfaceIndex = record.interfaceIndex;
        refresh.due = due;
    } else {
        refresh.due = std::min(refresh.due, due);
    }
}

bool MdnsEngine::wanted(const MdnsCachedRecord& record) const {
    const auto& r = record.record;
    return questions_.count(questionKey(r.name, r.type, record.interfaceIndex)) != 0 ||
           questions_.count(questionKey(r.name, r.type, 0)) != 0 ||
           questions_.count(questionKey(r.name, kDnsTypeAny, 0)) != 0;
}

void MdnsEngine::owe(MdnsOperation* operation, MdnsResult result, std::string key) {
    const auto owed = key.empty() ? operation->owedAdds.end() : operation->owedAdds.find(key);
    if (owed != operation->owedAdds.end()) {
        // A removal takes back the addition still owed; an addition still owed stands for a
        // repeated one.
        if (!result.add) {
            operation->results.erase(owed->second);
            operation->owedAdds.erase(owed);
        }
        return;
    }
    if (result.add && operation->owedAdds.size() >= settings_.resultCeiling) {
        // A reference that does not keep up with a flood must not hold the flood in memory.
        ++droppedResults_;
        return;
    }
    const bool add = result.add;
    operation->results.push_back(std::move(result));
    if (!key.empty() && add)
        operation->owedAdds[std::move(key)] = std::prev(operation->results.end());
    // The reference's reader clears its counter before it takes every result owed, so a
    // counter already set covers results added since: one write per batch, not per record.
    if (operation->wakeFd >= 0 && operation->results.size() == 1) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(operation->wakeFd, &one, sizeof one);
    }
}

void MdnsEngine::report(const MdnsCachedRecord& record, bool add) {
    const auto range = operations_.equal_range(dnsNameKey(record.record.name));
    for (auto it = range.first; it != range.second; ++it)
        reportTo(it->second, record, add);
}

void MdnsEngine::reportAgain(const MdnsCachedRecord& record) {
    const auto range = operations_.equal_range(dnsNameKey(record.record.name));
    for (auto it = range.first; it != range.second; ++it) {
        // A browse started before the instance last resolved lists it; one started after it
        // (as after a lost link) does not, nor does any while the instance never resolved.
        const MdnsOperation* operation = it->second;
        if (operation->kind == MdnsOperationKind::Browse &&
            operation->startMark > record.resolvedMark)
            reportTo(it->second, record, true);
    }
}

void MdnsEngine::reportConfirmed(const MdnsCachedRecord& record) {
    // Only the address lookups hear it: a host that answered for its address is told apart from
    // one whose address merely has not left the cache yet. A record query or a browse hears no
    // record twice.
    const auto range = operations_.equal_range(dnsNameKey(record.record.name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->kind == MdnsOperationKind::AddrInfo) reportTo(it->second, record, true);
    }
}

bool MdnsEngine::backFromGoodbye(const DnsRecord& record, uint32_t interfaceIndex) const {
    if (record.ttl == 0 || (record.type != kDnsTypeSrv && record.type != kDnsTypeTxt)) return false;
    const MdnsCachedRecord* const held = cache_.held(record, interfaceIndex);
    return held != nullptr && held->record.ttl == 0;
}

void MdnsEngine::reportBack(const DnsRecord& record, uint32_t interfaceIndex) {
    const MdnsCachedRecord* const held = cache_.held(record, interfaceIndex);
    if (held == nullptr) return;
    // Only a resolve took it as gone: the others heard of no goodbye, and hear no record twice.
    const auto range = operations_.equal_range(dnsNameKey(record.name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->kind == MdnsOperationKind::Resolve) reportTo(it->second, *held, true);
    }
}

void MdnsEngine::reportTo(MdnsOperation* operation, const MdnsCachedRecord& cached, bool add) {
    if (operation->interfaceIndex != 0 && operation->interfaceIndex != cached.interfaceIndex) {
        return;
    }
    const DnsRecord& record = cached.record;
    MdnsResult result;
    result.add = add;
    result.interfaceIndex = cached.interfaceIndex;
    switch (operation->kind) {
        case MdnsOperationKind::Browse: {
            if (record.type != kDnsTypePtr) return;
            const auto [instance, rest] = splitAfter(record.rdata, 1);
            const auto [type, domain] = splitAfter(rest, 2);
            result.name = std::string(dnsNameFirstLabel(instance));
            result.type = dnsNameToText(type);
            result.domain = dnsNameToText(domain);
            break;
        }
        case MdnsOperationKind::Resolve:
            if (record.type == kDnsTypeSrv || record.type == kDnsTypeTxt) {
                if (add) {
                    reportResolve(operation, cached.interfaceIndex);
                } else {
                    operation->resolved.erase(cached.interfaceIndex);
                }
            }
            return;
        case MdnsOperationKind::QueryRecord:
            if ((operation->type != kDnsTypeAny && operation->type != record.type) ||
                operation->klass != record.klass) {
                return;
            }
            result.name = dnsNameToText(record.name);
            result.rrtype = record.type;
            result.rrclass = record.klass;
            result.rdata = record.rdata;
            result.ttl = add ? record.ttl : 0;
            break;
        case MdnsOperationKind::AddrInfo:
            if (record.type != kDnsTypeA || record.rdata.size() != 4) return;
            result.name = dnsNameToText(record.name);
            std::memcpy(&result.address, record.rdata.data(), 4);
            result.ttl = add ? record.ttl : 0;
            break;
    }
    std::string key(reinterpret_cast<const char*>(&cached.interfaceIndex),
                    sizeof cached.interfaceIndex);
    key.push_back(static_cast<char>(record.type >> 8));
    key.push_back(static_cast<char>(record.type & 0xFF));
    key += record.rdata;
    owe(operation, std::move(result), std::move(key));
}

const MdnsCachedRecord* MdnsEngine::resolvable(const std::string& instance, uint16_t type,
                                               uint32_t interfaceIndex) const {
    const auto* ids = cache_.find(MdnsCache::keyOf(instance, type));
    if (ids == nullptr) return nullptr;
    const MdnsCachedRecord* latest = nullptr;
    for (const uint64_t id : *ids) {
        const MdnsCachedRecord& cached = cache_.at(id);
        if (cached.interfaceIndex != interfaceIndex || cached.record.ttl == 0) continue;
        if (type == kDnsTypeSrv && cached.record.rdata.size() < 7) continue;
        if (latest == nullptr || cached.received >= latest->received) latest = &cached;
    }
    return latest;
}

void MdnsEngine::reportResolve(MdnsOperation* operation, uint32_t interfaceIndex) {
    const MdnsCachedRecord* const latest[2] = {
        resolvable(operation->name, kDnsTypeSrv, interfaceIndex),
        resolvable(operation->name, kDnsTypeTxt, interfaceIndex)};
    if (latest[0] == nullptr || latest[1] == nullptr) return;
    const std::string& srv = latest[0]->record.rdata;
    const std::string& txt = latest[1]->record.rdata;
    std::string seen = std::to_string(srv.size()) + ':' + srv + txt;
    std::string& reported = operation->resolved[interfaceIndex];
    if (reported == seen) return;
    reported = std::move(seen);
    MdnsResult result;
    result.add = true;
    result.interfaceIndex = interfaceIndex;
    result.name = dnsNameToText(operation->name);
    result.type = dnsNameToText(std::string_view(srv).substr(6));
    std::memcpy(&result.port, srv.data() + 4, 2);
    result.rdata = txt;
    result.ttl = latest[0]->record.ttl;
    owe(operation, std::move(result));
    // The PTR record that advertised the instance now belongs to a device a browse can list.
    cache_.markResolved(MdnsCache::keyOf(splitAfter(operation->name, 1).second, kDnsTypePtr),
                        interfaceIndex, operation->name, ++marks_);
}

bool MdnsEngine::resolvesFromCache(const std::string& instance, uint32_t interfaceIndex) const {
    const auto reportsOn = [&](uint32_t index) {
        return resolvable(instance, kDnsTypeSrv, index) != nullptr &&
               resolvable(instance, kDnsTypeTxt, index) != nullptr;
    };
    if (interfaceIndex != 0) return reportsOn(interfaceIndex);
    // Any interface: those on which the cache holds an SRV record of the instance.
    const auto* srvs = cache_.find(MdnsCache::keyOf(instance, kDnsTypeSrv));
    return srvs != nullptr && std::any_of(srvs->begin(), srvs->end(), [&](uint64_t id) {
               return reportsOn(cache_.at(id).interfaceIndex);
           });
}

bool MdnsEngine::reconfirm(uint32_t interfaceIndex, const std::string& name, uint16_t type,
                           uint16_t klass, const std::string* rdata, int64_t now) {
    const std::vector<uint64_t> marked = cache_.reconfirm(
        MdnsCache::keyOf(name, type), interfaceIndex, klass, rdata, now + settings_.reconfirmWait);
    if (marked.empty()) return false;
    // One reconfirmation per name, type and interface; a later one starts its queries over and
    // adds what it marked.
    Reconfirmation& reconfirmation = reconfirmations_[questionKey(name, type, interfaceIndex)];
    reconfirmation.name = name;
    reconfirmation.type = type;
    reconfirmation.interfaceIndex = interfaceIndex;
    reconfirmation.began = now;
    reconfirmation.step = 0;
    std::vector<uint64_t>& records = reconfirmation.records;
    const auto middle = records.insert(records.end(), marked.begin(), marked.end());
    std::sort(middle, records.end());
    std::inplace_merge(records.begin(), middle, records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return true;
}

int64_t MdnsEngine::nextReconfirmQuery(const Reconfirmation& reconfirmation) const {
    return reconfirmation.began +
           settings_.reconfirmWait / 100 * kReconfirmQueries[reconfirmation.step];
}

int64_t MdnsEngine::reconfirmLead() const {
    return std::min(kRoundSpacing, settings_.reconfirmWait / 20);
}

void MdnsEngine::receive(const DnsMessage& message, uint32_t interfaceIndex, int64_t now) {
    const auto evicted = [this, now](const MdnsCachedRecord& record) {
        report(record, false);
        recordLeft(record, now);
    };
    bool answered = false;  // a record asked about
    for (const auto* section : {&message.answers, &message.additionals}) {
        for (const DnsRecord& record : *section) {
            const bool back = backFromGoodbye(record, interfaceIndex);
            const MdnsCache::Stored stored = cache_.store(record, interfaceIndex, now, evicted);
            if (stored != MdnsCache::Stored::Ignored && stored != MdnsCache::Stored::Full) {
                recordReceived(record, interfaceIndex);
                answered = answered || wanted(*cache_.held(record, interfaceIndex));
            }
            if (back) reportBack(record, interfaceIndex);
            if (stored == MdnsCache::Stored::Reannounced) {
                // Reported again to the browses that do not list its instance, so that such a
                // browse gives the instance another try now.
                reportAgain(*cache_.held(record, interfaceIndex));
                continue;
            }
            if (stored == MdnsCache::Stored::Confirmed) {
                reportConfirmed(*cache_.held(record, interfaceIndex));
                continue;
            }
            if (stored != MdnsCache::Stored::Added) continue;
            MdnsCachedRecord added;
            added.record = record;
            added.record.ttl = std::min(record.ttl, MdnsCache::kLongestTtl);
            added.interfaceIndex = interfaceIndex;
            report(added, true);
        }
    }
    if (answered) heardOn(interfaceIndex, now);
}

void MdnsEngine::run(int64_t now, int64_t paced, std::vector<MdnsPacket>& out) {
    // Before the cache's events: a record held until its check ends is judged by its outcome.
    decideSilenceChecks(now);
    cache_.runDue(
        now,
        [this, now](const MdnsCachedRecord& record) {
            if (wanted(record)) planRefresh(record, now);
        },
        [this, now](const MdnsCachedRecord& record) {
            report(record, false);
            recordLeft(record, now);
        },
        [this, now](const MdnsCachedRecord& record) { return holdThroughSilence(record, now); });
    if (lastRound_ != INT64_MIN && paced < lastRound_ + kRoundSpacing) return;
    const std::size_t before = out.size();
    askAboutSilence(now, out);
    if (out.size() != before) lastRound_ = paced;

    std::map<uint32_t, std::set<std::pair<std::string, uint16_t>>> asked;
    const auto ask = [&](const std::string& name, uint16_t type, uint32_t interfaceIndex) {
        if (interfaceIndex == 0) {
            for (const uint32_t index : settings_.interfaces) {
                asked[index].emplace(name, type);
            }
        } else if (std::find(settings_.interfaces.begin(), settings_.interfaces.end(),
                             interfaceIndex) != settings_.interfaces.end()) {
            asked[interfaceIndex].emplace(name, type);
        }
    };
    for (auto& item : questions_) {
        Question& question = item.second;
        if (question.nextSend > now) continue;
        ask(question.name, question.type, question.interfaceIndex);
        const int64_t longest = question.lost ? kLongestIntervalAfterLoss : kLongestInterval;
        question.interval =
            question.interval == 0 ? kSecond : std::min(question.interval * 2, longest);
        question.lastSent = now;
        question.nextSend = now + question.interval;
    }
    // After the cache's events, so that a record removed at the end of its wait is not asked
    // about, and one received again ends its reconfirmation's queries.
    const int64_t lead = reconfirmLead();
    for (auto it = reconfirmations_.begin(); it != reconfirmations_.end();) {
        Reconfirmation& reconfirmation = it->second;
        if (nextReconfirmQuery(reconfirmation) > now + lead) {
            ++it;
            continue;
        }
        std::erase_if(reconfirmation.records,
                      [&](uint64_t id) { return !cache_.awaitsConfirmation(id); });
        if (!reconfirmation.records.empty()) {
            ask(reconfirmation.name, reconfirmation.type, reconfirmation.interfaceIndex);
            // Queries whose time passed while the thread was late are not made up for.
            while (reconfirmation.step < std::size(kReconfirmQueries) &&
                   nextReconfirmQuery(reconfirmation) <= now + lead) {
                ++reconfirmation.step;
            }
        }
        if (reconfirmation.records.empty() || reconfirmation.step == std::size(kReconfirmQueries)) {
            it = reconfirmations_.erase(it);
        } else {
            ++it;
        }
    }
    // A refresh query planned for later rides a round that goes anyway: every record it is for
    // is within its window by now, so the query does not list it as a known answer (RFC 6762
    // §7.3), and it costs a question in a packet that goes regardless.
    const bool refreshDue = std::any_of(refreshes_.begin(), refreshes_.end(),
                                        [now](const auto& item) { return item.second.due <= now; });
    if (asked.empty() && !refreshDue) return;
    for (const auto& [key, refresh] : refreshes_) {
        if (std::any_of(refresh.records.begin(), refresh.records.end(), [this](uint64_t id) {
                return cache_.awaitsRefresh(id) && wanted(cache_.at(id));
            })) {
            ask(refresh.name, refresh.type, refresh.interfaceIndex);
        }
    }
    refreshes_.clear();
    if (asked.empty()) return;
    lastRound_ = paced;
    for (const auto& [index, set] : asked) {
        buildQueries(index, {set.begin(), set.end()}, now, out);
    }
}

void MdnsEngine::buildQueries(uint32_t interfaceIndex,
                              const std::vector<std::pair<std::string, uint16_t>>& asked,
                              int64_t now, std::vector<MdnsPacket>& out, bool knownAnswers) {
    std::size_t next = 0;
    while (next < asked.size()) {
        auto writer = std::make_unique<DnsMessageWriter>(settings_.packetLimit);
        const std::size_t first = next;
        while (next < asked.size() &&
               writer->addQuestion(asked[next].first, asked[next].second, kDnsClassIn)) {
            ++next;
        }
        if (next == first) return;  // a question larger than a packet: nothing can be asked
        // Known answers of these questions (RFC 6762 §7.1), continued in further packets
        // with the truncated bit set on all but the last (§7.2); at most kMostKnownAnswers per
        // question, the longest held first (§7.2 lets a querier leave answers out).
        for (std::size_t q = first; q < next; ++q) {
            const auto* ids = cache_.find(MdnsCache::keyOf(asked[q].first, asked[q].second));
            if (ids == nullptr || !knownAnswers) continue;
            std::size_t listed = 0;
            for (auto it = ids->begin(); it != ids->end() && listed < kMostKnownAnswers; ++it) {
                const MdnsCachedRecord& cached = cache_.at(*it);
                if (cached.interfaceIndex != interfaceIndex || !MdnsCache::isFresh(cached, now)) {
                    continue;
                }
                ++listed;
                DnsRecord answer = cached.record;
                answer.ttl = static_cast<uint32_t>((cached.expires - now) / kSecond);
                if (writer->addRecord(0, answer)) continue;
                writer->setFlags(kDnsFlagTruncated);
                out.push_back({interfaceIndex, writer->bytes()});
                writer = std::make_unique<DnsMessageWriter>(settings_.packetLimit);
                writer->addRecord(0, answer);
            }
        }
        out.push_back({interfaceIndex, writer->bytes()});
    }
}

int64_t MdnsEngine::nextWait(int64_t now, int64_t paced) {
    const auto until = [now](int64_t when) {
        return when == INT64_MAX ? INT64_MAX : std::max<int64_t>(when - now, 0);
    };
    int64_t query = INT64_MAX;
    for (const auto& item : refreshes_)
        query = std::min(query, item.second.due);
    for (const auto& item : questions_)
        query = std::min(query, item.second.nextSend);
    const int64_t lead = reconfirmLead();
    for (const auto& item : reconfirmations_)
        query = std::min(query, nextReconfirmQuery(item.second) - lead);
    query = std::min(query, nextSilenceEvent());
    int64_t queryWait = until(query);
    if (queryWait != INT64_MAX && lastRound_ != INT64_MIN)
        queryWait = std::max(queryWait, lastRound_ + kRoundSpacing - paced);
    return std::min(until(cache_.nextDeadline()), queryWait);
}
