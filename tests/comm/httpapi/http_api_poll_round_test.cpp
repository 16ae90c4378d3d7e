// The service reads its devices each on its own: a device that does not answer, or answers late,
// holds no other device's poll or window read (each asks on its home lane; one waiting behind a
// silent device moves to another lane), the time a device waits for its lane is no time of its
// standing, a window's read goes on past a key the device did not answer, and a stop or an
// unregistration during a read that is not answered ends each request once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "platform/text_encoding.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// A device's key of channel `channel` ("...mic_inputs.gain[3]").
std::string channelKey(const char* setting, int channel) {
    return std::string("_oem_custom_tree.mic_inputs.") + setting + "[" + std::to_string(channel) +
           "]";
}

struct Polled {
    Polled(const char* instance, const char* host) : instance(instance), host(host) {}
    const char* instance;
    const char* host;
    std::unique_ptr<HttpApiDevice> stand_in = std::make_unique<HttpApiDevice>();
    DevicePtr device;
};

// The most requests of `other` taken between two requests of `device` in a row, from `from` on.
std::size_t longestWait(const HttpApiDevice& device, const HttpApiDevice& other,
                        std::chrono::steady_clock::time_point from) {
    std::vector<std::chrono::steady_clock::time_point> own = device.requestTimes();
    const std::vector<std::chrono::steady_clock::time_point> others = other.requestTimes();
    own.erase(own.begin(), std::lower_bound(own.begin(), own.end(), from));
    std::size_t longest = 0;
    for (std::size_t next = 1; next < own.size(); ++next) {
        const auto first = std::upper_bound(others.begin(), others.end(), own[next - 1]);
        const auto last = std::lower_bound(others.begin(), others.end(), own[next]);
        longest = std::max(longest, static_cast<std::size_t>(std::max(last - first, 0L)));
    }
    return longest;
}

// The device object of the advertised stand-in, registered with its window's link up (polled),
// or down (read only when its window asks).
void registerPolled(DnssdAPI& service, Polled& polled, bool linked = true) {
    DeviceIdentity identity;
    identity.manufacturer = L"Harbrook Audio";
    identity.deviceName = fromUtf8(polled.instance);
    identity.defaultName = fromUtf8(polled.host);
    identity.modelNumber = L"8613A";
    polled.device = createDeviceModel(identity);
    g_currentDevice = nullptr;
    polled.device->localList->setInt(0, linked ? 1 : 0);
    service.registerDevice(identity.deviceName, polled.device.get());
}

// A request of `kind` from the device's window, its reply to `inbox`.
DeviceRequest windowRequest(int kind, const Polled& polled, Inbox& inbox) {
    DeviceRequest made;
    made.kind = kind;
    made.identity = identityOf(*polled.device);
    made.device = polled.device.get();
    made.callback = inbox.callback();
    return made;
}

// The messages of the device in the inbox with that reply code.
std::size_t countOf(Inbox& inbox, const Polled& polled, int code) {
    const std::vector<Inbox::Message> messages = inbox.take();
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [&](const Inbox::Message& message) {
            return message.name == fromUtf8(polled.instance) && message.code() == code;
        }));
}

// Advertises the stand-in (its gains `gain`) as a device of its own serial.
void advertise(HttpApiStack& stack, Polled& polled, int serial, int gain) {
    polled.stand_in->setValue(kInterfacesKey, "[]");
    polled.stand_in->setValue(kVersionKey, R"("2.3")");
    for (int channel = 0; channel < 8; ++channel)
        polled.stand_in->setValue(channelKey("gain", channel), std::to_string(gain));
    MdnsResponder::Service advert = HttpApiStack::advert(polled.instance, polled.host);
    advert.txt[2] = "serial:" + std::to_string(serial);
    polled.stand_in->advertise(*stack.responder, advert);
}

