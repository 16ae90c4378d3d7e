// Every listed HTTP-API device's records are followed: a lookup comes again only when a record
// changed (never for what a probe found), any number of listed devices is followed on a fixed
// number of descriptors, and a device that stops answering is listed unreachable, then listed
// again where it comes back. Reachable means it answers: any answer lists it reachable, records
// leaving the cache only make it probed, and a withdrawn name is asked for no more.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "peers/httpapi/http_api_stack.h"
#include "peers/mdns/network_namespace.h"
#include "tests/comm/httpapi/full_listener.h"
#include "tests/comm/httpapi/test_link.h"
#include "tests/platform/own_loopback_address.h"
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
constexpr char kNoInterfacesAddress[] = "127.0.0.78";
constexpr char kAnswersAgainAddress[] = "127.0.0.79";
constexpr char kFlushedAddress[] = "127.0.0.80";
constexpr char kWithdrawnAddress[] = "127.0.0.81";
constexpr char kLostProbeAddress[] = "127.0.0.88";
constexpr char kRefusedAddress[] = "127.0.0.89";
constexpr char kUnansweredAddress[] = "127.0.0.92";
constexpr char kPacedAddress[] = "127.0.0.93";
constexpr char kLateLiveAddress[] = "127.0.0.94";
constexpr char kLatePulledAddress[] = "127.0.0.95";
constexpr char kExpiredAddress[] = "127.0.0.96";
constexpr char kUnqueriedAddress[] = "127.0.0.97";
constexpr char kRenamedAddress[] = "127.0.0.98";
constexpr char kAlwaysLateAddress[] = "127.0.0.99";

// The host name a renamed device takes.
constexpr char kRenamedHost[] = "hb8613a-renamed";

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

DanteDnssd::Settings slowReprobes() {
    DanteDnssd::Settings made = settings();
    made.firstReprobe = 60s;  // no re-probe within a test: what lists a device is its answers
    return made;
}

// A device at the address with its interface list and a version, advertised and listed; its
// address records with a TTL of their own when `addressTtl` is not 0, and a goodbye of its host's
// records with its advert's when `hostGoodbye`.
std::unique_ptr<HttpApiDevice> listedDevice(HttpApiStack& stack, const char* address,
                                            MdnsResponder::Service* advertised = nullptr,
                                            const char* management = nullptr,
                                            std::uint32_t addressTtl = 0,
                                            bool hostGoodbye = false) {
    auto device = std::make_unique<HttpApiDevice>(address);
    if (!device->ok()) return nullptr;
    device->setValue(kInterfacesKey, "[]");
    if (management != nullptr)
        device->setValue(kManagementAddressKey, "\"" + std::string(management) + "\"");
    device->setValue(kVersionKey, R"("2.4")");
    MdnsResponder::Service advert = HttpApiStack::advert(kDeviceInstance, kDeviceHost, address);
    advert.addressTtl = addressTtl;
    advert.hostGoodbye = hostGoodbye;
    device->advertise(*stack.responder, advert);
    advert.port = device->port();
    if (advertised != nullptr) *advertised = advert;
    if (!waitFor([&] { return listedReachableAt(stack, kDeviceHost, *device); })) return nullptr;
    return device;
}

// A device listed on a stack whose querier forgets records 2 s after they were asked for again
// and nobody answered; its management address, one of its own, tells its unit apart while its
// host is silent. `device` is none when it was not listed.
struct FlushedRecords {
    explicit FlushedRecords(const char* address)
        : device(stack.started() ? listedDevice(stack, address, nullptr, "10.1.1.9") : nullptr) {}
    StderrCapture trace;
    HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                       2'000'000};  // microseconds
    std::unique_ptr<HttpApiDevice> device;
};

