/*
 * Keeps, for each host, a list of endpoint and connection pairs in the order they were proven;
 * holds searches it by connection, provenAt and silent by endpoint.
 */
#include "comm/httpapi/unit_proof.h"

#include <algorithm>

// A connection already listed is left where it stands, so proving it again neither duplicates it
// nor makes it younger.
void UnitProof::prove(const std::string& host, const DanteDnssdEndpoint& endpoint,
                      std::uint64_t connection) {
    if (connection == 0 || holds(host, connection)) return;
    std::vector<Entry>& entries = byHost_[host];
    // Entries are appended, so the front one is the oldest: with 16 listed it goes first and the
    // size stays at 16.
    if (entries.size() >= kPerHost) entries.erase(entries.begin());
    entries.push_back({endpoint, connection});
}

bool UnitProof::holds(std::string_view host, std::uint64_t connection) const {
    const auto found = byHost_.find(host);
    return connection != 0 && found != byHost_.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [&](const Entry& e) { return e.connection == connection; });
}

bool UnitProof::provenAt(std::string_view host, const DanteDnssdEndpoint& endpoint) const {
    const auto found = byHost_.find(host);
    return found != byHost_.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [&](const Entry& e) { return sameEndpoint(e.endpoint, endpoint); });
}

void UnitProof::silent(std::string_view host, const DanteDnssdEndpoint& endpoint) {
    const auto found = byHost_.find(host);
    if (found == byHost_.end()) return;
    std::erase_if(found->second,
                  [&](const Entry& e) { return sameEndpoint(e.endpoint, endpoint); });
    // A host left without entries loses its key, so silent hosts do not pile up in the map.
    if (found->second.empty()) byHost_.erase(found);
}

void UnitProof::forget(std::string_view host) {
    if (const auto found = byHost_.find(host); found != byHost_.end()) byHost_.erase(found);
}