// Advertises the stand-ins and waits until each is listed reachable.
bool listed(HttpApiStack& stack, std::span<Polled> devices, int firstSerial) {
    int serial = firstSerial;
    for (Polled& polled : devices) {
        if (!polled.stand_in->ok()) return false;
        advertise(stack, polled, serial++, 20);
    }
    return std::all_of(devices.begin(), devices.end(), [&](const Polled& polled) {
        return waitFor([&] {
            const auto record = stack.discovery.findDevice(polled.host);
            return record && record->reachable;
        });
    });
}

// Three devices polled, one of which never answers: the others are polled on while its reads are
// under way, and one whose keys but its gains answer with error statuses stays listed. Before, each
// read of the silent one held the service for its bound, and no other device was asked meanwhile.
TEST(HttpApiPollRound, ASilentDeviceHoldsNoOtherDevicesPollAndWaitingCostsNoStanding) {
    // An endpoint stands 1.5 s without a success; the silent device holds each read 5 s, and
    // its pass is reported not answered once it went unanswered twice (11 s).
    DanteDnssd::Settings discovery = quickDiscoverySettings();
    discovery.standing = 1500ms;
    HttpApiStack stack{discovery, quickServiceSettings({500, 5000})};
    ASSERT_TRUE(stack.started());

    // The silent one, the slow one, then the one whose keys but its gains answer with error
    // statuses (a third 404, a third 500).
    Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"},
                        {"HB 8613A Bravo", "hb-bravo"},
                        {"HB 8613A Delta", "hb-delta"}};
    Polled& silent = devices[0];
    Polled& slow = devices[1];
    Polled& erring = devices[2];
    for (int channel = 0; channel < 8; ++channel) {
        erring.stand_in->setKeyStatus(channelKey("p48", channel), 404);
        erring.stand_in->setKeyStatus(channelKey("hpf", channel), 500);
    }
    ASSERT_TRUE(listed(stack, devices, 101));
    StderrCapture trace;
    Inbox reports;
    stack.service.g_httpMessageCallback.set(reports.callback());
    slow.stand_in->setFault(HttpApiDevice::Fault::Slow, 20);
    silent.stand_in->setFault(HttpApiDevice::Fault::Silent);
    for (Polled& polled : devices)
        registerPolled(stack.service, polled);
    stack.service.startThread();
    // Three passes of 24 reads each, all while the silent device's first key is under way.
    constexpr std::size_t kReads = 3 * 24;
    ASSERT_TRUE(waitFor(
        [&] {
            return erring.stand_in->requestTimes().size() >= kReads &&
                   slow.stand_in->requestTimes().size() >= kReads;
        },
        120s));
    EXPECT_EQ(countOf(reports, silent, ResponseTimeout), 0u);
    stack.service.stopAndJoin();

    // Its error statuses stay its answers while the silent device's reads are under way.
    EXPECT_EQ(trace.text().find("No success from 'HB 8613A Delta'"), std::string::npos)
        << trace.text();
    EXPECT_TRUE(stack.discovery.findDevice(erring.host)->reachable);
    for (Polled& polled : devices)
        stack.service.unregisterDevice(fromUtf8(polled.instance));
}

