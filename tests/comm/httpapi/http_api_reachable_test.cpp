// A device is reachable on its own API's answers: replies that are all error statuses, from a host
// that took a pulled device's address or from a device that serves none of its values, list it
// unreachable once the endpoint's standing lapsed, and are asked again as silence is; another
// device that took a pulled device's address and port answers for itself, not for the pulled one,
// from its listing on, and a device that answers for its address there keeps it; a lost request
// does not end a device's standing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "peers/httpapi/http_api_stack.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// Loopback addresses no other test binds.
constexpr char kTakenAddress[] = "127.0.0.82";
constexpr char kNotFoundAddress[] = "127.0.0.83";
constexpr char kTurnedAddress[] = "127.0.0.84";
constexpr char kLossyAddress[] = "127.0.0.85";
constexpr char kSharedAddress[] = "127.0.0.86";

// Loopback addresses of this process's own (127.100.0.0 to 127.227.255.255, by its process id), for
// the take-over test: its units give up a port and take it again, and a run of the same test at the
// same time must never hold a port at the same address, or answer as the same device there.
std::string ownLoopbackAddress(int which) {
    const auto pid = static_cast<unsigned>(::getpid());
    return "127." + std::to_string(100 + ((pid >> 16) & 63) * 2 + which) + "." +
           std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff);
}

// Re-probes from 1 s on, so that several come while a test watches; an endpoint stands 2 s
// without a success.
DanteDnssd::Settings reprobingSettings() {
    DanteDnssd::Settings made;
    made.operationTimeout = 500ms;
    made.http = {500, 1000, 2000};
    made.firstReprobe = 1s;
    made.standing = 2s;
    return made;
}

bool listedReachable(const HttpApiStack& stack, const std::string& host = kDeviceHost) {
    const auto listed = stack.discovery.findDevice(host);
    return listed && listed->reachable;
}

// A stand-in serving an empty interface list and the firmware version.
std::unique_ptr<HttpApiDevice> versionDevice(const std::string& address, const std::string& version,
                                             std::uint16_t port = 0) {
    auto device = std::make_unique<HttpApiDevice>(address, port);
    device->setValue(kInterfacesKey, "[]");
    device->setValue(kVersionKey, "\"" + version + "\"");
    return device;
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
// the host came after it was listed unreachable or right after its first read failed (then once
// the endpoint's standing lapsed: one silence does not end it). Before, the host's 404 listed it
// reachable at once, and every read "reached" it.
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

// A listed device whose every reply turns to 404 (its API gone, a web server left at its address,
// its records live), read as its window reads it: the first error statuses are its answers while
// its endpoint stands, then it is listed unreachable and stays so. Before, its endpoint stood
// while anything answered there: listed reachable, every read "reached" it.
TEST(HttpApiReachable, ADeviceWhoseEveryReplyTurnsToAnErrorStatusIsListedUnreachable) {
    StderrCapture trace;
    HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    const auto device = versionDevice(kTurnedAddress, "2.4");
    ASSERT_TRUE(device->ok());
    device->advertise(*stack.responder,
                      HttpApiStack::advert(kDeviceInstance, kDeviceHost, kTurnedAddress));
    ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
    HttpApiTransport transport(reprobingSettings().http);
    ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

    device->setFault(HttpApiDevice::Fault::NotFound);
    bool reached = false;
    EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached));
    EXPECT_TRUE(reached) << trace.text();
    ASSERT_TRUE(waitFor([&] {
        stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
        return !listedReachable(stack);
    })) << trace.text();
    expectUnreachableWhileRead(stack, *device, trace);
}

