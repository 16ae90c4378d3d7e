// HTTP-API devices end to end: stand-in devices on loopback advertised through the mDNS
// responder, the discovery stepped by a worker thread, and the DnssdAPI thread serving
// requests in the vendor message form.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"
#include "tests/platform/http/proxy_environment.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// The devices reported lost.
struct LostDevices {
    DeviceNameCallback callback() {
        return [this](const std::wstring& name) {
            std::lock_guard lock(mutex);
            names.push_back(name);
        };
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return names.size();
    }
    std::mutex mutex;
    std::vector<std::wstring> names;
};

MdnsResponder::Service advert(const std::string& instance, const std::string& host,
                              std::uint16_t port, std::vector<std::string> txt) {
    MdnsResponder::Service service = HttpApiStack::advert(instance, host);
    service.port = port;
    service.txt = std::move(txt);
    return service;
}

class HttpApiTest : public ::testing::Test {
protected:
    static DnssdAPI::Settings serviceSettings() {
        DnssdAPI::Settings settings = quickServiceSettings({500, 1000});
        settings.identifyDuration = 200ms;
        return settings;
    }

    void SetUp() override {
        ASSERT_TRUE(primary.ok() && secondary.ok());
        ASSERT_TRUE(stack.started());
        // The device answers on its own address and names a second interface (the other
        // instance) its primary one.
        for (HttpApiDevice* device : {&primary, &secondary}) {
            device->setValue(kVersionKey, R"("2.3")");
            device->setValue(kManagementAddressKey, R"("10.1.1.9")");
            for (int channel = 0; channel < 8; ++channel)
                device->setValue(gainKey(channel), std::to_string(10 + channel));
        }
        primary.setValue(kInterfacesKey, interfaces());
        secondary.setValue(kInterfacesKey, interfaces());
    }

    void TearDown() override { service.stopAndJoin(); }

    static std::string gainKey(int channel) {
        return "_oem_custom_tree.mic_inputs.gain[" + std::to_string(channel) + "]";
    }

    // "network.interfaces": the secondary instance is the primary interface.
    std::string interfaces() const {
        return R"([{"ifname":"Primary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
               std::to_string(secondary.port()) +
               R"("},{"ifname":"Secondary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
               std::to_string(primary.port()) + R"("}])";
    }

    void advertise() {
        primary.advertise(*responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
    }

    bool discovered() { return discovery.findDevice(kDeviceHost).has_value(); }

    // The program's device object, registered and connected (window link state 1).
    HarbrookDevice& registeredDevice() {
        const DeviceIdentity identity = deviceIdentity();
        device = createDeviceModel(identity);
        g_currentDevice = nullptr;
        device->localList->setInt(0, 1);
        service.registerDevice(identity.deviceName, device.get());
        return *device;
    }

    DeviceRequest request(int kind) {
        return deviceRequest(kind, device.get(), replies.callback());
    }

    DeviceRequest gainWrite(int channel, int value) {
        DeviceRequest made = request(SetMicPreBusSettingsId);
        const HBSettingsList* list =
            device->getSettingsList(SettingsListType::MicPre, {-1, -1, channel});
        made.setting = list->getRecordAt(list->findIndex(1));
        made.setting->value = value;
        made.index = channel;
        return made;
    }

    // Advertises the device, registers it connected and starts the service; returns once the
    // first poll has reported every value the device has (none was read before): the gains.
    void startPolled(Inbox& changes) {
        advertise();
        ASSERT_TRUE(waitFor([&] { return discovered(); }));
        registeredDevice();
        service.g_httpMessageCallback.set(changes.callback());
        service.startThread();
        ASSERT_TRUE(waitFor([&] { return changes.size() >= 8; }));
    }

    // Lets the service make `count` passes: each changes a gain on the device (the secondary
    // instance serves the reads) and waits for its report, which only a later pass makes.
    void passes(Inbox& changes, int count) {
        for (int pass = 0; pass < count; ++pass) {
            const std::size_t before = changes.size();
            secondary.setValue(gainKey(7), std::to_string(100 + ++passValue_));
            ASSERT_TRUE(waitFor([&] { return changes.size() > before; }));
        }
    }

    // The device advertised, and a service of its own with the program's time-outs (a read may
    // outlast what the test does meanwhile), the device registered with it and connected; the
    // test starts it and unregisters the device before it goes.
    std::unique_ptr<DnssdAPI> programService() {
        advertise();
        EXPECT_TRUE(waitFor([&] { return discovered(); }));
        DnssdAPI::Settings settings;
        settings.passInterval = 20ms;
        auto made = std::make_unique<DnssdAPI>(discovery, settings);
        registeredDevice();
        made->registerDevice(L"HB 8613A Stage", device.get());
        return made;
    }

    Inbox::Message serve(DeviceRequest made) {
        const std::size_t before = replies.size();
        service.queueRequest(std::move(made));
        EXPECT_TRUE(waitFor([&] { return replies.size() > before; }));
        const auto all = replies.take();
        return all.size() > before ? all[before] : Inbox::Message{};
    }

    HttpApiDevice primary;
    HttpApiDevice secondary;
    HttpApiStack stack{quickDiscoverySettings(), serviceSettings()};
    MdnsResponder* responder = stack.responder.get();
    DanteDnssd& discovery = stack.discovery;
    DnssdAPI& service = stack.service;
    DevicePtr device;
    Inbox replies;
    int passValue_ = 0;
};

