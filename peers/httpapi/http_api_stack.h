#pragma once

// HTTP-API devices wired as the program wires them, for the tests and benchmarks: stand-in devices
// on loopback (peers/httpapi) advertise through the mDNS responder stand-in, the discovery is
// stepped by a thread of its own as the worker steps it (a step of a Dante runtime, then one of
// the discovery, whose time-outs run on the runtime loop's run time), and a DnssdAPI service
// serves the devices found. The stepping can be held, as a pause holds the worker. The service's
// thread is started by the test; everything stops when the stack goes.

#include <arpa/inet.h>
#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/conmon/dapi_step.h"
#include "comm/conmon/run_clock.h"
#include "comm/device_request.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "dante/runtime/aud_env.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/mdns/mdns_loopback.h"
#include "settings/device_identity.h"

// The device the tests advertise: its host name and its DNS-SD instance name.
inline constexpr char kDeviceHost[] = "hb8613a-1";
inline constexpr char kDeviceInstance[] = "HB 8613A Stage";

// The identity a window has for that device (an 8613A).
inline DeviceIdentity deviceIdentity() {
    DeviceIdentity identity;
    identity.manufacturer = L"Harbrook Audio";
    identity.deviceName = L"HB 8613A Stage";
    identity.defaultName = L"hb8613a-1";
    identity.modelNumber = L"8613A";
    return identity;
}

// A request of `kind` from that device's window, its reply to `callback`.
inline DeviceRequest deviceRequest(int kind, HarbrookDevice* device,
                                   DeviceMessageCallback callback) {
    DeviceRequest made;
    made.kind = kind;
    made.identity = deviceIdentity();
    made.device = device;
    made.callback = std::move(callback);
    return made;
}

class HttpApiStack {
public:
    // `cacheCeiling`: the records the querier's cache holds at most; `reconfirmWait`: how long
    // a record asked to be reconfirmed stays in it unanswered (microseconds).
    HttpApiStack(DanteDnssd::Settings discoverySettings, DnssdAPI::Settings serviceSettings,
                 std::size_t cacheCeiling = MdnsQuerierSettings{}.cacheCeiling,
                 std::int64_t reconfirmWait = MdnsQuerierSettings{}.reconfirmWait)
        : discovery(std::move(discoverySettings)), service(discovery, serviceSettings) {
        MdnsQuerierSettings querier = loopbackQuerierSettings(*responder);
        querier.cacheCeiling = cacheCeiling;
        querier.reconfirmWait = reconfirmWait;
        configured_ = responder->ok() && mdnsQuerierConfigure(querier) == kDNSServiceErr_NoError &&
                      aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env_) == AUD_SUCCESS &&
                      dapi_runtime_new(env_, &runtime_) == AUD_SUCCESS;
        if (configured_) {
            const aud_event_loop* loop = aud_env_get_event_loop(env_);
            discovery.startBrowse([clock = RunClock(loop)] { return clock.now(); });
        }
        connectResponder(*responder);
        stepper_ = std::thread([this] {
            while (!stop_) {
                if (holdRequested_) {
                    held_ = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                held_ = false;
                // As the worker's turn: the runtime notes a hold, then the discovery steps.
                if (runtime_ != nullptr) DapiStep(runtime_, std::chrono::milliseconds(2));
                const int64_t before = threadCpuNanoseconds();
                discovery.step();
                discoveryStepNanoseconds_ += threadCpuNanoseconds() - before;
            }
            discovery.exit();
        });
    }

    ~HttpApiStack() {
        service.stopAndJoin();
        stop_ = true;
        stepper_.join();
        mdnsQuerierReset();
        if (runtime_ != nullptr) dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }

    HttpApiStack(const HttpApiStack&) = delete;
    HttpApiStack& operator=(const HttpApiStack&) = delete;

    bool started() const { return configured_; }

    // The CPU time the discovery's steps have used on the stepping thread, seconds: without the
    // stepping loop's own turns (its waits on the runtime's loop), which cost the same however
    // many devices are listed.
    double discoveryStepCpuSeconds() const {
        return static_cast<double>(discoveryStepNanoseconds_.load()) / 1e9;
    }

    // Holds the stepping thread, as a pause holds the worker; true once it is held (within
    // `bound`). resumeStepping lets it go on.
    bool holdStepping(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        holdRequested_ = true;
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!held_) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void resumeStepping() { holdRequested_ = false; }

    // The advert of an 8613A of the maker on the loopback address `address` (its port is the
    // stand-in's, set when the stand-in advertises it).
    static MdnsResponder::Service advert(const std::string& instance, const std::string& host,
                                         const std::string& address = "127.0.0.1") {
        MdnsResponder::Service service;
        service.instance = instance;
        service.type = kHttpServiceType;
        service.host = host;
        service.txt = {"vendor:Harbrook Audio", "product:HB-M8613A", "serial:4711",
                       "version:2.3.1b7", "firmware_generation:2"};
        service.address = ::inet_addr(address.c_str());
        return service;
    }

    std::unique_ptr<MdnsResponder> responder = makeLoopbackResponder();
    DanteDnssd discovery;
    DnssdAPI service;

private:
    static int64_t threadCpuNanoseconds() {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return static_cast<int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
    }