// A device that takes a read and holds its reply, and a window's whole settings read of another
// device: the other's read is answered while the held one is still under way, with lanes enough
// for both, and with one lane (the other device moves to a lane of its own once the held device
// has held theirs a second). Before, the other read waited for the held one's bound (8 s) and its
// failure.
TEST(HttpApiPollRound, AReadTheDeviceHoldsHoldsNoOtherDevicesRead) {
    for (const std::size_t lanes : {ExchangeLanes::Settings{}.lanes, std::size_t{1}}) {
        SCOPED_TRACE(lanes);
        DnssdAPI::Settings settings;  // the program's bounds: the held read ends after 8 s
        settings.passInterval = 20ms;
        settings.lanes.lanes = lanes;
        HttpApiStack stack{quickDiscoverySettings(), settings};
        ASSERT_TRUE(stack.started());
        Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"}, {"HB 8613A Bravo", "hb-bravo"}};
        Polled& held = devices[0];
        Polled& other = devices[1];
        ASSERT_TRUE(listed(stack, devices, 201));
        Inbox reports;
        stack.service.g_httpMessageCallback.set(reports.callback());
        held.stand_in->holdReplies();
        registerPolled(stack.service, held);
        registerPolled(stack.service, other, false);
        stack.service.startThread();
        ASSERT_TRUE(waitFor([&] { return held.stand_in->requestCount() > 0; }));

        Inbox replies;
        stack.service.queueRequest(windowRequest(GetAllDeviceSettingsId, other, replies));
        ASSERT_TRUE(waitFor([&] { return replies.size() == 1; }));
        EXPECT_EQ(replies.take()[0].code(), ResponseOk);
        // The held read is still under way: not reported unanswered.
        EXPECT_EQ(countOf(reports, held, ResponseTimeout), 0u);
        stack.service.stopAndJoin();
        held.stand_in->letGo();
        for (Polled& polled : devices)
            stack.service.unregisterDevice(fromUtf8(polled.instance));
    }
}

// A window's all-settings read of a device that does not answer some of its keys (each asked
// again a second later): a key unanswered both times carries what a key without a value carries,
// and the read goes on; at a second such key in a row the device answers nothing now, and the
// read ends there. Either way the reply carries every key the device answered. Before, the read
// failed at its first unanswered key, and its window showed its link down.
TEST(HttpApiPollRound, AWindowsReadCarriesTheKeysTheDeviceAnsweredAroundOnesItDidNot) {
    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 1000})};
    ASSERT_TRUE(stack.started());
    Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"}};
    Polled& polled = devices[0];
    ASSERT_TRUE(listed(stack, devices, 301));
    // Not polled: the window's reads are its only ones.
    registerPolled(stack.service, polled, false);
    stack.service.startThread();
    // The keys in the read's order: a channel's gain, power and filter, channel by channel.
    std::vector<std::string> keys;
    for (int channel = 0; channel < 8; ++channel) {
        for (const char* setting : {"gain", "p48", "hpf"})
            keys.push_back(channelKey(setting, channel));
    }
    const auto setStatus = [&](const std::vector<std::string>& of, int status) {
        for (const std::string& key : of)
            polled.stand_in->setKeyStatus(key, status);
    };
    Inbox replies;
    const auto read = [&] {
        replies.clear();
        stack.service.queueRequest(windowRequest(GetAllDeviceSettingsId, polled, replies));
        return waitFor([&] { return replies.size() == 1; }) ? replies.take()[0] : Inbox::Message{};
    };
    const struct {
        const char* what;
        std::vector<std::string> silent;
        std::vector<std::string> notAsked;  // the keys after the read's end
    } cases[] = {
        {"one key", {channelKey("gain", 3)}, {}},
        {"two keys in a row",
         {channelKey("p48", 2), channelKey("hpf", 2)},
         {keys.begin() + 9, keys.end()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same read with those keys answered without a value (an error status).
        setStatus(c.silent, 404);
        setStatus(c.notAsked, 404);
        const Inbox::Message answeredWithout = read();
        ASSERT_EQ(answeredWithout.code(), ResponseOk);
        setStatus(c.notAsked, 0);
        setStatus(c.silent, HttpApiDevice::kNoAnswer);
        std::vector<std::size_t> before;
        for (const std::string& key : keys)
            before.push_back(polled.stand_in->readsOf(key));
        EXPECT_EQ(read().bytes, answeredWithout.bytes);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto in = [&](const std::vector<std::string>& of) {
                return std::find(of.begin(), of.end(), keys[k]) != of.end();
            };
            const std::size_t asked = in(c.silent) ? 2 : in(c.notAsked) ? 0 : 1;
            EXPECT_EQ(polled.stand_in->readsOf(keys[k]) - before[k], asked) << keys[k];
        }
        setStatus(c.silent, 0);
    }
    stack.service.stopAndJoin();
    stack.service.unregisterDevice(fromUtf8(polled.instance));
}

