#include "comm/hb_msg_packet.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/vendor_message_ids.h"
#include "tests/comm/packet_test_support.h"
#include "tests/platform/stderr_capture.h"

namespace {

using commtest::Bytes;
using commtest::bytesOf;
using commtest::received;
using commtest::withCrc;

SettingRecord numeric(int id, int kind) {
    return {SetSystemSettingsId, id, kind, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""};
}

TEST(HBMsgPacketNames, MessageIdsAndResponseCodes) {
    EXPECT_STREQ(HBMsgPacket::messageIdName(GetVersionId), "GetVersionId");
    EXPECT_STREQ(HBMsgPacket::messageIdName(GetDeviceInfoId), "GetDeviceInfoId");
    EXPECT_STREQ(HBMsgPacket::messageIdName(SetAudioEngineSettingsId), "SetAudioEngineSettingsId");
    EXPECT_STREQ(HBMsgPacket::messageIdName(DeviceBroadcastId), "DeviceBroadcastId");
    EXPECT_STREQ(HBMsgPacket::messageIdName(42), "Command ID Invalid");
    EXPECT_STREQ(HBMsgPacket::messageIdName(-1), "Command ID Invalid");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(ResponseOk), "Response Ok");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(ResponseBadCrc), "Response Bad CRC-8");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(ResponseNotAResponseCommand),
                 "Response Not A Response Command");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(ResponseTimeout), "Response Timeout");
    // No device may send 8 or above.
    EXPECT_STREQ(HBMsgPacket::responseCodeName(8), "Response Code Invalid");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(255), "Response Code Invalid");
    EXPECT_STREQ(HBMsgPacket::responseCodeName(-1), "Response Code Invalid");
}

TEST(HBMsgPacketBuild, GetVersionRequestIsThreeBytes) {
    HBMsgPacket packet;
    packet.beginRequest(GetVersionId);
    ASSERT_TRUE(packet.finish());
    EXPECT_EQ(bytesOf(packet), withCrc({0x5A, 0x00}));
    EXPECT_EQ(packet.checkReceived(), ResponseOk);
}

TEST(HBMsgPacketBuild, MakeResponseWritesTheFourByteReply) {
    HBMsgPacket packet;
    packet.makeResponse(SetHeadphoneSettingsId, ResponseTimeout);
    EXPECT_EQ(bytesOf(packet), withCrc({0x5A, 0x85, 0x07}));
    EXPECT_TRUE(packet.isResponse());
    EXPECT_EQ(packet.messageId(), SetHeadphoneSettingsId);
    EXPECT_EQ(packet.responseCode(), ResponseTimeout);
    EXPECT_EQ(bytesOf(makeTimeoutReply(GetManufacturerInfoId)), withCrc({0x5A, 0xAC, 0x07}));
}

// The outcome made for a request a newer one replaced is told apart from every status a reply
// may carry, and a copy keeps the mark; a device's reply, whatever its status, never has it.
TEST(HBMsgPacketBuild, ASupersededOutcomeIsNoStatus) {
    HBMsgPacket outcome;
    outcome.makeSuperseded(SetChannelInfoId);
    EXPECT_TRUE(outcome.superseded());
    EXPECT_EQ(bytesOf(outcome), withCrc({0x5A, 0x82, ResponseTimeout}));
    const HBMsgPacket copy = outcome;
    EXPECT_TRUE(copy.superseded());
    for (const std::uint8_t status : {0, 7, 8, 200}) {
        SCOPED_TRACE(status);
        const HBMsgPacket reply = received(withCrc({0x5A, 0x82, status}));
        EXPECT_FALSE(reply.superseded());
        EXPECT_EQ(reply.responseCode(), status);
    }
    outcome.makeResponse(SetChannelInfoId, ResponseOk);
    EXPECT_FALSE(outcome.superseded());
}

TEST(HBMsgPacketBuild, SettingWritersReturnTheirItemSizes) {
    HBMsgPacket packet;
    packet.beginRequest(SetSystemSettingsId);
    EXPECT_EQ(packet.appendSetting(numeric(3, 0x3), 0x00ABCDEF), 4);
    EXPECT_EQ(packet.appendSetting(numeric(4, 0x5), -1), 2);
    EXPECT_EQ(packet.appendStringSetting(numeric(5, 0x0), L"caf\u00e9"), 8);  // 5 UTF-8 bytes
    ASSERT_TRUE(packet.finish());
    EXPECT_EQ(bytesOf(packet), withCrc({0x5A, 0x09, 0x03, 0xEF, 0xCD, 0xAB, 0x04, 0xFF, 0x05, 0x06,
                                        'c', 'a', 'f', 0xC3, 0xA9, 0x00}));
}

