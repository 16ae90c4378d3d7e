// Nothing is sent in a device's name on a connection that may not be the device's: a device
// pulled without a goodbye whose address another unit takes at once is never read or written
// there, however the connection to the address was made again (libcurl sending a request once
// more after its kept connection was reset under it, a new connection after the reset, or a new
// connection answered from another hardware address).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "peers/httpapi/http_api_stack.h"
#include "peers/mdns/network_namespace.h"
#include "tests/comm/httpapi/test_link.h"
#include "tests/platform/own_loopback_address.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

DanteDnssd::Settings checkedStackSettings() {
    DanteDnssd::Settings made;
    made.operationTimeout = 500ms;
    made.http = {500, 1000, 2000};
    made.firstReprobe = 60s;  // no re-probe within a test: what reads the device is the test
    return made;
}

constexpr char kOtherUnitsVersion[] = "9.9";

// A stack whose address records asked for again expire 2 s later when nobody answered for them,
// so that the challenge of an address its host left ends within a test; a device listed on it at
// the address, its server in the form given (the stand-in given, or one made at the address).
struct CheckedDevice {
    CheckedDevice(const std::string& address, HttpApiDevice::ServerForm form,
                  DanteDnssd::Settings settings = checkedStackSettings(),
                  std::unique_ptr<HttpApiDevice> made = nullptr)
        : stack(std::move(settings), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                2'000'000),  // microseconds
          device(made ? std::move(made) : std::make_unique<HttpApiDevice>(address)) {
        if (!stack.started() || !device->ok()) return;
        device->setServerForm(form);
        if (!device->value(kInterfacesKey)) device->setValue(kInterfacesKey, "[]");
        device->setValue(kVersionKey, R"("2.4")");
        device->advertise(*stack.responder,
                          HttpApiStack::advert(kDeviceInstance, kDeviceHost, address.c_str()));
        listed = waitFor([&] {
            const auto record = stack.discovery.findDevice(kDeviceHost);
            return record && record->reachable;
        });
    }
    // Pulled without a goodbye: its server stops, its connections left open, its responder quiet.
    void pull() {
        device->pull();
        stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
    }
    // Reads as its window does until it is listed unreachable; whether it was within 30 s. No
    // read takes the other unit's value.
    bool readUntilUnreachable(HttpApiTransport& transport) {
        return waitFor(
            [&] {
                const auto record = stack.discovery.findDevice(kDeviceHost);
                if (!record || !record->reachable) return true;
                EXPECT_NE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey),
                          kOtherUnitsVersion);
                std::this_thread::sleep_for(300ms);
                return false;
            },
            30s);
    }

    StderrCapture trace;
    HttpApiStack stack;
    std::unique_ptr<HttpApiDevice> device;
    bool listed = false;
};

// Another unit of the device's kind at the address and port.
std::unique_ptr<HttpApiDevice> otherUnit(const std::string& address, std::uint16_t port) {
    auto other = std::make_unique<HttpApiDevice>(address, port);
    other->setServerForm(HttpApiDevice::ServerForm::KeepAlive);
    other->setValue(kInterfacesKey, "[]");
    other->setValue(kVersionKey, "\"" + std::string(kOtherUnitsVersion) + "\"");
    return other;
}

// Another host's advert naming the device's address, its server not up (nothing listens at its
// port): the device's address is in question until the device's host answers for it again.
bool anotherHostNames(CheckedDevice& at, const std::string& address) {
    HttpApiDevice notUp(address);
    notUp.stop();
    MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A Other", "hb-other", address);
    advert.txt[2] = "serial:4712";
    advert.port = notUp.port();
    at.stack.responder->add(advert);
    return waitFor([&] {
        return at.trace.text().find("Another host names '" + std::string(kDeviceHost) + "'") !=
               std::string::npos;
    });
}

// A checked device with a neighbour table of the test's own, naming the hardware address given
// behind the device's address (none: the table tells nothing, as on loopback).
struct LinkedDevice {
    LinkedDevice(const std::string& address, HttpApiDevice::ServerForm form,
                 const std::string& hardware)
        : at(address, form, withLink(link, address, hardware)) {}
    static DanteDnssd::Settings withLink(TestLink& link, const std::string& address,
                                         const std::string& hardware) {
        if (!hardware.empty()) link.put(address, hardware);
        DanteDnssd::Settings settings = checkedStackSettings();
        settings.neighbours = link.table();
        return settings;
    }

