// The probes of HTTP-API devices against holds of the thread that steps the discovery (as a
// pause holds the worker), devices that answer late and connection requests lost on the way: a
// hold is no device's silence, a lost connection request is made again, and a device listed
// unreachable is probed again until it answers, less and less often.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "comm/httpapi/reprobe_schedule.h"
#include "peers/httpapi/http_api_stack.h"
#include "tests/comm/httpapi/full_listener.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// The program's time-outs scaled down (connection 2 s, exchange 12 s, a name's probes 8 s).
DanteDnssd::Settings scaledSettings() {
    DanteDnssd::Settings settings;
    settings.http = {250, 1500, 1000};
    return settings;
}

// The device names its own address its interface: the first probe answers.
void serveInterfaces(HttpApiDevice& device) {
    device.setValue(
        kInterfacesKey,
        R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
            std::to_string(device.port()) + R"("}])");
}

// The stepping thread is held while the device's probe is under way, and the device answers at
// once: held longer than every time-out of the probe (the 10-s and 30-s holds against the 8-s
// bound, scaled), the answer that came meanwhile is read after the hold and the device is
// listed reachable. Before, the time-outs ran on through the hold and fired before the reply
// was read: the device was listed unreachable for good.
TEST(HttpApiProbeHold, ADeviceThatAnsweredDuringAHoldIsListedReachable) {
    for (const auto hold : {1250ms, 3750ms}) {
        SCOPED_TRACE(hold.count());
        HttpApiStack stack(scaledSettings(), DnssdAPI::Settings{});
        ASSERT_TRUE(stack.started());
        HttpApiDevice device;
        ASSERT_TRUE(device.ok());
        serveInterfaces(device);
        device.holdReplies();
        device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
        ASSERT_TRUE(waitFor([&] { return device.requestCount() > 0; }));  // being probed
        ASSERT_TRUE(stack.holdStepping());
        device.letGo();
        std::this_thread::sleep_for(hold);
        stack.resumeStepping();
        ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));
        EXPECT_TRUE(stack.discovery.findDevice(kDeviceHost)->reachable);
    }
}

// The first probe's connection request is lost (dropped at a full accept queue), and the device
// listens from then on: the probe is made again within the probes' bound and the device is listed
// reachable by its lookup. Before, the lost request was the probe's verdict: listed unreachable
// until a re-probe.
TEST(HttpApiProbeRetry, AProbeWhoseConnectionWasNotMadeIsMadeAgainWithinItsBound) {
    StderrCapture trace;
    DanteDnssd::Settings settings;
    settings.http = {500, 1500, 3000};
    settings.firstReprobe = 60s;  // only the lookup's own probes come within the test
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    constexpr char kAddress[] = "127.0.0.87";  // no other test binds it
    auto lossy = std::make_unique<FullListener>(kAddress);
    ASSERT_TRUE(lossy->ok());
    const std::uint16_t port = lossy->port();
    const std::uint64_t dropped = listenOverflows();
    MdnsResponder::Service advert = HttpApiStack::advert(kDeviceInstance, kDeviceHost, kAddress);
    advert.port = port;
    stack.responder->add(advert);
    ASSERT_TRUE(waitFor([&] { return listenOverflows() > dropped; })) << trace.text();
    lossy.reset();
    HttpApiDevice device(kAddress, port);
    ASSERT_TRUE(device.ok());
    device.setValue(kInterfacesKey, "[]");
    ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));
    EXPECT_TRUE(stack.discovery.findDevice(kDeviceHost)->reachable) << trace.text();
}

