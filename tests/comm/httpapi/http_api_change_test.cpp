// A change of a window (a mic-pre switch) made while the HTTP-API service reads the device: what
// the device then has is what the window is given.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"

namespace {

using namespace std::chrono_literals;

constexpr char kP48Key[] = "_oem_custom_tree.mic_inputs.p48[0]";
constexpr int kP48Setting = 2;  // of the mic-pre list
// The read's bound the service is given, by which a change goes out or never.
constexpr auto kBound = 1000ms;

class HttpApiChangeTest : public ::testing::Test {
protected:
    static DanteDnssd::Settings discoverySettings() {
        DanteDnssd::Settings settings;
        settings.operationTimeout = 500ms;
        settings.http = {500, 1000};
        return settings;
    }
    static DnssdAPI::Settings serviceSettings() {
        DnssdAPI::Settings settings;
        settings.passInterval = 20ms;
        settings.http = {500, 2000, kBound.count()};
        return settings;
    }

    void SetUp() override {
        ASSERT_TRUE(stack.started());
        ASSERT_TRUE(standIn.ok());
        standIn.setValue(kInterfacesKey, "[]");
        standIn.setValue(kVersionKey, R"("2.3")");
        standIn.setValue(kManagementAddressKey, R"("10.1.1.9")");
        for (int channel = 0; channel < 8; ++channel) {
            const std::string index = "[" + std::to_string(channel) + "]";
            standIn.setValue("_oem_custom_tree.mic_inputs.gain" + index, "20");
            standIn.setValue("_oem_custom_tree.mic_inputs.p48" + index, "false");
            standIn.setValue("_oem_custom_tree.mic_inputs.hpf" + index, "false");
        }
        standIn.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
        ASSERT_TRUE(waitFor([&] {
            const auto record = stack.discovery.findDevice(kDeviceHost);
            return record && record->reachable;
        }));
        DeviceIdentity identity;
        identity.manufacturer = L"Harbrook Audio";
        identity.deviceName = L"HB 8613A Stage";
        identity.defaultName = L"hb8613a-1";
        identity.modelNumber = L"8613A";
        device = createDeviceModel(identity);
        g_currentDevice = nullptr;
        // Its window connecting: the service does not poll it.
        device->localList->setInt(0, 2);
        service.registerDevice(identity.deviceName, device.get());
        service.startThread();
    }

    void TearDown() override {
        service.stopAndJoin();
        service.unregisterDevice(L"HB 8613A Stage");
    }

    DeviceRequest request(int kind) {
        DeviceRequest made;
        made.kind = kind;
        made.identity.deviceName = L"HB 8613A Stage";
        made.identity.defaultName = L"hb8613a-1";
        made.identity.modelNumber = L"8613A";
        made.device = device.get();
        made.callback = replies.callback();
        return made;
    }

    // P48 of channel 0 switched on, as its check box sends it.
    DeviceRequest p48On() {
        DeviceRequest made = request(SetMicPreBusSettingsId);
        const HBSettingsList* list = device->getSettingsList(SettingsListType::MicPre, {-1, -1, 0});
        made.setting = list->getRecordAt(list->findIndex(kP48Setting));
        made.setting->value = 1;
        made.index = 0;
        return made;
    }

    // The outcome of the request of that kind, once it came (none within 30 s).
    std::optional<Inbox::Message> outcomeOf(int kind) {
        std::optional<Inbox::Message> found;
        waitFor(
            [&] {
                for (const Inbox::Message& message : replies.take()) {
                    if (message.kind == kind) found = message;
                }
                return found.has_value();
            },
            30s);
        return found;
    }

    HttpApiStack stack{discoverySettings(), serviceSettings()};
    DnssdAPI& service = stack.service;
    HttpApiDevice standIn;
    DevicePtr device;
    Inbox replies;
};

// P48 switched on while its window reads all the device's settings, after the read asked for it:
// the reply carries it on, as a read after the change does, not the value read before the change.
TEST_F(HttpApiChangeTest, AWindowsReadUnderWayCarriesAChangeConfirmedAfterItReadTheKey) {
    standIn.setFault(HttpApiDevice::Fault::Slow, 50);
    service.queueRequest(request(GetAllDeviceSettingsId));
    // The read asked for P48 and goes no further until the change is queued.
    ASSERT_TRUE(waitFor([&] { return standIn.readsOf(kP48Key) == 1; }));
    standIn.holdReplies();
    service.queueRequest(p48On());
    standIn.letGo();
    const std::optional<Inbox::Message> outcome = outcomeOf(SetMicPreBusSettingsId);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->code(), ResponseOk);
    const std::optional<Inbox::Message> during = outcomeOf(GetAllDeviceSettingsId);
    ASSERT_TRUE(during);
    EXPECT_EQ(standIn.readsOf(kP48Key), 1u);  // not read again after the change
    standIn.setFault(HttpApiDevice::Fault::None);
    replies.clear();
    service.queueRequest(request(GetAllDeviceSettingsId));
    const std::optional<Inbox::Message> after = outcomeOf(GetAllDeviceSettingsId);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->code(), ResponseOk);
    EXPECT_EQ(during->bytes, after->bytes);
}

}  // namespace