// A listed device whose window's requests go unanswered for longer than its standing's time, read
// as its window reads it: its probe decides. Where it answers the probe (its firmware hangs on the
// key read, as a lossy link loses that many requests of a device that answers), it stays listed
// reachable, and the list is not told of a change (nothing changed); where its server answers
// nothing, it is listed unreachable. Before, the standing's lapse listed it unreachable at once,
// the first too.
TEST(HttpApiReachable, RequestsUnansweredForTheStandingsTimeLeaveTheProbeToDecide) {
    for (const bool answersItsProbe : {true, false}) {
        SCOPED_TRACE(answersItsProbe ? "answers its probe" : "answers nothing");
        StderrCapture trace;
        std::atomic<int> told{0};
        DanteDnssd::Settings settings = reprobingSettings();
        settings.onDeviceAdded = [&told] { ++told; };
        HttpApiStack stack{settings, DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        const auto device = versionDevice(ownLoopbackAddress(answersItsProbe ? 0 : 1), "2.4");
        ASSERT_TRUE(device->ok());
        device->advertise(*stack.responder,
                          HttpApiStack::advert(kDeviceInstance, kDeviceHost, device->address()));
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
        HttpApiTransport transport(reprobingSettings().http);
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        // The list is told right after the record is in it.
        ASSERT_TRUE(waitFor([&] { return told > 0; }));
        const int toldListed = told;
        const std::size_t probes = device->readsOf(kInterfacesKey);
        if (answersItsProbe) {
            device->setKeyStatus(kVersionKey, HttpApiDevice::kNoAnswer);
        } else {
            device->setFault(HttpApiDevice::Fault::Silent);
        }
        bool shownUnreachable = false;
        const auto lapsed = [&] {
            return trace.text().find("No success from") != std::string::npos;
        };
        // Reads until the standing lapsed and its probe had a while to answer.
        std::optional<std::chrono::steady_clock::time_point> lapsedAt;
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until &&
               (!lapsedAt || std::chrono::steady_clock::now() < *lapsedAt + 4s)) {
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            shownUnreachable = shownUnreachable || !listedReachable(stack);
            if (!lapsedAt && lapsed()) lapsedAt = std::chrono::steady_clock::now();
        }
        ASSERT_TRUE(lapsedAt) << trace.text();
        if (answersItsProbe) {
            EXPECT_GT(device->readsOf(kInterfacesKey), probes);
        }
        EXPECT_EQ(shownUnreachable, !answersItsProbe) << trace.text();
        EXPECT_EQ(listedReachable(stack), answersItsProbe) << trace.text();
        EXPECT_EQ(told > toldListed, !answersItsProbe) << trace.text();
    }
}

// A request lost on the way (no reply), then at once a read of a key the device's firmware lacks,
// which it answers with 404: the device answered. Before, the lost request ended its endpoint's
// standing and the 404 was taken for silence.
TEST(HttpApiReachable, AnErrorStatusAfterALostRequestIsTheDevicesAnswer) {
    StderrCapture trace;
    DanteDnssd::Settings settings = reprobingSettings();
    settings.standing = 30s;  // the program's
    HttpApiStack stack{settings, DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    const auto device = versionDevice(kLossyAddress, "2.4");
    ASSERT_TRUE(device->ok());
    const std::string lacking = "_oem_custom_tree.mic_inputs.hpf[0]";
    device->setKeyStatus(lacking, 404);
    device->advertise(*stack.responder,
                      HttpApiStack::advert(kDeviceInstance, kDeviceHost, kLossyAddress));
    ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
    HttpApiTransport transport(settings.http);
    ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

    device->loseRequests(1);
    bool reached = true;
    EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached));
    EXPECT_FALSE(reached);
    EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, lacking, &reached));
    EXPECT_TRUE(reached) << trace.text();
    EXPECT_EQ(device->readsOf(lacking), 1u);
}

// The advert of another unit of the 8613A's kind: its own name, host ("hb8613a-<unit>") and
// serial.
constexpr char kOtherHost[] = "hb8613a-2";
MdnsResponder::Service otherUnitsAdvert(const std::string& address, int unit = 2) {
    const std::string n = std::to_string(unit);
    MdnsResponder::Service advert =
        HttpApiStack::advert("HB 8613A Desk " + n, "hb8613a-" + n, address);
    std::replace(advert.txt.begin(), advert.txt.end(), std::string("serial:4711"),
                 "serial:471" + n);
    return advert;
}

// How many times the trace says a device was listed unreachable.
std::size_t listingsUnreachable(const StderrCapture& trace) {
    const std::string text = trace.text();
    std::size_t count = 0;
    for (std::size_t at = text.find("reachable: 0"); at != std::string::npos;
         at = text.find("reachable: 0", at + 1))
        ++count;
    return count;
}

// Waits until the host is listed reachable, then holds the stepping (the step that listed it
// done); the caller resumes it.
bool heldOnceListed(HttpApiStack& stack, const std::string& host) {
    return waitFor([&] { return listedReachable(stack, host); }) && stack.holdStepping();
}