    bool configured_ = false;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    std::thread stepper_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> holdRequested_{false};
    std::atomic<bool> held_{false};
    std::atomic<int64_t> discoveryStepNanoseconds_{0};
};

// Names whose hosts never answer: each host has the 8 addresses 127.0.0.2 to 127.0.0.9, which
// accept a connection on one port and never reply.
class SilentHttpHosts {
public:
    SilentHttpHosts() {
        for (int k = 2; k < 10; ++k) {
            const std::string address = "127.0.0." + std::to_string(k);
            hosts_.push_back(std::make_unique<HttpApiDevice>(
                address, hosts_.empty() ? std::uint16_t{0} : hosts_.front()->port()));
            ok_ = ok_ && hosts_.back()->ok();
            hosts_.back()->setFault(HttpApiDevice::Fault::Silent);
            addresses_.push_back(::inet_addr(address.c_str()));
        }
    }

    bool ok() const { return ok_; }

    // Advertises the names "Silent <i>" on the hosts "silent-<i>", i < count.
    void advertise(MdnsResponder& responder, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            MdnsResponder::Service service =
                HttpApiStack::advert("Silent " + n, "silent-" + n, "127.0.0.2");
            service.otherAddresses.assign(addresses_.begin() + 1, addresses_.end());
            service.port = hosts_.front()->port();
            responder.add(service);
        }
    }

    // The requests the hosts took, over all their addresses.
    std::size_t requestCount() const {
        std::size_t count = 0;
        for (const auto& host : hosts_)
            count += host->requestCount();
        return count;
    }

private:
    std::vector<std::unique_ptr<HttpApiDevice>> hosts_;
    std::vector<std::uint32_t> addresses_;
    bool ok_ = true;
};

// The descriptors the process holds open, plus the few of the listing itself: for comparing counts.
inline std::size_t openDescriptors() {
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

// The tests' discovery: a DNS-SD operation ends after 500 ms, a probe's connection within 500 ms
// and its transfer within 1 s.
inline DanteDnssd::Settings quickDiscoverySettings() {
    DanteDnssd::Settings settings;
    settings.operationTimeout = std::chrono::milliseconds(500);
    settings.http = {500, 1000};
    return settings;
}

// The tests' service: a round every 20 ms, its reads bounded by `reads`.
inline DnssdAPI::Settings quickServiceSettings(HttpApiTransport::Timeouts reads) {
    DnssdAPI::Settings settings;
    settings.passInterval = std::chrono::milliseconds(20);
    settings.http = reads;
    return settings;
}

// Waits until `done` holds, at most `bound` (which matters only when it never does).
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sends the PTR records of the made-up names "flood-<first>" to "flood-<first + count - 1>" of a
// service type (TTL 75 min) in pieces the querier takes before the next goes, so that none is
// lost to its full socket, nor a device's advert sent after them; false when the querier did
// not take a piece in time.
inline bool sendMadeUpNames(HttpApiStack& stack, std::size_t count,
                            const std::string& type = kHttpServiceType, std::size_t first = 0) {
    constexpr std::size_t kPiece = 2048;  // about 40 datagrams
    for (std::size_t sent = 0; sent < count; sent += kPiece) {
        stack.responder->flood(type, first + sent, std::min(kPiece, count - sent), 4500);
        const auto taken = [&] {
            return mdnsQuerierStats().packetsReceived >= stack.responder->packetsSent();
        };
        if (!waitFor(taken)) return false;
    }
    return true;
}

// The service type of the made-up names a flood adds beside the HTTP-API ones: one the Dante
// browse asks about, so that the querier's cache ranks them alike.
inline constexpr char kOtherFloodType[] = "_netaudio-arc._udp";

// Sends `names` made-up names (and `otherNames` of kOtherFloodType), advertises the device once
// (its records are not sent again in answer to the browse's queries) and sends the first
// `repeated` names (and every other one) again at once, amid which the advert lands as in a
// flood that goes on, and then every `every` until the device's host is listed or `bound`
// passes. The time from the advert until it was listed; none when it was not, or when the
// querier did not take the names.
inline std::optional<std::chrono::duration<double>> listedAmongRepeatedNames(
    HttpApiStack& stack, HttpApiDevice& device, MdnsResponder::Service advert, std::size_t names,
    std::size_t repeated, std::chrono::milliseconds bound, std::size_t otherNames = 0,
    std::chrono::milliseconds every = std::chrono::milliseconds(1500)) {
    const auto send = [&](std::size_t count) {
        return sendMadeUpNames(stack, count) && sendMadeUpNames(stack, otherNames, kOtherFloodType);
    };
    if (!send(names) || (names != 0 && !waitFor([&] { return stack.discovery.isBusy(); })))
        return std::nullopt;
    advert.answersQueries = false;
    device.advertise(*stack.responder, advert);
    const auto advertised = std::chrono::steady_clock::now();
    auto repeat = advertised;
    const auto listed = [&] {
        if (repeated + otherNames != 0 && std::chrono::steady_clock::now() >= repeat) {
            send(repeated);
            repeat += every;
        }
        return stack.discovery.findDevice(advert.host).has_value();
    };
    if (!waitFor(listed, bound)) return std::nullopt;
    return std::chrono::steady_clock::now() - advertised;
}