    TestLink link;
    CheckedDevice at;
};

// A device whose server keeps its connections pulled without a goodbye while its window reads
// it, idle or with a read under way on the kept connection; another unit takes its address and
// port at once and resets the connections it knows nothing of. Every read after that fails, and
// none reaches the other unit. Before, the read under way was sent again on a new connection
// (libcurl's resend), and the next reads went out on new connections made at once: all taken.
TEST(HttpApiConnectionCheck, AnotherUnitAtAPulledDevicesAddressIsNeverAskedInItsName) {
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "a read under way when the connection was reset" : "idle");
        const std::string address = ownLoopbackAddress(inFlight ? 1 : 0);
        CheckedDevice at(address, HttpApiDevice::ServerForm::KeepAlive);
        ASSERT_TRUE(at.listed) << at.trace.text();
        HttpApiTransport transport(checkedStackSettings().http);
        // The window's reads so far: the connection is kept.
        ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        std::optional<std::string> underWay;
        std::thread window;
        if (inFlight) {
            at.device->holdReplies();
            const std::size_t before = at.device->requestCount();
            window = std::thread([&] {
                underWay = at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
            });
            ASSERT_TRUE(waitFor([&] { return at.device->requestCount() > before; }));
        }
        at.pull();
        const auto other = otherUnit(address, at.device->port());
        ASSERT_TRUE(other->ok());
        at.device->resetPulled();

        if (inFlight) {
            window.join();
            EXPECT_NE(underWay, kOtherUnitsVersion) << at.trace.text();
        }
        ASSERT_TRUE(at.readUntilUnreachable(transport)) << at.trace.text();
        EXPECT_EQ(other->requestCount(), 0u) << at.trace.text();
        EXPECT_FALSE(at.stack.discovery.setValue(transport, kDeviceHost, kVersionKey, "\"1.0\""));
        EXPECT_TRUE(other->writes().empty());
    }
}

// A device whose server closes each connection after its reply, pulled without a goodbye while
// nothing asks it; another unit with a hardware address of its own takes its address and port,
// answering every connection request at once. Nothing of the connection tells, but the hardware
// address behind it does: nothing is read or written there in the device's name, and the device
// is listed unreachable at once, not when its host's silence ends the question. Before, every read
// and write went to the other unit and was taken until the device's address record expired.
TEST(HttpApiConnectionCheck, AnotherUnitWithAHardwareAddressOfItsOwnIsNeverAskedInTheDevicesName) {
    const std::string address = ownLoopbackAddress(3);
    LinkedDevice linked(address, HttpApiDevice::ServerForm::CloseAfterReply, "02:00:00:00:00:01");
    TestLink& link = linked.link;
    CheckedDevice& at = linked.at;
    ASSERT_TRUE(at.listed) << at.trace.text();
    HttpApiTransport transport(checkedStackSettings().http);
    ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

    at.pull();
    const auto other = otherUnit(address, at.device->port());
    ASSERT_TRUE(other->ok());
    link.put(address, "02:00:00:00:00:02");
    ASSERT_TRUE(at.readUntilUnreachable(transport)) << at.trace.text();
    // Listed unreachable as soon as another interface answered, not once its host's silence
    // ended the question.
    const std::string trace = at.trace.text();
    EXPECT_LT(trace.find("is not where it was listed - listed unreachable"),
              trace.find("no longer answers for"))
        << trace;
    EXPECT_FALSE(at.stack.discovery.setValue(transport, kDeviceHost, kVersionKey, "\"1.0\""));
    EXPECT_EQ(other->requestCount(), 0u) << at.trace.text();
}

