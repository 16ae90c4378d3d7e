// A listed HTTP-API device whose records change is listed as they are now: the discovery follows
// a listed device's records, and requests that no endpoint answers make it ask the network for
// them again, so the list row and what a window talks to follow the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "peers/httpapi/http_api_stack.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// How the device's new records reach the program (each with a new firmware version in its TXT
// record).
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
    // Same address and port, its firmware updated: only its TXT record changes, announced.
    TxtChanged,
};

// Loopback addresses no other test binds.
constexpr char kFormerAddress[] = "127.0.0.68";
constexpr char kNewAddress[] = "127.0.0.69";

// The device where it was, and (unless it stays) where it will be: on the same port of the new
// address (only its address record changes), or on another port of the same address (only its
// SRV record changes). The port is taken where it is free on both addresses: the tests of this
// file run beside each other.
struct DevicePair {
    std::unique_ptr<HttpApiDevice> former;
    std::unique_ptr<HttpApiDevice> moved;
};

DevicePair devicesFor(Move move) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        DevicePair pair{std::make_unique<HttpApiDevice>(kFormerAddress), nullptr};
        if (move == Move::PortChanged)
            pair.moved = std::make_unique<HttpApiDevice>(kFormerAddress);
        else if (move != Move::TxtChanged)
            pair.moved = std::make_unique<HttpApiDevice>(kNewAddress, pair.former->port());
        if (pair.former->ok() && (pair.moved == nullptr || pair.moved->ok())) return pair;
    }
    return {};
}

// The advert of the device as it is now: `version` its firmware's.
MdnsResponder::Service advertAt(const HttpApiDevice& device, const std::string& version) {
    MdnsResponder::Service advert =
        HttpApiStack::advert(kDeviceInstance, kDeviceHost, device.address());
    advert.port = device.port();
    std::replace(advert.txt.begin(), advert.txt.end(), std::string("version:2.3.1b7"),
                 "version:" + version);
    return advert;
}

DanteDnssd::Settings settings(std::chrono::milliseconds operationTimeout) {
    DanteDnssd::Settings made;
    made.operationTimeout = operationTimeout;
    made.http = {500, 1000, 2000};
    return made;
}

// Whether the device is listed reachable where `device` serves, with the firmware `version`.
bool listedAs(const HttpApiStack& stack, const HttpApiDevice& device, const std::string& version) {
    const auto listed = stack.discovery.findDevice(kDeviceHost);
    return listed && listed->online && listed->reachable && listed->ip == device.address() &&
           listed->port == device.port() && listed->version == version;
}

// The device listed where it was, and the one that serves it now (where it was for a TXT change),
// answering the version read.
struct ListedDevice {
    DevicePair devices;
    HttpApiDevice* now = nullptr;
};

ListedDevice listDevice(HttpApiStack& stack, Move move) {
    ListedDevice made{devicesFor(move)};
    if (made.devices.former == nullptr) return made;
    for (HttpApiDevice* device : {made.devices.former.get(), made.devices.moved.get()}) {
        if (device == nullptr) continue;
        device->setValue(kInterfacesKey, "[]");
        device->setValue(kVersionKey, R"("2.4")");
    }
    made.devices.former->advertise(*stack.responder, advertAt(*made.devices.former, "2.3.1b7"));
    if (!waitFor([&] { return listedAs(stack, *made.devices.former, "2.3.1b7"); })) return made;
    made.now = made.devices.moved != nullptr ? made.devices.moved.get() : made.devices.former.get();
    // Power lost: the device no longer answers where it was.
    if (made.devices.moved != nullptr) made.devices.former.reset();
    return made;
}

class HttpApiMovedDevice : public ::testing::TestWithParam<Move> {
protected:
    HttpApiStack stack{settings(500ms), DnssdAPI::Settings{}};
};

TEST_P(HttpApiMovedDevice, IsListedAsItIsNowAndAnsweredThere) {
    StderrCapture trace;
    ASSERT_TRUE(stack.started());
    const ListedDevice listed = listDevice(stack, GetParam());
    ASSERT_NE(listed.now, nullptr) << trace.text();
    const HttpApiDevice& device = *listed.now;
    const MdnsResponder::Service now = advertAt(device, "2.4.0");
    HttpApiTransport transport(settings(500ms).http);
    switch (GetParam()) {
        case Move::Announced:
        case Move::PortChanged:
        case Move::TxtChanged:
            stack.responder->add(now);
            break;
        case Move::GoodbyeAndAnnouncedAtOnce:
            stack.responder->remove(kDeviceInstance, kHttpServiceType);
            stack.responder->add(now);
            break;
        case Move::AnsweredOnlyWhenAsked:
            stack.responder->add(now, false);
            // A window's read that nobody answers.
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            break;
    }
    // Listed as it is now, and traced as any device added is (the line follows the row).
    const std::string added = "Device added - hostname: '" + std::string(kDeviceHost) +
                              "', IP: " + device.address() + ":" + std::to_string(device.port()) +
                              ", reachable: 1";
    ASSERT_TRUE(waitFor(
        [&] {
            return listedAs(stack, device, "2.4.0") &&
                   trace.text().find(added) != std::string::npos;
        },
        15s))
        << trace.text();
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
        case Move::TxtChanged:
            return "TxtChanged";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Moves, HttpApiMovedDevice,
                         ::testing::Values(Move::Announced, Move::GoodbyeAndAnnouncedAtOnce,
                                           Move::AnsweredOnlyWhenAsked, Move::PortChanged,
                                           Move::TxtChanged),
                         moveName);

}  // namespace