// A listed device pulled without a goodbye (its records go silent, the querier keeps them), and
// another unit of the same kind, advertising its own name and serial, on its address and port:
// from the other unit's listing on, the pulled device is listed unreachable, none of its reads is
// answered by the other unit and none of its writes reaches it, nor does the lookup 1 s after its
// first failed read list it reachable; whether nothing asked for the pulled device meanwhile or a
// read of it failed before the other came, with the program's querier (its records stay 10 s
// after they are asked for again) and one whose records leave half a second after. Before, with
// the program's querier, the other unit's answers were the pulled device's until its records left
// the cache: listed reachable, its reads answered with the other's values, its writes made there.
TEST(HttpApiReachable, AnotherDeviceAtAPulledDevicesAddressIsNotTakenForIt) {
    struct Case {
        const char* what;
        bool readWhilePulled;
        std::int64_t reconfirmWait;  // microseconds
    };
    const std::int64_t programs = MdnsQuerierSettings{}.reconfirmWait;
    for (const Case& row : {Case{"program's querier, nothing asked meanwhile", false, programs},
                            Case{"program's querier, read while pulled", true, programs},
                            Case{"records gone in 0.5 s, nothing asked meanwhile", false, 500000},
                            Case{"records gone in 0.5 s, read while pulled", true, 500000}}) {
        SCOPED_TRACE(row.what);
        StderrCapture trace;
        HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{},
                           MdnsQuerierSettings{}.cacheCeiling, row.reconfirmWait};
        ASSERT_TRUE(stack.started());
        auto pulled = versionDevice(kSharedAddress, "2.4");
        ASSERT_TRUE(pulled->ok());
        pulled->advertise(*stack.responder,
                          HttpApiStack::advert(kDeviceInstance, kDeviceHost, kSharedAddress));
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
        HttpApiTransport transport(reprobingSettings().http);
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");

        const std::uint16_t port = pulled->port();
        stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
        pulled.reset();
        if (row.readWhilePulled) {
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            ASSERT_TRUE(waitFor([&] { return !listedReachable(stack); })) << trace.text();
        }
        const auto other = versionDevice(kSharedAddress, "9.1", port);
        ASSERT_TRUE(other->ok());
        other->advertise(*stack.responder, otherUnitsAdvert(kSharedAddress));
        ASSERT_TRUE(heldOnceListed(stack, kOtherHost)) << trace.text();
        const std::size_t listedFrom = trace.text().size();
        const bool shownReachable = listedReachable(stack);
        stack.resumeStepping();
        ASSERT_FALSE(shownReachable) << trace.text();

        // As a window's reads and writes, every 250 ms.
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            bool reached = true;
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached));
            ASSERT_FALSE(reached) << trace.text();
            EXPECT_FALSE(stack.discovery.setValue(transport, kDeviceHost, kIdentifyKey, "true"));
            ASSERT_FALSE(listedReachable(stack)) << trace.text();
            std::this_thread::sleep_for(250ms);
        }
        EXPECT_TRUE(other->writes().empty());
        if (!row.readWhilePulled) {
            // Its first failed read had it looked up again, and that lookup's probe was answered
            // by the other unit.
            EXPECT_NE(trace.text().find("Resolving 'HB 8613A Stage'", listedFrom),
                      std::string::npos)
                << trace.text();
        }
        EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), std::nullopt);
        EXPECT_EQ(stack.discovery.getValue(transport, kOtherHost, kVersionKey), "9.1");
        EXPECT_TRUE(listedReachable(stack, kOtherHost));
    }
}

