// HTTP-API discovery under floods of more made-up names than the querier's cache holds: the
// cache pushes the names received longest ago out to make room, so each name sent again comes
// back as a removal and a new name, again and again, while a device's advert stays held.

#include <gtest/gtest.h>

#include "peers/httpapi/http_api_stack.h"

namespace {

using namespace std::chrono_literals;

// A cache of 2,048 records (a scaled-down 65,536): more names than the discovery once let wait.
constexpr std::size_t kCacheCeiling = 2048;

// Made-up names nobody answers sent again every 1.5 s, more than the cache holds: all of the
// HTTP-API type, or with names of a type the Dante browse asks about (the cache's bound counts
// every type a browse asks about together), and a device announced once among them: it is
// listed. Before, the names the cache had pushed out came back as never seen and pushed the
// device's name off the waiting list, and it was never looked up.
TEST(HttpApiFloodBeyondTheCache, ADeviceAnnouncedOnceIsListed) {
    const struct {
        std::size_t httpNames;
        std::size_t otherNames;
    } cases[] = {
        {kCacheCeiling * 3 / 2, 0},
        {kCacheCeiling * 3 / 4, kCacheCeiling / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.httpNames << " + " << c.otherNames);
        HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{}, kCacheCeiling);
        ASSERT_TRUE(stack.started());
        const QuerierHold other(kOtherFloodType);  // the program's Dante browse
        ASSERT_TRUE(other.ok());
        HttpApiDevice device;
        ASSERT_TRUE(device.ok());
        device.setValue(kInterfacesKey, "[]");
        const std::size_t evictedBefore = mdnsQuerierStats().evictedRecords;
        EXPECT_TRUE(listedAmongRepeatedNames(stack, device,
                                             HttpApiStack::advert(kDeviceInstance, kDeviceHost),
                                             c.httpNames, c.httpNames, 60s, c.otherNames));
        // The flood went beyond the cache: names were pushed out for others.
        EXPECT_GT(mdnsQuerierStats().evictedRecords, evictedBefore);
    }
}

// A device announced once with its whole advert (PTR, SRV, TXT and address records) in the
// middle of made-up names nobody answers, more than the cache holds: sent once in one burst,
// names older and newer than it; or a stream of names each sent again once a minute, the
// device announced at the end of the first round, sent at once. Its records are in the
// cache, so its lookup is answered at once and waits behind none of the names, whose lookups
// each wait for the network's answer until their time-out. Before, it waited for all the
// names of one side: after the burst for many minutes, in the stream until the cache had
// pushed out every name older than it (about 40 s).
TEST(HttpApiFloodBeyondTheCache, ADeviceAnnouncedOnceAmidNamesNotRepeatedFastIsListedSoon) {
    constexpr std::size_t kStreamNames = kCacheCeiling * 3 / 2;
    const struct {
        const char* flood;
        std::size_t before;     // names sent before the advert
        std::size_t after;      // names sent at once after it
        std::size_t perSecond;  // then names sent a second, over kStreamNames in turn
    } cases[] = {
        {"a one-off burst", kCacheCeiling * 3 / 4, kCacheCeiling * 3 / 4, 0},
        {"a stream repeated once a minute", kStreamNames - 20, 20, kStreamNames / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flood);
        HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{}, kCacheCeiling);
        ASSERT_TRUE(stack.started());
        HttpApiDevice device;
        ASSERT_TRUE(device.ok());
        device.setValue(kInterfacesKey, "[]");
        const std::size_t evictedBefore = mdnsQuerierStats().evictedRecords;
        ASSERT_TRUE(sendMadeUpNames(stack, c.before));
        ASSERT_TRUE(waitFor([&] { return stack.discovery.isBusy(); }));
        MdnsResponder::Service advert = HttpApiStack::advert(kDeviceInstance, kDeviceHost);
        advert.answersQueries = false;
        device.advertise(*stack.responder, advert);
        const auto advertised = std::chrono::steady_clock::now();
        ASSERT_TRUE(sendMadeUpNames(stack, c.after, kHttpServiceType, c.before));
        std::size_t sent = c.before + c.after;
        const auto listed = [&] {
            const auto due = c.before + c.after +
                             c.perSecond *
                                 static_cast<std::size_t>(
                                     (std::chrono::steady_clock::now() - advertised) / 1ms) /
                                 1000;
            for (; sent < due; ++sent)
                stack.responder->flood(kHttpServiceType, sent % kStreamNames, 1, 4500);
            return stack.discovery.findDevice(kDeviceHost).has_value();
        };
        // Within the time-out of the lookups that hold every place, on a loaded machine too.
        EXPECT_TRUE(waitFor(listed, 25s));
        EXPECT_GT(mdnsQuerierStats().evictedRecords, evictedBefore);  // beyond the cache
    }
}

}  // namespace
