/*
 * Runs a small state machine for each host and address pair. A challenge moves an address from
 * Device to Challenged or Disowned; heldAgain and vouch bring it back, while left and overdue move
 * it to Gone. These moves go through change, which stamps a fresh era, so callers can tell whether
 * the verdict moved while a request was out. The owner drives the confirmations: due hands out
 * those to ask for, askedAgain restarts their wait and overdue ends the ones that waited too long.
 */
#include "comm/httpapi/who_answers.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <utility>

// Shares the const search; casting const away is sound because this overload runs on a non-const
// object.
WhoAnswers::Entry* WhoAnswers::find(std::string_view host, std::string_view ip) {
    return const_cast<Entry*>(std::as_const(*this).find(host, ip));
}

const WhoAnswers::Entry* WhoAnswers::find(std::string_view host, std::string_view ip) const {
    const auto found = hosts_.find(host);
    if (found == hosts_.end()) return nullptr;
    const auto& entries = found->second;
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.ip == ip; });
    return entry == entries.end() ? nullptr : &*entry;
}

// A new entry starts as Device with era 0, the same answers an unlisted address gets. The
// reference holds only until another address is added to the host, which may move the vector's
// elements.
WhoAnswers::Entry& WhoAnswers::entry(const std::string& host, const std::string& ip) {
    if (Entry* found = find(host, ip)) return *found;
    return hosts_[host].emplace_back(Entry{.ip = ip});
}

void WhoAnswers::change(Entry& entry, State state, bool vouched) {
    // Setting the state an entry already has changes nothing: era, asked and vouched keep their
    // values, so requests under way still count.
    if (entry.state == state) return;
    entry.state = state;
    entry.asked = false;
    entry.vouched = vouched;
    // From one count for all: an address forgotten and noted again never repeats an era.
    entry.era = ++changes_;
}

WhoAnswers::Verdict WhoAnswers::verdict(std::string_view host, std::string_view ip) const {
    const Entry* entry = find(host, ip);
    if (entry == nullptr) return Verdict::Device;
    switch (entry->state) {
        case State::Device:
            return Verdict::Device;
        case State::Challenged:
            return Verdict::Challenged;
        case State::Disowned:
        case State::Gone:
            return Verdict::NotDevice;
    }
    return Verdict::NotDevice;
}

bool WhoAnswers::challenge(const std::string& host, const std::string& ip, TimePoint now,
                           Cause cause) {
    // Only an address in state Device starts a new challenge and returns true. A failure at a
    // Disowned or Gone address leaves it as it is.
    Entry& address = entry(host, ip);
    const State to = cause == Cause::AnotherUnit ? State::Disowned : State::Challenged;
    if (address.state == State::Challenged && to == State::Disowned) {
        // Already being confirmed: not the device's meanwhile, and the confirmation under way
        // tells.
        const bool asked = address.asked;
        const TimePoint since = address.since;
        // The move takes a new era, so answers requested during the milder challenge no longer
        // match. It also clears asked, which is put back so that due does not hand out the same
        // confirmation twice.
        change(address, to);
        address.asked = asked;
        address.since = since;
        return false;
    }
    if (address.state != State::Device) return false;
    change(address, to);
    address.since = now;
    return true;
}

void WhoAnswers::heldAgain(std::string_view host, std::string_view ip) {
    Entry* address = find(host, ip);
    if (address == nullptr) return;
    // Read before change overwrites the state. A return from Gone is an announcement rather than
    // an answer to a challenge, so it does not set vouched.
    const bool answered = address->state == State::Challenged || address->state == State::Disowned;
    // Its host answered for it when asked, or announced it again after its record left: whatever
    // interface answers there now is its own.
    if (address->state != State::Device) address->hardware.clear();
    change(*address, State::Device, answered);
}

bool WhoAnswers::vouch(const std::string& host, const std::string& ip) {
    Entry* address = find(host, ip);
    if (address == nullptr || address->state == State::Device) return false;
    // Unlike heldAgain, this keeps the noted hardware address and leaves vouched false.
    change(*address, State::Device);
    return true;
}

bool WhoAnswers::vouched(std::string_view host, std::string_view ip, std::uint64_t era) const {
    const Entry* address = find(host, ip);
    return address != nullptr && address->vouched && address->era == era;
}

bool WhoAnswers::left(const std::string& host, const std::string& ip) {
    // Creates the entry when there is none, since verdict would otherwise take the unlisted
    // address for the device's.
    Entry& address = entry(host, ip);
    if (address.state == State::Gone) return false;
    change(address, State::Gone);
    return true;
}

std::vector<WhoAnswers::Address> WhoAnswers::due() {
    std::vector<Address> asked;
    for (auto& [host, entries] : hosts_) {
        for (Entry& address : entries) {
            const bool inQuestion =
                address.state == State::Challenged || address.state == State::Disowned;
            if (!inQuestion || address.asked) continue;
            address.asked = true;
            asked.push_back({host, address.ip});
        }
    }
    return asked;
}

void WhoAnswers::askedAgain(std::string_view host, TimePoint now) {
    const auto found = hosts_.find(host);
    if (found == hosts_.end()) return;
    for (Entry& address : found->second) {
        const bool inQuestion =
            address.state == State::Challenged || address.state == State::Disowned;
        // Only challenges already handed out by due restart their wait; max keeps an earlier `now`
        // from moving the start back.
        if (inQuestion && address.asked) address.since = std::max(address.since, now);
    }
}

std::vector<WhoAnswers::Address> WhoAnswers::overdue(TimePoint now,
                                                     std::chrono::milliseconds bound) {
    std::vector<Address> ended;
    for (auto& [host, entries] : hosts_) {
        for (Entry& address : entries) {
            const bool inQuestion =
                address.state == State::Challenged || address.state == State::Disowned;
            // The bound itself counts as over: with a bound of 5 s, a challenge begun at 10 s ends
            // in a call at 15 s, whether or not its confirmation was asked for.
            if (!inQuestion || now - address.since < bound) continue;
            change(address, State::Gone);
            ended.push_back({host, address.ip});
        }
    }
    return ended;
}

std::uint64_t WhoAnswers::era(std::string_view host, std::string_view ip) const {
    const Entry* address = find(host, ip);
    return address == nullptr ? 0 : address->era;
}

void WhoAnswers::noteHardware(const std::string& host, const std::string& ip,
                              const std::string& hardware) {
    Entry& address = entry(host, ip);
    // The first address noted stays until heldAgain clears it, so a different one seen later does
    // not replace it.
    if (address.hardware.empty()) address.hardware = hardware;
}

std::string WhoAnswers::hardware(std::string_view host, std::string_view ip) const {
    const Entry* address = find(host, ip);
    return address == nullptr ? std::string() : address->hardware;
}

void WhoAnswers::forget(std::string_view host) {
    if (const auto found = hosts_.find(host); found != hosts_.end()) hosts_.erase(found);
}

void WhoAnswers::clear() {
    // The change count is not reset, so eras given out after a clear are still higher than those
    // before it.
    hosts_.clear();
}

bool tellsNoUnitApart(std::string_view managementIp, std::string_view asked) {
    in_addr parsed{};
    const std::string text(managementIp);
    // inet_pton returns 1 only for a well-formed dotted address, so empty and malformed texts end
    // here.
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return true;
    const std::uint32_t address = ntohl(parsed.s_addr);
    return address == INADDR_ANY || address == INADDR_BROADCAST || (address >> 24) == 127 ||
           managementIp == asked;
}