// Two and three live units with one address and port (one stand-in answers for all, every
// advert live): all stay listed and read, as before, once each has answered for its address, and
// they settle (none is listed unreachable again and again). And a pulled device that comes back at
// its own address as itself while the other unit that took it is still listed there (pulled in
// turn, without a goodbye) is reachable again and read there, and the other unit's reads are not
// answered by it.
TEST(HttpApiReachable, ADeviceThatAnswersForItsAddressKeepsIt) {
    struct Case {
        const char* what;
        int units;
        bool comesBack;
    };
    for (const Case& row : {Case{"two live units", 2, false}, Case{"three live units", 3, false},
                            Case{"comes back at its address", 2, true}}) {
        SCOPED_TRACE(row.what);
        StderrCapture trace;
        HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        auto unit = versionDevice(kSharedAddress, "2.4");
        ASSERT_TRUE(unit->ok());
        const std::uint16_t port = unit->port();
        const MdnsResponder::Service advert =
            HttpApiStack::advert(kDeviceInstance, kDeviceHost, kSharedAddress);
        unit->advertise(*stack.responder, advert);
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
        HttpApiTransport transport(reprobingSettings().http);

        std::vector<std::string> others;
        for (int n = 2; n < 2 + row.units - 1; ++n) {
            MdnsResponder::Service othersAdvert = otherUnitsAdvert(kSharedAddress, n);
            othersAdvert.port = port;
            others.push_back(othersAdvert.host);
            if (!row.comesBack) {
                stack.responder->add(othersAdvert);
                continue;
            }
            stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
            unit.reset();
            auto other = versionDevice(kSharedAddress, "9.1", port);
            ASSERT_TRUE(other->ok());
            other->advertise(*stack.responder, othersAdvert);
            ASSERT_TRUE(waitFor([&] { return listedReachable(stack, othersAdvert.host); }))
                << trace.text();
            ASSERT_TRUE(waitFor([&] { return !listedReachable(stack); })) << trace.text();
            // The other unit pulled without a goodbye, the device back as itself.
            stack.responder->remove(othersAdvert.instance, kHttpServiceType, true);
            other.reset();
            unit = versionDevice(kSharedAddress, "2.4", port);
            ASSERT_TRUE(unit->ok());
            unit->advertise(*stack.responder, advert);
        }
        const auto settled = [&] {
            return listedReachable(stack) &&
                   std::all_of(others.begin(), others.end(), [&](const std::string& host) {
                       return listedReachable(stack, host) != row.comesBack;
                   });
        };
        ASSERT_TRUE(waitFor(settled)) << trace.text();
        if (!row.comesBack) {
            std::this_thread::sleep_for(2s);
            const std::size_t listings = listingsUnreachable(trace);
            std::this_thread::sleep_for(1s);
            EXPECT_EQ(listingsUnreachable(trace), listings) << trace.text();
            ASSERT_TRUE(settled()) << trace.text();
        }
        bool reached = false;
        EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached), "2.4");
        EXPECT_TRUE(reached) << trace.text();
        for (const std::string& host : others) {
            EXPECT_EQ(stack.discovery.getValue(transport, host, kVersionKey, &reached),
                      row.comesBack ? std::nullopt : std::optional<std::string>("2.4"));
            EXPECT_EQ(reached, !row.comesBack) << trace.text();
        }
    }
}

// A unit of the 8613A's kind serving its management address (its identity), its version and a
// gain of 20 dB on channel 1.
constexpr char kGainKey[] = "_oem_custom_tree.mic_inputs.gain[0]";
std::unique_ptr<HttpApiDevice> unitAt(const std::string& address, const std::string& management,
                                      const std::string& version, const std::string& gain,
                                      std::uint16_t port = 0) {
    auto unit = versionDevice(address, version, port);
    unit->setValue(kManagementAddressKey, "\"" + management + "\"");
    unit->setValue(kGainKey, gain);
    return unit;
}

