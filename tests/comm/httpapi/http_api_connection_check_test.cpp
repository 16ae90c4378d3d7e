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
// the address, its server in the form given.
struct CheckedDevice {
    CheckedDevice(const std::string& address, HttpApiDevice::ServerForm form,
                  DanteDnssd::Settings settings = checkedStackSettings())
        : stack(std::move(settings), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                2'000'000),  // microseconds
          device(std::make_unique<HttpApiDevice>(address)) {
        if (!stack.started() || !device->ok()) return;
        device->setServerForm(form);
        device->setValue(kInterfacesKey, "[]");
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
// is listed unreachable. Before, every read and write went to the other unit and was taken until
// the device's address record expired.
TEST(HttpApiConnectionCheck, AnotherUnitWithAHardwareAddressOfItsOwnIsNeverAskedInTheDevicesName) {
    const std::string address = ownLoopbackAddress(3);
    TestLink link;
    link.put(address, "02:00:00:00:00:01");
    DanteDnssd::Settings settings = checkedStackSettings();
    settings.neighbours = link.table();
    CheckedDevice at(address, HttpApiDevice::ServerForm::CloseAfterReply, settings);
    ASSERT_TRUE(at.listed) << at.trace.text();
    HttpApiTransport transport(checkedStackSettings().http);
    ASSERT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

    at.pull();
    const auto other = otherUnit(address, at.device->port());
    ASSERT_TRUE(other->ok());
    link.put(address, "02:00:00:00:00:02");
    ASSERT_TRUE(at.readUntilUnreachable(transport)) << at.trace.text();
    EXPECT_FALSE(at.stack.discovery.setValue(transport, kDeviceHost, kVersionKey, "\"1.0\""));
    EXPECT_EQ(other->requestCount(), 0u) << at.trace.text();
}

// A write under way when its device's address comes in question (a read of another window went
// unanswered meanwhile): its answer, held while the device's host is asked for the address, is
// taken once the host answered, and the write is reported as the device has it: applied, once.
// Before, the answer whose address had come in question was dropped: reported failed, applied.
TEST(HttpApiConnectionCheck, AWriteAnsweredWhileItsAddressIsInQuestionIsTakenOnceItsHostAnswers) {
    CheckedDevice at(ownLoopbackAddress(2), HttpApiDevice::ServerForm::KeepAlive);
    ASSERT_TRUE(at.listed) << at.trace.text();

    at.device->holdReplies();
    HttpApiTransport writer({.connectMs = 500, .transferMs = 12000, .failOverMs = 10000});
    bool confirmed = false;
    std::thread window([&] {
        confirmed = at.stack.discovery.setValue(writer, kDeviceHost, kVersionKey, R"("3.0")");
    });
    ASSERT_TRUE(waitFor([&] { return !at.device->writes().empty(); }));
    // Another window's read goes unanswered: the address is put in question.
    HttpApiTransport reader({.connectMs = 500, .transferMs = 12000, .failOverMs = 1000});
    EXPECT_FALSE(at.stack.discovery.getValue(reader, kDeviceHost, kVersionKey));
    at.device->letGo();
    ASSERT_TRUE(waitFor([&] {
        return at.trace.text().find("asking whether it still answers") != std::string::npos;
    })) << at.trace.text();
    at.device->letGo();
    window.join();
    EXPECT_TRUE(confirmed) << at.trace.text();
    EXPECT_EQ(at.device->writes().size(), 1u);
}

// A device looked up again whose probe is under way when its address comes in question (another
// window's read went unanswered): the probe's answer tells nothing either way, so the device stays
// listed reachable while its host is asked, and is read once the host answered. Before, the probe
// counted as unanswered and the device was listed unreachable while it answered.
TEST(HttpApiConnectionCheck, AProbeAnsweredWhileItsAddressIsInQuestionLeavesTheDeviceListed) {
    DanteDnssd::Settings settings = checkedStackSettings();
    // The probe outlasts the read that puts its address in question.
    settings.http = {.connectMs = 500, .transferMs = 20000, .failOverMs = 20000};
    CheckedDevice at(ownLoopbackAddress(4), HttpApiDevice::ServerForm::KeepAlive, settings);
    ASSERT_TRUE(at.listed) << at.trace.text();
    bool shownUnreachable = false;
    const auto listed = [&] {
        const auto record = at.stack.discovery.findDevice(kDeviceHost);
        shownUnreachable = shownUnreachable || !record || !record->reachable;
    };

    // Its replies held: the probe's goes once the read below failed.
    at.device->holdReplies();
    const std::size_t probes = at.device->readsOf(kInterfacesKey);
    at.stack.discovery.askAgain(kDeviceHost);
    ASSERT_TRUE(waitFor([&] {
        listed();
        return at.device->readsOf(kInterfacesKey) > probes;
    })) << at.trace.text();
    HttpApiTransport reader({.connectMs = 500, .transferMs = 12000, .failOverMs = 1000});
    EXPECT_FALSE(at.stack.discovery.getValue(reader, kDeviceHost, kVersionKey));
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

}  // namespace
