// Whether a device's host, asked afresh over mDNS, answers for an address: the check that tells
// a unit at an address from the device when what the unit says of itself tells nothing.

#include "comm/httpapi/name_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "peers/httpapi/http_api_stack.h"

namespace {

using namespace std::chrono_literals;

NameCheck::Verdict checked(const std::string& host, const std::string& ip,
                           std::chrono::steady_clock::duration wait) {
    const auto now = std::chrono::steady_clock::now();
    NameCheck check(host, ip, now);
    return check.await(now + wait, [] { return std::chrono::steady_clock::now(); }, {});
}

// The host answers for its own address, and only for it; a host pulled without a goodbye, its
// address cached, is found not to hold it once the cache's reconfirmation ends unanswered; what
// nobody was heard for stays undecided; what is no address is nobody's.
TEST(NameCheck, TellsWhetherTheHostAnswersForTheAddress) {
    constexpr std::int64_t kReconfirmWait = 600'000;  // microseconds
    HttpApiStack stack{DanteDnssd::Settings{}, DnssdAPI::Settings{},
                       MdnsQuerierSettings{}.cacheCeiling, kReconfirmWait};
    ASSERT_TRUE(stack.started());
    stack.responder->add(HttpApiStack::advert(kDeviceInstance, kDeviceHost, "127.0.0.1"));
    ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));

    EXPECT_EQ(checked(kDeviceHost, "127.0.0.1", 5s), NameCheck::Verdict::Host);
    EXPECT_EQ(checked(std::string(kDeviceHost) + ".local.", "127.0.0.1", 5s),
              NameCheck::Verdict::Host);
    EXPECT_EQ(checked(kDeviceHost, "127.0.0.9", 1500ms), NameCheck::Verdict::Pending);
    EXPECT_EQ(checked(kDeviceHost, "not an address", 1s), NameCheck::Verdict::NotHost);

    stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
    EXPECT_EQ(checked(kDeviceHost, "127.0.0.1", 5s), NameCheck::Verdict::NotHost);
}

}  // namespace
