// A listed HTTP-API device that comes back on another address is listed there: the discovery
// follows a listed device's records, and requests that no endpoint answers make it ask the
// network for them again, so the list row and what a window talks to follow the device.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peers/httpapi/http_api_stack.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// How the device's new address reaches the program.
enum class Move {
    // Power lost without a goodbye, back on a new address announcing itself (or renumbered
    // while it runs, its records announced again).
    Announced,
    // Rebooted onto a new address while the program was held: its goodbye and its new
    // announcement read within the same second, so its PTR record never left the cache.
    GoodbyeAndAnnouncedAtOnce,
    // The announcement was lost: the new records come only when someone asks for them.
    AnsweredOnlyWhenAsked,
    // On the same address, its web server restarted on another port, announced.
    PortChanged,
};

// Loopback addresses no other test binds: the device keeps its port when it moves, and that
// port is free on the new address only while nothing else there picks ports.
constexpr char kFormerAddress[] = "127.0.0.68";
constexpr char kNewAddress[] = "127.0.0.69";

class HttpApiMovedDevice : public ::testing::TestWithParam<Move> {
protected:
    static DanteDnssd::Settings settings() {
        DanteDnssd::Settings made;
        made.operationTimeout = 500ms;
        made.http = {500, 1000, 2000};
        return made;
    }

    std::optional<DanteDnssdDevice> listed() const {
        return stack.discovery.findDevice(kDeviceHost);
    }
    bool listedReachableAt(const std::string& address) const {
        const auto device = listed();
        return device && device->online && device->reachable && device->ip == address;
    }

    HttpApiStack stack{settings(), DnssdAPI::Settings{}};
    std::unique_ptr<HttpApiDevice> before = std::make_unique<HttpApiDevice>(kFormerAddress);
};

TEST_P(HttpApiMovedDevice, IsListedReachableAtItsNewAddressAndAnsweredThere) {
    StderrCapture trace;
    ASSERT_TRUE(stack.started() && before->ok());
    before->setValue(kInterfacesKey, "[]");
    before->advertise(*stack.responder,
                      HttpApiStack::advert(kDeviceInstance, kDeviceHost, kFormerAddress));
    ASSERT_TRUE(waitFor([&] { return listedReachableAt(kFormerAddress); }));

    // The same device on another address, on the same port: only its address record changes;
    // or on the same address, on another port: only its SRV record changes.
    const bool portChanged = GetParam() == Move::PortChanged;
    const std::string address = portChanged ? kFormerAddress : kNewAddress;
    const std::uint16_t port = portChanged ? 0 : before->port();
    before.reset();
    HttpApiDevice after(address, port);
    ASSERT_TRUE(after.ok());
    after.setValue(kInterfacesKey, "[]");
    after.setValue(kVersionKey, R"("2.4")");
    MdnsResponder::Service moved = HttpApiStack::advert(kDeviceInstance, kDeviceHost, address);
    moved.port = after.port();
    HttpApiTransport transport(settings().http);
    switch (GetParam()) {
        case Move::Announced:
        case Move::PortChanged:
            stack.responder->add(moved);
            break;
        case Move::GoodbyeAndAnnouncedAtOnce:
            stack.responder->remove(kDeviceInstance, kHttpServiceType);
            stack.responder->add(moved);
            break;
        case Move::AnsweredOnlyWhenAsked:
            stack.responder->add(moved, false);
            // A window's read that nobody answers.
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            break;
    }
    // Listed there, and traced as any device added is (the line follows the row).
    const std::string added = "Device added - hostname: '" + std::string(kDeviceHost) +
                              "', IP: " + address + ":" + std::to_string(after.port()) +
                              ", reachable: 1";
    ASSERT_TRUE(waitFor(
        [&] {
            return listedReachableAt(address) && listed()->port == after.port() &&
                   trace.text().find(added) != std::string::npos;
        },
        15s));
    // What a window reads now goes to the device where it is.
    EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
    EXPECT_EQ(stack.discovery.devices().size(), 1u);
}

std::string moveName(const ::testing::TestParamInfo<Move>& info) {
    switch (info.param) {
        case Move::Announced:
            return "Announced";
        case Move::GoodbyeAndAnnouncedAtOnce:
            return "GoodbyeAndAnnouncedAtOnce";
        case Move::AnsweredOnlyWhenAsked:
            return "AnsweredOnlyWhenAsked";
        case Move::PortChanged:
            return "PortChanged";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Moves, HttpApiMovedDevice,
                         ::testing::Values(Move::Announced, Move::GoodbyeAndAnnouncedAtOnce,
                                           Move::AnsweredOnlyWhenAsked, Move::PortChanged),
                         moveName);

}  // namespace