TEST(HBMsgPacketBuild, PayloadThatDoesNotFitFailsInsteadOfBeingCut) {
    HBMsgPacket packet;
    packet.beginRequest(SetSystemSettingsId);
    for (int i = 0; i < kMaxPacketSize - 3; ++i)
        packet.appendByte(static_cast<std::uint8_t>(i));
    EXPECT_FALSE(packet.failed());
    ASSERT_TRUE(packet.finish());  // 2 + 1442 + CRC = 1445 bytes
    EXPECT_EQ(packet.length(), kMaxPacketSize);
    EXPECT_EQ(packet.checkReceived(), ResponseOk);

    packet.beginRequest(SetSystemSettingsId);
    for (int i = 0; i < kMaxPacketSize - 2; ++i)
        packet.appendByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(packet.buildError(), PacketBuildError::PacketFull);
    StderrCapture capture;
    EXPECT_FALSE(packet.finish());
    EXPECT_EQ(packet.length(), 0);
    EXPECT_EQ(capture.text(),
              "!! HBMsgPacket: SetSystemSettingsId not built: the payload does not fit in a "
              "packet of 1445 bytes\n");
}

TEST(HBMsgPacketBuild, LengthBytesOverTwoHundredFiftyFiveFail) {
    HBMsgPacket packet;
    packet.beginRequest(SetSystemSettingsId);
    int offset = packet.beginLengthByte();
    for (int i = 0; i < 255; ++i)
        packet.appendByte(1);
    packet.endLengthByte(offset);
    EXPECT_FALSE(packet.failed());
    EXPECT_EQ(packet.at(offset), 255);

    packet.beginRequest(SetSystemSettingsId);
    offset = packet.beginLengthByte();
    for (int i = 0; i < 256; ++i)
        packet.appendByte(1);
    packet.endLengthByte(offset);
    EXPECT_EQ(packet.buildError(), PacketBuildError::LengthOverflow);

    // A text whose length byte (length + 1) would pass 255.
    packet.beginRequest(SetSystemSettingsId);
    EXPECT_EQ(packet.appendStringSetting(numeric(1, 0), std::wstring(254, L'x')), 257);
    EXPECT_FALSE(packet.failed());
    packet.appendStringSetting(numeric(1, 0), std::wstring(255, L'x'));
    EXPECT_EQ(packet.buildError(), PacketBuildError::LengthOverflow);
    StderrCapture capture;
    EXPECT_FALSE(packet.finish());
    EXPECT_EQ(capture.text(),
              "!! HBMsgPacket: SetSystemSettingsId not built: a length byte would pass 255\n");
}

TEST(HBMsgPacketBuild, InvalidMessageIdFails) {
    HBMsgPacket packet;
    packet.beginRequest(42);
    StderrCapture capture;
    EXPECT_FALSE(packet.finish());
    EXPECT_EQ(capture.text(),
              "!! HBMsgPacket: Command ID Invalid not built: the message id is no vendor message "
              "id\n");
}

