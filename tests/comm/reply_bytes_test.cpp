// Replies written out byte by byte from the protocol's tables, CRC-8 included, and decoded by
// the program. The simulated devices build their replies with the program's own encoder, so a
// fault shared by encoder and decoder (a byte order, a size code, a CRC) cannot show in the link
// tests; here nothing of the program writes the bytes.
#include <gtest/gtest.h>

#include <memory>

#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "tests/comm/decoder_test_support.h"
#include "tests/comm/packet_test_support.h"
#include "tests/comm/test_device.h"

namespace {

using commtest::Bytes;
using commtest::received;
using decodertest::RecordingWindow;
using enum SettingsListType;

// A system list with one setting of each size code: ids 1-4 unsigned of 1-4 bytes, ids 5-8
// signed of 1-4 bytes, id 9 a text.
// clang-format off
const SettingRecord allSizesTable[] = {
    {SetSystemSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 2, 0x2, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 3, 0x3, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 4, 0x4, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 5, 0x5, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 6, 0x6, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 7, 0x7, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 8, 0x8, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 9, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
};
// clang-format on

std::unique_ptr<commtest::TestDevice> makeDevice() {
    auto device = std::make_unique<commtest::TestDevice>();
    device->systemList = std::make_unique<HBSettingsList>();
    device->systemList->load(9, allSizesTable);
    return device;
}

void decode(HarbrookDevice& device, RecordingWindow& window, const Bytes& bytes) {
    handleDeviceMessage(&device, &window, bytes[1] & 0x7F, received(bytes));
}

TEST(ReplyBytes, VersionReply) {
    const auto device = makeDevice();
    RecordingWindow window;
    // start, id 0 with the response flag, code 0, major 3, minor 11, CRC
    decode(*device, window, {0x5A, 0x80, 0x00, 0x03, 0x0B, 0x22});
    EXPECT_EQ(device->getFirmwareVersion().version, (FirmwareVersion{3, 11, 0}));
}

TEST(ReplyBytes, ChannelInfoReply) {
    const auto device = makeDevice();
    HBSettingsList& channel0 = *device->micPreLists[0];
    channel0.setInt(2, 99);
    RecordingWindow window;
    // id 1; channel 0, gain 100, phantom power off, high-pass filter on, CRC
    decode(*device, window, {0x5A, 0x81, 0x00, 0x00, 0x64, 0x00, 0x01, 0xB2});
    EXPECT_EQ(channel0.getInt(1), 100);
    EXPECT_EQ(channel0.getInt(2), 0);
    EXPECT_EQ(channel0.getInt(3), 75);
}

TEST(ReplyBytes, SettingsListOfEverySizeCode) {
    const auto device = makeDevice();
    RecordingWindow window;
    // clang-format off
    decode(*device, window, {
        0x5A, 0x88, 0x00,        // GetSystemSettingsId reply, code 0; the system list has no index
        0x23,                    // data length 35
        0x01, 0xC8,              // id 1, 1 byte: 200
        0x02, 0x34, 0x12,        // id 2, 2 bytes: 0x1234
        0x03, 0x56, 0x34, 0x12,  // id 3, 3 bytes: 0x123456
        0x04, 0x78, 0x56, 0x34, 0x12,  // id 4, 4 bytes: 0x12345678
        0x05, 0xFE,              // id 5, signed 1 byte: -2
        0x06, 0x18, 0xFC,        // id 6, signed 2 bytes: -1000
        0x07, 0x60, 0x79, 0xFE,  // id 7, signed 3 bytes: -100000
        0x08, 0xEB, 0x32, 0xA4, 0xF8,  // id 8, signed 4 bytes: -123456789
        0x09, 0x05, 'D', 'e', 's', 'k', 0x00,  // id 9, text: length plus one, characters, 0
        0x69,                    // CRC-8
    });
    // clang-format on
    const HBSettingsList& list = *device->systemList;
    EXPECT_EQ(list.getInt(1), 200);
    EXPECT_EQ(list.getInt(2), 0x1234);
    EXPECT_EQ(list.getInt(3), 0x123456);
    EXPECT_EQ(list.getInt(4), 0x12345678);
    EXPECT_EQ(list.getInt(5), -2);
    EXPECT_EQ(list.getInt(6), -1000);
    EXPECT_EQ(list.getInt(7), -100000);
    EXPECT_EQ(list.getInt(8), -123456789);
    EXPECT_EQ(list.getStoredText(9), L"Desk");
    EXPECT_EQ(window.events, (std::vector<SettingEvent>{{System, {}}}));
}

TEST(ReplyBytes, DeviceInformationReply) {
    const auto device = makeDevice();
    RecordingWindow window;
    // clang-format off
    decode(*device, window, {
        0x5A, 0x95, 0x00,        // GetDeviceInfoId reply, code 0
        0x0E,                    // data length 14
        0x00, 0x02, 0x05, 0x03,  // item 0, firmware 2.5.3
        0x05, 0x20, 0x10, 0x00, 0x00,  // item 5, capabilities 0x1020 little-endian
        0x06, 0x05, 0x00, 0x00, 0x0A,  // item 6, management address 10.0.0.5 little-endian
        0x6A,                    // CRC-8
    });
    // clang-format on
    EXPECT_EQ(device->getFirmwareVersion().version, (FirmwareVersion{2, 5, 3}));
    EXPECT_EQ(device->capabilities.load(), 0x1020u);
    EXPECT_EQ(device->managementAddress.load(), 0x0A000005u);
}

TEST(ReplyBytes, WholeConfigurationBlockSequence) {
    const auto device = makeDevice();
    RecordingWindow window;
    // clang-format off
    decode(*device, window, {
        0x5A, 0x8A, 0x00,              // GetAllDeviceSettingsId reply, code 0
        0x05, 0x02, 0x01, 0x28, 0x01, 0x00,  // block id 2: channel 1, gain 40, power on, filter off
        0x05, 0x12, 0x00, 0x02, 0x01, 0x21,  // block id 18: channel 0, data length 2, id 1 = 33
        0x0B, 0x09, 0x09,              // block id 9 (system), data length 9:
        0x02, 0xEF, 0xBE,              //   id 2 = 0xBEEF
        0x09, 0x04, 'A', 'u', 'x', 0x00,  //   id 9 = "Aux"
        0x05, 0x1C, 0x09, 0x02, 0x04, 0xF6,  // block id 28: bus 9, data length 2, id 4 = -10
        0x05, 0x1F, 0x03, 0x03, 0x39, 0x30,  // block id 31: data length 3, serial number 12345
        0x6E,                          // CRC-8
    });
    // clang-format on
    const HBSettingsList& channel1 = *device->micPreLists[1];
    EXPECT_EQ(channel1.getInt(1), 40);
    EXPECT_EQ(channel1.getInt(2), device->getPhantomPowerValue());
    EXPECT_EQ(channel1.getInt(3), 0);
    EXPECT_EQ(device->micPreLists[0]->getInt(1), 33);
    EXPECT_EQ(device->systemList->getInt(2), 0xBEEF);
    EXPECT_EQ(device->systemList->getStoredText(9), L"Aux");
    EXPECT_EQ(device->outputBusLists[1]->getInt(4), -10);
    EXPECT_EQ(device->serialNumber.load(), 12345);
    EXPECT_EQ(window.settingsRead, 1);
}

TEST(ReplyBytes, ErrorReplyAndDamagedReplyChangeNothing) {
    const Bytes replies[] = {
        {0x5A, 0x88, 0x03, 0x11},  // GetSystemSettingsId, "Response Unsupported Command"
        {0x5A, 0x80, 0x00, 0x03, 0x0B, 0x23},  // the version reply with its CRC off by one
    };
    for (const Bytes& bytes : replies) {
        const auto device = makeDevice();
        device->systemList->setInt(1, 7);
        RecordingWindow window;
        decode(*device, window, bytes);
        EXPECT_EQ(device->systemList->getInt(1), 7);
        EXPECT_EQ(device->getFirmwareVersion().version, FirmwareVersion{});
        EXPECT_TRUE(window.events.empty());
    }
}

}  // namespace
