#include "comm/httpapi/name_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto kAskAgain = 1s;
constexpr auto kLongestWait = 100ms;

// The host's name as the records name it, in the ".local." domain when it names none.
std::string fullHostName(const std::string& host) {
    if (host.ends_with('.')) return host;
    if (host.ends_with(".local")) return host + ".";
    return host + ".local.";
}

bool readable(DNSServiceRef ref, int milliseconds) {
    pollfd descriptor{DNSServiceRefSockFD(ref), POLLIN, 0};
    return ::poll(&descriptor, 1, milliseconds) > 0 && (descriptor.revents & POLLIN) != 0;
}

}  // namespace

NameCheck::NameCheck(const std::string& host, const std::string& ip, TimePoint now)
    : host_(fullHostName(host)) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, ip.c_str(), &parsed) != 1) {
        // Nothing can answer for what is no address.
        verdict_ = Verdict::NotHost;
        return;
    }
    address_ = parsed.s_addr;
    if (DNSServiceGetAddrInfo(&ref_, 0, 0, kDNSServiceProtocol_IPv4, host_.c_str(), onAddress,
                              this) != kDNSServiceErr_NoError) {
        ref_ = nullptr;
        return;
    }
    // What the cache holds is owed at once: read before anything counts as the host's answer.
    if (readable(ref_, 0)) DNSServiceProcessResult(ref_);
    cachedRead_ = true;
    ask(now);
}

NameCheck::~NameCheck() {
    if (ref_ != nullptr) DNSServiceRefDeallocate(ref_);
}

void NameCheck::ask(TimePoint now) {
    nextAsk_ = now + kAskAgain;
    // The address alone when the cache holds it, so the host's other records are left as they
    // are; else every address of the host, whose answer brings this one if it is the host's.
    if (heldInCache_) {
        DNSServiceReconfirmRecord(0, 0, host_.c_str(), kDNSServiceType_A, kDNSServiceClass_IN,
                                  sizeof address_, &address_);
    } else {
        DNSServiceReconfirmRecord(0, 0, host_.c_str(), kDNSServiceType_A, kDNSServiceClass_IN, 0,
                                  nullptr);
    }
}

void NameCheck::onAddress(DNSServiceRef, DNSServiceFlags flags, std::uint32_t,
                          DNSServiceErrorType error, const char*, const struct sockaddr* address,
                          std::uint32_t, void* context) {
    auto& check = *static_cast<NameCheck*>(context);
    if (error != kDNSServiceErr_NoError || address == nullptr || address->sa_family != AF_INET)
        return;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    if (ipv4->sin_addr.s_addr != check.address_) return;
    const bool added = (flags & kDNSServiceFlagsAdd) != 0;
    if (!check.cachedRead_) {
        check.heldInCache_ = check.heldInCache_ || added;
        return;
    }
    if (check.verdict_ == Verdict::Pending) check.verdict_ = added ? Verdict::Host : Verdict::NotHost;
}

NameCheck::Verdict NameCheck::step(TimePoint now) {
    if (ref_ == nullptr || verdict_ != Verdict::Pending) return verdict_;
    if (readable(ref_, 0)) DNSServiceProcessResult(ref_);
    if (verdict_ == Verdict::Pending && now >= nextAsk_) ask(now);
    return verdict_;
}

NameCheck::Verdict NameCheck::await(TimePoint deadline, const std::function<TimePoint()>& clock,
                                    const std::function<bool()>& abandon) {
    while (true) {
        const TimePoint now = clock();
        if (step(now) != Verdict::Pending) return verdict_;
        if (ref_ == nullptr || now >= deadline || (abandon && abandon())) return Verdict::Pending;
        const auto wait = std::clamp(std::min(deadline, nextAsk_) - now,
                                     std::chrono::steady_clock::duration(1ms),
                                     std::chrono::steady_clock::duration(kLongestWait));
        readable(ref_,
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }
}