TEST_F(HttpApiTest, AnAdvertOfTheMakersHttpApiModelIsProbedAndListed) {
    responder->add(advert("Other Maker Box", "other-1", primary.port(),
                          {"vendor:Elsewhere", "product:HB-M8613A"}));
    responder->add(
        advert("Unnamed Box", "plain-1", primary.port(), {"vendor:Harbrook", "product:Box"}));
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    const DanteDnssdDevice record = *discovery.findDevice(kDeviceHost);
    EXPECT_EQ(record.serviceName, kDeviceInstance);
    EXPECT_EQ(record.model, "8613A");
    EXPECT_EQ(record.serial, "4711");
    EXPECT_EQ(record.ip, "127.0.0.1");
    EXPECT_EQ(record.port, primary.port());
    EXPECT_TRUE(record.reachable && record.online && record.active);
    EXPECT_EQ(record.managementIp, "10.1.1.9");
    ASSERT_EQ(record.endpoints.size(), 2u);
    EXPECT_EQ(record.endpoints[0].port, secondary.port());
    EXPECT_EQ(record.endpoints[0].role, DanteDnssdEndpoint::Primary);
    // The other maker's advert and the product without a model number never became records.
    for (const DanteDnssdDevice& listed : discovery.devices())
        EXPECT_EQ(listed.hostName, kDeviceHost);
    const std::vector<DeviceIdentity> listed = discovery.listedDevices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].deviceName, L"HB 8613A Stage");
    EXPECT_EQ(listed[0].defaultName, L"hb8613a-1");
    EXPECT_EQ(listed[0].productName, L"Model 8613A");
    EXPECT_TRUE(listed[0].reachable);

    responder->remove(kDeviceInstance, kHttpServiceType);
    ASSERT_TRUE(waitFor([&] { return !discovery.findDevice(kDeviceHost)->online; }));
    EXPECT_TRUE(discovery.listedDevices().empty());
}

TEST_F(HttpApiTest, ADeviceThatAnswersNoProbeIsListedUnreachable) {
    primary.setFault(HttpApiDevice::Fault::Silent);
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    const DanteDnssdDevice record = *discovery.findDevice(kDeviceHost);
    EXPECT_FALSE(record.reachable);
    EXPECT_TRUE(record.endpoints.empty());
    EXPECT_EQ(record.ip, "127.0.0.1");
    EXPECT_EQ(record.port, primary.port());
}

TEST_F(HttpApiTest, AnUnansweredQueryDoesNotHoldTheNamesBehindIt) {
    // Instances nobody answers the TXT query of, queued before the device: the pipeline gives
    // up on each after its time-out.
    responder->flood(kHttpServiceType, 3);
    ASSERT_TRUE(waitFor([&] { return discovery.isBusy(); }));
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    EXPECT_EQ(discovery.devices().size(), 1u);
}

TEST_F(HttpApiTest, ADeviceAnnouncedAfterABurstOfSilentNamesIsListedSoon) {
    // 10,000 instances nobody answers the TXT query of, in a few datagrams, then a device.
    responder->flood(kHttpServiceType, 10000);
    ASSERT_TRUE(waitFor([&] { return discovery.isBusy(); }));
    advertise();
    // Some of the burst's time-outs, far fewer than one per name.
    EXPECT_TRUE(waitFor([&] { return discovered(); }, 10s));
}

TEST_F(HttpApiTest, AFloodOfNamesIsTracedAsACountASecond) {
    StderrCapture trace;
    const auto start = std::chrono::steady_clock::now();
    responder->flood(kHttpServiceType, 3000);
    ASSERT_TRUE(waitFor(
        [&] {
            return trace.text().find("lines about single names not traced") != std::string::npos;
        },
        10s));
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }, 10s));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    // Each name alone would cost a line when found and one when queried.
    const std::string text = trace.text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("DanteDnssd: "); at != std::string::npos;
         at = text.find("DanteDnssd: ", at + 1))
        ++lines;
    EXPECT_LE(lines,
              static_cast<std::size_t>(seconds + 2) * (DanteDnssd::kNameTraceLinesPerSecond + 2))
        << text.substr(0, 4000);
}