// Its TXT record changed (a firmware update): announced, its follow looks it up again.
void changeTxt(HttpApiStack& stack, MdnsResponder::Service& advert) {
    advert.txt.back() += "1";
    stack.responder->add(advert);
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
// unreachable (and traced so) once its standing (2 s here) lapsed, and when it comes back on a new
// address it is listed there.
TEST(HttpApiFollow, APulledDeviceIsListedUnreachableAndAgainWhereItComesBack) {
    StderrCapture trace;
    DanteDnssd::Settings shortStanding = settings();
    shortStanding.standing = 2s;
    HttpApiStack stack{shortStanding, DnssdAPI::Settings{}};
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

// A listed device pulled without a goodbye while a window reads it every 300 ms, its connection
// requests refused or never answered: its host does not answer for its address when asked, so it
// is listed unreachable once its address record leaves the cache (2 s after it was asked for
// here), not only once its standing (the program's 30 s) lapsed. Before, a connection request
// never answered counted as no asking, and the device stayed listed 46 s after the pull.
TEST(HttpApiFollow, APulledDeviceIsListedUnreachableOnceItsHostLeavesItsAddress) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "refused" : "connection requests unanswered");
        HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                           2'000'000};  // microseconds
        ASSERT_TRUE(stack.started());
        auto device = listedDevice(stack, answered ? kRefusedAddress : kUnansweredAddress);
        ASSERT_TRUE(device);
        const std::string address = device->address();
        const std::uint16_t port = device->port();
        device.reset();
        stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
        // Where nothing answers a connection request: a listener that takes none.
        std::optional<FullListener> unanswered;
        if (!answered) unanswered.emplace(address, port);
        ASSERT_TRUE(answered || unanswered->ok());
        const auto pulled = std::chrono::steady_clock::now();
        HttpApiTransport transport(settings().http);
        ASSERT_TRUE(waitFor(
            [&] {
                const auto listed = stack.discovery.findDevice(kDeviceHost);
                if (!listed || !listed->reachable) return true;
                stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
                std::this_thread::sleep_for(300ms);
                return false;
            },
            30s));
        EXPECT_LT(std::chrono::steady_clock::now() - pulled, 10s);
    }
}