// A listed device pulled without a goodbye, and another unit of its kind (its own management
// address, version and gain: 50 dB against 20) up at its address and port before anything lists
// that unit: nothing it answers is the pulled device's on any path that could bring the device
// back (a window's reads from the pull on and the lookup their failure calls for; the re-probes a
// window asks for once the device is listed unreachable), the device is never listed reachable
// there, none of the reads or writes made in its name reaches the
// other unit beyond its management address, and what holds the address is probed at the
// re-probes' pace, not at the window's. Back as itself, at its address or elsewhere, it is read
// again. Before, the other unit's answers were the device's until the other unit was listed: its
// version and gain read in the device's name, the device listed reachable there, and probed at
// every ask while listed unreachable.
TEST(HttpApiReachable, AnotherUnitAtAPulledDevicesAddressBeforeItIsListedIsNotTakenForIt) {
    enum class Asked { FromThePullOn, OnceListedUnreachable };
    struct Case {
        const char* what;
        Asked asked;
        bool backElsewhere;
    };
    const std::string takenOver = ownLoopbackAddress(0);
    const std::string elsewhere = ownLoopbackAddress(1);
    for (const Case& row :
         {Case{"a window's reads from the pull on", Asked::FromThePullOn, false},
          Case{"re-probes a window asks for", Asked::OnceListedUnreachable, true}}) {
        SCOPED_TRACE(row.what);
        StderrCapture trace;
        DanteDnssd::Settings settings = reprobingSettings();
        HttpApiStack stack{settings, DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        auto pulled = unitAt(takenOver, "10.88.0.5", "2.4", "20");
        ASSERT_TRUE(pulled->ok());
        const MdnsResponder::Service advert =
            HttpApiStack::advert(kDeviceInstance, kDeviceHost, takenOver);
        pulled->advertise(*stack.responder, advert);
        // Its listing's trace line too: the discovery writes it just after the listing, and one
        // written late must not be taken for a listing after the other unit came.
        ASSERT_TRUE(waitFor([&] {
            return listedReachable(stack) && trace.text().find("reachable: 1") != std::string::npos;
        })) << trace.text();
        HttpApiTransport transport(settings.http);
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kGainKey), "20");

        const std::uint16_t port = pulled->port();
        stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
        pulled.reset();
        EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kGainKey));
        if (row.asked == Asked::OnceListedUnreachable) {
            ASSERT_TRUE(waitFor([&] { return !listedReachable(stack); })) << trace.text();
        }
        auto other = unitAt(takenOver, "10.88.0.99", "9.1", "50", port);
        ASSERT_TRUE(other->ok());

        // As a window: its reads and writes every 100 ms, and its service's ask for a re-probe
        // once the device is listed unreachable (the step after the first read the other unit
        // met), which it stays.
        const std::size_t otherCame = trace.text().size();
        bool listedUnreachable = false;
        const auto until = std::chrono::steady_clock::now() + 4s;
        while (std::chrono::steady_clock::now() < until) {
            bool reached = true;
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey, &reached));
            ASSERT_FALSE(reached) << trace.text();
            EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kGainKey));
            EXPECT_FALSE(stack.discovery.setValue(transport, kDeviceHost, kIdentifyKey, "true"));
            listedUnreachable = listedUnreachable || !listedReachable(stack);
            ASSERT_FALSE(listedUnreachable && listedReachable(stack)) << trace.text();
            stack.discovery.reprobeSoon(kDeviceHost);
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(listedUnreachable) << trace.text();
        EXPECT_EQ(trace.text().find("reachable: 1", otherCame), std::string::npos) << trace.text();
        EXPECT_EQ(other->readsOf(kVersionKey), 0u);
        EXPECT_EQ(other->readsOf(kGainKey), 0u);
        EXPECT_TRUE(other->writes().empty());
        // Re-probes 1, 2 and 4 s apart, and one lookup: not one at every ask.
        EXPECT_LE(other->readsOf(kInterfacesKey), 6u) << trace.text();

        other.reset();
        const std::string& backAt = row.backElsewhere ? elsewhere : takenOver;
        const auto back = unitAt(backAt, "10.88.0.5", "2.4", "20", row.backElsewhere ? 0 : port);
        ASSERT_TRUE(back->ok());
        MdnsResponder::Service backAdvert = advert;
        backAdvert.address = ::inet_addr(backAt.c_str());
        back->advertise(*stack.responder, backAdvert);
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
        EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kGainKey), "20") << trace.text();
        // Never listed with what the other unit answered for its management address.
        EXPECT_EQ(trace.text().find("mgmt: 10.88.0.99"), std::string::npos) << trace.text();
        EXPECT_EQ(stack.discovery.findDevice(kDeviceHost)->managementIp, "10.88.0.5");
    }
}

}  // namespace

// A listed device pulled without a goodbye, nothing asking it, and another unit of its kind
// advertised at its address and port, not yet listed (its replies held, so its lookup's probe
// waits): its address record names the device's address, so the device's address is in question
// from the moment the discovery hears it, and a window's read is neither sent there nor answered
// in the device's name. Before, the device's address stayed its own until that unit was listed,
// and a read meanwhile was the other unit's.
TEST(HttpApiReachable, AnotherHostsAddressRecordAtADevicesAddressPutsItInQuestion) {
    const std::string takenOver = ownLoopbackAddress(2);
    StderrCapture trace;
    HttpApiStack stack{reprobingSettings(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    auto pulled = unitAt(takenOver, "10.88.0.5", "2.4", "20");
    ASSERT_TRUE(pulled->ok());
    pulled->advertise(*stack.responder,
                      HttpApiStack::advert(kDeviceInstance, kDeviceHost, takenOver));
    ASSERT_TRUE(waitFor([&] { return listedReachable(stack); })) << trace.text();
    const std::uint16_t port = pulled->port();
    stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
    pulled.reset();

    auto other = unitAt(takenOver, "10.88.0.99", "9.1", "50", port);
    ASSERT_TRUE(other->ok());
    other->holdReplies();
    MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A Other", "hb-other", takenOver);
    advert.txt[2] = "serial:4712";
    other->advertise(*stack.responder, advert);
    const std::string named = "Another host names '" + std::string(kDeviceHost) + "'";
    ASSERT_TRUE(waitFor([&] { return trace.text().find(named) != std::string::npos; }))
        << trace.text();
    HttpApiTransport transport(reprobingSettings().http);
    bool reached = true;
    EXPECT_FALSE(stack.discovery.getValue(transport, kDeviceHost, kGainKey, &reached));
    EXPECT_FALSE(reached);
    EXPECT_EQ(other->readsOf(kGainKey), 0u) << trace.text();
    other->letGo();
}
