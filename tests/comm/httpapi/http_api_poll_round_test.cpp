// The service polls its devices in turn, one read of each at a time: a device never waits for
// another's whole pass, nor for a window's whole settings read of another, and the time it waits
// for other devices is no time of its standing, so a device answering most of its keys with error
// statuses stays listed while a silent device holds the service for a read's bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// The device object of the advertised stand-in, registered with its window's link up: polled.
void registerPolled(DnssdAPI& service, Polled& polled) {
    DeviceIdentity identity;
    identity.manufacturer = L"Harbrook Audio";
    identity.deviceName = fromUtf8(polled.instance);
    identity.defaultName = fromUtf8(polled.host);
    identity.modelNumber = L"8613A";
    polled.device = createDeviceModel(identity);
    g_currentDevice = nullptr;
    polled.device->localList->setInt(0, 1);
    service.registerDevice(identity.deviceName, polled.device.get());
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

TEST(HttpApiPollRound, DevicesArePolledInTurnAndWaitingForOthersCostsNoStanding) {
    // An endpoint stands 1.5 s without a success; the silent device holds each read 2.5 s.
    DanteDnssd::Settings discovery = quickDiscoverySettings();
    discovery.standing = 1500ms;
    HttpApiStack stack{discovery, quickServiceSettings({500, 2500})};
    ASSERT_TRUE(stack.started());

    // Polled in this order (by name): the silent one, the slow one, then the one whose keys
    // but its gains answer with error statuses (a third 404, a third 500).
    Polled devices[] = {{"HB 8613A Alpha", "hb-alpha"},
                        {"HB 8613A Bravo", "hb-bravo"},
                        {"HB 8613A Delta", "hb-delta"}};
    Polled& silent = devices[0];
    Polled& slow = devices[1];
    Polled& erring = devices[2];
    int serial = 100;
    for (Polled& polled : devices) {
        ASSERT_TRUE(polled.stand_in->ok());
        advertise(stack, polled, ++serial, 20);
    }
    for (int channel = 0; channel < 8; ++channel) {
        erring.stand_in->setKeyStatus(channelKey("p48", channel), 404);
        erring.stand_in->setKeyStatus(channelKey("hpf", channel), 500);
    }
    for (Polled& polled : devices) {
        ASSERT_TRUE(waitFor([&] {
            const auto record = stack.discovery.findDevice(polled.host);
            return record && record->reachable;
        }));
    }
    StderrCapture trace;
    slow.stand_in->setFault(HttpApiDevice::Fault::Slow, 20);
    silent.stand_in->setFault(HttpApiDevice::Fault::Silent);
    for (Polled& polled : devices)
        registerPolled(stack.service, polled);
    const auto start = std::chrono::steady_clock::now();
    stack.service.startThread();
    // Three rounds: a pass of 24 reads each, the silent device's one read cut short.
    constexpr std::size_t kReads = 3 * 24;
    ASSERT_TRUE(waitFor(
        [&] {
            return erring.stand_in->requestTimes().size() >= kReads &&
                   slow.stand_in->requestTimes().size() >= kReads;
        },
        120s));
    stack.service.stopAndJoin();

    // One read of the other device between two of its own, not the other's whole pass (24).
    EXPECT_LE(longestWait(*erring.stand_in, *slow.stand_in, start), 2u);
    EXPECT_LE(longestWait(*slow.stand_in, *erring.stand_in, start), 2u);
    // Its error statuses stay its answers while the silent device holds the service.
    EXPECT_EQ(trace.text().find("No success from 'HB 8613A Delta'"), std::string::npos)
        << trace.text();
    EXPECT_TRUE(stack.discovery.findDevice(erring.host)->reachable);
    for (Polled& polled : devices)
        stack.service.unregisterDevice(fromUtf8(polled.instance));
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
        DeviceRequest read;
        read.kind = GetAllDeviceSettingsId;
        read.identity = identityOf(*slow.device);
        read.device = slow.device.get();
        read.callback = replies.callback();
        return read;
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
