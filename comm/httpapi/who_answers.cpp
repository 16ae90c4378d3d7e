#include "comm/httpapi/who_answers.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// The confirmations of one challenge: at once, then twice as long apart each time, so a query and
// its answer lost on the way cost a second, and a host that never answers costs few queries.
constexpr std::chrono::milliseconds kFirstInterval = 1s;
constexpr std::chrono::milliseconds kLongestInterval = 16s;

}  // namespace

WhoAnswers::Entry* WhoAnswers::find(std::string_view host, std::string_view ip) {
    return const_cast<Entry*>(std::as_const(*this).find(host, ip));
}

const WhoAnswers::Entry* WhoAnswers::find(std::string_view host, std::string_view ip) const {
    const auto found = hosts_.find(host);
    if (found == hosts_.end()) return nullptr;
    const auto& entries = found->second.entries;
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.ip == ip; });
    return entry == entries.end() ? nullptr : &*entry;
}

WhoAnswers::Verdict WhoAnswers::verdict(std::string_view host, std::string_view ip) const {
    const Entry* entry = find(host, ip);
    if (entry == nullptr) return Verdict::Device;
    return entry->challenged ? Verdict::Challenged : Verdict::NotDevice;
}

bool WhoAnswers::challenge(const std::string& host, const std::string& ip, TimePoint now) {
    if (find(host, ip) != nullptr) return false;
    Host& entry = hosts_[host];
    entry.entries.push_back({ip, true, now, kFirstInterval});
    ++entry.era;
    return true;
}

void WhoAnswers::drop(std::string_view host, std::string_view ip) {
    const auto found = hosts_.find(host);
    if (found == hosts_.end()) return;
    const auto removed =
        std::erase_if(found->second.entries, [&](const Entry& e) { return e.ip == ip; });
    if (removed != 0) ++found->second.era;
}

void WhoAnswers::heldAgain(std::string_view host, std::string_view ip) {
    const Entry* entry = find(host, ip);
    if (entry == nullptr) return;
    const bool answered = entry->challenged;
    drop(host, ip);
    Host& changed = hosts_.find(host)->second;
    changed.vouchedEra = answered ? changed.era : 0;
}

bool WhoAnswers::vouched(std::string_view host, std::uint64_t era) const {
    const auto found = hosts_.find(host);
    return found != hosts_.end() && found->second.vouchedEra != 0 &&
           found->second.vouchedEra == era && found->second.era == era;
}

bool WhoAnswers::left(std::string_view host, std::string_view ip) {
    Entry* entry = find(host, ip);
    if (entry == nullptr || !entry->challenged) return false;
    entry->challenged = false;
    ++hosts_.find(host)->second.era;
    return true;
}

std::vector<WhoAnswers::Address> WhoAnswers::due(TimePoint now) {
    std::vector<Address> asked;
    for (auto& [host, entry] : hosts_) {
        for (Entry& address : entry.entries) {
            if (!address.challenged || now < address.nextAsk) continue;
            asked.push_back({host, address.ip});
            address.nextAsk = now + address.interval;
            address.interval = std::min(address.interval * 2, kLongestInterval);
        }
    }
    return asked;
}

std::uint64_t WhoAnswers::era(std::string_view host) const {
    const auto found = hosts_.find(host);
    return found == hosts_.end() ? 0 : found->second.era;
}

void WhoAnswers::forget(std::string_view host) {
    if (const auto found = hosts_.find(host); found != hosts_.end()) hosts_.erase(found);
}

void WhoAnswers::clear() {
    hosts_.clear();
}

bool tellsNoUnitApart(std::string_view managementIp, std::string_view asked) {
    in_addr parsed{};
    const std::string text(managementIp);
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return true;
    const std::uint32_t address = ntohl(parsed.s_addr);
    return address == INADDR_ANY || address == INADDR_BROADCAST || (address >> 24) == 127 ||
           managementIp == asked;
}