// A read of a listed device whose connection requests go unanswered at first, then are answered
// by whoever holds the address by then: the device itself behind a lossy link (its host answers
// for its address), or another unit that took the address of the device pulled without a goodbye
// (nobody answers for it). Where the hardware address behind the address tells nothing, nothing
// is sent on the late connection: its address is challenged first, and the read goes out again
// once the host answered for it. Where the hardware address is the one the device answered from,
// the late connection is the device's: the read goes out on it at once, nothing is asked. Before,
// the request went out on the late connection, so it reached the other unit (its answer was not
// taken).
TEST(HttpApiFollow, AReadWhoseConnectionIsMadeLateGoesOutOnlyOnceItsHostAnswered) {
    const struct {
        const char* name;
        const char* address;
        bool hostAnswers;
        bool hardwareKnown;
        std::optional<std::string> read;
    } cases[] = {
        {"the device behind a lossy link", kLateLiveAddress, true, false, "2.4"},
        {"another unit at a pulled device's address", kLatePulledAddress, false, false,
         std::nullopt},
        {"the device behind a lossy link, its hardware address known", kLateLiveAddress, true, true,
         "2.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture trace;
        TestLink link;
        DanteDnssd::Settings discovery = slowReprobes();
        if (c.hardwareKnown) {
            link.put(c.address, "02:00:00:00:00:01");
            discovery.neighbours = link.table();
        }
        HttpApiStack stack{discovery, DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                           2'000'000};  // microseconds
        ASSERT_TRUE(stack.started());
        auto device = listedDevice(stack, c.address);
        ASSERT_TRUE(device) << trace.text();
        const std::uint16_t port = device->port();
        device.reset();
        if (!c.hostAnswers) stack.responder->setSilent(true);
        // Its connection requests dropped until the listener lets one in.
        FullListener late(c.address, port);
        ASSERT_TRUE(late.ok());
        std::optional<std::string> read;
        std::thread window([&] {
            // Its connection attempts as the discovery's (a new one every 250 ms), its bound wide
            // enough that a loaded machine's delays never end the read: what tells is whether the
            // late connection carries it.
            HttpApiTransport transport(
                {.connectMs = settings().http.connectMs, .transferMs = 5000, .failOverMs = 5000});
            read = stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
        });
        // Past the first connection attempt's half time (250 ms here), within the read's bound:
        // the late connection carries nothing, whoever took it, unless the device's hardware
        // address answered it.
        std::this_thread::sleep_for(600ms);
        const std::string answer = R"({"code":200,"data":{"value":"2.4"}})";
        EXPECT_EQ(late.serveOne(answer, 1s), c.hardwareKnown) << trace.text();
        // Its host answered for the address: the read goes out again, at once.
        if (c.hostAnswers && !c.hardwareKnown) {
            EXPECT_TRUE(late.serveNext(answer, 2s)) << trace.text();
        }
        window.join();
        EXPECT_EQ(read, c.read) << trace.text();
        EXPECT_EQ(trace.text().find("asking its host first") == std::string::npos, c.hardwareKnown)
            << trace.text();
    }
}

// A listed device whose every connection is made late (its link loses each first connection
// request) and whose host answers for its address: its read is held while its host is asked once,
// then goes out on the next connection, however late that one is made too. Nothing is asked
// again for it: one question per late connection at most.
TEST(HttpApiFollow, ADeviceWhoseConnectionsAreAllMadeLateIsReadAfterOneQuestion) {
    StderrCapture trace;
    HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    auto device = listedDevice(stack, kAlwaysLateAddress);
    ASSERT_TRUE(device) << trace.text();
    const std::uint16_t port = device->port();
    device.reset();
    FullListener late(kAlwaysLateAddress, port);
    ASSERT_TRUE(late.ok());
    std::optional<std::string> read;
    std::thread window([&] {
        HttpApiTransport transport({.connectMs = 500, .transferMs = 12000, .failOverMs = 8000});
        read = stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
    });
    const std::string answer = R"({"code":200,"data":{"value":"2.4"}})";
    std::this_thread::sleep_for(600ms);
    // The first late connection carries nothing; the next is dropped again (the queue is full
    // again as soon as the first was taken), then let in late.
    EXPECT_FALSE(late.serveOne(answer, 1s, true)) << trace.text();
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(late.serveOne(answer, 3s)) << trace.text();
    window.join();
    EXPECT_EQ(read, "2.4") << trace.text();
    EXPECT_EQ(occurrences(trace.text(), "asking its host first"), 1u) << trace.text();
}

// A listed device pulled without a goodbye while nothing asks it, another unit of its kind at its
// address and port at once, not advertised: once the device's address record expired, the address
// is not the device's, so none of the other unit's answers is taken and the device is listed
// unreachable, whatever management address the other unit gives. Before, a record that left the
// cache unchallenged changed nothing: the other unit was read as the device for good.
TEST(HttpApiFollow, AnAddressWhoseRecordExpiredIsNotTheDevicesWhateverAnswersThere) {
    const struct {
        const char* name;
        const char* management;  // the device's own; none: it follows the address
        const char* others;
    } cases[] = {
        {"management addresses following the address", nullptr, nullptr},
        {"the other unit's own management address", "10.1.1.9", "10.9.9.9"},
        {"the other unit's management port unplugged", "10.1.1.9", "0.0.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture trace;
        HttpApiStack stack{settings(), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                           2'000'000};  // microseconds
        ASSERT_TRUE(stack.started());
        auto device = listedDevice(stack, kExpiredAddress, nullptr, c.management, 3);
        ASSERT_TRUE(device) << trace.text();
        const std::uint16_t port = device->port();
        device.reset();
        stack.responder->setSilent(true);
        HttpApiDevice other(kExpiredAddress, port);
        ASSERT_TRUE(other.ok());
        other.setValue(kInterfacesKey, "[]");
        other.setValue(kVersionKey, R"("9.9")");
        if (c.others != nullptr)
            other.setValue(kManagementAddressKey, "\"" + std::string(c.others) + "\"");
        // Its address record's 3 s ran out with nobody answering the querier's refreshes.
        ASSERT_TRUE(waitFor(
            [&] { return trace.text().find("no longer answers for") != std::string::npos; }, 15s))
            << trace.text();
        HttpApiTransport transport(settings().http);
        std::vector<std::optional<std::string>> reads;
        const auto listedUnreachable = [&] {
            reads.push_back(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
            const auto listed = stack.discovery.findDevice(kDeviceHost);
            return listed && !listed->reachable;
        };
        EXPECT_TRUE(waitFor(listedUnreachable, 15s)) << trace.text();
        for (int read = 0; read < 5; ++read)
            reads.push_back(stack.discovery.getValue(transport, kDeviceHost, kVersionKey));
        EXPECT_EQ(std::count(reads.begin(), reads.end(), "9.9"), 0) << trace.text();
    }
}

// Two listed devices whose address records live 3 s, multicast lost on the link for 6 s (their
// responder answers nothing) while both answer their API: every host fell silent at once, which is
// no departure of any one, so neither is listed unreachable and every read is answered, during the
// loss and after it, when their hosts answer for their addresses again. Before, both addresses
// left the cache when their records ran out, and both devices were listed unreachable.
TEST(HttpApiFollow, MulticastLostWhileTheDevicesAnswerTakesNeitherAway) {
    StderrCapture trace;
    HttpApiStack stack{settings(), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                       2'000'000};  // microseconds
    ASSERT_TRUE(stack.started());
    const std::string hosts[] = {"hb-quiet-one", "hb-quiet-two"};
    std::vector<std::unique_ptr<HttpApiDevice>> devices;
    for (unsigned i = 0; i < std::size(hosts); ++i) {
        auto& device = devices.emplace_back(std::make_unique<HttpApiDevice>(ownLoopbackAddress(i)));
        ASSERT_TRUE(device->ok());
        device->setValue(kInterfacesKey, "[]");
        device->setValue(kVersionKey, R"("2.4")");
        MdnsResponder::Service advert = HttpApiStack::advert("HB 8613A Quiet " + std::to_string(i),
                                                             hosts[i], ownLoopbackAddress(i));
        advert.txt[2] = "serial:" + std::to_string(4800 + i);
        advert.addressTtl = 3;
        device->advertise(*stack.responder, advert);
        ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, hosts[i], *device); }))
            << trace.text();
    }
    HttpApiTransport transport(settings().http);
    int reads = 0;
    int answered = 0;
    const auto readFor = [&](std::chrono::seconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            for (unsigned i = 0; i < std::size(hosts); ++i) {
                ++reads;
                if (stack.discovery.getValue(transport, hosts[i], kVersionKey) == "2.4") ++answered;
                EXPECT_TRUE(listedReachableAt(stack, hosts[i], *devices[i])) << hosts[i];
            }
            std::this_thread::sleep_for(300ms);
        }
    };
    stack.responder->setSilent(true);
    readFor(6s);
    stack.responder->setSilent(false);
    // Past the querier's next question to the silent network (10 s apart) and the reconfirmation
    // of what it held (2 s here).
    readFor(14s);
    EXPECT_EQ(answered, reads) << trace.text();
    EXPECT_EQ(trace.text().find("no longer answers for"), std::string::npos) << trace.text();
}

