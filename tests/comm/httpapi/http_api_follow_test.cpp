// Every listed HTTP-API device's records are followed: a lookup comes again only when a record
// changed (never for what a probe found), any number of listed devices is followed on a fixed
// number of descriptors, and a device that stops answering is listed unreachable, then listed
// again where it comes back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "peers/httpapi/http_api_stack.h"
#include "peers/mdns/network_namespace.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// Loopback addresses no other test binds.
constexpr char kFallBackAddress[] = "127.0.0.72";
constexpr char kManyAddress[] = "127.0.0.73";
constexpr char kManyMovedAddress[] = "127.0.0.74";
constexpr char kPulledAddress[] = "127.0.0.75";
constexpr char kReturnedAddress[] = "127.0.0.76";
constexpr char kSilencedAddress[] = "127.0.0.77";

DanteDnssd::Settings settings() {
    DanteDnssd::Settings made;
    made.operationTimeout = 500ms;
    made.http = {500, 1000, 2000};
    return made;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool listedReachableAt(const HttpApiStack& stack, const std::string& host,
                       const HttpApiDevice& device) {
    const auto listed = stack.discovery.findDevice(host);
    return listed && listed->online && listed->reachable && listed->ip == device.address() &&
           listed->port == device.port();
}

// A device whose SRV record names a port where nothing answers, its API answering on port 80
// (the probes' fall-back), is listed there once: what the probe found is no change of its
// records. Port 80 is free only in a network namespace of the test's own.
TEST(HttpApiFollow, ADeviceFoundOnTheFallBackPortIsListedOnce) {
    NetworkNamespace network;
    if (const std::string why = network.make(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(network.inside([] {
        StderrCapture trace;
        HttpApiStack stack{settings(), DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        HttpApiDevice device(kFallBackAddress, 80);
        ASSERT_TRUE(device.ok());
        device.setValue(kInterfacesKey, "[]");
        MdnsResponder::Service advert =
            HttpApiStack::advert(kDeviceInstance, kDeviceHost, kFallBackAddress);
        advert.port = 9;  // nothing listens there
        stack.responder->add(advert);
        ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, kDeviceHost, device); }))
            << trace.text();
        const std::size_t requests = device.requestCount();
        // Watched for a while: a lookup again would list it again at once, and probe it.
        std::this_thread::sleep_for(3s);
        EXPECT_EQ(occurrences(trace.text(),
                              "Device added - hostname: '" + std::string(kDeviceHost) + "'"),
                  1u)
            << trace.text();
        EXPECT_EQ(device.requestCount(), requests);
    }));
}

// More devices than any bound a follow once had are listed; the last ones listed move to a new
// address without a goodbye and are listed there, and the descriptors the discovery holds do not
// grow with the devices it follows.
TEST(HttpApiFollow, EveryListedDeviceIsFollowedOnAFixedNumberOfDescriptors) {
    constexpr std::size_t kDevices = 131;
    constexpr std::size_t kMoved = 3;
    HttpApiStack stack{settings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    // One server serves every host where it is first, another where the moved ones go.
    HttpApiDevice first(kManyAddress);
    ASSERT_TRUE(first.ok());
    HttpApiDevice moved(kManyMovedAddress, first.port());
    ASSERT_TRUE(moved.ok());
    for (HttpApiDevice* server : {&first, &moved})
        server->setValue(kInterfacesKey, "[]");
    const auto advertOf = [&](std::size_t i, const char* address) {
        MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A " + std::to_string(i),
                                                             "hb-" + std::to_string(i), address);
        advert.port = first.port();
        return advert;
    };
    const auto listedAt = [&](std::size_t from, std::size_t to, const HttpApiDevice& server) {
        for (std::size_t i = from; i < to; ++i) {
            if (!listedReachableAt(stack, "hb-" + std::to_string(i), server)) return false;
        }
        return true;
    };
    stack.responder->add(advertOf(0, kManyAddress));
    ASSERT_TRUE(waitFor([&] { return listedAt(0, 1, first); }));
    ASSERT_TRUE(waitFor([&] { return !stack.discovery.isBusy(); }));
    const std::size_t descriptorsWithOne = openDescriptors();
    for (std::size_t i = 1; i < kDevices - kMoved; ++i)
        stack.responder->add(advertOf(i, kManyAddress));
    ASSERT_TRUE(waitFor([&] { return listedAt(0, kDevices - kMoved, first); }, 60s));
    for (std::size_t i = kDevices - kMoved; i < kDevices; ++i)
        stack.responder->add(advertOf(i, kManyAddress));
    ASSERT_TRUE(waitFor([&] { return listedAt(0, kDevices, first); }, 30s));
    ASSERT_TRUE(waitFor([&] { return !stack.discovery.isBusy(); }));
    EXPECT_LT(openDescriptors(), descriptorsWithOne + 16);

    for (std::size_t i = kDevices - kMoved; i < kDevices; ++i)
        stack.responder->add(advertOf(i, kManyMovedAddress));
    EXPECT_TRUE(waitFor([&] { return listedAt(kDevices - kMoved, kDevices, moved); }, 15s));
}

