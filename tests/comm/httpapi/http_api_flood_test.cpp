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

}  // namespace