// The limit holds back lines about single names only: every device added to the list and every
// one gone offline is traced, also while a flood of names takes the whole limit.
TEST_F(HttpApiTest, DevicesAddedAndGoneOfflineAreTracedThroughAFlood) {
    StderrCapture trace;
    responder->flood(kHttpServiceType, 3000);
    ASSERT_TRUE(waitFor(
        [&] {
            return trace.text().find("lines about single names not traced") != std::string::npos;
        },
        10s));
    // Announced together.
    HttpApiDevice devices[3];
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        ASSERT_TRUE(devices[i].ok());
        const std::string n = std::to_string(i);
        devices[i].advertise(*responder, HttpApiStack::advert("HB 8613A Desk " + n, "desk-" + n));
    }
    const auto found = [&](bool online) {
        for (std::size_t i = 0; i < std::size(devices); ++i) {
            const auto record = discovery.findDevice("desk-" + std::to_string(i));
            if (!record || record->online != online) return false;
        }
        return true;
    };
    ASSERT_TRUE(waitFor([&] { return found(true); }));
    for (HttpApiDevice& device : devices)
        device.withdraw();
    ASSERT_TRUE(waitFor([&] { return found(false); }));
    const std::string text = trace.text();
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(text.find("DanteDnssd: Device added - hostname: 'desk-" + n + "'"),
                  std::string::npos)
            << n;
        EXPECT_NE(text.find("DanteDnssd: Device offline - 'HB 8613A Desk " + n + "'"),
                  std::string::npos)
            << n;
    }
}

TEST_F(HttpApiTest, AReadThroughManyDeadInterfacesEndsWithinItsBound) {
    // The device names 30 interfaces that take a request and never answer.
    std::vector<std::unique_ptr<HttpApiDevice>> dead(30);
    std::string list = "[";
    for (auto& endpoint : dead) {
        endpoint = std::make_unique<HttpApiDevice>();
        ASSERT_TRUE(endpoint->ok());
        endpoint->setFault(HttpApiDevice::Fault::Silent);
        list +=
            R"({"ifname":"Primary","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
            std::to_string(endpoint->port()) + R"("},)";
    }
    list.back() = ']';
    primary.setValue(kInterfacesKey, list);
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    EXPECT_EQ(discovery.findDevice(kDeviceHost)->endpoints.size(), kMaxDeviceEndpoints);

    // Each dead endpoint would cost a read 3 s; the whole read may take 3 s.
    HttpApiTransport transport({500, 3000, 3000});
    const auto start = std::chrono::steady_clock::now();
    discovery.getValue(transport, kDeviceHost, kManagementAddressKey);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(HttpApiTest, ReadsAndWritesGoThroughTheVendorMessageForm) {
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    HarbrookDevice& object = registeredDevice();
    service.startThread();

    const Inbox::Message version = serve(request(GetVersionId));
    ASSERT_GE(version.bytes.size(), 6u);
    EXPECT_EQ(version.bytes[1], 0x80);
    EXPECT_EQ(version.code(), ResponseOk);
    EXPECT_EQ(version.bytes[3], 2);
    EXPECT_EQ(version.bytes[4], 3);

    const Inbox::Message all = serve(request(GetAllDeviceSettingsId));
    EXPECT_EQ(all.code(), ResponseOk);
    EXPECT_EQ(all.bytes[1], 0x80 | GetAllDeviceSettingsId);
    HBMsgPacket packet;
    ASSERT_TRUE(packet.assign(all.bytes));
    EXPECT_TRUE(packet.crcMatches());

    const Inbox::Message info = serve(request(GetDeviceInfoId));
    EXPECT_EQ(info.code(), ResponseOk);
    EXPECT_EQ(object.getHttpFirmwareVersion().text, L"2.3.1b7");

    // A gain change reaches the device at the channel's key path and is confirmed.
    EXPECT_EQ(DnssdAPI::keyPathOf(object, *gainWrite(2, 14).setting),
              "_oem_custom_tree.mic_inputs.gain[2]");
    const Inbox::Message written = serve(gainWrite(2, 14));
    EXPECT_EQ(written.code(), ResponseOk);
    const std::vector<std::string> writes = secondary.writes();
    ASSERT_FALSE(writes.empty());  // the primary interface is the secondary instance
    EXPECT_EQ(writes.back(), "_oem_custom_tree.mic_inputs.gain[2]=14");
}

TEST_F(HttpApiTest, AVersionKeyTheDeviceLacksReadsAsZero) {
    primary.setValue(kVersionKey, "null");
    secondary.setValue(kVersionKey, "null");
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    registeredDevice();
    service.startThread();
    const Inbox::Message version = serve(request(GetVersionId));
    ASSERT_GE(version.bytes.size(), 6u);
    EXPECT_EQ(version.bytes[3], 0);
    EXPECT_EQ(version.bytes[4], 0);
}

TEST_F(HttpApiTest, AChangedValueIsReportedOnceAsAnUnsolicitedMessage) {
    Inbox changes;
    startPolled(changes);
    EXPECT_EQ(changes.size(), 8u);
    // Passes that each change one value report that one alone: nothing is reported twice.
    passes(changes, 3);
    ASSERT_EQ(changes.size(), 11u);

    secondary.setValue(gainKey(5), "30");
    ASSERT_TRUE(waitFor([&] { return changes.size() > 11; }));
    passes(changes, 1);
    const auto messages = changes.take();
    ASSERT_EQ(messages.size(), 13u);
    const Inbox::Message& change = messages[11];
    EXPECT_EQ(change.kind, SetMicPreBusSettingsId);
    // 0x5A, id, channel, data length, setting id, value, CRC.
    const std::vector<std::uint8_t> start = {0x5A, SetMicPreBusSettingsId, 5, 2, 1, 30};
    EXPECT_EQ(std::vector<std::uint8_t>(change.bytes.begin(), change.bytes.end() - 1), start);
}

