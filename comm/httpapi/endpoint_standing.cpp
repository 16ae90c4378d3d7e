#include "comm/httpapi/endpoint_standing.h"

#include <algorithm>

bool EndpointStanding::note(const std::string& host, const DanteDnssdEndpoint& endpoint,
                            HttpApiTransport::Answer answer, TimePoint now) {
    auto found = byHost_.find(host);
    if (answer == HttpApiTransport::Answer::Api) {
        if (found == byHost_.end()) found = byHost_.try_emplace(host).first;
        Entries& entries = found->second;
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return sameEndpoint(e.endpoint, endpoint);
        });
        if (entry == entries.end()) {
            entries.push_back({endpoint, now, now, std::nullopt});
        } else {
            settle(*entry, host, now);
            entry->asked = now;
            entry->succeeded = now;
            entry->failingFrom.reset();
        }
        tidy(found);
        return true;
    }
    if (found == byHost_.end()) return false;
    Entries& entries = found->second;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return sameEndpoint(e.endpoint, endpoint);
    });
    if (entry == entries.end()) return false;
    settle(*entry, host, now);
    // Asked again soon after it was last asked there, it has been asked since then; asked after a
    // longer while, nobody asked it meanwhile: that time is none of the count.
    const TimePoint::duration since = now - entry->asked;
    if (!entry->failingFrom) {
        entry->failingFrom = since < lapse_ ? entry->asked : now;
        failing_.insert(host);
    } else if (since >= lapse_) {
        *entry->failingFrom += since;
    }
    entry->asked = now;
    if (lapsed(*entry, host, now)) {
        entries.erase(entry);
        tidy(found);
        return false;
    }
    return answer == HttpApiTransport::Answer::Other;
}

void EndpointStanding::forget(std::string_view host, const DanteDnssdEndpoint& endpoint) {
    const auto found = byHost_.find(host);
    if (found == byHost_.end()) return;
    std::erase_if(found->second,
                  [&](const Entry& e) { return sameEndpoint(e.endpoint, endpoint); });
    tidy(found);
}

void EndpointStanding::forget(std::string_view host) {
    if (const auto found = byHost_.find(host); found != byHost_.end()) byHost_.erase(found);
    if (const auto failing = failing_.find(host); failing != failing_.end())
        failing_.erase(failing);
}

void EndpointStanding::keepOnly(std::string_view host,
                                const std::vector<DanteDnssdEndpoint>& endpoints) {
    const auto found = byHost_.find(host);
    if (found == byHost_.end()) return;
    std::erase_if(found->second, [&](const Entry& e) {
        return std::none_of(endpoints.begin(), endpoints.end(),
                            [&](const auto& kept) { return sameEndpoint(e.endpoint, kept); });
    });
    tidy(found);
}

std::vector<DanteDnssdEndpoint> EndpointStanding::endpoints(std::string_view host) const {
    std::vector<DanteDnssdEndpoint> standing;
    if (const auto found = byHost_.find(host); found != byHost_.end()) {
        for (const Entry& entry : found->second)
            standing.push_back(entry.endpoint);
    }
    return standing;
}

std::optional<EndpointStanding::TimePoint> EndpointStanding::lastSuccess(
    std::string_view host) const {
    std::optional<TimePoint> last;
    if (const auto found = byHost_.find(host); found != byHost_.end()) {
        for (const Entry& entry : found->second)
            last = std::max(last.value_or(entry.succeeded), entry.succeeded);
    }
    return last;
}

std::vector<std::string> EndpointStanding::expire(TimePoint now) {
    std::vector<std::string> ended;
    for (auto failing = failing_.begin(); failing != failing_.end();) {
        const auto host = byHost_.find(*failing);
        ++failing;  // tidy() may take the host off the failing ones
        if (host == byHost_.end()) continue;
        const std::size_t before = host->second.size();
        std::erase_if(host->second, [&](const Entry& e) { return lapsed(e, host->first, now); });
        if (host->second.size() == before) continue;
        if (host->second.empty()) ended.push_back(host->first);
        tidy(host);
    }
    return ended;
}

void EndpointStanding::clear() {
    byHost_.clear();
    failing_.clear();
    turns_.clear();
}

void EndpointStanding::beginTurn(Asker asker, const std::string& host, TimePoint now) {
    Turns& turns = turns_[asker];
    turns.host = host;
    turns.from = now;
}

void EndpointStanding::endTurn(Asker asker, TimePoint now) {
    const auto turns = turns_.find(asker);
    if (turns == turns_.end() || !turns->second.from) return;
    Turns& ended = turns->second;
    const auto host = byHost_.find(ended.host);
    // What the host waited for before this turn is settled; the turn itself is its own time.
    if (host != byHost_.end()) {
        for (Entry& entry : host->second)
            settle(entry, ended.host, now);
    }
    ended.ended += std::max(now - *ended.from, TimePoint::duration::zero());
    ended.from.reset();
    if (host != byHost_.end()) {
        for (Entry& entry : host->second) {
            entry.asker = asker;
            entry.askersTurns = ended.ended;
        }
    }
}

EndpointStanding::TimePoint::duration EndpointStanding::waited(const Entry& entry,
                                                               std::string_view host,
                                                               TimePoint now) const {
    const auto turns = turns_.find(entry.asker);
    if (turns == turns_.end()) return {};
    TimePoint::duration others = turns->second.ended - entry.askersTurns;
    if (turns->second.from && turns->second.host != host) others += now - *turns->second.from;
    return std::max(others, TimePoint::duration::zero());
}

void EndpointStanding::settle(Entry& entry, std::string_view host, TimePoint now) {
    const TimePoint::duration others = waited(entry, host, now);
    if (others == TimePoint::duration::zero()) return;
    entry.asked += others;
    if (entry.failingFrom) *entry.failingFrom += others;
    const auto turns = turns_.find(entry.asker);
    entry.askersTurns = turns->second.ended;
    // The turn under way is settled up to now.
    if (turns->second.from && turns->second.host != host)
        entry.askersTurns += now - *turns->second.from;
}

void EndpointStanding::tidy(std::map<std::string, Entries, std::less<>>::iterator host) {
    const bool failing = std::any_of(host->second.begin(), host->second.end(),
                                     [](const Entry& e) { return e.failingFrom.has_value(); });
    if (!failing) {
        if (const auto at = failing_.find(host->first); at != failing_.end()) failing_.erase(at);
    }
    if (host->second.empty()) byHost_.erase(host);
}
