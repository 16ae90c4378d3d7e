// The simulated Harbrook device speaks the bytes of a real one: its replies checked against
// packets written out by hand.
#include "peers/harbrook/simulated_replies.h"

#include <gtest/gtest.h>

#include <optional>

#include "comm/config_blocks.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "settings/current_device.h"
#include "tests/comm/packet_test_support.h"

namespace commtest {
namespace {

DevicePtr makeDevice() {
    HarbrookDevice* const current = g_currentDevice;
    DevicePtr device =
        createDeviceModel({L"Harbrook", L"desk-614", L"desk-614", L"614", L"", false, true});
    g_currentDevice = current;
    return device;
}

// The body of the first block of `id` in a block sequence; none when there is no such block.
std::optional<Bytes> blockBody(const HBMsgPacket& sequence, int id) {
    HBMsgPacket packet = sequence;
    packet.startReading();
    BlockSequenceReader blocks(packet);
    while (const std::optional<ConfigBlock> block = blocks.next()) {
        if (block->id != id) continue;
        const auto first = packet.bytes().begin() + packet.position();
        return Bytes(first, packet.bytes().begin() + block->end);
    }
    return std::nullopt;
}

// The device-information block of a GetAllDeviceSettingsId reply is a device-information body,
// as in the reply to GetDeviceInfoId: data length, then item 0 (major, minor, build), item 3
// (serial, 2 bytes little-endian), item 4 (hardware, 2 bytes), item 5 (capabilities, 4 bytes),
// item 6 (address, 4 bytes) - not the device-information settings list written as a settings
// payload.
TEST(SimulatedReplies, WholeConfigurationCarriesADeviceInformationBody) {
    DevicePtr model = makeDevice();
    ASSERT_NE(model, nullptr);
    SimulatedFacts facts;
    facts.firmware = {2, 1, 7};
    facts.serialNumber = 0x04D2;
    facts.hardware = 0x0003;
    facts.capabilities = 0x00000060;
    facts.address = 0xC0A80164;

    const SimulatedAnswer answer =
        answerRequest(*model, facts, received(withCrc({0x5A, GetAllDeviceSettingsId})));
    ASSERT_GE(answer.reply.length(), 4);
    EXPECT_EQ(answer.reply.at(1), 0x80 | GetAllDeviceSettingsId);
    EXPECT_EQ(answer.reply.at(2), ResponseOk);
    EXPECT_TRUE(answer.reply.crcMatches());

    const Bytes expected = {0x14,                           // data length: 20 item bytes
                            0x00, 0x02, 0x01, 0x07,         // firmware 2.1.7
                            0x03, 0xD2, 0x04,               // serial number 1234
                            0x04, 0x03, 0x00,               // hardware 3
                            0x05, 0x60, 0x00, 0x00, 0x00,   // capabilities 0x60
                            0x06, 0x64, 0x01, 0xA8, 0xC0};  // address 192.168.1.100
    EXPECT_EQ(blockBody(answer.reply, SetDeviceInfoId), expected);

    // The program reads the device's facts out of it.
    DevicePtr program = makeDevice();
    ASSERT_NE(program, nullptr);
    handleDeviceMessage(program.get(), nullptr, GetAllDeviceSettingsId, answer.reply);
    EXPECT_EQ(program->getFirmwareVersion().version, (FirmwareVersion{2, 1, 7}));
    EXPECT_EQ(program->serialNumber, 1234);
    EXPECT_EQ(program->capabilities, 0x60u);
}

}  // namespace
}  // namespace commtest