TEST_F(HttpApiTest, AWithdrawnAdvertIsReportedLostOnceUntilItComesBack) {
    LostDevices lost;
    service.g_httpDeviceLostCallback.set(lost.callback());
    Inbox changes;
    startPolled(changes);

    primary.withdraw();
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    EXPECT_EQ(lost.names.front(), L"HB 8613A Stage");
    EXPECT_TRUE(discovery.listedDevices().empty());
    // The device still answers: these passes hold another presence check, which reports it
    // no more.
    passes(changes, serviceSettings().presencePasses + 1);
    EXPECT_EQ(lost.size(), 1u);

    primary.announce();
    ASSERT_TRUE(waitFor([&] { return discovery.listedDevices().size() == 1; }));
    EXPECT_EQ(discovery.devices().size(), 1u);  // its own record, renewed
    passes(changes, serviceSettings().presencePasses + 1);
    EXPECT_EQ(lost.size(), 1u);
    // Gone again: reported again.
    primary.withdraw();
    ASSERT_TRUE(waitFor([&] { return lost.size() == 2; }));
}

TEST_F(HttpApiTest, EachFailureKindIsReportedToTheRequestsCallback) {
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    registeredDevice();
    service.startThread();
    const HttpApiDevice::Fault faults[] = {
        HttpApiDevice::Fault::Slow, HttpApiDevice::Fault::Silent, HttpApiDevice::Fault::ServerError,
        HttpApiDevice::Fault::MalformedJson, HttpApiDevice::Fault::Redirect};
    for (const HttpApiDevice::Fault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        primary.setFault(fault, 3000);  // slower than the request's time-out
        secondary.setFault(fault, 3000);
        const Inbox::Message written = serve(gainWrite(1, 12));
        EXPECT_EQ(written.code(), ResponseTimeout);
    }
    // Kinds the service does not serve are failed too, not dropped.
    primary.setFault(HttpApiDevice::Fault::None);
    secondary.setFault(HttpApiDevice::Fault::None);
    EXPECT_EQ(serve(request(EnableEventsId)).code(), ResponseTimeout);
    DeviceRequest virtualDevice = request(GetVersionId);
    virtualDevice.identity.isVirtual = true;
    EXPECT_EQ(serve(virtualDevice).code(), ResponseTimeout);
}

TEST_F(HttpApiTest, AFailingEndpointFailsOverToTheNextAndTheGoodOneIsKept) {
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    const auto candidates = discovery.candidateEndpoints(kDeviceHost);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].port, secondary.port());  // the primary interface first
    EXPECT_EQ(candidates[1].port, primary.port());

    secondary.setFault(HttpApiDevice::Fault::Silent);
    // Long enough that the primary's answer never runs out of time on a slow machine, short
    // enough that waiting out the silent one costs the test little.
    HttpApiTransport transport({3000, 3000});
    EXPECT_EQ(discovery.getValue(transport, kDeviceHost, kManagementAddressKey), "10.1.1.9");
    EXPECT_EQ(discovery.candidateEndpoints(kDeviceHost).front().port, primary.port());
    primary.setFault(HttpApiDevice::Fault::ServerError);
    EXPECT_FALSE(discovery.getValue(transport, kDeviceHost, kManagementAddressKey));
    EXPECT_FALSE(discovery.setValue(transport, kDeviceHost, kIdentifyKey, "true"));
}

TEST_F(HttpApiTest, IdentifyIsSwitchedOffAfterItsTime) {
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    registeredDevice();
    service.startThread();
    EXPECT_EQ(serve(request(IdentifyDeviceId)).code(), ResponseOk);
    ASSERT_TRUE(waitFor([&] { return secondary.writes().size() >= 2; }));
    EXPECT_EQ(secondary.writes(),
              (std::vector<std::string>{"identity.identify=true", "identity.identify=false"}));
}