// A device answering at its found address and at a second one that only its interface list names
// (its primary interface, asked first); another unit takes the second address and port, with a
// hardware address of its own, or on loopback (the hardware address tells nothing) resetting the
// connection kept there. No record of the device's host holds that address, so its host cannot be
// asked about it: nothing is sent there, and the device is read at its found address. Before, the
// other unit was read in the device's name.
TEST(HttpApiConnectionCheck, AnotherUnitAtAnAddressOnlyTheInterfaceListNamesIsNeverAsked) {
    for (const bool ownHardware : {true, false}) {
        SCOPED_TRACE(ownHardware ? "a hardware address of its own" : "loopback, kept connection");
        const std::string found = ownLoopbackAddress(ownHardware ? 5 : 6);
        const std::string second = ownLoopbackAddress(7);
        TestLink link;
        if (ownHardware) {
            link.put(found, "02:00:00:00:00:01");
            link.put(second, "02:00:00:00:00:03");
        }
        auto secondInterface = std::make_unique<HttpApiDevice>(second);
        auto made = std::make_unique<HttpApiDevice>(found);
        ASSERT_TRUE(secondInterface->ok() && made->ok());
        const std::string interfaces =
            R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":")" + second +
            ":" + std::to_string(secondInterface->port()) + R"("}])";
        for (HttpApiDevice* unit : {secondInterface.get(), made.get()})
            unit->setValue(kInterfacesKey, interfaces);
        secondInterface->setServerForm(ownHardware ? HttpApiDevice::ServerForm::CloseAfterReply
                                                   : HttpApiDevice::ServerForm::KeepAlive);
        secondInterface->setValue(kVersionKey, R"("2.4")");
        DanteDnssd::Settings settings = checkedStackSettings();
        if (ownHardware) settings.neighbours = link.table();
        CheckedDevice at(found, HttpApiDevice::ServerForm::CloseAfterReply, settings,
                         std::move(made));
        ASSERT_TRUE(at.listed) << at.trace.text();
        HttpApiTransport transport(checkedStackSettings().http);
        ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
        ASSERT_GT(secondInterface->requestCount(), 0u);  // read at its primary interface

        secondInterface->pull();
        const auto other = otherUnit(second, secondInterface->port());
        ASSERT_TRUE(other->ok());
        secondInterface->resetPulled();
        link.put(second, "02:00:00:00:00:02");
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
        EXPECT_EQ(other->requestCount(), 0u) << at.trace.text();
    }
}

// A read whose reply the link lost (the device took it and never answered) over a connection
// judged the device's: its kept connection, or a new one made at once, with or without a hardware
// address to tell. The silence is the device's or the link's, not another unit's: neither its
// address nor its records are put in question, the device stays listed and the next read is
// answered. Before, a lost reply asked the network for them (its host for its address wherever the
// hardware address told nothing, its records again otherwise); under mDNS loss about 1 in 50 such
// questions goes unanswered and lists the device unreachable.
TEST(HttpApiConnectionCheck, AReplyLostOnTheWayPutsNothingInQuestion) {
    const struct {
        const char* name;
        std::string hardware;
        HttpApiDevice::ServerForm form;
    } rows[] = {
        {"its own hardware address", "02:00:00:00:00:01", HttpApiDevice::ServerForm::KeepAlive},
        {"loopback, a kept connection", "", HttpApiDevice::ServerForm::KeepAlive},
        {"loopback, a new connection", "", HttpApiDevice::ServerForm::CloseAfterReply},
    };
    unsigned address = 2;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LinkedDevice linked(ownLoopbackAddress(address++), row.form, row.hardware);
        CheckedDevice& at = linked.at;
        ASSERT_TRUE(at.listed) << at.trace.text();
        HttpApiTransport transport(checkedStackSettings().http);
        ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        at.device->loseRequests(1);
        EXPECT_FALSE(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
        EXPECT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
        for (const char* question : {"asking whether it still answers", "asking for its records"})
            EXPECT_EQ(at.trace.text().find(question), std::string::npos) << at.trace.text();
        const auto record = at.stack.discovery.findDevice(kDeviceHost);
        EXPECT_TRUE(record && record->reachable);
    }
}

// The device itself answering from a new interface card (its hardware address changed, its host
// still answers for the address): not taken for the device while that is in question, and read
// again once its host answered.
TEST(HttpApiConnectionCheck, ADeviceOnANewInterfaceCardIsReadAgainOnceItsHostAnswers) {
    const std::string address = ownLoopbackAddress(4);
    LinkedDevice linked(address, HttpApiDevice::ServerForm::CloseAfterReply, "02:00:00:00:00:01");
    CheckedDevice& at = linked.at;
    ASSERT_TRUE(at.listed) << at.trace.text();
    HttpApiTransport transport(checkedStackSettings().http);
    ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

    linked.link.put(address, "02:00:00:00:00:09");
    EXPECT_TRUE(waitFor([&] {
        const auto record = at.stack.discovery.findDevice(kDeviceHost);
        return record && record->reachable &&
               at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey) == "2.4";
    })) << at.trace.text();
}