// A device listed unreachable (it took the probe's connection and never replied) that starts
// answering is probed again and becomes reachable without advertising again; its "Device
// added" line is written again with the new value and the list is told. Before, nothing
// probed it again. One that a window asks for (its service's requests fail at once while it is
// listed unreachable, and say so) is probed again at the worker's next step, not after its
// backed-off interval (here a minute away): before, it waited for that re-probe.
TEST(HttpApiReprobe, AnUnreachableDeviceThatStartsAnsweringBecomesReachable) {
    struct Case {
        const char* name;
        std::chrono::milliseconds firstReprobe;
        bool windowAsks;
    };
    for (const Case& c : {Case{"its re-probe", 100ms, false}, Case{"a window asks", 60s, true}}) {
        SCOPED_TRACE(c.name);
        DanteDnssd::Settings settings = scaledSettings();
        settings.firstReprobe = c.firstReprobe;
        settings.longestReprobe = std::max<std::chrono::milliseconds>(400ms, c.firstReprobe);
        std::atomic<int> told{0};
        settings.onDeviceAdded = [&told] { ++told; };
        HttpApiStack stack(settings, DnssdAPI::Settings{});
        ASSERT_TRUE(stack.started());
        HttpApiDevice device;
        ASSERT_TRUE(device.ok());
        serveInterfaces(device);
        device.setFault(HttpApiDevice::Fault::Silent);
        device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
        ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));
        ASSERT_FALSE(stack.discovery.findDevice(kDeviceHost)->reachable);
        // The list is told after the record is in it.
        ASSERT_TRUE(waitFor([&] { return told > 0; }));
        const int toldUnreachable = told;

        StderrCapture trace;
        device.setFault(HttpApiDevice::Fault::None);
        if (c.windowAsks) stack.discovery.reprobeSoon(kDeviceHost);
        ASSERT_TRUE(
            waitFor([&] { return stack.discovery.findDevice(kDeviceHost)->reachable; }, 30s));
        EXPECT_TRUE(stack.discovery.listedDevices().at(0).reachable);
        EXPECT_EQ(stack.discovery.findDevice(kDeviceHost)->endpoints.size(), 1u);
        EXPECT_TRUE(waitFor([&] { return told > toldUnreachable; }));
        const std::string line =
            "DanteDnssd: Device added - hostname: 'hb8613a-1', IP: 127.0.0.1:" +
            std::to_string(device.port()) + ", reachable: 1";
        EXPECT_TRUE(waitFor([&] { return trace.text().find(line) != std::string::npos; }))
            << trace.text();
    }
}

// A device withdrawn while it is listed unreachable is probed no more.
TEST(HttpApiReprobe, AWithdrawnDeviceIsNotProbedAgain) {
    DanteDnssd::Settings settings = scaledSettings();
    settings.firstReprobe = 100ms;
    settings.longestReprobe = 100ms;
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    HttpApiDevice device;
    ASSERT_TRUE(device.ok());
    device.setFault(HttpApiDevice::Fault::Silent);
    device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
    ASSERT_TRUE(waitFor([&] { return device.requestCount() >= 2; }));  // probed again
    device.withdraw();
    ASSERT_TRUE(waitFor([&] { return !stack.discovery.findDevice(kDeviceHost)->online; }));
    StderrCapture trace;
    std::this_thread::sleep_for(1s);  // ten re-probes' time
    EXPECT_EQ(trace.text().find("Probing 'HB 8613A Stage' again"), std::string::npos)
        << trace.text();
}

// Many listed devices whose hosts take the connection and never reply, and one device that
// starts answering right after one of its re-probes reached it unanswered: its next re-probe
// comes when it is due, however many silent ones are probed meanwhile, and the silent ones cost
// at most one probe each per longest interval. Before, 2 re-probes at a time, each held for the
// probes' whole bound, took the names in turn: about 40 x 1 s / 2 between two re-probes of the
// device.
TEST(HttpApiReprobe, ADeviceAmongManySilentOnesIsProbedAgainWhenDue) {
    DanteDnssd::Settings settings = scaledSettings();  // a name's probes end within 1 s
    // Each name's probes start at least 2 s apart, its lookup's included (1 s of bound, then the
    // first re-probe 1 s after the listing), whatever the phase of its back-off.
    settings.firstReprobe = 1s;
    settings.longestReprobe = 2s;
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    const SilentHttpHosts silent;
    ASSERT_TRUE(silent.ok());
    constexpr std::size_t kSilentNames = 40;
    silent.advertise(*stack.responder, kSilentNames);
    HttpApiDevice device;
    ASSERT_TRUE(device.ok());
    serveInterfaces(device);
    device.setFault(HttpApiDevice::Fault::Silent);
    device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
    ASSERT_TRUE(waitFor([&] { return stack.discovery.devices().size() == kSilentNames + 1; }, 60s));

    // Its lookup's probe and a re-probe went unanswered; the next re-probe has just reached it.
    ASSERT_TRUE(waitFor([&] { return device.requestCount() >= 2; }, 120s));
    const std::size_t probes = device.requestCount();
    ASSERT_TRUE(waitFor([&] { return device.requestCount() > probes; }, 120s));
    device.setFault(HttpApiDevice::Fault::None);
    const auto answering = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost)->reachable; }, 120s));
    EXPECT_LT(std::chrono::steady_clock::now() - answering, 4 * settings.longestReprobe);

    const std::size_t silentProbes = silent.requestCount();
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);  // two longest intervals
    const auto window = std::chrono::steady_clock::now() - from;
    EXPECT_LE(silent.requestCount() - silentProbes,
              kSilentNames * (window / settings.longestReprobe + 1));
}

