// A device is reachable on its own API's answers: replies that are all error statuses, from a host
// that took a pulled device's address or from a device that serves none of its values, list it
// unreachable and are asked again as silence is.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "peers/httpapi/http_api_stack.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// Loopback addresses no other test binds.
constexpr char kTakenAddress[] = "127.0.0.82";
constexpr char kNotFoundAddress[] = "127.0.0.83";

// Re-probes from 1 s on, so that several come while a test watches.
DanteDnssd::Settings reprobingSettings() {
    DanteDnssd::Settings made;
    made.operationTimeout = 500ms;
    made.http = {500, 1000, 2000};
    made.firstReprobe = 1s;
    return made;
}

bool listedReachable(const HttpApiStack& stack) {
    const auto listed = stack.discovery.findDevice(kDeviceHost);
    return listed && listed->reachable;
}

// For a while, as a window's poll: no read reaches the device and it stays listed unreachable.
void expectUnreachableWhileRead(HttpApiStack& stack, const HttpApiDevice& other,
                                const StderrCapture& trace) {
    HttpApiTransport transport(reprobingSettings().http);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        bool reached = true;
        EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached));
        ASSERT_FALSE(reached) << trace.text();
        ASSERT_FALSE(listedReachable(stack)) << trace.text();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GT(other.requestCount(), 10u);  // it was asked, and answered
}

// A listed device pulled without a goodbye (its records stay), and another host on its address
// and port answering 404 to every request: the device is listed unreachable and stays so, whether
// the host came after it was listed unreachable or right after its first read failed. Before, the
// host's 404 listed it reachable at once, and every read "reached" it.
TEST(HttpApiReachable, AnotherHostOnAPulledDevicesAddressAnsweringErrorsIsNotTheDevice) {
    for (const bool listedUnreachableFirst : {true, false}) {
        SCOPED_TRACE(listedUnreachableFirst ? "came after the listing" : "came at once");
        StderrCapture trace;
        HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        auto device = std::make_unique<HttpApiDevice>(kTakenAddress);
        ASSERT_TRUE(device->ok());
        device->setValue(kInterfacesKey, "[]");
        device->setValue(kVersionKey, R"("2.4")");
        device->advertise(*stack.responder,
                          HttpApiStack::advert(kDeviceInstance, kDeviceHost, kTakenAddress));
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
        HttpApiTransport transport(reprobingSettings().http);
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        const std::uint16_t port = device->port();
        device.reset();
        EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
        if (listedUnreachableFirst) {
            ASSERT_TRUE(waitFor([&] { return !listedReachable(stack); })) << trace.text();
        }
        HttpApiDevice other(kTakenAddress, port);
        ASSERT_TRUE(other.ok());
        other.setFault(HttpApiDevice::Fault::NotFound);
        ASSERT_TRUE(waitFor([&] { return !listedReachable(stack); })) << trace.text();
        expectUnreachableWhileRead(stack, other, trace);
    }
}

// A device whose every request is answered 404, its records live, is listed unreachable and
// stays so. Before, it was listed reachable on its first probe's 404.
TEST(HttpApiReachable, ADeviceAnsweringOnlyErrorStatusesIsListedUnreachable) {
    StderrCapture trace;
    HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    HttpApiDevice device(kNotFoundAddress);
    ASSERT_TRUE(device.ok());
    device.setFault(HttpApiDevice::Fault::NotFound);
    device.advertise(*stack.responder,
                     HttpApiStack::advert(kDeviceInstance, kDeviceHost, kNotFoundAddress));
    ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }))
        << trace.text();
    EXPECT_FALSE(listedReachable(stack)) << trace.text();
    expectUnreachableWhileRead(stack, device, trace);
}

}  // namespace