// A window's read under way whose device holds its reply, its next request queued behind it, and
// the device unregistered or the service stopped meanwhile: each request of it ends once, as a
// time-out (the read's result goes nowhere), whatever the held reply does after.
TEST(HttpApiPollRound, AnUnregistrationOrAStopDuringAHeldReadEndsEachRequestOnce) {
    for (const bool unregistered : {true, false}) {
        SCOPED_TRACE(unregistered ? "unregistered" : "stopped");
        HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 20000, 20000})};
        ASSERT_TRUE(stack.started());
        Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"}};
        Polled& held = devices[0];
        ASSERT_TRUE(listed(stack, devices, 401));
        registerPolled(stack.service, held, false);
        held.stand_in->holdReplies();
        stack.service.startThread();
        Inbox replies;
        stack.service.queueRequest(windowRequest(GetAllDeviceSettingsId, held, replies));
        ASSERT_TRUE(waitFor([&] { return held.stand_in->requestCount() > 0; }));
        stack.service.queueRequest(windowRequest(GetDeviceInfoId, held, replies));

        if (unregistered) {
            stack.service.unregisterDevice(fromUtf8(held.instance));
            held.stand_in->letGo();
            ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
            stack.service.stopAndJoin();
        } else {
            stack.service.stopAndJoin();
            held.stand_in->letGo();
            stack.service.unregisterDevice(fromUtf8(held.instance));
        }
        const std::vector<Inbox::Message> ended = replies.take();
        ASSERT_EQ(ended.size(), 2u);
        for (const Inbox::Message& reply : ended)
            EXPECT_EQ(reply.code(), ResponseTimeout) << reply.kind;
    }
}

// Two devices polled, and a window's whole settings read (24 keys) of the one that answers late:
// the other is asked between any two of its reads, as in the poll, where before it waited for the
// whole read (24 reads). The reply carries what the device has, as when the read is its only one.
TEST(HttpApiPollRound, AWindowsWholeReadOfASlowDeviceHoldsNoOtherDevice) {
    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 2500})};
    ASSERT_TRUE(stack.started());
    Polled devices[] = {{"HB 8613A Bravo", "hb-bravo"}, {"HB 8613A Delta", "hb-delta"}};
    Polled& slow = devices[0];
    Polled& other = devices[1];
    for (int g = 0; g < 2; ++g) {
        ASSERT_TRUE(devices[g].stand_in->ok());
        advertise(stack, devices[g], 200 + g, 20 + 10 * g);
    }
    for (Polled& polled : devices) {
        ASSERT_TRUE(waitFor([&] {
            const auto record = stack.discovery.findDevice(polled.host);
            return record && record->reachable;
        }));
    }
    slow.stand_in->setFault(HttpApiDevice::Fault::Slow, 20);
    for (Polled& polled : devices)
        registerPolled(stack.service, polled);
    stack.service.startThread();
    ASSERT_TRUE(waitFor([&] { return other.stand_in->requestCount() > 24; }));

    Inbox replies;
    const auto readOfTheSlowOne = [&] {
        return windowRequest(GetAllDeviceSettingsId, slow, replies);
    };
    // From the other's last read before the slow one's read was queued.
    const auto asked = other.stand_in->requestTimes().back();
    stack.service.queueRequest(readOfTheSlowOne());
    ASSERT_TRUE(waitFor([&] { return replies.size() == 1; }));
    EXPECT_LE(longestWait(*other.stand_in, *slow.stand_in, asked), 2u);

    // The same read with no other device polled.
    other.device->localList->setInt(0, 0);
    stack.service.queueRequest(readOfTheSlowOne());
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    const std::vector<Inbox::Message> read = replies.take();
    EXPECT_EQ(read[0].code(), ResponseOk);
    EXPECT_EQ(read[0].bytes, read[1].bytes);
    stack.service.stopAndJoin();
    for (Polled& polled : devices)
        stack.service.unregisterDevice(fromUtf8(polled.instance));
}