TEST_F(HttpApiTest, AFailingPollChangesNothingAndTheNextGoodOneReportsTheDevicesValues) {
    Inbox changes;
    startPolled(changes);
    const std::size_t settled = changes.size();

    const HttpApiDevice::Fault faults[] = {
        HttpApiDevice::Fault::ServerError, HttpApiDevice::Fault::MalformedJson,
        HttpApiDevice::Fault::UnexpectedForm, HttpApiDevice::Fault::Redirect};
    for (const HttpApiDevice::Fault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        primary.setFault(fault);
        secondary.setFault(fault);
        // Polls ask the device for the gains again and again and get no value.
        const auto requests = [&] { return primary.requestCount() + secondary.requestCount(); };
        const std::size_t before = requests();
        ASSERT_TRUE(waitFor([&] { return requests() >= before + 16; }));
    }
    // A write the device does not confirm fails, and reports nothing either.
    EXPECT_EQ(serve(gainWrite(2, 40)).code(), ResponseTimeout);
    EXPECT_EQ(changes.size(), settled);

    primary.setFault(HttpApiDevice::Fault::None);
    secondary.setFault(HttpApiDevice::Fault::None);
    // The failed write is not taken for the device's value (its window shows it undone): the
    // next report is the device's own next change, not its kept value as a change.
    secondary.setValue(gainKey(2), "13");
    ASSERT_TRUE(waitFor([&] { return changes.size() > settled; }));
    const auto messages = changes.take();
    ASSERT_EQ(messages.size(), settled + 1);
    const std::vector<std::uint8_t> start = {0x5A, SetMicPreBusSettingsId, 2, 2, 1, 13};
    EXPECT_EQ(
        std::vector<std::uint8_t>(messages.back().bytes.begin(), messages.back().bytes.end() - 1),
        start);
}

// A poll's read the device does not answer reaches its window as a failed read of its own (the
// time-out reply of an all-settings read), so the window shows its link down at once.
TEST_F(HttpApiTest, APollTheDeviceDoesNotAnswerIsReportedAsAFailedRead) {
    Inbox changes;
    startPolled(changes);
    const std::size_t settled = changes.size();
    primary.setFault(HttpApiDevice::Fault::Silent);
    secondary.setFault(HttpApiDevice::Fault::Silent);
    ASSERT_TRUE(waitFor([&] { return changes.size() > settled; }, 20s));
    const Inbox::Message reported = changes.take()[settled];
    EXPECT_EQ(reported.kind, GetAllDeviceSettingsId);
    EXPECT_EQ(reported.code(), ResponseTimeout);
}

// A device that answers some keys with an HTTP error status (a firmware without them) is there:
// every pass of its window's poll asks all its keys, its records are not asked for again, and it
// stays listed reachable.
TEST_F(HttpApiTest, KeysAnsweredWithAnErrorStatusLeaveTheOthersPolledAndTheDeviceReachable) {
    StderrCapture trace;
    for (HttpApiDevice* instance : {&primary, &secondary}) {
        instance->setKeyStatus(gainKey(1), 404);
        instance->setKeyStatus(gainKey(4), 500);
    }
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    registeredDevice();
    service.startThread();
    const auto everyGainAsked = [&](std::size_t times) {
        for (int channel = 0; channel < 8; ++channel) {
            if (primary.readsOf(gainKey(channel)) + secondary.readsOf(gainKey(channel)) < times)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(waitFor([&] { return everyGainAsked(5); }, 10s)) << trace.text();
    EXPECT_EQ(trace.text().find("asking for its records again"), std::string::npos) << trace.text();
    const auto listed = discovery.findDevice(kDeviceHost);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->reachable);
}

// A device that does not answer, or whose every reply is 404 from its first probe on (no API
// there), gets no reply to the window's reads made of the values its object holds: each request
// fails as a time-out does. Before, each was answered: version 0.0, the object's values, its
// former address.
TEST_F(HttpApiTest, ReadsTheDeviceDoesNotAnswerGetNoReplyMadeOfTheObjectsValues) {
    const auto fault = [this](HttpApiDevice::Fault kind) {
        for (HttpApiDevice* instance : {&primary, &secondary})
            instance->setFault(kind);
    };
    const struct {
        const char* name;
        HttpApiDevice::Fault beforeAdvert;
        HttpApiDevice::Fault onceListed;
    } cases[] = {
        {"silent", HttpApiDevice::Fault::None, HttpApiDevice::Fault::Silent},
        {"404 to everything", HttpApiDevice::Fault::NotFound, HttpApiDevice::Fault::NotFound},
    };
    advertise();
    registeredDevice();
    service.startThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        primary.withdraw();
        ASSERT_TRUE(waitFor([&] { return discovery.listedDevices().empty(); }));
        fault(c.beforeAdvert);
        primary.announce();
        ASSERT_TRUE(waitFor([&] { return discovery.listedDevices().size() == 1; }));
        fault(c.onceListed);
        for (const int kind : {GetAllDeviceSettingsId, GetVersionId, GetDeviceInfoId})
            EXPECT_EQ(serve(request(kind)).code(), ResponseTimeout) << kind;
    }
}

