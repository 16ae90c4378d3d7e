// Decodes arbitrary bytes into a real model device, as a vendor packet (with its CRC made to
// match, so the body readers are reached) or as the body of an Audinate reply.
//
// Input: byte 0 chooses the model, byte 1 the circumstances (bits 0-2: window shown, its
// metering on, window link state connected; bits 3-4: capability bits 0x20 and 0x1000; bits
// 5-6: parse trace, channel-status trace; bit 7: Audinate reply instead of a vendor packet),
// byte 2 the kind of an Audinate reply (even: 43, odd: 44); the rest is the packet or body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "comm/crc8.h"
#include "comm/device_window_sink.h"
#include "comm/hb_msg_packet.h"
#include "comm/parse_trace.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"

namespace {

volatile std::size_t sink;

// clang-format off
constexpr std::array<const wchar_t*, 8> kModels = {
    L"614", L"619A", L"657", L"838", L"8425", L"8558", L"8577A-02", L"xBeam",
};
// clang-format on

class CountingWindow : public DeviceWindowSink {
public:
    explicit CountingWindow(bool meterOn) : meterOn_(meterOn) {}
    void pushSettingEvent(const SettingEvent& event) override {
        sink = sink + static_cast<std::size_t>(event.category) +
               static_cast<std::size_t>(event.key.channel);
    }
    void postSettingEventsWaiting() override { sink = sink + 1; }
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override {
        sink = sink + static_cast<std::size_t>(category) + static_cast<std::size_t>(key.channel);
    }
    void onSettingsRead() override { sink = sink + 1; }
    bool isMeterOn() const override { return meterOn_; }

private:
    bool meterOn_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t model = data[0];
    const std::uint8_t flags = data[1];
    const std::uint8_t replyKind = data[2];
    std::vector<std::uint8_t> bytes(data + 3, data + size);

    DevicePtr device = createDeviceModel(
        {L"Harbrook", L"Fuzz", L"fuzz", kModels[model % kModels.size()], L"", false, true});
    if (!device) return 0;
    CountingWindow window((flags & 0x02) != 0);
    if ((flags & 0x04) != 0) device->getSettingsList(SettingsListType::Local, {})->setInt(0, 1);
    device->capabilities =
        ((flags & 0x08) != 0 ? 0x20u : 0u) | ((flags & 0x10) != 0 ? 0x1000u : 0u);
    g_parseTraceCallback.set((flags & 0x20) != 0 ? TraceCallback([](const std::wstring& line) {
        sink = sink + line.size();
    })
                                                 : TraceCallback());
    g_traceNextChannelStatus = (flags & 0x40) != 0;

    HBMsgPacket packet;
    if ((flags & 0x80) != 0) {
        if (!packet.assign(bytes)) return 0;
        const int kind = (replyKind & 1) != 0 ? GetManufacturerInfoId : GetDanteVersionsId;
        handleDeviceMessage(device.get(), nullptr, kind, packet);
    } else {
        if (!bytes.empty()) bytes.back() = crc8(std::span(bytes).first(bytes.size() - 1));
        if (!packet.assign(bytes)) return 0;
        handleDeviceMessage(device.get(), (flags & 0x01) != 0 ? &window : nullptr,
                            packet.messageId() < 0 ? 0 : packet.messageId(), packet);
    }
    sink = sink + device->getMeterBacklog() + device->getLatestChannelStatus().statusCount;
    g_parseTraceCallback.set(nullptr);
    return 0;
}
