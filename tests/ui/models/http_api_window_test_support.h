#pragma once

// HTTP-API devices for the window tests: the tests' HTTP-API stack (stand-in devices on
// loopback advertised through the mDNS responder stand-in, the discovery stepped as the worker
// steps it, a DnssdAPI service) with the service serving the window stack's request layer. The
// service's unsolicited change messages reach the stack's device list page as the ConMon
// devices' messages do, and on each change of the listed devices the page hands every open
// window where its device is listed now, as the program's device list page does.

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/httpapi/dnssd_api.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/httpapi/http_api_stack.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {

// The service's requests as the window stack's request layer hands them on, with the next
// request of a chosen kind made one the service cannot serve: it fails on the service's thread
// ("DnssdAPI: request <kind> for '<name>' not served"), as a read the device did not answer.
class UnservedRequests : public HttpApiRequestQueue {
public:
    explicit UnservedRequests(HttpApiRequestQueue& service) : service_(service) {}

    void failNext(int kind) { failing_ = kind; }
    // Whether the request chosen was made and failed.
    bool failed() const { return failing_ == kNone; }

    bool isRegistered(std::wstring_view deviceName) const override {
        return service_.isRegistered(deviceName);
    }
    void queueRequest(DeviceRequest request) override {
        int kind = request.kind;
        if (failing_.compare_exchange_strong(kind, kNone)) {
            // No host the discovery lists, no device object.
            request.identity.defaultName.clear();
            request.device = nullptr;
        }
        service_.queueRequest(std::move(request));
    }
    void purgeDeviceRequests(std::wstring_view deviceName) override {
        service_.purgeDeviceRequests(deviceName);
    }

private:
    static constexpr int kNone = -1;
    HttpApiRequestQueue& service_;
    std::atomic<int> failing_{kNone};
};

class HttpApiWindowStack {
public:
    explicit HttpApiWindowStack(DeviceWindowStack& env) : env_(env) {
        http_.service.g_httpMessageCallback.set(env_.page.callback());
        env_.stack.api.setHttpApiQueue(&requests_);
        env_.page.setMessageHandler(kListChangedMessage, [this](const WindowMessage&) {
            followListings();
            return 0;
        });
        http_.discovery.setDeviceAddedCallback([page = env_.page.handle()] {
            postMessage(page, {kListChangedMessage, 0, 0, {}});
        });
        http_.service.startThread();
    }

    ~HttpApiWindowStack() {
        http_.discovery.setDeviceAddedCallback({});
        env_.page.setMessageHandler(kListChangedMessage, {});  // a notice still posted
        env_.closeAll();
        for (const std::wstring& name : registered_)
            http_.service.unregisterDevice(name);
        env_.stack.api.setHttpApiQueue(nullptr);
        http_.service.stopAndJoin();
    }

    HttpApiWindowStack(const HttpApiWindowStack&) = delete;
    HttpApiWindowStack& operator=(const HttpApiWindowStack&) = delete;

    bool started() const { return http_.started(); }

    // A stand-in device of the maker's model on the loopback `address` (a port the system
    // picks), advertised there as `host` with instance name `name`, its version key `version`
    // and management address `management`; it names its own address its primary interface.
    // Added again under a name already advertised, it is that device come back elsewhere
    // (announced, without a goodbye).
    HttpApiDevice& addDevice(const std::string& name, const std::string& host,
                             const std::string& model, const std::string& version = "2.3",
                             const std::string& management = "10.1.1.9",
                             const std::string& address = "127.0.0.1") {
        HttpApiDevice& device = serve(address, 0, version, management);
        MdnsResponder::Service advert;
        advert.instance = name;
        advert.type = kHttpServiceType;
        advert.host = host;
        advert.port = device.port();
        advert.txt = {"vendor:Harbrook Audio", "product:HB-M" + model, "serial:4711",
                      "version:" + version + ".0b1"};
        advert.address = ::inet_addr(address.c_str());
        http_.responder->add(advert);
        adverts_[&device] = advert;
        return device;
    }

    // Takes a device off the network (its power went): nothing answers where it was.
    // Its host answers for its records no more either, without a goodbye, unless the device's
    // name is advertised again elsewhere meanwhile.
    void takeOff(const HttpApiDevice& device) {
        const auto advertised = adverts_.find(&device);
        if (advertised != adverts_.end()) {
            const MdnsResponder::Service advert = advertised->second;
            adverts_.erase(advertised);
            if (std::none_of(adverts_.begin(), adverts_.end(), [&](const auto& other) {
                    return other.second.instance == advert.instance;
                })) {
                http_.responder->remove(advert.instance, kHttpServiceType, true);
                tookOff_[device.address() + ":" + std::to_string(device.port())] = advert;
            }
        }
        std::erase_if(devices_, [&](const auto& made) { return made.get() == &device; });
    }

    // The device taken off at the address and port started again: its server answers there, and
    // its host announces its records again, as a device's responder does when it starts.
    HttpApiDevice& restart(const std::string& address, std::uint16_t port) {
        HttpApiDevice& device = serve(address, port);
        const auto off = tookOff_.find(address + ":" + std::to_string(port));
        if (off != tookOff_.end()) {
            http_.responder->add(off->second);
            adverts_[&device] = off->second;
            tookOff_.erase(off);
        }
        return device;
    }

    // A device's server at the address and port (0: one the system picks) with the version key
    // `version` and the management address `management`, naming its own address its primary
    // interface; not advertised: served where a device taken off was, another unit that took its
    // address.
    HttpApiDevice& serve(const std::string& address, std::uint16_t port,
                         const std::string& version = "2.3",
                         const std::string& management = "10.1.1.9") {
        devices_.push_back(std::make_unique<HttpApiDevice>(address, port));
        HttpApiDevice& device = *devices_.back();
        device.setValue(kVersionKey, "\"" + version + "\"");
        device.setValue(kManagementAddressKey, "\"" + management + "\"");
        device.setValue(
            kInterfacesKey,
            R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":")" + address +
                ":" + std::to_string(device.port()) + R"("}])");
        return device;
    }

    // The next request of the kind the windows make is one the service cannot serve.
    UnservedRequests& requests() { return requests_; }

    // Whether the discovery lists the host reachable where `device` serves.
    bool listedAt(const std::string& host, const HttpApiDevice& device) const {
        const std::optional<DanteDnssdDevice> record = http_.discovery.findDevice(host);
        return record && record->reachable && record->ip == device.address() &&
               record->port == device.port();
    }

    // The program's device object for the advertised device once the discovery lists it,
    // registered with the service as the device manager registers it; null when the device
    // was not found in time.
    HarbrookDevice* deviceFor(const std::string& host) {
        DeviceIdentity found;
        const bool listed = processEventsUntil([&] {
            for (const DeviceIdentity& identity : http_.discovery.listedDevices()) {
                if (identity.defaultName == fromUtf8(host) && identity.reachable) {
                    found = identity;
                    return true;
                }
            }
            return false;
        });
        if (!listed) return nullptr;
        env_.devices.push_back(createDeviceModel(found));
        HarbrookDevice& device = *env_.devices.back();
        device.referenceCount = 1;
        http_.service.registerDevice(found.deviceName, &device);
        registered_.push_back(found.deviceName);
        return &device;
    }