TEST_F(HttpApiTest, RepliesInTheArrayFormAreRead) {
    primary.setReplyForm(HttpApiDevice::ReplyForm::Array);
    secondary.setReplyForm(HttpApiDevice::ReplyForm::Array);
    advertise();
    ASSERT_TRUE(waitFor([&] { return discovered(); }));
    const DanteDnssdDevice record = *discovery.findDevice(kDeviceHost);
    EXPECT_EQ(record.managementIp, "10.1.1.9");
    EXPECT_EQ(record.endpoints.size(), 2u);  // the interfaces were read

    registeredDevice();
    Inbox changes;
    service.g_httpMessageCallback.set(changes.callback());
    service.startThread();
    const Inbox::Message version = serve(request(GetVersionId));
    ASSERT_GE(version.bytes.size(), 6u);
    EXPECT_EQ(version.bytes[3], 2);
    EXPECT_EQ(version.bytes[4], 3);
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 8; }));
    for (const Inbox::Message& change : changes.take()) {
        ASSERT_GE(change.bytes.size(), 7u);
        EXPECT_EQ(change.bytes[5], 10 + change.bytes[2]);  // gain[channel] = 10 + channel
    }
}

TEST_F(HttpApiTest, StoppingTheServiceFailsEveryQueuedRequestOnce) {
    const std::unique_ptr<DnssdAPI> own = programService();
    DnssdAPI& busy = *own;
    busy.startThread();
    // A poll is under way and waits for the device.
    primary.holdReplies();
    secondary.holdReplies();
    const std::size_t before = secondary.requestCount();
    ASSERT_TRUE(waitFor([&] { return secondary.requestCount() > before; }));

    const int kinds[] = {GetVersionId, GetAllDeviceSettingsId, GetDeviceInfoId, IdentifyDeviceId,
                         SetMicPreBusSettingsId};
    for (const int kind : kinds)
        busy.queueRequest(kind == SetMicPreBusSettingsId ? gainWrite(3, 20) : request(kind));
    busy.stop();
    primary.letGo();
    secondary.letGo();
    busy.stopAndJoin();
    busy.queueRequest(request(GetVersionId));  // after the stop: failed at once

    const auto answered = replies.take();
    ASSERT_EQ(answered.size(), std::size(kinds) + 1);
    for (std::size_t i = 0; i < answered.size(); ++i) {
        EXPECT_EQ(answered[i].kind, i < std::size(kinds) ? kinds[i] : GetVersionId);
        EXPECT_EQ(answered[i].code(), ResponseTimeout);
    }
    busy.unregisterDevice(L"HB 8613A Stage");
}

TEST_F(HttpApiTest, AStopDuringAPassOfASlowDeviceEndsAtOnce) {
    // Each read takes 3 s and is answered.
    const std::unique_ptr<DnssdAPI> own = programService();
    DnssdAPI& slow = *own;
    Inbox changes;
    slow.g_httpMessageCallback.set(changes.callback());
    primary.setFault(HttpApiDevice::Fault::Slow, 3000);
    secondary.setFault(HttpApiDevice::Fault::Slow, 3000);
    slow.startThread();
    // One read answered, the next under way: the pass has most of its reads ahead of it.
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 1; }));
    const std::size_t asked = primary.requestCount() + secondary.requestCount();
    ASSERT_TRUE(waitFor([&] { return primary.requestCount() + secondary.requestCount() > asked; }));

    const auto start = std::chrono::steady_clock::now();
    slow.stopAndJoin();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_LT(changes.size(), 8u);  // the pass ended at the stop
    slow.unregisterDevice(L"HB 8613A Stage");
}

TEST_F(HttpApiTest, TransportFailuresAreTracedWithTheirReason) {
    const std::uint16_t nobodyListens = [] { return HttpApiDevice().port(); }();
    primary.setValue("big", "\"" + std::string(300 * 1024, 'x') + "\"");
    secondary.setFault(HttpApiDevice::Fault::Silent);
    // Only the silent device is meant to run out of time: the others get the program's own
    // time-outs, so a slow machine cannot turn their failure into a time-out.
    const struct {
        std::uint16_t port;
        HttpApiTransport::Timeouts timeouts;
        std::string line;
    } cases[] = {
        {primary.port(), {}, "DanteDnssd: HTTP GET failed (the reply passed its size ceiling)\n"},
        {secondary.port(), {500, 500}, "DanteDnssd: HTTP GET failed (timed out)\n"},
        {nobodyListens,
         {},
         "DanteDnssd: WinHttpConnect failed (Failed to connect to 127.0.0.1 port " +
             std::to_string(nobodyListens)},
    };
    for (const auto& c : cases) {
        HttpApiTransport transport(c.timeouts);
        StderrCapture trace;
        EXPECT_FALSE(transport.getJSON("127.0.0.1", "big", c.port));
        EXPECT_NE(trace.text().find(c.line), std::string::npos) << trace.text();
    }
}

// Proxy settings in the environment take none of the device requests.
class HttpApiProxyTest : public ProxyEnvironment, public HttpApiTest {};

TEST_F(HttpApiProxyTest, DeviceRequestsNeverGoThroughAProxy) {
    Inbox changes;
    startPolled(changes);
    EXPECT_TRUE(discovery.findDevice(kDeviceHost)->reachable);
    EXPECT_EQ(serve(request(GetVersionId)).code(), ResponseOk);
    EXPECT_EQ(serve(gainWrite(2, 14)).code(), ResponseOk);
    EXPECT_GT(primary.requestCount() + secondary.requestCount(), 10u);
    EXPECT_EQ(proxy.requestCount(), 0u);
}