// A listed device with a management address of its own whose responder answers no query, its web
// server stopped a while: its address record leaves the cache (nobody confirms it), and it is
// listed unreachable; once its server is back, a re-probe reads its own management address
// there, which ends the departure: it is listed reachable and read. Before, it stayed unreachable
// for as long as its records were not announced anew.
TEST(HttpApiFollow, ADeviceWhoseResponderIsSilentComesBackByItsOwnManagementAddress) {
    StderrCapture trace;
    HttpApiStack stack{settings(), DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                       2'000'000};  // microseconds
    ASSERT_TRUE(stack.started());
    auto device = listedDevice(stack, kUnqueriedAddress, nullptr, "10.1.1.9");
    ASSERT_TRUE(device) << trace.text();
    stack.responder->setSilent(true);
    device->stop();
    HttpApiTransport transport(settings().http);
    const auto listed = [&](bool reachable) {
        return [&, reachable] {
            const auto found = stack.discovery.findDevice(kDeviceHost);
            if (found && found->reachable == reachable) return true;
            stack.discovery.getValue(transport, kDeviceHost, kVersionKey);
            return false;
        };
    };
    ASSERT_TRUE(waitFor(listed(false), 30s)) << trace.text();
    ASSERT_TRUE(device->start());
    EXPECT_TRUE(waitFor(listed(true), 30s)) << trace.text();
    EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4") << trace.text();
}