private:
    // The page's notice that the listed devices changed (posted by the discovery's callback).
    static constexpr unsigned kListChangedMessage = WM_USER + 11;

    // As the device list page: every open window of an HTTP-API device is handed where the
    // discovery lists its device now.
    void followListings() {
        for (const QPointer<DeviceBaseDlg>& window : env_.windows) {
            if (window == nullptr || window->isDestroyed() || window->device == nullptr) continue;
            const std::optional<DanteDnssdDevice> record =
                http_.discovery.findDevice(toAnsi(window->device->defaultName));
            if (record) {
                window->followListedAddress({fromUtf8(record->ip), record->port,
                                             fromUtf8(record->managementIp), record->reachable});
            }
        }
    }

    // The program's time-outs (a loaded machine must not make a lookup or a read give up);
    // only the service's passes come quicker, so a device's change is polled soon.
    static DnssdAPI::Settings serviceSettings() {
        DnssdAPI::Settings settings;
        settings.passInterval = std::chrono::milliseconds(20);
        return settings;
    }

    DeviceWindowStack& env_;
    std::vector<std::unique_ptr<HttpApiDevice>> devices_;
    // The advertised devices' instance names.
    std::map<const HttpApiDevice*, MdnsResponder::Service> adverts_;
    // The adverts of the devices taken off, by address and port, until they start again there.
    std::map<std::string, MdnsResponder::Service> tookOff_;
    HttpApiStack http_{DanteDnssd::Settings{}, serviceSettings()};
    UnservedRequests requests_{http_.service};
    std::vector<std::wstring> registered_;
};

// The window tests of an HTTP-API model.
template <class Window>
class HttpApiWindowTest : public ModelWindowTest<Window> {
protected:
    void SetUp() override {
        ModelWindowTest<Window>::SetUp();
        ASSERT_TRUE(http.started());
    }

    // Opens a window on the advertised device until its link is up.
    Window* openConnected(const std::string& host) {
        HarbrookDevice* device = http.deviceFor(host);
        EXPECT_NE(device, nullptr) << host << " was not discovered";
        return device != nullptr ? &this->openOn(*device) : nullptr;
    }

    HttpApiWindowStack http{this->env};
};

}  // namespace devicewindowtest