TEST(HttpApiWithdrawal, AnAdvertWithdrawnBeforeItsLookupEndsIsNotListed) {
    DanteDnssd::Settings settings;
    settings.http = {500, 20000};  // the held probe outlasts the withdrawal
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    HttpApiDevice device;
    device.setValue(kInterfacesKey, "[]");
    device.holdReplies();
    device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
    ASSERT_TRUE(waitFor([&] { return device.requestCount() > 0; }));  // being probed
    device.withdraw();
    // The lookup ends with the advert, whatever its probe does.
    ASSERT_TRUE(waitFor([&] { return !stack.discovery.isBusy(); }));
    device.letGo();
    EXPECT_TRUE(stack.discovery.devices().empty());
    // Announced anew, it is looked up again.
    device.announce();
    EXPECT_TRUE(waitFor([&] { return stack.discovery.listedDevices().size() == 1; }));
}

// Makers' adverts of hosts that never reply (each of 8 addresses takes a connection), then a
// device, with a probe bound of 2 s (without the bound a name costs 8 x 3 s).
class HttpApiProbeBound : public ::testing::Test {
protected:
    static DanteDnssd::Settings settings() {
        DanteDnssd::Settings made;
        made.http = {500, 3000, 2000};
        return made;
    }
    void SetUp() override {
        ASSERT_TRUE(stack.started());
        ASSERT_TRUE(silent.ok());
        ASSERT_TRUE(device.ok());
    }

    // Advertises `names` silent names, waits until they hold every lookup, then advertises the
    // device: how long it took to be listed (more than 30 s: not listed).
    std::chrono::steady_clock::duration listedAfterSilentAdverts(std::size_t names) {
        silent.advertise(*stack.responder, names);
        if (!waitFor([&] { return silent.requestCount() >= DanteDnssd::kConcurrentLookups; }))
            return std::chrono::hours(1);
        device.setValue(kInterfacesKey, "[]");
        device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
        const auto advertised = std::chrono::steady_clock::now();
        if (!waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }, 30s))
            return std::chrono::hours(1);
        return std::chrono::steady_clock::now() - advertised;
    }

    HttpApiStack stack{settings(), DnssdAPI::Settings{}};
    const SilentHttpHosts silent;
    HttpApiDevice device;
};