// The same device on a link, noted answering from its own interface, idle: its server stops and
// its address record leaves the cache, so that it is listed unreachable. Then at its address and
// port either the device comes back on the same interface, or another unit that reports the same
// management address (a copy of its set-up) answers from an interface of its own. The device is
// listed and read again; the other unit is never asked in its name. Before, the record's leaving
// forgot the device's interface, and the management address vouched for whatever answered there:
// the other unit was read as the device for good.
TEST(HttpApiFollow, ItsManagementAddressVouchesForTheDeviceOnlyFromItsOwnInterface) {
    for (const bool itself : {true, false}) {
        SCOPED_TRACE(itself ? "the device back" : "another unit naming its management address");
        const std::string address = ownLoopbackAddress(itself ? 5 : 6);
        TestLink link;
        link.put(address, "02:00:00:00:00:01");
        DanteDnssd::Settings linked = settings();
        linked.firstReprobe = 1s;
        linked.longestReprobe = 2s;
        linked.standing = 2s;
        linked.neighbours = link.table();
        StderrCapture trace;
        HttpApiStack stack{linked, DnssdAPI::Settings{}, MdnsQuerierSettings{}.cacheCeiling,
                           2'000'000};  // microseconds
        ASSERT_TRUE(stack.started());
        auto device = listedDevice(stack, address.c_str(), nullptr, "10.1.1.9", 2);
        ASSERT_TRUE(device) << trace.text();
        HttpApiTransport transport(settings().http);
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
        const auto listed = [&](bool reachable) {
            const auto found = stack.discovery.findDevice(kDeviceHost);
            return found && found->reachable == reachable;
        };

        stack.responder->setSilent(true);
        device->stop();
        std::unique_ptr<HttpApiDevice> other;
        if (!itself) {
            other = std::make_unique<HttpApiDevice>(address, device->port());
            ASSERT_TRUE(other->ok());
            other->setValue(kInterfacesKey, "[]");
            other->setValue(kManagementAddressKey, R"("10.1.1.9")");
            other->setValue(kVersionKey, R"("9.9")");
            link.put(address, "02:00:00:00:00:02");
        }
        ASSERT_TRUE(waitFor([&] { return listed(false); }, 30s)) << trace.text();
        if (itself) {
            ASSERT_TRUE(device->start());
            EXPECT_TRUE(waitFor([&] { return listed(true); }, 30s)) << trace.text();
            EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
            continue;
        }
        // Re-probed meanwhile, a second apart at first.
        const auto watchedUntil = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < watchedUntil) {
            EXPECT_NE(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "9.9");
            EXPECT_TRUE(listed(false));
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(other->requestCount(), 0u) << trace.text();
    }
}

// A listed device whose web server stops answering (its records unchanged) is listed unreachable
// once its reads fail for its standing's time (2 s here), and reachable again as soon as a read is
// answered, long before its first re-probe.
TEST(HttpApiFollow, ADeviceIsListedUnreachableWhileItsReadsFailAndReachableWhenOneIsAnswered) {
    DanteDnssd::Settings slowReprobes = settings();
    slowReprobes.firstReprobe = 60s;
    slowReprobes.standing = 2s;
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

// A device that answers its interface list with an error status (a firmware without it) while
// its other reads are answered is there: listed reachable where it answered, also by the lookup
// a change of its records makes, and never listed unreachable while a window reads it.
TEST(HttpApiFollow, ADeviceWhoseInterfaceListFailsIsReachableWhileItAnswers) {
    StderrCapture trace;
    HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    HttpApiDevice device(kNoInterfacesAddress);
    ASSERT_TRUE(device.ok());
    device.setValue(kVersionKey, R"("2.4")");
    device.setKeyStatus(kInterfacesKey, 500);
    MdnsResponder::Service advert =
        HttpApiStack::advert(kDeviceInstance, kDeviceHost, kNoInterfacesAddress);
    device.advertise(*stack.responder, advert);
    advert.port = device.port();
    ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, kDeviceHost, device); }))
        << trace.text();

    changeTxt(stack, advert);
    HttpApiTransport transport(settings().http);
    const auto watchedUntil = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < watchedUntil || device.readsOf(kInterfacesKey) < 2) {
        ASSERT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
        ASSERT_TRUE(listedReachableAt(stack, kDeviceHost, device)) << trace.text();
        ASSERT_LT(std::chrono::steady_clock::now(), watchedUntil + 20s) << "not looked up again";
        std::this_thread::sleep_for(20ms);
    }
}

