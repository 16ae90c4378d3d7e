// Nothing is sent in a device's name on a connection that may not be the device's: a device
// pulled without a goodbye whose address another unit takes at once is never read or written
// there, however the connection to the address was made again (libcurl sending a request once
// more after its kept connection was reset under it, or a new connection after the reset).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "peers/httpapi/http_api_stack.h"
#include "tests/platform/own_loopback_address.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

DanteDnssd::Settings discoverySettings() {
    DanteDnssd::Settings made;
    made.operationTimeout = 500ms;
    made.http = {500, 1000, 2000};
    made.firstReprobe = 60s;  // no re-probe within a test: what reads the device is the test
    return made;
}

constexpr char kOtherUnitsVersion[] = "9.9";

// A device whose server keeps its connections pulled without a goodbye while its window reads
// it, idle or with a read under way on the kept connection; another unit takes its address and
// port at once and resets the connections it knows nothing of. Every read after that fails, and
// none reaches the other unit. Before, the read under way was sent again on a new connection
// (libcurl's resend), and the next reads went out on new connections made at once: all taken.
TEST(HttpApiConnectionCheck, AnotherUnitAtAPulledDevicesAddressIsNeverAskedInItsName) {
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "a read under way when the connection was reset" : "idle");
        StderrCapture trace;
        // An address record asked for again expires 2 s later when nobody answered for it, so
        // that the challenge of the address its host left ends within the test.
        HttpApiStack stack{discoverySettings(), DnssdAPI::Settings{},
                           MdnsQuerierSettings{}.cacheCeiling, 2'000'000};  // microseconds
        ASSERT_TRUE(stack.started());
        const std::string address = ownLoopbackAddress(inFlight ? 1 : 0);
        auto device = std::make_unique<HttpApiDevice>(address);
        ASSERT_TRUE(device->ok());
        device->setServerForm(HttpApiDevice::ServerForm::KeepAlive);
        device->setValue(kInterfacesKey, "[]");
        device->setValue(kVersionKey, R"("2.4")");
        device->advertise(*stack.responder,
                          HttpApiStack::advert(kDeviceInstance, kDeviceHost, address.c_str()));
        ASSERT_TRUE(waitFor([&] {
            const auto listed = stack.discovery.findDevice(kDeviceHost);
            return listed && listed->reachable;
        }));
        HttpApiTransport transport(discoverySettings().http);
        // The window's reads so far: the connection is kept.
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        std::optional<std::string> underWay;
        std::thread window;
        if (inFlight) {
            device->holdReplies();
            const std::size_t before = device->requestCount();
            window = std::thread(
                [&] { underWay = stack.discovery.getValue(transport, kDeviceHost, kVersionKey); });
            ASSERT_TRUE(waitFor([&] { return device->requestCount() > before; }));
        }
        device->pull();
        stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
        HttpApiDevice other(address, device->port());
        ASSERT_TRUE(other.ok());
        other.setServerForm(HttpApiDevice::ServerForm::KeepAlive);
        other.setValue(kInterfacesKey, "[]");
        other.setValue(kVersionKey, "\"" + std::string(kOtherUnitsVersion) + "\"");
        device->resetPulled();

        if (inFlight) {
            window.join();
            EXPECT_NE(underWay, kOtherUnitsVersion) << trace.text();
        }
        // The window reads on until the device is listed unreachable.
        ASSERT_TRUE(waitFor(
            [&] {
                const auto listed = stack.discovery.findDevice(kDeviceHost);
                if (!listed || !listed->reachable) return true;
                EXPECT_NE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey),
                          kOtherUnitsVersion);
                std::this_thread::sleep_for(300ms);
                return false;
            },
            30s))
            << trace.text();
        EXPECT_EQ(other.requestCount(), 0u) << trace.text();
        EXPECT_FALSE(stack.discovery.setValue(transport, kDeviceHost, kVersionKey, "\"1.0\""));
        EXPECT_TRUE(other.writes().empty());
    }
}

// A write under way when its device's address comes in question (a read of another window went
// unanswered meanwhile): its answer, held while the device's host is asked for the address, is
// taken once the host answered, and the write is reported as the device has it: applied, once.
// Before, the answer whose address had come in question was dropped: reported failed, applied.
TEST(HttpApiConnectionCheck, AWriteAnsweredWhileItsAddressIsInQuestionIsTakenOnceItsHostAnswers) {
    StderrCapture trace;
    HttpApiStack stack{discoverySettings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    const std::string address = ownLoopbackAddress(2);
    HttpApiDevice device(address);
    ASSERT_TRUE(device.ok());
    device.setValue(kInterfacesKey, "[]");
    device.setValue(kVersionKey, R"("2.4")");
    device.advertise(*stack.responder,
                     HttpApiStack::advert(kDeviceInstance, kDeviceHost, address.c_str()));
    ASSERT_TRUE(waitFor([&] {
        const auto listed = stack.discovery.findDevice(kDeviceHost);
        return listed && listed->reachable;
    }));

    device.holdReplies();
    HttpApiTransport writer({.connectMs = 500, .transferMs = 12000, .failOverMs = 10000});
    bool confirmed = false;
    std::thread window([&] {
        confirmed = stack.discovery.setValue(writer, kDeviceHost, kVersionKey, R"("3.0")");
    });
    ASSERT_TRUE(waitFor([&] { return !device.writes().empty(); }));
    // Another window's read goes unanswered: the address is put in question.
    HttpApiTransport reader({.connectMs = 500, .transferMs = 12000, .failOverMs = 1000});
    EXPECT_FALSE(stack.discovery.getValue(reader, kDeviceHost, kVersionKey));
    ASSERT_TRUE(waitFor([&] {
        return trace.text().find("asking whether it still answers") != std::string::npos;
    })) << trace.text();
    device.letGo();
    window.join();
    EXPECT_TRUE(confirmed) << trace.text();
    EXPECT_EQ(device.writes().size(), 1u);
}

}  // namespace
