#pragma once

// HTTP-API devices wired as the program wires them, for the tests: stand-in devices on loopback
// (peers/httpapi) advertise through the mDNS responder stand-in, the discovery is stepped by a
// thread of its own as the worker steps it, and a DnssdAPI service serves the devices found.
// The service's thread is started by the test; everything stops when the stack goes.

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/mdns/mdns_loopback.h"

class HttpApiStack {
public:
    HttpApiStack(DanteDnssd::Settings discoverySettings, DnssdAPI::Settings serviceSettings)
        : discovery(std::move(discoverySettings)), service(discovery, serviceSettings) {
        configured_ =
            responder->ok() &&
            mdnsQuerierConfigure(loopbackQuerierSettings(*responder)) == kDNSServiceErr_NoError;
        discovery.startBrowse();
        connectResponder(*responder);
        stepper_ = std::thread([this] {
            while (!stop_) {
                discovery.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            discovery.exit();
        });
    }

    ~HttpApiStack() {
        service.stopAndJoin();
        stop_ = true;
        stepper_.join();
        mdnsQuerierReset();
    }

    HttpApiStack(const HttpApiStack&) = delete;
    HttpApiStack& operator=(const HttpApiStack&) = delete;

    bool started() const { return configured_; }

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
    bool configured_ = false;
    std::thread stepper_;
    std::atomic<bool> stop_{false};
};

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