// A listed device with a management address of its own whose address records go quiet and expire
// (a TTL of 2 s here) while its server refuses every connection, nobody reading it: it is probed
// where it answered (its own management address read there would say it is still there), again a
// second later, then twice as long apart each time while it stands (the program's 30 s from its
// last success), not at every step. Before, each such probe asked for the next at once: about
// 1,400 connections in 5 s.
TEST(HttpApiFollow, AFailingServerWhoseRecordsLeftTheCacheIsProbedAtAPace) {
    StderrCapture trace;
    HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    const auto device = listedDevice(stack, kPacedAddress, nullptr, "10.1.1.9", 2);
    ASSERT_TRUE(device);

    device->stop();
    stack.responder->remove(kDeviceInstance, kHttpServiceType, true);
    const std::string probed = "No probe of '" + std::string(kDeviceInstance) + "' answered";
    ASSERT_TRUE(waitFor([&] { return trace.text().find(probed) != std::string::npos; }, 10s))
        << trace.text();
    const std::size_t from = trace.text().size();
    std::this_thread::sleep_for(5s);
    const std::string during = trace.text().substr(from);
    EXPECT_LE(occurrences(during, probed), 3u) << during;
    EXPECT_LE(occurrences(during, "Fetching interfaces from 127.0.0.93:"), 6u) << during;
}