// A write under way when its device's address comes in question (another host's advert names
// the address meanwhile): its answer, held while the device's host is asked for the address, is
// taken once the host answered, and the write is reported as the device has it: applied, once.
// Before, the answer whose address had come in question was dropped: reported failed, applied.
TEST(HttpApiConnectionCheck, AWriteAnsweredWhileItsAddressIsInQuestionIsTakenOnceItsHostAnswers) {
    const std::string address = ownLoopbackAddress(2);
    CheckedDevice at(address, HttpApiDevice::ServerForm::KeepAlive);
    ASSERT_TRUE(at.listed) << at.trace.text();

    at.device->holdReplies();
    HttpApiTransport writer({.connectMs = 500, .transferMs = 12000, .failOverMs = 10000});
    bool confirmed = false;
    std::thread window([&] {
        confirmed = at.stack.discovery.setValue(writer, kDeviceHost, kVersionKey, R"("3.0")");
    });
    ASSERT_TRUE(waitFor([&] { return !at.device->writes().empty(); }));
    EXPECT_TRUE(anotherHostNames(at, address)) << at.trace.text();
    at.device->letGo();
    window.join();
    EXPECT_TRUE(confirmed) << at.trace.text();
    EXPECT_EQ(at.device->writes().size(), 1u);
}

// A device looked up again whose probe is under way when its address comes in question (another
// host's advert names the address meanwhile): the probe's answer tells nothing either way, so the
// device stays listed reachable while its host is asked, and is read once the host answered.
// Before, the probe counted as unanswered and the device was listed unreachable while it answered.
TEST(HttpApiConnectionCheck, AProbeAnsweredWhileItsAddressIsInQuestionLeavesTheDeviceListed) {
    DanteDnssd::Settings settings = checkedStackSettings();
    // The probe waits for its reply as long as the test holds it.
    settings.http = {.connectMs = 500, .transferMs = 20000, .failOverMs = 20000};
    const std::string address = ownLoopbackAddress(4);
    CheckedDevice at(address, HttpApiDevice::ServerForm::KeepAlive, settings);
    ASSERT_TRUE(at.listed) << at.trace.text();
    bool shownUnreachable = false;
    const auto listed = [&] {
        const auto record = at.stack.discovery.findDevice(kDeviceHost);
        shownUnreachable = shownUnreachable || !record || !record->reachable;
    };

    // Its replies held: the probe's goes once its address is in question.
    at.device->holdReplies();
    const std::size_t probes = at.device->readsOf(kInterfacesKey);
    at.stack.discovery.askAgain(kDeviceHost);
    ASSERT_TRUE(waitFor([&] {
        listed();
        return at.device->readsOf(kInterfacesKey) > probes;
    })) << at.trace.text();
    ASSERT_TRUE(anotherHostNames(at, address)) << at.trace.text();
    listed();
    at.device->letGo();
    ASSERT_TRUE(waitFor([&] {
        listed();
        return at.trace.text().find("answered its probe while its address is in question") !=
               std::string::npos;
    })) << at.trace.text();
    HttpApiTransport transport(checkedStackSettings().http);
    EXPECT_TRUE(waitFor([&] {
        listed();
        return at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey) == "2.4";
    })) << at.trace.text();
    EXPECT_FALSE(shownUnreachable) << at.trace.text();
}

// The units of the test below: their common address, and the hardware address of each.
constexpr char kUnitsAddress[] = "10.99.0.2";
constexpr char kDevicesHardware[] = "02:00:00:00:00:0d";
constexpr char kOtherUnitsHardware[] = "02:00:00:00:00:0e";

// A unit's interface `unit` in its namespace `side`, with its own hardware address and the
// units' address, its other end a port of the host's bridge br0; down until the test brings it up.
bool plugIn(const NetworkNamespace& host, const NetworkNamespace& side, const std::string& unit,
            const std::string& hardware) {
    const std::string port = "p" + unit;
    return side.ip({"link", "add", unit, "address", hardware, "type", "veth", "peer", "name", port,
                    "netns", host.name()}) &&
           side.ip({"addr", "add", std::string(kUnitsAddress) + "/24", "dev", unit}) &&
           host.ip({"link", "set", port, "master", "br0"}) && host.ip({"link", "set", port, "up"});
}