TEST(HBMsgPacketRead, ReadersStopAtTheLength) {
    HBMsgPacket packet = received({0x5A, 0x08, 0x34, 0x12});
    packet.setPosition(2);
    EXPECT_EQ(packet.readU32(), 0x1234u);
    EXPECT_EQ(packet.position(), packet.length());
    EXPECT_EQ(packet.readByte(), 0);
    EXPECT_EQ(packet.readU32(), 0u);
    EXPECT_EQ(packet.position(), packet.length());

    packet = received({0x5A, 0x88, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
    packet.startReading();
    EXPECT_EQ(packet.position(), 3);
    EXPECT_EQ(packet.readU32(), 0x04030201u);
    EXPECT_EQ(packet.readByte(), 0x05);
}

TEST(HBMsgPacketRead, AssignRefusesMoreThanAPacket) {
    HBMsgPacket packet;
    EXPECT_TRUE(packet.assign(Bytes(kMaxPacketSize, 0x5A)));
    EXPECT_FALSE(packet.assign(Bytes(kMaxPacketSize + 1, 0x5A)));
    EXPECT_EQ(packet.length(), 0);
    EXPECT_EQ(packet.checkReceived(), ResponseInvalidPacketLength);
}

TEST(HBMsgPacketRead, AViewReadsInPlaceAndACopyOwnsItsBytes) {
    Bytes bytes = withCrc({0x5A, SendVuMeterId, 3, 1, 0xF0, 0xF8});
    HBMsgPacket view;
    ASSERT_TRUE(view.view(bytes));
    EXPECT_EQ(view.data(), bytes.data());
    EXPECT_EQ(view.checkReceived(), ResponseOk);
    const HBMsgPacket copy = view;
    HBMsgPacket assigned;
    assigned = view;
    bytes[3] = 9;  // the view sees the change, the copies do not
    EXPECT_EQ(view.at(3), 9);
    EXPECT_EQ(copy.at(3), 1);
    EXPECT_EQ(assigned.at(3), 1);
    EXPECT_EQ(copy.checkReceived(), ResponseOk);

    // Building starts in the packet's own bytes again.
    view.beginRequest(GetVersionId);
    ASSERT_TRUE(view.finish());
    EXPECT_NE(view.data(), bytes.data());
    EXPECT_EQ(bytes[3], 9);

    EXPECT_FALSE(view.view(Bytes(kMaxPacketSize + 1, 0x5A)));
    EXPECT_EQ(view.length(), 0);
}

TEST(HBMsgPacketRead, ReadBytesTakesAllOrNothing) {
    HBMsgPacket packet = received({0x5A, SendVuMeterId, 1, 2, 3, 4});
    packet.setPosition(2);
    const std::uint8_t* first = packet.readBytes(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[2], 3);
    EXPECT_EQ(packet.position(), 5);
    EXPECT_EQ(packet.readBytes(2), nullptr);
    EXPECT_EQ(packet.position(), 5);
    EXPECT_EQ(packet.readBytes(-1), nullptr);
    packet.setPosition(-1);
    EXPECT_EQ(packet.readBytes(1), nullptr);
}

TEST(HBMsgPacketCheck, ReceivedPacketsAreCheckedInOrder) {
    struct Case {
        const char* what;
        Bytes bytes;
        ResponseCode expected;
    };
    const Case cases[] = {
        {"request", withCrc({0x5A, 0x08}), ResponseOk},
        {"request with payload", withCrc({0x5A, 0x1E, 0x02, 0x01}), ResponseOk},
        {"reply", withCrc({0x5A, 0x80, 0x00, 0x01, 0x02}), ResponseOk},
        {"empty", {}, ResponseInvalidPacketLength},
        {"two bytes", {0x5A, 0x00}, ResponseInvalidPacketLength},
        {"no start byte", withCrc({0x5B, 0x08}), ResponseInvalidHeader},
        {"id 42", withCrc({0x5A, 42}), ResponseUnsupportedCommand},
        {"id 41", withCrc({0x5A, 41}), ResponseOk},
        {"bad CRC", {0x5A, 0x08, 0x00}, ResponseBadCrc},
        {"reply of three bytes", {0x5A, 0x80, 0x00}, ResponseInvalidPacketLength},
        {"reply id byte 0xFF", withCrc({0x5A, 0xFF, 0x00}), ResponseUnsupportedCommand},
        {"reply with code 3", withCrc({0x5A, 0x89, 0x03}), ResponseUnsupportedCommand},
        {"reply with code 6", withCrc({0x5A, 0x89, 0x06}), ResponseNotAResponseCommand},
        {"reply with bad CRC", {0x5A, 0x89, 0x00, 0x00}, ResponseBadCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(received(c.bytes).checkReceived(), c.expected);
    }
}

TEST(HBMsgPacketCheck, BroadcastsAreChecked) {
    struct Case {
        const char* what;
        Bytes bytes;
        ResponseCode expected;
    };
    const Case cases[] = {
        {"broadcast", withCrc({0x5A, 41, 0, 0, 'A', 0}), ResponseOk},
        {"two bytes", {0x5A, 41}, ResponseInvalidPacketLength},
        {"no start byte", withCrc({0xA5, 41, 0}), ResponseInvalidHeader},
        {"response flag", withCrc({0x5A, 41 | 0x80, 0}), ResponseUnsupportedCommand},
        {"bad CRC", {0x5A, 41, 0, 0}, ResponseBadCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(received(c.bytes).checkBroadcast(), c.expected);
    }
}

TEST(HBMsgPacketTrace, DumpsNameTheDirectionAndEveryByte) {
    HBMsgPacket request;
    request.beginRequest(GetVersionId);
    request.finish();
    const std::string crc = [&] {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02x", request.at(2));
        return std::string(text);
    }();
    EXPECT_EQ(request.format(PacketDirection::Sent),
              std::wstring(L"Tx HBMsgId: GetVersionId\r\nHBMsgPacket: 0x5a, 0x00, ") +
                  std::wstring(crc.begin(), crc.end()) + L"\r\n\r\n");
    {
        StderrCapture capture;
        request.print(PacketDirection::Received);
        EXPECT_EQ(capture.text(),
                  "Rx HBMsgId: GetVersionId\nHBMsgPacket: 0x5a, 0x00, " + crc + "\n\n");
    }
    HBMsgPacket reply = received({0x5A, 0x95, 0x00, 0xFF});
    EXPECT_EQ(reply.format(PacketDirection::Sent),
              L"ResponseId: GetDeviceInfoId\r\nHBMsgPacket: 0x5a, 0x95, 0x00, 0xff\r\n\r\n");
    EXPECT_EQ(received({0x5A, 0x30}).format(PacketDirection::Received),
              L"Rx HBMsgId: Command ID Invalid\r\nHBMsgPacket: 0x5a, 0x30\r\n\r\n");
}

TEST(HBMsgPacketTrace, FullPacketIsDumpedWhole) {
    HBMsgPacket packet;
    packet.beginRequest(SetAllDeviceSettingsId);
    for (int i = 0; i < kMaxPacketSize - 3; ++i)
        packet.appendByte(0xAB);
    ASSERT_TRUE(packet.finish());
    StderrCapture capture;
    packet.print(PacketDirection::Sent);
    const std::string text = capture.text();
    EXPECT_EQ(text.size(),
              std::string("Tx HBMsgId: SetAllDeviceSettingsId\nHBMsgPacket: \n\n").size() +
                  6 * kMaxPacketSize - 2);
}

}  // namespace
