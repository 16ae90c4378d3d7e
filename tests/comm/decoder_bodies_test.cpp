// The decoder's fixed bodies: version, channel info, device information, VU meters, channel
// status and the Audinate replies; its trace, its current-device form and its lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comm/parse_trace.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_message.h"
#include "models/device_option.h"
#include "settings/current_device.h"
#include "settings/device_info_settings.h"
#include "tests/comm/decoder_test_support.h"
#include "tests/comm/packet_test_support.h"
#include "tests/comm/test_device.h"

namespace {

using commtest::Bytes;
using commtest::received;
using commtest::withCrc;
using decodertest::makeModel;
using decodertest::RecordingWindow;
using enum SettingsListType;

void decode(HarbrookDevice& device, RecordingWindow* window, const Bytes& bytes) {
    handleDeviceMessage(&device, window, bytes[1] & 0x7F, received(withCrc(bytes)));
}

// --- Version and channel info -------------------------------------------------------------------

TEST(DecoderBodies, VersionReplyGoesToTheFirmwareVersion) {
    const DevicePtr device = makeModel(L"614");
    RecordingWindow window;
    decode(*device, &window, {0x5A, 0x80, 0, 2, 7});
    EXPECT_EQ(device->getFirmwareVersion().version, (FirmwareVersion{2, 7, 0}));
    EXPECT_EQ(device->getSettingsList(DeviceInfo, {})->getStoredText(DeviceInfoFirmwareMcu1),
              device->getFirmwareVersion().text);
    EXPECT_TRUE(window.events.empty());
    EXPECT_EQ(window.posted, 0);
}

TEST(DecoderBodies, ChannelInfoFillsTheMicPreList) {
    struct Case {
        const char* what;
        Bytes packet;  // without the CRC
        int channel;
        std::array<int, 3> expected;  // gain, power, filter; all -1: the list is left as it was
    };
    // clang-format off
    const Case cases[] = {
        {"reply, power and filter on", {0x5A, 0x81, 0, 2, 40, 1, 1}, 2, {40, 48, 75}},
        {"unsolicited, power and filter off", {0x5A, 2, 3, 200, 0, 0}, 3, {200, 0, 0}},
        {"any non-zero byte means on", {0x5A, 2, 0, 12, 9, 0x80}, 0, {12, 48, 75}},
        {"the change of channel 1 is still queued", {0x5A, 2, 1, 40, 1, 1}, 1, {-1, -1, -1}},
        {"a channel the device does not have", {0x5A, 2, 4, 40, 1, 1}, 4, {-1, -1, -1}},
        {"three bytes only", {0x5A, 2, 0, 40, 1}, 0, {-1, -1, -1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(L"8558");  // 4 channels, phantom power value 48
        device->micPreStatus[1].pending = true;
        for (int channel = 0; channel < 4; ++channel) {
            HBSettingsList& list = *device->getSettingsList(MicPre, {-1, -1, channel});
            for (int id = 1; id <= 3; ++id)
                list.setInt(id, 99);
        }
        RecordingWindow window;
        decode(*device, &window, c.packet);

        const bool taken = c.expected[0] >= 0;
        if (taken) {
            const HBSettingsList& list = *device->getSettingsList(MicPre, {-1, -1, c.channel});
            EXPECT_EQ(list.getInt(1), c.expected[0]);
            EXPECT_EQ(list.getInt(2), c.expected[1]);
            EXPECT_EQ(list.getInt(3), c.expected[2]);
            EXPECT_EQ(window.changed, (std::vector<SettingEvent>{{MicPre, {-1, -1, c.channel}}}));
        } else {
            EXPECT_TRUE(window.changed.empty());
        }
        for (int channel = 0; channel < 4; ++channel) {
            if (taken && channel == c.channel) continue;
            EXPECT_EQ(device->getSettingsList(MicPre, {-1, -1, channel})->getInt(1), 99);
        }
        EXPECT_EQ(window.posted, 0);
    }
}

// --- Device information ------------------------------------------------------------------------

TEST(DecoderBodies, DeviceInformationItems) {
    const DevicePtr device = makeModel(L"8558");
    RecordingWindow window;
    // clang-format off
    decode(*device, &window, {0x5A, 0x95, 0, 47,
        0, 2, 5, 3,                  // firmware 2.5.3
        1, 1, 2, 0,                  // MCU 2: 1.02
        2, 3, 4, 5,                  // FPGA 1: 3.04.05
        3, 0x02, 0x01,               // serial number 258
        4, 0x04, 0x03,               // hardware 0x0304
        5, 0x20, 0x10, 0, 0,         // capabilities 0x1020
        6, 5, 0, 0, 10,              // management address 10.0.0.5
        8, 24, 3, 15, 0x12,          // build date
        9, 9, '1', '0', '.', '0', '.', '0', '.', '5', 0,  // network address text
        11, 0x50, 0x1F,              // port 8016
    });
    // clang-format on
    const HBSettingsList& info = *device->getSettingsList(DeviceInfo, {});
    EXPECT_EQ(device->getFirmwareVersion().version, (FirmwareVersion{2, 5, 3}));
    EXPECT_EQ(device->getMcu2Version().text, L"1.02");
    EXPECT_EQ(info.getStoredText(DeviceInfoFirmwareMcu2), L"1.02");
    EXPECT_EQ(device->getFpga1Version().version, (FirmwareVersion{3, 4, 5}));
    EXPECT_EQ(info.getStoredText(DeviceInfoFirmwareFpga1), L"3.04.05");
    EXPECT_EQ(device->serialNumber.load(), 258);
    EXPECT_EQ(info.getInt(DeviceInfoSerialNumber), 258);
    EXPECT_EQ(info.getStoredText(DeviceInfoSerialNumber), L"M8558-00258");
    EXPECT_EQ(device->hardwareCode.load(), 0x0304);
    EXPECT_EQ(info.getInt(DeviceInfoHardware), 0x0304);
    EXPECT_EQ(device->capabilities.load(), 0x1020u);
    EXPECT_EQ(info.getInt(DeviceInfoCapabilities), 0x1020);
    EXPECT_EQ(device->managementAddress.load(), 0x0A000005u);
    EXPECT_EQ(device->getWebAddress(), L"http://10.0.0.5");
    const BuildDate date = device->getBuildDate();
    EXPECT_EQ((std::array<int, 4>{date.year, date.month, date.day, date.buildByte}),
              (std::array<int, 4>{24, 3, 15, 0x12}));
    EXPECT_EQ(info.getStoredText(DeviceInfoNetworkIpAddress), L"10.0.0.5");
    EXPECT_EQ(info.getInt(DeviceInfoNetworkPort), 8016);
    EXPECT_EQ(window.events, (std::vector<SettingEvent>{{DeviceInfo, {}}}));
    EXPECT_EQ(window.posted, 0);
    EXPECT_EQ(window.settingsRead, 0);
}

TEST(DecoderBodies, SerialNumberTextByModelOptions) {
    struct Case {
        std::uint32_t options;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"M614-00042"},
        {OptionProductName, L"614-00042"},
        {OptionPlainSerial | OptionProductName, L"00042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        commtest::TestDevice device;  // model "614"; its option word is its options field
        device.options = c.options;
        decode(device, nullptr, {0x5A, 0x95, 0, 3, 3, 42, 0});
        EXPECT_EQ(device.getSettingsList(DeviceInfo, {})->getStoredText(DeviceInfoSerialNumber),
                  c.expected);
    }
}

TEST(DecoderBodies, DeviceInformationBodyEndsAtItsDataLength) {
    const DevicePtr device = makeModel(L"614");
    RecordingWindow window;
    // Whole configuration: a device-information block of items 0, 3 and 11, then a system
    // block; the second block is read from where the first one's data length ends.
    // clang-format off
    decode(*device, &window, {0x5A, 0x8A, 0,
        12, 31, 10, 0, 1, 2, 3, 3, 0x10, 0x00, 11, 0x90, 0x1F,
        4, 9, 2, 33, 4});
    // clang-format on
    const HBSettingsList& info = *device->getSettingsList(DeviceInfo, {});
    EXPECT_EQ(device->getFirmwareVersion().version, (FirmwareVersion{1, 2, 3}));
    EXPECT_EQ(device->serialNumber.load(), 16);
    EXPECT_EQ(info.getInt(DeviceInfoNetworkPort), 8080);
    EXPECT_EQ(device->getSettingsList(System, {})->getInt(33), 4);
    EXPECT_EQ(window.settingsRead, 1);
    EXPECT_EQ(window.events, (std::vector<SettingEvent>{{DeviceInfo, {}}, {System, {}}}));
    EXPECT_EQ(window.posted, 1);
}

TEST(DecoderBodies, DeviceInformationStopsAtAnUnknownOrCutItem) {
    struct Case {
        const char* what;
        Bytes packet;  // without the CRC
    };
    // clang-format off
    const Case cases[] = {
        {"item 12 ends the body", {0x5A, 31, 9, 3, 7, 0, 12, 4, 2, 0, 5, 1}},
        {"a cut item ends the body", {0x5A, 31, 9, 3, 7, 0, 5, 1, 2}},
        {"data length beyond the packet", {0x5A, 31, 40, 3, 7, 0, 6, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(L"614");
        decode(*device, nullptr, c.packet);
        EXPECT_EQ(device->serialNumber.load(), 7);
        EXPECT_EQ(device->hardwareCode.load(), 0);
        EXPECT_EQ(device->capabilities.load(), 0u);
        EXPECT_EQ(device->managementAddress.load(), 0u);
    }
}

// --- VU meters ------------------------------------------------------------------------------

TEST(DecoderBodies, VuMetersAreQueuedOnlyWhileMeteringIsOn) {
    const DevicePtr device = makeModel(L"8558");
    RecordingWindow window;
    const Bytes meters = {0x5A, 26, 6, 0, 0xF6, 0xFB, 40, 1, 1};  // meter 0; meter 40 skipped

    decode(*device, nullptr, meters);
    decode(*device, &window, meters);
    EXPECT_EQ(device->getMeterBacklog(), 0u);

    window.meterOn = true;
    decode(*device, &window, meters);
    decode(*device, &window, meters);
    ASSERT_EQ(device->getMeterBacklog(), 2u);
    const MeterInfo first = device->takeLatestMeterInfo();  // the newest of the two
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.level[0], -10);
    EXPECT_EQ(first.peak[0], -5);
    EXPECT_EQ(first.flags[0], 0);

    decode(*device, &window, meters);
    EXPECT_EQ(static_cast<std::uint16_t>(device->takeLatestMeterInfo().sequence - first.sequence),
              1);
    EXPECT_TRUE(window.events.empty());
    EXPECT_EQ(window.posted, 0);
}

TEST(DecoderBodies, VuMeterEntriesOfFourBytesWithCapability) {
    const DevicePtr device = makeModel(L"8558");
    device->capabilities = 0x20;
    RecordingWindow window;
    window.meterOn = true;
    decode(*device, &window, {0x5A, 26, 9, 2, 0xF0, 0xF8, 1, 31, 0xEC, 0xF1, 0, 5, 5});
    const MeterInfo meters = device->takeLatestMeterInfo();
    EXPECT_EQ(meters.count, 2);
    EXPECT_EQ(meters.level[2], -16);
    EXPECT_EQ(meters.flags[2], 1);
    EXPECT_EQ(meters.level[31], -20);
}

TEST(DecoderBodies, VuMetersWithOnlyHighIndexesQueueNothing) {
    const DevicePtr device = makeModel(L"8558");
    RecordingWindow window;
    window.meterOn = true;
    decode(*device, &window, {0x5A, 26, 6, 32, 1, 1, 200, 2, 2});
    decode(*device, &window, {0x5A, 26, 2, 0, 1});  // a count below one entry
    EXPECT_EQ(device->getMeterBacklog(), 0u);
}

// --- Channel status ---------------------------------------------------------------------------

// A device whose window link state is "Connected", which channel status needs.
DevicePtr linkedDevice() {
    DevicePtr device = makeModel(L"8558");
    device->getSettingsList(Local, {})->setInt(0, 1);
    return device;
}

TEST(DecoderBodies, ChannelStatusSectionsAndEntries) {
    const DevicePtr device = linkedDevice();
    // clang-format off
    decode(*device, nullptr, {0x5A, 34, 37,
        0, 20,  3, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xFE,   // channel 3
                40, 1, 1, 1, 1, 1, 1, 1, 1, 1,                           // channel 40: skipped
        7, 2, 0xAA, 0xBB,                                              // unknown section: skipped
        1, 5, 0x85, 0x83, 0x02, 0x28, 0x99,                            // two pairs and an odd byte
        1, 2, 0x01, 0x0A,                                              // one more pair
    });
    // clang-format on
    const ChannelStatusInfo status = device->getLatestChannelStatus();
    EXPECT_EQ(status.channelCount, 1);
    EXPECT_EQ(status.channels[3].levels[0], -16);
    EXPECT_EQ(status.channels[3].levels[7], -9);
    EXPECT_EQ(status.channels[3].peak, -2);
    EXPECT_EQ(status.channels[3].flags, 0);
    ASSERT_EQ(status.statusCount, 3);
    const auto entry = [&](int i) {
        const ChannelStatusEntry& e = status.statuses[i];
        return std::array<int, 4>{e.direction, e.channel, e.status, e.flags};
    };
    EXPECT_EQ(entry(0), (std::array<int, 4>{1, 5, 3, 1}));  // status 3: type 3, muted
    EXPECT_EQ(entry(1), (std::array<int, 4>{0, 2, 0, 0}));  // status 40: type 0
    EXPECT_EQ(entry(2), (std::array<int, 4>{0, 1, 2, 0}));  // status 10: type 2
}

TEST(DecoderBodies, ChannelStatusLengthsNeverRunPastTheBody) {
    struct Case {
        const char* what;
        Bytes packet;  // without the CRC
        int statusCount;
        int channelCount;
    };
    // clang-format off
    const Case cases[] = {
        {"a channel-data remainder shorter than one entry is skipped",
         {0x5A, 34, 18, 0, 12, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xEE, 0xEE, 1, 2, 0x01, 0x0A}, 1, 1},
        {"an unknown section longer than the body ends it",
         {0x5A, 34, 6, 9, 200, 1, 2, 0x01, 0x0A}, 0, 0},
        {"a section longer than the body is cut at the body",
         {0x5A, 34, 4, 1, 200, 0x01, 0x0A, 1, 2, 0x02, 0x0A}, 1, 0},
        {"a body length beyond the packet is cut at the packet",
         {0x5A, 34, 255, 1, 2, 0x01, 0x0A}, 1, 0},
        {"a section header without its length",
         {0x5A, 34, 1, 1}, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = linkedDevice();
        decode(*device, nullptr, c.packet);
        const ChannelStatusInfo status = device->getLatestChannelStatus();
        EXPECT_EQ(status.statusCount, c.statusCount);
        EXPECT_EQ(status.channelCount, c.channelCount);
    }
}

TEST(DecoderBodies, ChannelStatusNeedsTheWindowLink) {
    const DevicePtr device = makeModel(L"8558");
    decode(*device, nullptr, {0x5A, 34, 4, 1, 2, 0x01, 0x0A});
    EXPECT_EQ(device->getLatestChannelStatus().statusCount, 0);
}

TEST(DecoderBodies, ChannelDataOfElevenBytesWithCapability) {
    const DevicePtr device = linkedDevice();
    device->capabilities = 0x1000;
    decode(*device, nullptr, {0x5A, 34, 13, 0, 11, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1});
    const ChannelStatusInfo status = device->getLatestChannelStatus();
    EXPECT_EQ(status.channelCount, 1);
    EXPECT_EQ(status.channels[4].peak, 9);
    EXPECT_EQ(status.channels[4].flags, 1);
}

// --- Audinate replies (kinds 43 and 44) ---------------------------------------------------------

void putU16(Bytes& body, std::size_t offset, std::uint16_t value) {
    body[offset] = static_cast<std::uint8_t>(value >> 8);
    body[offset + 1] = static_cast<std::uint8_t>(value);
}

void putU32(Bytes& body, std::size_t offset, std::uint32_t value) {
    putU16(body, offset, static_cast<std::uint16_t>(value >> 16));
    putU16(body, offset + 2, static_cast<std::uint16_t>(value));
}

// An Audinate status body of `size` bytes with its head: aud-version 0x0739 and the type.
Bytes audBody(std::uint16_t type, std::size_t size) {
    Bytes body(size, 0);
    EXPECT_EQ(conmon_aud_body_head_init(body.data(), type, 0), AUD_SUCCESS);
    return body;
}

Bytes versionsBody() {
    Bytes body = audBody(96, 80);
    putU32(body, 8, 0x04020011);   // software 4.2.17
    putU32(body, 12, 0x01030002);  // second 1.3.2
    putU32(body, 40, 123456);
    putU32(body, 44, 7);
    const char model[] = "DIO-2";
    std::copy(model, model + sizeof model, body.begin() + 64);
    return body;
}

Bytes manufacturerBody(std::uint32_t version) {
    Bytes body = audBody(192, 312);
    const char id[] = "HB8558XY";
    std::copy(id, id + 8, body.begin() + 16);
    const char name[] = "Interface 8558";
    std::copy(name, name + sizeof name, body.begin() + 180);
    putU32(body, 308, version);
    return body;
}

HBMsgPacket rawBody(const Bytes& body) {
    HBMsgPacket packet;
    EXPECT_TRUE(packet.assign(body));
    return packet;
}

TEST(DecoderAudinate, VersionsReplyFillsTheDanteVersions) {
    const DevicePtr device = makeModel(L"8558");
    handleDeviceMessage(device.get(), nullptr, GetDanteVersionsId, rawBody(versionsBody()));
    EXPECT_EQ(device->getDanteVersion().text, L"4.2.17.123456");
    EXPECT_EQ(device->getDanteVersion().buildNumber, 123456u);
    EXPECT_EQ(device->getDanteSecondVersion().text, L"1.3.2.7");
    EXPECT_EQ(device->getDanteModelName(), L"DIO-2");
}

TEST(DecoderAudinate, ManufacturerReplyVerifiesTheProtocol) {
    struct Case {
        std::uint32_t version;
        const wchar_t* text;
        bool verified;
    };
    // 8558 needs 2.1.
    const Case cases[] = {
        {0x02010000, L"2.1.0", true},   {0x02000009, L"2.0.9", false}, {0x03000000, L"3.0.0", true},
        {0x010B0000, L"1.11.0", false},  // not 2.1: minor 11 is no carry into the major
        {0x020A0000, L"2.10.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const DevicePtr device = makeModel(L"8558");
        handleDeviceMessage(device.get(), nullptr, GetManufacturerInfoId,
                            rawBody(manufacturerBody(c.version)));
        EXPECT_EQ(device->getManufacturerVersion().text, c.text);
        EXPECT_EQ(device->protocolSupported.load(), c.verified);
    }
}

TEST(DecoderAudinate, VerifiedFlagIsNeverCleared) {
    const DevicePtr device = makeModel(L"8558");
    handleDeviceMessage(device.get(), nullptr, GetManufacturerInfoId,
                        rawBody(manufacturerBody(0x02050000)));
    handleDeviceMessage(device.get(), nullptr, GetManufacturerInfoId,
                        rawBody(manufacturerBody(0x01000000)));
    EXPECT_TRUE(device->protocolSupported.load());
}

TEST(DecoderAudinate, OtherRepliesChangeNothing) {
    struct Case {
        const char* what;
        int kind;
        HBMsgPacket packet;
    };
    const Case cases[] = {
        {"time-out reply of the manufacturer query", GetManufacturerInfoId,
         makeTimeoutReply(GetManufacturerInfoId)},
        {"time-out reply of the versions query", GetDanteVersionsId,
         makeTimeoutReply(GetDanteVersionsId)},
        {"versions body as manufacturer reply", GetManufacturerInfoId, rawBody(versionsBody())},
        {"manufacturer body as versions reply", GetDanteVersionsId,
         rawBody(manufacturerBody(0x02050000))},
        {"identify reply", IdentifyDeviceId, rawBody(audBody(98, 8))},
        {"empty body", GetManufacturerInfoId, HBMsgPacket()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(L"614");  // needs protocol 0.0: any reply verifies
        handleDeviceMessage(device.get(), nullptr, c.kind, c.packet);
        EXPECT_FALSE(device->protocolSupported.load());
        EXPECT_TRUE(device->getManufacturerVersion().text.empty());
        EXPECT_TRUE(device->getDanteVersion().text.empty());
        EXPECT_TRUE(device->getDanteModelName().empty());
    }
}

TEST(DecoderAudinate, TruncatedVersionsBodyKeepsWhatLiesInside) {
    const DevicePtr device = makeModel(L"8558");
    Bytes body = versionsBody();
    body.resize(44);  // the second version's build and the model text are cut off
    handleDeviceMessage(device.get(), nullptr, GetDanteVersionsId, rawBody(body));
    EXPECT_EQ(device->getDanteVersion().text, L"4.2.17.123456");
    EXPECT_TRUE(device->getDanteSecondVersion().text.empty());
    EXPECT_TRUE(device->getDanteModelName().empty());
}

// --- Parse trace -----------------------------------------------------------------------------

// Collects the parse trace while it lives.
class TraceRecorder {
public:
    TraceRecorder() {
        g_parseTraceCallback.set([this](const std::wstring& line) { text += line; });
    }
    ~TraceRecorder() { g_parseTraceCallback.set(nullptr); }
    std::wstring text;
};

TEST(DecoderTrace, SettingsMessage) {
    const DevicePtr device = makeModel(L"614");
    TraceRecorder trace;
    decode(*device, nullptr, {0x5A, 9, 4, 33, 1, 11, 2});
    EXPECT_EQ(trace.text.find(L"Parsing\r\nSetSystemSettingsId\r\nData Length: 0x4, 4\r\n"), 0u);
    EXPECT_NE(trace.text.find(L"Settings ID: 0x21, 33"), std::wstring::npos);
    EXPECT_NE(trace.text.find(L"Value: 0x1, 1"), std::wstring::npos);
    EXPECT_TRUE(trace.text.ends_with(L"Parsing End.\r\n\r\n"));
}

TEST(DecoderTrace, UnknownBusEndsThePayload) {
    const DevicePtr device = makeModel(L"838");
    TraceRecorder trace;
    decode(*device, nullptr, {0x5A, 28, 9, 2, 0, 5});
    EXPECT_NE(trace.text.find(L"Bus: 0x9, 9\r\n"), std::wstring::npos);
    EXPECT_NE(trace.text.find(L"Settings ID: 0x0, 0, not recognized. Skip rest of settings.\r\n"),
              std::wstring::npos);
}

TEST(DecoderTrace, ChannelStatusOnlyWhenAskedOnce) {
    const DevicePtr device = linkedDevice();
    const Bytes status = {0x5A, 34, 16, 0, 10, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0x01, 0x0A};
    TraceRecorder trace;
    g_traceNextChannelStatus = true;
    decode(*device, nullptr, status);
    EXPECT_FALSE(g_traceNextChannelStatus.load());
    EXPECT_EQ(trace.text.find(L"Parsing\r\nSendVenueViewMeterId\r\nPacket Length: 0x10, 16\r\n"),
              0u);
    // Channel 3 carries only zeros and is still listed; no other channel is.
    EXPECT_NE(trace.text.find(L"Channel: 0x3, 3\r\nVU: 0, 0, 0, 0, 0, 0, 0, 0\r\n"),
              std::wstring::npos);
    EXPECT_EQ(trace.text.find(L"Channel: 0x0, 0\r\n"), std::wstring::npos);
    EXPECT_NE(trace.text.find(L"ChStatusType: chSrc: 0, ch: 1, status: 2, mute: 0\r\n"),
              std::wstring::npos);

    trace.text.clear();
    decode(*device, nullptr, status);
    EXPECT_TRUE(trace.text.empty());
}

// --- The current device and the decode lock ----------------------------------------------------

TEST(DecoderCurrentDevice, FormWithoutArgumentsUsesThisThreadsDevice) {
    const DevicePtr mine = makeModel(L"614", L"Mine");
    const DevicePtr other = makeModel(L"614", L"Other");
    const HBMsgPacket packet = received(withCrc({0x5A, 9, 2, 33, 9}));
    RecordingWindow window;
    g_currentDevice = mine.get();
    g_currentDeviceDialog = &window;

    // Another thread with a current device of its own decodes into that one only.
    std::thread([&] {
        g_currentDevice = other.get();
        handleDeviceMessage(SetSystemSettingsId, received(withCrc({0x5A, 9, 2, 33, 5})));
    }).join();
    // A thread without a current device decodes nothing.
    std::thread([&] { handleDeviceMessage(SetSystemSettingsId, packet); }).join();
    EXPECT_NE(mine->getSettingsList(System, {})->getInt(33), 9);

    handleDeviceMessage(SetSystemSettingsId, packet);
    EXPECT_EQ(mine->getSettingsList(System, {})->getInt(33), 9);
    EXPECT_EQ(other->getSettingsList(System, {})->getInt(33), 5);
    EXPECT_EQ(window.posted, 1);
    g_currentDevice = nullptr;
    g_currentDeviceDialog = nullptr;
}

TEST(DecoderCurrentDevice, TwoThreadsDecodeIntoTheirOwnDevices) {
    constexpr int kMessages = 200;
    struct Side {
        DevicePtr device;
        RecordingWindow window;
        std::vector<std::uint16_t> sequences;
    };
    std::array<Side, 2> sides;
    for (Side& side : sides) {
        side.device = makeModel(L"8558");
        side.window.meterOn = true;
    }
    const auto run = [](Side& side, std::uint8_t base) {
        for (int i = 0; i < kMessages; ++i) {
            const auto value = static_cast<std::uint8_t>(base + i % 50);
            decode(*side.device, &side.window, {0x5A, 18, 1, 2, 1, value});
            decode(*side.device, &side.window, {0x5A, 26, 3, 0, value, value});
            side.sequences.push_back(side.device->takeLatestMeterInfo().sequence);
        }
    };
    std::thread first(run, std::ref(sides[0]), std::uint8_t{0});
    std::thread second(run, std::ref(sides[1]), std::uint8_t{100});
    first.join();
    second.join();

    std::set<std::uint16_t> sequences;
    for (const Side& side : sides) {
        sequences.insert(side.sequences.begin(), side.sequences.end());
        EXPECT_EQ(side.window.events.size(), static_cast<std::size_t>(kMessages));
    }
    EXPECT_EQ(sequences.size(), 2u * kMessages);
    EXPECT_EQ(sides[0].device->getSettingsList(MicPre, {-1, -1, 1})->getInt(1), 49);
    EXPECT_EQ(sides[1].device->getSettingsList(MicPre, {-1, -1, 1})->getInt(1), 149 - 256);
}

}  // namespace
