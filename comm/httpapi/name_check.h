#pragma once

// NameCheck: whether a device's host, asked afresh over multicast DNS, answers for an address.
// What an HTTP-API unit says of itself on the API names no name, serial or MAC address, and its
// management address may be no more than the address it is asked at (a device with one port)
// or may change (a new lease); the host name is the one thing that only the device answers for:
// its own responder answers for its addresses, and a host that answers for an address names
// itself in the answer. So a unit at an address is the device when the device's host, asked now,
// answers for that address.
//
// The check follows the host's address records (DNSServiceGetAddrInfo) and, once what the cache
// held is read, asks the network to confirm them (DNSServiceReconfirmRecord: the address alone
// when the cache holds it, else every address of the host), again every second while it waits,
// so a lost query or answer costs a second. An answer of the host's from then on decides: the
// address confirmed or added is the host's (Host); the address removed (the host answered
// without it, or nobody confirmed it) is not (NotHost). Until then the check is Pending, and a
// caller that stops waiting has learned nothing: neither that the unit is the device nor that it
// is not. Used on one thread; the clock is the caller's.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dnssd/dns_sd.h"

class NameCheck {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Verdict { Pending, Host, NotHost };

    // `host`: the device's host name as its records name it ("name" or "name.local."); `ip`: the
    // address in dotted form. Asks the network at once.
    NameCheck(const std::string& host, const std::string& ip, TimePoint now);
    ~NameCheck();
    NameCheck(const NameCheck&) = delete;
    NameCheck& operator=(const NameCheck&) = delete;

    // Reads what came without waiting, and asks again when a second has passed without a verdict.
    Verdict step(TimePoint now);
    // Waits for a verdict until `deadline` on `clock`, looking at `abandon` about every 100 ms;
    // Pending when none came by then or the wait was abandoned.
    Verdict await(TimePoint deadline, const std::function<TimePoint()>& clock,
                  const std::function<bool()>& abandon);

private:
    static void onAddress(DNSServiceRef ref, DNSServiceFlags flags, std::uint32_t interfaceIndex,
                          DNSServiceErrorType error, const char* hostname,
                          const struct sockaddr* address, std::uint32_t ttl, void* context);
    void ask(TimePoint now);

    std::string host_;
    std::uint32_t address_ = 0;  // network byte order; 0 for a malformed address
    DNSServiceRef ref_ = nullptr;
    bool cachedRead_ = false;    // what the cache held is read; later results are answers
    bool heldInCache_ = false;   // the cache held the address when the check began
    Verdict verdict_ = Verdict::Pending;
    TimePoint nextAsk_{};
};