// The device and another unit each on a hardware address of its own, as on a real network: the
// discovery's host and each unit in a network namespace of its own, the units on the host's
// bridge. The device is pulled without a goodbye and the other unit takes its address and port at
// once and announces it (the host's neighbour table names its hardware address). Whether the
// window's next read goes out on the kept connection (which the other unit resets, and libcurl
// makes again) or on a new one made at once, nothing is read or written there in the device's
// name; the device is listed unreachable, and read again once it is back.
TEST(HttpApiConnectionCheck, OnALinkNoRequestInTheDevicesNameReachesAnotherUnit) {
    NetworkNamespace host;
    NetworkNamespace deviceSide;
    NetworkNamespace otherSide;
    for (const auto& [made, role] : {std::pair{&host, "host"}, std::pair{&deviceSide, "device"},
                                     std::pair{&otherSide, "other"}}) {
        if (const std::string why = made->makeBare(role); !why.empty()) GTEST_SKIP() << why;
    }
    ASSERT_TRUE(host.ip({"link", "add", "br0", "type", "bridge"}) &&
                host.ip({"addr", "add", "10.99.0.1/24", "dev", "br0"}) &&
                host.ip({"link", "set", "br0", "up"}) &&
                plugIn(host, deviceSide, "d0", kDevicesHardware) &&
                plugIn(host, otherSide, "u0", kOtherUnitsHardware));
    const auto announced = [&](const char* hardware) {
        // The unit's announcement of its address, as the kernel takes one.
        return host.ip(
            {"neigh", "replace", kUnitsAddress, "lladdr", hardware, "dev", "br0", "nud", "stale"});
    };

    for (const auto form :
         {HttpApiDevice::ServerForm::KeepAlive, HttpApiDevice::ServerForm::CloseAfterReply}) {
        SCOPED_TRACE(form == HttpApiDevice::ServerForm::KeepAlive ? "keeping server"
                                                                  : "closing server");
        ASSERT_TRUE(deviceSide.ip({"link", "set", "d0", "up"}));
        std::unique_ptr<HttpApiDevice> made;
        ASSERT_TRUE(
            deviceSide.inside([&] { made = std::make_unique<HttpApiDevice>(kUnitsAddress); }));
        ASSERT_TRUE(host.inside([&] {
            CheckedDevice at(kUnitsAddress, form, checkedStackSettings(), std::move(made));
            ASSERT_TRUE(at.listed) << at.trace.text();
            HttpApiTransport transport(checkedStackSettings().http);
            ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
            ASSERT_EQ(NeighbourTable::read().hardwareOf(kUnitsAddress), kDevicesHardware);

            at.pull();
            ASSERT_TRUE(deviceSide.ip({"link", "set", "d0", "down"}));
            std::unique_ptr<HttpApiDevice> other;
            const auto takeOver = [&] { other = otherUnit(kUnitsAddress, at.device->port()); };
            ASSERT_TRUE(otherSide.ip({"link", "set", "u0", "up"}) && otherSide.inside(takeOver));
            ASSERT_TRUE(other->ok() && announced(kOtherUnitsHardware));

            ASSERT_TRUE(at.readUntilUnreachable(transport)) << at.trace.text();
            EXPECT_FALSE(
                at.stack.discovery.setValue(transport, kDeviceHost, kVersionKey, "\"1.0\""));
            EXPECT_EQ(other->requestCount(), 0u) << at.trace.text();
            EXPECT_TRUE(other->writes().empty());

            // The other unit leaves and the device comes back, announcing its address again.
            other.reset();
            bool started = false;
            ASSERT_TRUE(otherSide.ip({"link", "set", "u0", "down"}) &&
                        deviceSide.ip({"link", "set", "d0", "up"}) &&
                        deviceSide.inside([&] { started = at.device->start(); }) && started &&
                        announced(kDevicesHardware));
            at.device->announce();
            EXPECT_TRUE(waitFor(
                [&] {
                    return at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey) ==
                           "2.4";
                },
                30s))
                << at.trace.text();
        }));
    }
}

}  // namespace