// The schedule's back-off, from the first interval doubling to the longest, each counted from
// the start of the re-probe before (the time a re-probe waits for its answer adds nothing), and
// the order in which due re-probes are taken.
TEST(ReprobeScheduleTest, ReprobesBackOffToTheLongestIntervalAndComeDueInOrder) {
    using TimePoint = ReprobeSchedule::TimePoint;
    ReprobeSchedule schedule(4s, 60s);
    TimePoint started{};
    schedule.listedUnreachable("a", {"10.0.0.1"}, 8080, started);
    const std::chrono::seconds expected[] = {4s, 8s, 16s, 32s, 60s, 60s};
    for (const auto interval : expected) {
        SCOPED_TRACE(interval.count());
        EXPECT_FALSE(schedule.takeDue(started + interval - 1ms));
        started += interval;
        std::optional<ReprobeSchedule::Target> due = schedule.takeDue(started);
        ASSERT_TRUE(due);
        EXPECT_EQ(due->name, "a");
        EXPECT_EQ(due->addresses, std::vector<std::string>{"10.0.0.1"});
        EXPECT_EQ(due->port, 8080);
        EXPECT_EQ(schedule.size(), 0u);  // taken off while it is probed
        // Unanswered for 3 s: the next counts from the start.
        schedule.stillUnreachable(std::move(*due), started + 3s);
    }

    // Listed unreachable again (announced anew): from the first interval; due longest first.
    const TimePoint now = started + 3s;
    schedule.listedUnreachable("b", {}, 80, now);
    schedule.listedUnreachable("a", {}, 80, now + 1s);
    EXPECT_EQ(schedule.size(), 2u);
    EXPECT_EQ(schedule.takeDue(now + 10s)->name, "b");
    EXPECT_EQ(schedule.takeDue(now + 10s)->name, "a");
    schedule.listedUnreachable("c", {}, 80, now);
    schedule.forget("c");
    EXPECT_FALSE(schedule.takeDue(now + 10s));

    // Wanted by a window: due at once, and its back-off goes on from the interval it had.
    schedule.listedUnreachable("w", {}, 80, now);
    schedule.wanted("w", now + 1s);
    std::optional<ReprobeSchedule::Target> w = schedule.takeDue(now + 1s);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->interval, 4s);
    schedule.wanted("w", now + 1s);  // under way: nothing to bring forward
    EXPECT_EQ(schedule.size(), 0u);
    // Where something else answered (listed so, or found so by a re-probe), it keeps its pace.
    schedule.listedUnreachable("o", {}, 80, now, true);
    schedule.wanted("o", now + 1s);
    EXPECT_FALSE(schedule.takeDue(now + 1s));
    schedule.listedUnreachable("o", {}, 80, now);
    std::optional<ReprobeSchedule::Target> o = schedule.takeDue(now + 4s);
    ASSERT_TRUE(o);
    o->answeredByAnother = true;
    schedule.stillUnreachable(std::move(*o), now + 4s);
    schedule.wanted("o", now + 5s);
    EXPECT_FALSE(schedule.takeDue(now + 5s));
    EXPECT_EQ(schedule.takeDue(now + 12s)->name, "o");

    // A re-probe that outlasted its interval sets the next at its end, after one that was due
    // meanwhile: taken 4 s after the listing, interval 8 s, unanswered for 10 s.
    schedule.listedUnreachable("d", {}, 80, now);
    std::optional<ReprobeSchedule::Target> d = schedule.takeDue(now + 4s);
    ASSERT_TRUE(d);
    schedule.listedUnreachable("e", {}, 80, now + 9s);  // due 13 s after the listing of "d"
    schedule.stillUnreachable(std::move(*d), now + 14s);
    EXPECT_EQ(schedule.takeDue(now + 14s)->name, "e");
    EXPECT_EQ(schedule.takeDue(now + 14s)->name, "d");
}

}  // namespace
