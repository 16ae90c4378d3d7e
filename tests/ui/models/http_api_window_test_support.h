#pragma once

// HTTP-API devices for the window tests, wired as the program wires them: stand-in devices on
// loopback (peers/httpapi) advertised through the mDNS responder stand-in, the discovery
// stepped by a thread of its own as the worker steps it, and the DnssdAPI service serving the
// window stack's request layer. The service's unsolicited change messages reach the stack's
// device list page as the ConMon devices' messages do.

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/mdns/mdns_loopback.h"
#include "platform/text_encoding.h"
#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {

class HttpApiWindowStack {
public:
    explicit HttpApiWindowStack(DeviceWindowStack& env) : env_(env) {
        configured_ =
            responder_->ok() &&
            mdnsQuerierConfigure(loopbackQuerierSettings(*responder_)) == kDNSServiceErr_NoError;
        discovery_.startBrowse();
        connectResponder(*responder_);
        stepper_ = std::thread([this] {
            while (!stop_) {
                discovery_.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            discovery_.exit();
        });
        service_.g_httpMessageCallback.set(env_.page.callback());
        env_.stack.api.setHttpApiQueue(&service_);
        service_.startThread();
    }

    ~HttpApiWindowStack() {
        env_.closeAll();
        for (const std::wstring& name : registered_)
            service_.unregisterDevice(name);
        env_.stack.api.setHttpApiQueue(nullptr);
        service_.stopAndJoin();
        stop_ = true;
        stepper_.join();
        mdnsQuerierReset();
    }

    HttpApiWindowStack(const HttpApiWindowStack&) = delete;
    HttpApiWindowStack& operator=(const HttpApiWindowStack&) = delete;

    bool started() const { return configured_; }

    // A stand-in device of the maker's model, advertised as `host` with instance name `name`,
    // its version key `version` and management address `management`; it names its own address
    // its primary interface.
    HttpApiDevice& addDevice(const std::string& name, const std::string& host,
                             const std::string& model, const std::string& version = "2.3",
                             const std::string& management = "10.1.1.9") {
        devices_.push_back(std::make_unique<HttpApiDevice>());
        HttpApiDevice& device = *devices_.back();
        device.setValue(kVersionKey, "\"" + version + "\"");
        device.setValue(kManagementAddressKey, "\"" + management + "\"");
        device.setValue(
            kInterfacesKey,
            R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
                std::to_string(device.port()) + R"("}])");
        MdnsResponder::Service advert;
        advert.instance = name;
        advert.type = kHttpServiceType;
        advert.host = host;
        advert.port = device.port();
        advert.txt = {"vendor:Harbrook Audio", "product:HB-M" + model, "serial:4711",
                      "version:" + version + ".0b1"};
        advert.address = htonl(INADDR_LOOPBACK);
        responder_->add(advert);
        return device;
    }

    // The program's device object for the advertised device once the discovery lists it,
    // registered with the service as the device manager registers it; null when the device
    // was not found in time.
    HarbrookDevice* deviceFor(const std::string& host) {
        DeviceIdentity found;
        const bool listed = processEventsUntil([&] {
            for (const DeviceIdentity& identity : discovery_.listedDevices()) {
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
        service_.registerDevice(found.deviceName, &device);
        registered_.push_back(found.deviceName);
        return &device;
    }

private:
    // The program's time-outs (a loaded machine must not make a lookup or a read give up);
    // only the service's passes come quicker, so a device's change is polled soon.
    static DnssdAPI::Settings serviceSettings() {
        DnssdAPI::Settings settings;
        settings.passInterval = std::chrono::milliseconds(20);
        return settings;
    }

    DeviceWindowStack& env_;
    std::vector<std::unique_ptr<HttpApiDevice>> devices_;
    std::unique_ptr<MdnsResponder> responder_ = makeLoopbackResponder();
    DanteDnssd discovery_;
    DnssdAPI service_{discovery_, serviceSettings()};
    std::vector<std::wstring> registered_;
    std::thread stepper_;
    std::atomic<bool> stop_{false};
    bool configured_ = false;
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
