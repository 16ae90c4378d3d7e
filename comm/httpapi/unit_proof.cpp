#include "comm/httpapi/unit_proof.h"

#include <algorithm>

void UnitProof::answered(const std::string& host, const DanteDnssdEndpoint& endpoint,
                         TimePoint now) {
    std::vector<Entry>& entries = byHost_[host];
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return sameEndpoint(e.endpoint, endpoint);
    });
    if (entry == entries.end()) {
        entries.push_back({endpoint, now});
    } else {
        entry->answered = now;
    }
}

bool UnitProof::holds(std::string_view host, const DanteDnssdEndpoint& endpoint,
                      TimePoint now) const {
    const auto found = byHost_.find(host);
    return found != byHost_.end() &&
           std::any_of(found->second.begin(), found->second.end(), [&](const Entry& e) {
               return sameEndpoint(e.endpoint, endpoint) && now - e.answered < hold_;
           });
}

void UnitProof::silent(std::string_view host, const DanteDnssdEndpoint& endpoint) {
    const auto found = byHost_.find(host);
    if (found == byHost_.end()) return;
    std::erase_if(found->second,
                  [&](const Entry& e) { return sameEndpoint(e.endpoint, endpoint); });
    if (found->second.empty()) byHost_.erase(found);
}

void UnitProof::forget(std::string_view host) {
    if (const auto found = byHost_.find(host); found != byHost_.end()) byHost_.erase(found);
}