// Lookups that found the device silent for its standing's time (2 s here) list it unreachable; a
// read it answers right after lists it reachable again at once, not only after the pause between
// a name's lookups.
TEST(HttpApiFollow, ADeviceAnsweringRightAfterALookupListedItUnreachableIsReachableAgain) {
    StderrCapture trace;
    DanteDnssd::Settings shortStanding = slowReprobes();
    shortStanding.standing = 2s;
    HttpApiStack stack{shortStanding, DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    MdnsResponder::Service advert;
    const auto device = listedDevice(stack, kAnswersAgainAddress, &advert);
    ASSERT_TRUE(device) << trace.text();
    const auto reachable = [&] { return listedReachableAt(stack, kDeviceHost, *device); };

    device->setFault(HttpApiDevice::Fault::Silent);
    changeTxt(stack, advert);
    ASSERT_TRUE(waitFor([&] { return !reachable(); })) << trace.text();
    device->setFault(HttpApiDevice::Fault::None);
    HttpApiTransport transport(settings().http);
    EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
    // Well within the 10 s between two lookups of a name.
    EXPECT_TRUE(waitFor(reachable, 6s)) << trace.text();
}

// A device renamed: its goodbye (its host's address record with it), then at once its instance
// announced with its SRV record naming a new host name at the same address, its TXT record
// unchanged. It is listed by its new host and read there, and stays listed reachable; also when
// its replies come late, its lookup at the new host still under way when its former host's
// address record leaves the cache (a second after the goodbye) and it is probed where it answered
// as that host. Before, the follow of its records never heard of the new SRV record (it came while
// the TXT record was in its goodbye's second), and the list kept its former host; with its
// replies late, those probes, which that host's departed address no longer lets count as the
// device's, listed it unreachable at its new host once they ended.
TEST(HttpApiFollow, ARenamedDeviceIsListedByItsNewHostAndStaysReachable) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "its replies held past its former host's leaving"
                          : "answering at once");
        StderrCapture trace;
        DanteDnssd::Settings patient = slowReprobes();
        patient.http = {500, 8000, 8000};  // a probe waits for the replies held
        HttpApiStack stack{patient, DnssdAPI::Settings{}};
        ASSERT_TRUE(stack.started());
        MdnsResponder::Service advert;
        const auto listed = listedDevice(stack, kRenamedAddress, &advert, nullptr, 0, true);
        ASSERT_TRUE(listed) << trace.text();
        HttpApiDevice& device = *listed;

        const std::size_t probes = device.readsOf(kInterfacesKey);
        if (late) device.holdReplies();
        device.withdraw();
        advert.host = kRenamedHost;
        device.advertise(*stack.responder, advert);
        if (late) {
            // Asked by its lookup at the new host; then its former host's address leaves, and it
            // is probed where it answered as that host (held back there: the address is not that
            // host's any more).
            ASSERT_TRUE(waitFor([&] {
                return device.readsOf(kInterfacesKey) >= probes + 1 &&
                       trace.text().find("probing it where it answered") != std::string::npos;
            })) << trace.text();
            device.letGo();
        }
        ASSERT_TRUE(waitFor([&] { return listedReachableAt(stack, kRenamedHost, device); }))
            << trace.text();
        HttpApiTransport transport(settings().http);
        EXPECT_EQ(stack.discovery.getValue(transport, kRenamedHost, kVersionKey), "2.4");
        // Watched for a while: the probes where it answered as its former host end at once once
        // their replies went (the last one's connection is refused).
        const auto watchedUntil = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < watchedUntil) {
            ASSERT_TRUE(listedReachableAt(stack, kRenamedHost, device)) << trace.text();
            std::this_thread::sleep_for(20ms);
        }
        const std::string unreachable = "Device added - hostname: '" + std::string(kRenamedHost) +
                                        "', IP: " + device.address() + ":" +
                                        std::to_string(device.port()) + ", reachable: 0";
        EXPECT_EQ(occurrences(trace.text(), unreachable), 0u) << trace.text();
        EXPECT_EQ(stack.discovery.devices().size(), 1u);
    }
}

// A listed device whose records leave the querier's cache while it answers (its reconfirmation's
// answers were lost) is probed where it answered, and stays listed reachable: its management
// address, one of its own, tells its unit apart while its host is not heard.
TEST(HttpApiFollow, ADeviceWhoseAddressLeavesTheCacheWhileItAnswersStaysReachable) {
    FlushedRecords flushed(kFlushedAddress);
    ASSERT_TRUE(flushed.device) << flushed.trace.text();
    const StderrCapture& trace = flushed.trace;
    HttpApiStack& stack = flushed.stack;
    const auto& device = flushed.device;
    const std::size_t probes = device->readsOf(kInterfacesKey);

    stack.responder->setSilent(true);
    stack.discovery.askAgain(kDeviceHost);
    // Its lookup a second later, then the probe once its records were flushed.
    bool shownUnreachable = false;
    const auto probedTwice = [&] {
        shownUnreachable = shownUnreachable || !listedReachableAt(stack, kDeviceHost, *device);
        return device->readsOf(kInterfacesKey) >= probes + 2;
    };
    ASSERT_TRUE(waitFor(probedTwice)) << trace.text();
    // Its probe answered: still listed reachable once it ended.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(shownUnreachable) << trace.text();
    EXPECT_TRUE(listedReachableAt(stack, kDeviceHost, *device)) << trace.text();
}