// A device that never answers one of its keys (a firmware that hangs on it) is polled: a pass that
// the key's read ends is taken up after it by the next, so every other key is read again. Before,
// every pass began at the first key and ended at that one, and the keys after it were never read.
TEST(HttpApiPollRound, APassEndedByAnUnansweredReadGoesOnAfterItInTheNext) {
    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 300, 300})};
    ASSERT_TRUE(stack.started());
    Polled hanging("HB 8613A Alpha", "hb-alpha");
    ASSERT_TRUE(hanging.stand_in->ok());
    advertise(stack, hanging, 101, 20);
    ASSERT_TRUE(waitFor([&] {
        const auto record = stack.discovery.findDevice(hanging.host);
        return record && record->reachable;
    }));
    std::vector<std::string> keys;
    for (int channel = 0; channel < 8; ++channel) {
        for (const char* setting : {"gain", "p48", "hpf"})
            keys.push_back(channelKey(setting, channel));
    }
    // The second key of a pass.
    hanging.stand_in->setKeyStatus(channelKey("p48", 0), HttpApiDevice::kNoAnswer);
    registerPolled(stack.service, hanging);
    stack.service.startThread();
    const auto everyOtherKeyRead = [&] {
        for (const std::string& key : keys) {
            if (key != channelKey("p48", 0) && hanging.stand_in->readsOf(key) == 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(waitFor(everyOtherKeyRead, 30s));
    stack.service.stopAndJoin();
    stack.service.unregisterDevice(fromUtf8(hanging.instance));
}

// A device pulled without a goodbye and a web server that is not its API (a laptop given its
// lease, answering 404 to everything) at its address and port, the device still polled: a healthy
// device polled beside it is asked at the round's pace, whether the laptop is asked (a new
// connection made at once) or the pulled device's reads are held back while its host is asked
// (its kept connection reset under a read). Before, each read of the pulled device waited up to
// 4 s for its host over mDNS after the 404 page's management read, and the healthy device went
// unasked up to 6 s.
TEST(HttpApiPollRound, AHostThatIsNotTheApiAtAPulledDevicesAddressHoldsNoOtherDevice) {
    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 1000})};
    ASSERT_TRUE(stack.started());
    Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"}, {"HB 8613A Bravo", "hb-bravo"}};
    Polled& pulled = devices[0];
    Polled& healthy = devices[1];
    for (int g = 0; g < 2; ++g) {
        ASSERT_TRUE(devices[g].stand_in->ok());
        advertise(stack, devices[g], 300 + g, 20);
    }
    for (Polled& polled : devices) {
        ASSERT_TRUE(waitFor([&] {
            const auto record = stack.discovery.findDevice(polled.host);
            return record && record->reachable;
        }));
        registerPolled(stack.service, polled);
    }
    stack.service.startThread();
    ASSERT_TRUE(waitFor([&] { return healthy.stand_in->requestCount() > 10; }));

    const std::uint16_t port = pulled.stand_in->port();
    pulled.stand_in.reset();
    stack.responder->remove(pulled.instance, kHttpServiceType, true);
    HttpApiDevice laptop("127.0.0.1", port);
    ASSERT_TRUE(laptop.ok());
    laptop.setFault(HttpApiDevice::Fault::NotFound);
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);
    stack.service.stopAndJoin();
    std::vector<std::chrono::steady_clock::time_point> asked = healthy.stand_in->requestTimes();
    asked.erase(asked.begin(), std::lower_bound(asked.begin(), asked.end(), from));
    ASSERT_GE(asked.size(), 2u);
    std::chrono::steady_clock::duration longest{};
    for (std::size_t next = 1; next < asked.size(); ++next)
        longest = std::max(longest, asked[next] - asked[next - 1]);
    EXPECT_LT(longest, 1500ms);
    for (Polled& polled : devices)
        stack.service.unregisterDevice(fromUtf8(polled.instance));
}
}  // namespace
