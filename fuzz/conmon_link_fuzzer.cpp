// Feeds arbitrary messages of a device to the ConMon link's receive path, end to end on
// loopback: the stand-in ConMon service delivers them to the link's ConMon client, which hands
// them to the link's checks (vendor packets on the status channel, Audinate replies, reply
// matching against the message in flight, vendor broadcasts) and on to the callbacks.
//
// Input: byte 0 chooses the way in (0 a status-channel message under the maker's vendor id,
// 1 one under "Audinate", 2 a vendor broadcast) and, in bits 2-3, what is in flight first
// (nothing, a GetChannelInfo of channel 1, a GetVersion, an Audinate versions query); byte 1
// bit 0 opens the quiet window; the rest is the message body.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/vendor_message_ids.h"
#include "dante/runtime/aud_platform.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"

namespace {

volatile std::size_t sink;

constexpr char kDevice[] = "desk-614";

struct Link {
    ConMonStandIn service;
    std::unique_ptr<SimulatedDevice> desk;
    dapi_handle* root = nullptr;
    std::unique_ptr<ConMonAPI> link;
    bool ready = false;

    Link() {
        aud_platform_init();
        SimulatedDevice::Config config;
        config.name = L"desk-614";
        desk = std::make_unique<SimulatedDevice>(service, config);
        // The device itself answers nothing: every reply comes from the input.
        service.removeDevice(kDevice);
        ConMonStandIn::Device silent;
        silent.name = kDevice;
        silent.deviceId = ConMonStandIn::idFromText("DESK614");
        silent.manufacturerId = ConMonStandIn::idFromText(kHarbrookVendorId);
        service.addDevice(silent);
        if (dapi_new(&root) != AUD_SUCCESS) return;
        ConMonAPI::Settings settings;
        settings.serverPort = service.port();
        settings.subscribeTimeout = std::chrono::milliseconds(500);
        link = std::make_unique<ConMonAPI>(settings);
        service.start();
        ready = link->Start(root) == AUD_SUCCESS && link->subscribeDevice(desk->identity());
        service.stop();
        const auto record = [](const std::wstring& name, int kind, const HBMsgPacket& packet) {
            sink = sink + name.size() + static_cast<std::size_t>(kind) + packet.bytes().size();
        };
        link->g_messageCallback.set(record);
        link->g_secondaryMessageCallback.set(record);
        link->setResponseCallback(record);
    }

    void inFlight(int what) {
        HBMsgPacket packet;
        switch (what) {
            case 1:
                packet.assign(std::vector<std::uint8_t>{0x5A, GetChannelInfoId, 1, 0});
                link->sendPacket(desk->identity(), packet, 1, false);
                break;
            case 2:
                packet.assign(std::vector<std::uint8_t>{0x5A, GetVersionId, 0});
                link->sendPacket(desk->identity(), packet, 1, false);
                break;
            case 3:
                link->sendAudinateQuery(desk->identity(), GetDanteVersionsId, 97, 96);
                break;
            default:
                break;
        }
        service.step(0);  // the CONTROL request is answered and leaves the queue
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Link setup;
    if (!setup.ready || size < 2) return 0;
    setup.inFlight((data[0] >> 2) & 3);
    if ((data[1] & 1) != 0) {
        HBMsgPacket packet;
        packet.assign(std::vector<std::uint8_t>{0x5A, SetSystemSettingsId, 0});
        setup.link->sendPacket(setup.desk->identity(), packet, 0, true);
    }
    ConMonStandIn::DeviceMessage message;
    message.body.assign(data + 2, data + size);
    switch (data[0] & 3) {
        case 1:
            message.vendorId = ConMonStandIn::idFromText(CONMON_VENDOR_ID_AUDINATE);
            break;
        case 2:
            message.channelType = CONMON_CHANNEL_TYPE_VENDOR_BROADCAST;
            break;
        default:
            break;
    }
    setup.service.sendFromDevice(kDevice, message);
    for (int i = 0; i < 2; ++i)
        DapiStep(dapi_get_runtime(setup.root), std::chrono::milliseconds(0));
    setup.link->abandonMessageInFlight();
    setup.link->checkQuietWindow();
    return 0;
}