// A listed device pulled without a goodbye while a window reads it: its reads fail, it is listed
// unreachable (and traced so), and when it comes back on a new address it is listed there.
TEST(HttpApiFollow, APulledDeviceIsListedUnreachableAndAgainWhereItComesBack) {
    StderrCapture trace;
    HttpApiStack stack{settings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    auto device = std::make_unique<HttpApiDevice>(kPulledAddress);
    ASSERT_TRUE(device->ok());
    device->setValue(kInterfacesKey, "[]");
    device->setValue(kVersionKey, R"("2.4")");
    auto returned = std::make_unique<HttpApiDevice>(kReturnedAddress, device->port());
    ASSERT_TRUE(returned->ok());
    returned->setValue(kInterfacesKey, "[]");
    device->advertise(*stack.responder,
                      HttpApiStack::advert(kDeviceInstance, kDeviceHost, kPulledAddress));
    ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, kDeviceHost, *device); }));

    // Pulled: nothing answers for it any more, its advert stays in the cache.
    device.reset();
    stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
    HttpApiTransport transport(settings().http);
    const std::string unreachable =
        "Device added - hostname: '" + std::string(kDeviceHost) + "', IP: ";
    const auto shownUnreachable = [&] {
        const auto listed = stack.discovery.findDevice(kDeviceHost);
        if (!listed || listed->reachable) {
            // The window's next read.
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            return false;
        }
        return listed->online && trace.text().find("reachable: 0") != std::string::npos;
    };
    ASSERT_TRUE(waitFor(shownUnreachable, 30s)) << trace.text();
    EXPECT_NE(trace.text().find(unreachable), std::string::npos);

    MdnsResponder::Service back =
        HttpApiStack::advert(kDeviceInstance, kDeviceHost, kReturnedAddress);
    back.port = returned->port();
    stack.responder->add(back);
    EXPECT_TRUE(waitFor([&] { return listedReachableAt(stack, kDeviceHost, *returned); }, 15s))
        << trace.text();
}

// A listed device whose web server stops answering (its records unchanged) is listed unreachable
// once its reads fail, and reachable again as soon as a read is answered, long before its first
// re-probe.
TEST(HttpApiFollow, ADeviceIsListedUnreachableWhileItsReadsFailAndReachableWhenOneIsAnswered) {
    DanteDnssd::Settings slowReprobes = settings();
    slowReprobes.firstReprobe = 60s;
    HttpApiStack stack{slowReprobes, DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    HttpApiDevice device(kSilencedAddress);
    ASSERT_TRUE(device.ok());
    device.setValue(kInterfacesKey, "[]");
    device.setValue(kVersionKey, R"("2.4")");
    device.advertise(*stack.responder,
                     HttpApiStack::advert(kDeviceInstance, kDeviceHost, kSilencedAddress));
    ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, kDeviceHost, device); }));
    const auto reachable = [&] {
        const auto listed = stack.discovery.findDevice(kDeviceHost);
        return listed && listed->reachable;
    };

    device.setFault(HttpApiDevice::Fault::Silent);
    HttpApiTransport transport(settings().http);
    ASSERT_TRUE(waitFor(
        [&] {
            if (!reachable()) return true;
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            return false;
        },
        30s));
    device.setFault(HttpApiDevice::Fault::None);
    EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
    EXPECT_TRUE(waitFor(reachable, 15s));
}

}  // namespace