// A listed device, its endpoint standing (it answered there with success, the standing's 30 s
// not run out), whose probe is lost: the lookup after its records were asked for again, or the
// confirmation after its records left the cache. One lost probe is no verdict: it stays listed
// reachable, is probed again and answers. Before, the lost probe listed it unreachable.
TEST(HttpApiFollow, ALostProbeOfADeviceThatStillStandsLeavesItListed) {
    struct Case {
        const char* name;
        bool recordsLeave;  // else its records are confirmed, its lookup's probe lost
    };
    for (const Case& row :
         {Case{"its records confirmed, its lookup's probe lost", false},
          Case{"its records left the cache, its confirmation's probe lost", true}}) {
        SCOPED_TRACE(row.name);
        FlushedRecords at(kLostProbeAddress);
        ASSERT_TRUE(at.device) << at.trace.text();
        const std::size_t probes = at.device->readsOf(kInterfacesKey);
        const std::size_t shown = at.device->readsOf(kManagementAddressKey);
        HttpApiTransport transport(settings().http);
        if (row.recordsLeave) {
            at.stack.responder->setSilent(true);
            at.stack.discovery.askAgain(kDeviceHost);
            // Its lookup a second later is answered (its last read, of who answers); the probe
            // once its records were flushed is lost.
            ASSERT_TRUE(waitFor([&] { return at.device->readsOf(kManagementAddressKey) > shown; }));
            at.device->loseRequests(1);
        } else {
            at.device->loseRequests(1);
            at.stack.discovery.askAgain(kDeviceHost);
        }
        const std::size_t answered = row.recordsLeave ? probes + 2 : probes + 1;
        ASSERT_TRUE(waitFor([&] { return at.device->readsOf(kInterfacesKey) >= answered; }))
            << at.trace.text();
        // Once its records left, its address is its own again when the probe reads its own
        // management address there.
        if (row.recordsLeave) {
            ASSERT_TRUE(waitFor([&] {
                return at.trace.text().find("with its own management address") != std::string::npos;
            })) << at.trace.text();
        }
        EXPECT_EQ(occurrences(at.trace.text(), "reachable: 0"), 0u) << at.trace.text();
        EXPECT_TRUE(listedReachableAt(at.stack, kDeviceHost, *at.device)) << at.trace.text();
        EXPECT_EQ(at.stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
    }
}

// A listed device whose requests failed, withdrawn while the worker is held before its lookup
// again is due: nothing of the name is asked for after its withdrawal.
TEST(HttpApiFollow, AWithdrawnNameIsNotLookedUpAfterItsGoodbye) {
    StderrCapture trace;
    HttpApiStack stack{slowReprobes(), DnssdAPI::Settings{}};
    ASSERT_TRUE(stack.started());
    const auto device = listedDevice(stack, kWithdrawnAddress);
    ASSERT_TRUE(device) << trace.text();
    const std::string name = "'" + std::string(kDeviceInstance) + "'";

    stack.discovery.askAgain(kDeviceHost);
    ASSERT_TRUE(waitFor([&] {
        return trace.text().find("No answer from " + name + " - asking for its records again") !=
               std::string::npos;
    })) << trace.text();
    // A browse of the test's own tells when the querier reports the name gone.
    DNSServiceRef watch = nullptr;
    bool removed = false;
    ASSERT_EQ(DNSServiceBrowse(
                  &watch, 0, 0, kHttpServiceType, nullptr,
                  [](DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType,
                     const char*, const char*, const char*, void* context) {
                      if ((flags & kDNSServiceFlagsAdd) == 0) *static_cast<bool*>(context) = true;
                  },
                  &removed),
              kDNSServiceErr_NoError);
    ASSERT_TRUE(stack.holdStepping());
    device->withdraw();
    const bool reported = waitFor([&] {
        processWithin(watch, 10);
        return removed;
    });
    DNSServiceRefDeallocate(watch);
    stack.resumeStepping();
    ASSERT_TRUE(reported);
    ASSERT_TRUE(waitFor([&] {
        return trace.text().find("Device offline - " + name) != std::string::npos;
    })) << trace.text();
    const std::size_t offline = trace.text().find("Device offline - " + name);
    // Its lookup was due a second after its records were asked for.
    std::this_thread::sleep_for(3s);
    const std::string after = trace.text().substr(offline);
    EXPECT_EQ(after.find("Querying TXT record for " + name), std::string::npos) << after;
    EXPECT_EQ(after.find("Resolving " + name), std::string::npos) << after;
}

}  // namespace