// The probes of each name end together within their bound, as a read does, so the device waits
// for one such bound, not for one exchange time-out per address.
TEST_F(HttpApiProbeBound, ADeviceAnnouncedAfterHostsThatNeverReplyIsListedSoon) {
    const auto start = std::chrono::steady_clock::now();
    constexpr std::size_t kSilentNames = DanteDnssd::kConcurrentLookups;
    // Every name is being probed, each of the 16 lookups held, when the device is advertised.
    EXPECT_LT(listedAfterSilentAdverts(kSilentNames), 12s);
    ASSERT_TRUE(stack.discovery.findDevice(kDeviceHost).has_value());
    EXPECT_TRUE(stack.discovery.findDevice(kDeviceHost)->reachable);

    // Each silent name ended its probes and is listed unreachable.
    ASSERT_TRUE(waitFor([&] { return stack.discovery.devices().size() == kSilentNames + 1; }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
    for (const DanteDnssdDevice& record : stack.discovery.devices())
        EXPECT_EQ(record.reachable, record.hostName == kDeviceHost) << record.hostName;
}

// Full adverts (records of their own, as a device's) six times what fills the lookups: the
// device's advert is in the cache as theirs are, and it is looked up among the first, not behind
// all of them (one probe bound each, by sixteen).
TEST_F(HttpApiProbeBound, ADeviceAnnouncedAfterManyFullAdvertsOfSilentHostsIsListedSoon) {
    // Two probe bounds and their latency; behind all of them it would take ten.
    EXPECT_LT(listedAfterSilentAdverts(6 * DanteDnssd::kConcurrentLookups), 6s);
    ASSERT_TRUE(stack.discovery.findDevice(kDeviceHost).has_value());
    EXPECT_TRUE(stack.discovery.findDevice(kDeviceHost)->reachable);
}

// Made-up names nobody answers, many times more than fill the lookups, sent again every 1.5 s
// (the querier reports each repeat, as none ever resolves), and a device announced once among
// them while every lookup is held: it is looked up when the first of them ends, while the
// repeats go on (before, each repeat went ahead of it and pushed it off the list's end).
TEST(HttpApiRepeatedNames, NamesAnnouncedAgainDoNotKeepADeviceAnnouncedOnceFromItsLookup) {
    // Made-up names sent before a device announced once, and sent again every 1.5 s: 1,524, more
    // than waited at once when 1,024 could; and three quarters of what the querier's cache holds,
    // of which the first 4,096 are sent again (those a memory of fewer names than were sent has
    // forgotten). Every lookup holds its place for the time-out, so names are sent again before
    // the device's turn.
    const struct {
        std::size_t names;
        std::size_t repeated;
        std::chrono::milliseconds operationTimeout;
    } cases[] = {
        {1524, 1524, 3s},
        {MdnsQuerierSettings{}.cacheCeiling * 3 / 4, 4096, 3s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        DanteDnssd::Settings settings;
        settings.operationTimeout = c.operationTimeout;
        HttpApiStack stack(settings, DnssdAPI::Settings{});
        ASSERT_TRUE(stack.started());
        HttpApiDevice device;
        ASSERT_TRUE(device.ok());
        device.setValue(kInterfacesKey, "[]");
        EXPECT_TRUE(listedAmongRepeatedNames(stack, device,
                                             HttpApiStack::advert(kDeviceInstance, kDeviceHost),
                                             c.names, c.repeated, 30s));
        EXPECT_TRUE(stack.discovery.isBusy());  // the made-up names still wait
    }
}

TEST(HttpApiRetries, ANameWhoseLookupGotNoAnswerIsTriedAgain) {
    StderrCapture trace;
    DanteDnssd::Settings settings;
    settings.operationTimeout = 2500ms;  // the querier asks at 0 and 1 s in each try
    HttpApiStack stack(settings, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    HttpApiDevice device;
    ASSERT_TRUE(device.ok());
    device.setValue(kInterfacesKey, "[]");
    // Announced once by its PTR record alone, and its TXT query is not answered...
    stack.responder->flood(kHttpServiceType, 0, 1, 4500);
    ASSERT_TRUE(
        waitFor([&] { return trace.text().find("No answer for 'flood-0'") != std::string::npos; }));
    // ... until after the lookup ended: as when the answer was lost on the way.
    MdnsResponder::Service service = HttpApiStack::advert("flood-0", kDeviceHost);
    service.port = device.port();
    stack.responder->add(service, false);
    EXPECT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));
}

// ---- Steps without a network ------------------------------------------------------------------

TEST(HttpApiDiscovery, ProbesGoToTheResolvedPortFirstThenPort80PerAddress) {
    const auto probes = DanteDnssd::probeOrder({"10.0.0.1", "10.0.0.2"}, 8080);
    std::vector<std::pair<std::string, std::uint16_t>> order;
    for (const DanteDnssdEndpoint& probe : probes)
        order.emplace_back(probe.ip, probe.port);
    const std::vector<std::pair<std::string, std::uint16_t>> expected = {
        {"10.0.0.1", 8080}, {"10.0.0.1", 80}, {"10.0.0.2", 80}, {"10.0.0.2", 8080}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(DanteDnssd::probeOrder({"10.0.0.1"}, 80).size(), 1u);
}

TEST(HttpApiDiscovery, TheTxtRecordIsFilteredByMakerAndModel) {
    auto txt = [](std::initializer_list<std::string> entries) {
        std::string bytes;
        for (const std::string& entry : entries)
            bytes += static_cast<char>(entry.size()) + entry;
        return bytes;
    };
    const struct {
        std::string record;
        bool passes;
        std::string model;
    } cases[] = {
        {txt({"vendor:Harbrook", "product:M8637", "serial:1"}), true, "8637"},
        {txt({"vendor:Elsewhere", "product:M8637"}), false, "8637"},
        {txt({"vendor:Harbrook", "product:Box"}), false, ""},
        {txt({"vendor:Harbrook", "product:M614"}), false, "614"},  // not an HTTP-API model
        {txt({"novalue", "vendor:Harbrook", "product:HB M8637"}), true, "8637"},
        {txt({"vendor:Harbrook"}) + "\x20short", false, ""},  // a string past the end
    };
    for (const auto& c : cases) {
        DanteDnssdDevice record;
        EXPECT_EQ(DanteDnssd::parseTxtRecord(reinterpret_cast<const std::uint8_t*>(c.record.data()),
                                             c.record.size(), record, false),
                  c.passes)
            << c.record;
        EXPECT_EQ(record.model, c.model);
    }
}

TEST(HttpApiDiscovery, OneRecordPerHostIsActivePreferringReachableThenPort80) {
    DanteDnssd discovery;
    auto record = [](std::uint16_t port, bool reachable) {
        DanteDnssdDevice made;
        made.serviceName = "box on " + std::to_string(port);  // one advert per port
        made.hostName = "box";
        made.port = port;
        made.reachable = reachable;
        made.ip = "10.0.0.1";
        made.online = made.active = true;
        return made;
    };
    discovery.addRecord(record(8080, true));
    discovery.addRecord(record(80, true));
    EXPECT_EQ(discovery.findDevice("box")->port, 80);
    discovery.addRecord(record(81, true));
    EXPECT_EQ(discovery.findDevice("box")->port, 80);

    DanteDnssd other;
    other.addRecord(record(80, false));
    other.addRecord(record(8080, true));
    EXPECT_EQ(other.findDevice("box")->port, 8080);  // only it answers
}

}  // namespace
