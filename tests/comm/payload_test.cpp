#include <gtest/gtest.h>

#include <string>

#include "comm/config_blocks.h"
#include "comm/message_bodies.h"
#include "comm/message_lists.h"
#include "comm/request_packets.h"
#include "comm/setting_payload.h"
#include "comm/vendor_message_ids.h"
#include "tests/comm/packet_test_support.h"
#include "tests/comm/test_device.h"

namespace {

using commtest::Bytes;
using commtest::bytesOf;
using commtest::received;
using commtest::TestDevice;
using commtest::withCrc;

SettingRecord record(int messageId, int id, int kind, int engine, int group, int channel, int value,
                     const wchar_t* text = L"") {
    return {messageId, id,   kind, 0,       0,       engine, group, channel,
            value,     text, 1,    nullptr, nullptr, L"",    ""};
}

// --- Single-setting messages, written out by hand --------------------------------------------

TEST(SettingTlv, SingleSettingMessagesByteForByte) {
    struct Case {
        const char* what;
        SettingRecord setting;
        Bytes expected;  // without the CRC
    };
    // clang-format off
    const Case cases[] = {
        {"system, 2 bytes, no index", record(SetSystemSettingsId, 2, 0x2, -1, -1, -1, 0x1234), {0x5A, 9, 3, 2, 0x34, 0x12}},
        {"mic-pre, channel index", record(SetMicPreBusSettingsId, 1, 0x1, -1, -1, 1, 40), {0x5A, 18, 1, 2, 1, 40}},
        {"signed 3 bytes", record(SetChannelSettingsId, 6, 0x7, -1, -1, 3, -2), {0x5A, 20, 3, 4, 6, 0xFE, 0xFF, 0xFF}},
        {"engine group, three index bytes", record(SetAudioEngineSettingsId, 0, 0x1, 1, 4, -1, 9), {0x5A, 33, 1, 4, 255, 2, 0, 9}},
        {"4 bytes", record(SendNotificationId, 0, 0x4, -1, -1, -1, 0x01020304), {0x5A, 36, 5, 0, 4, 3, 2, 1}},
        {"text", record(SetDeviceSpecificSettingsId, 9, 0x0, -1, -1, -1, 0, L"Desk"), {0x5A, 13, 7, 9, 5, 'D', 'e', 's', 'k', 0}},
        {"empty text", record(SetDeviceSpecificSettingsId, 9, 0x0, -1, -1, -1, 0, L""), {0x5A, 13, 3, 9, 1, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBMsgPacket packet;
        ASSERT_TRUE(writeSetting(packet, c.setting));
        EXPECT_EQ(bytesOf(packet), withCrc(c.expected));
    }
}

TEST(SettingTlv, TextTooLongForTheDataLengthIsNotSent) {
    // 252 bytes of text: data length 255, still fits; 253 would make it 256.
    HBMsgPacket packet;
    SettingRecord setting = record(SetSystemSettingsId, 9, 0x0, -1, -1, -1, 0);
    setting.text = std::wstring(252, L'a');
    EXPECT_TRUE(writeSetting(packet, setting));
    setting.text = std::wstring(253, L'a');
    EXPECT_FALSE(writeSetting(packet, setting));
    EXPECT_EQ(packet.length(), 0);
}

// --- Received settings payloads ----------------------------------------------------------------

// Every message id whose reply or unsolicited form is a settings payload, read back.
TEST(SettingsPayloadReader, EveryPayloadIdReadsBack) {
    int checked = 0;
    for (int id = 0; id < kMessageIdCount; ++id) {
        const SettingsListType type = settingsListForMessage(id);
        if (type == SettingsListType::NoList || type == SettingsListType::DeviceInfo ||
            type == SettingsListType::Task || type == SettingsListType::AudioEngine) {
            continue;  // not received as a settings payload
        }
        SCOPED_TRACE(HBMsgPacket::messageIdName(id));
        HBMsgPacket packet;
        packet.beginReply(id, ResponseOk);
        appendIndexBytes(packet, type, {-1, -1, 3});
        const int dataLength = packet.beginLengthByte();
        packet.appendSetting(record(id, 6, 0x6, -1, -1, -1, 0), -300);
        packet.appendStringSetting(record(id, 7, 0x0, -1, -1, -1, 0), L"Aux");
        packet.endLengthByte(dataLength);
        ASSERT_TRUE(packet.finish());
        ASSERT_EQ(packet.checkReceived(), ResponseOk);

        packet.startReading();
        SettingsPayloadReader reader(packet, type);
        ASSERT_TRUE(reader.valid());
        EXPECT_EQ(reader.listType(), type);
        EXPECT_EQ(reader.key().channel, isPerChannelListType(type) ? 3 : -1);
        EXPECT_EQ(reader.dataLength(), 3 + 6);
        EXPECT_EQ(reader.nextId(), 6);
        EXPECT_EQ(reader.readValue(0x6)->value, -300);
        EXPECT_EQ(reader.nextId(), 7);
        EXPECT_EQ(reader.readValue(0x0)->text, L"Aux");
        EXPECT_EQ(reader.nextId(), std::nullopt);
        EXPECT_FALSE(reader.truncated());
        ++checked;
    }
    EXPECT_EQ(checked, 21);
}

TEST(SettingsPayloadReader, EngineIndexBytesRefineTheListType) {
    struct Case {
        Bytes index;
        SettingsListType type;
        SettingsKey key;
    };
    const Case cases[] = {
        {{1, 255, 255}, SettingsListType::AudioEngine, {1, -1, -1}},
        {{0, 3, 255}, SettingsListType::EngineGroup, {0, 3, -1}},
        {{0, 255, 17}, SettingsListType::EngineChannel, {0, -1, 17}},
        {{0, 2, 5}, SettingsListType::EngineChannel, {0, 2, 5}},
    };
    for (const Case& c : cases) {
        Bytes bytes = {0x5A, 0x80 | 33, 0};
        bytes.insert(bytes.end(), c.index.begin(), c.index.end());
        bytes.insert(bytes.end(), {2, 0, 7});
        HBMsgPacket packet = received(withCrc(bytes));
        packet.startReading();
        SettingsPayloadReader reader(packet, SettingsListType::AudioEngine);
        EXPECT_EQ(reader.listType(), c.type);
        EXPECT_EQ(reader.key(), c.key);
        EXPECT_EQ(reader.nextId(), 0);
        EXPECT_EQ(reader.readValue(0x1)->value, 7);
    }
}

TEST(SettingsPayloadReader, LengthsAreCheckedBeforeReading) {
    struct Case {
        const char* what;
        Bytes bytes;  // a SetSystemSettingsId request, without the CRC
        int items;    // complete items read
        bool truncated;
    };
    const Case cases[] = {
        {"data length beyond the packet", {0x5A, 9, 40, 1, 5}, 1, true},
        {"item value beyond the data length", {0x5A, 9, 4, 1, 5, 2, 7}, 1, false},
        {"item value cut by the CRC", {0x5A, 9, 5, 1, 5, 2, 7}, 1, true},
        {"text longer than the data", {0x5A, 9, 6, 9, 10, 'a', 'b', 'c', 0}, 0, false},
        {"no data length", {0x5A, 9}, 0, false},
        {"one data byte left", {0x5A, 9, 3, 1, 5, 2}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBMsgPacket packet = received(withCrc(c.bytes));
        packet.startReading();
        SettingsPayloadReader reader(packet, SettingsListType::System);
        int items = 0;
        while (const std::optional<int> id = reader.nextId()) {
            const int kind = *id == 9 ? 0x0 : *id == 2 ? 0x2 : 0x1;
            if (!reader.readValue(kind)) break;
            ++items;
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(reader.truncated(), c.truncated);
        EXPECT_LE(packet.position(), packet.payloadEnd());
    }
}

TEST(SettingsPayloadReader, TextEndsAtItsFirstZero) {
    HBMsgPacket packet = received(withCrc({0x5A, 9, 7, 9, 5, 'A', 0, 'x', 'y', 'z'}));
    packet.startReading();
    SettingsPayloadReader reader(packet, SettingsListType::System);
    EXPECT_EQ(reader.nextId(), 9);
    EXPECT_EQ(reader.readValue(0x0)->text, L"A");
    EXPECT_EQ(reader.dataLeft(), 0);
}

// --- The whole configuration -------------------------------------------------------------------

struct ReadBlock {
    int id;
    SettingsListType type;
    SettingsKey key;
    std::vector<std::pair<int, SettingItemValue>> items;
};

// Reads a block sequence back with the kinds of the device's lists.
std::vector<ReadBlock> readBlocks(HBMsgPacket& packet, HarbrookDevice& device) {
    std::vector<ReadBlock> blocks;
    packet.startReading();
    BlockSequenceReader sequence(packet);
    while (const std::optional<ConfigBlock> block = sequence.next()) {
        ReadBlock read{block->id, settingsListForMessage(block->id), {}, {}};
        if (block->id == SetDeviceInfoId || read.type == SettingsListType::NoList) {
            blocks.push_back(read);
            continue;
        }
        SettingsPayloadReader reader(packet, read.type, block->end);
        read.type = reader.listType();
        read.key = reader.key();
        SettingsKey listKey = read.key;
        if (read.type == SettingsListType::OutputBus)
            listKey.channel = device.findOutputBus(read.key.channel);
        const HBSettingsList* list = device.getSettingsList(read.type, listKey);
        while (const std::optional<int> id = reader.nextId()) {
            if (list == nullptr) break;
            const std::optional<SettingItemValue> value = reader.readValue(list->getKind(*id));
            if (!value) break;
            read.items.emplace_back(*id, *value);
        }
        blocks.push_back(read);
    }
    return blocks;
}

TEST(ConfigBlocks, ListBlockByteForByte) {
    TestDevice device;
    HBMsgPacket packet;
    packet.beginRequest(SetAllDeviceSettingsId);
    appendListBlock(packet, SettingsListType::System, *device.systemList);
    appendListBlock(packet, SettingsListType::OutputBus, *device.outputBusLists[1]);
    appendListBlock(packet, SettingsListType::EngineGroup, *device.engines[0].groupLists[3]);
    appendListBlock(packet, SettingsListType::Local, *device.localList);  // never sent
    ASSERT_TRUE(packet.finish());
    EXPECT_EQ(bytesOf(packet),
              withCrc({0x5A, 11,
                       // system: length, id 9, data length, 2: 0x1234, 7: -2, 9: "Desk"
                       14, 9, 12, 2, 0x34, 0x12, 7, 0xFE, 9, 5, 'D', 'e', 's', 'k', 0,
                       // bus 9: length, id 28, bus, data length, 4: -3
                       5, 28, 9, 2, 4, 0xFD,
                       // group 3 of engine 0: length, id 33, engine, group, channel, data
                       7, 33, 0, 3, 255, 2, 0, 13}));
}

TEST(ConfigBlocks, WholeConfigurationReadsBackWithTextItems) {
    TestDevice device;
    device.deviceInfoList->setText(0, L"1.02");
    HBMsgPacket packet;
    ASSERT_TRUE(writeAllDeviceSettings(packet, device));
    ASSERT_EQ(packet.checkReceived(), ResponseOk);

    const std::vector<ReadBlock> blocks = readBlocks(packet, device);
    // mic-pre 0, 1; buses 5, 9; system; engine; 8 groups; 2 channels; notification; device info
    ASSERT_EQ(blocks.size(), 2u + 2u + 1u + 1u + 8u + 2u + 1u + 1u);
    EXPECT_EQ(blocks[0].type, SettingsListType::MicPre);
    EXPECT_EQ(blocks[1].key.channel, 1);
    ASSERT_EQ(blocks[1].items.size(), 3u);
    EXPECT_EQ(blocks[1].items[2].second.value, 75);
    EXPECT_EQ(blocks[3].type, SettingsListType::OutputBus);
    EXPECT_EQ(blocks[3].key.channel, 9);
    EXPECT_EQ(blocks[3].items[0].second.value, -3);
    const ReadBlock& system = blocks[4];
    EXPECT_EQ(system.id, SetSystemSettingsId);
    ASSERT_EQ(system.items.size(), 3u);
    EXPECT_EQ(system.items[0].second.value, 0x1234);
    EXPECT_EQ(system.items[1].second.value, -2);
    EXPECT_TRUE(system.items[2].second.isText);
    EXPECT_EQ(system.items[2].second.text, L"Desk");
    EXPECT_EQ(blocks[5].type, SettingsListType::AudioEngine);
    EXPECT_EQ(blocks[6].type, SettingsListType::EngineGroup);
    EXPECT_EQ(blocks[13].key, (SettingsKey{0, 7, -1}));
    EXPECT_EQ(blocks[14].type, SettingsListType::EngineChannel);
    EXPECT_EQ(blocks[15].key, (SettingsKey{0, -1, 1}));
    EXPECT_EQ(blocks[15].items[0].second.value, 300);
    EXPECT_EQ(blocks[16].id, SendNotificationId);
    EXPECT_EQ(blocks[17].id, SetDeviceInfoId);

    // The blocks fill the packet up to its CRC; the device-information block holds its text
    // settings as text items: "1.02" is 0, 5, '1', '.', '0', '2', 0.
    packet.startReading();
    BlockSequenceReader sequence(packet);
    std::optional<ConfigBlock> last;
    while (const std::optional<ConfigBlock> block = sequence.next())
        last = block;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->end, packet.payloadEnd());
    const int body = last->end - last->length + 1;
    const Bytes expected = {0, 5, '1', '.', '0', '2', 0, 1, 1, 0};
    EXPECT_EQ(Bytes(packet.data() + body + 1, packet.data() + body + 1 + expected.size()),
              expected);
}

TEST(ConfigBlocks, AudioEngineParts) {
    TestDevice device;
    struct Case {
        int part;
        std::vector<SettingsKey> keys;
    };
    const Case cases[] = {
        {0, {{0, -1, -1}}},
        {1, {{0, 0, -1}, {0, 1, -1}, {0, 2, -1}, {0, 3, -1}}},
        {2, {{0, 4, -1}, {0, 5, -1}, {0, 6, -1}, {0, 7, -1}}},
        {3, {}},  // engine 1 does not exist
        {5, {}},
        {9, {{0, -1, 0}, {0, -1, 1}}},
        {10, {}},
        {17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        HBMsgPacket packet;
        ASSERT_TRUE(writeAudioEngineSettings(packet, device, c.part));
        EXPECT_EQ(packet.messageId(), SetAllDeviceSettingsId);
        const std::vector<ReadBlock> blocks = readBlocks(packet, device);
        ASSERT_EQ(blocks.size(), c.keys.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i].key, c.keys[i]);
    }
}

TEST(ConfigBlocks, ConfigurationThatDoesNotFitIsNotSent) {
    // A system list of 300 one-byte settings: its data would need 600 bytes.
    std::vector<SettingRecord> table;
    for (int id = 0; id < 300; ++id)
        table.push_back(record(SetSystemSettingsId, id, 0x1, -1, -1, -1, id));
    TestDevice device;
    device.systemList->load(static_cast<int>(table.size()), table.data());
    HBMsgPacket packet;
    EXPECT_FALSE(writeAllDeviceSettings(packet, device));
    EXPECT_EQ(packet.length(), 0);

    // Lists that each fit but together pass 1445 bytes: 60 lists of 28 bytes.
    struct Wide : TestDevice {
        explicit Wide(const std::vector<SettingRecord>& records) {
            for (int channel = 0; channel < 60; ++channel) {
                tedsMicLists.push_back(std::make_unique<HBSettingsList>());
                tedsMicLists.back()->load(12, records.data(), channel);
            }
        }
        int getTedsMicCount() const override { return 60; }
    };
    Wide wide(table);
    EXPECT_FALSE(writeAllDeviceSettings(packet, wide));
    EXPECT_EQ(packet.buildError(), PacketBuildError::PacketFull);
    EXPECT_EQ(packet.length(), 0);
}

TEST(BlockSequenceReader, SkipsUnreadBodiesAndStopsAtMalformedBlocks) {
    struct Case {
        const char* what;
        Bytes blocks;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"block without a list is skipped", {3, 3, 9, 9, 4, 9, 2, 1, 5}, {3, 9}},
        {"length beyond the packet", {3, 8, 0, 0, 9, 9, 1, 2}, {8}},
        {"length 0", {0, 9, 3, 8, 0, 0}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = {0x5A, 0x8A, 0x00};
        bytes.insert(bytes.end(), c.blocks.begin(), c.blocks.end());
        HBMsgPacket packet = received(withCrc(bytes));
        packet.startReading();
        BlockSequenceReader sequence(packet);
        std::vector<int> ids;
        while (const std::optional<ConfigBlock> block = sequence.next()) {
            ids.push_back(block->id);
            EXPECT_LE(block->end, packet.payloadEnd());
        }
        EXPECT_EQ(ids, c.ids);
    }
}

// --- The fixed bodies ------------------------------------------------------------------------

TEST(MessageBodies, VersionReply) {
    HBMsgPacket packet = received(withCrc({0x5A, 0x80, 0, 2, 7}));
    packet.startReading();
    VersionBody version = readVersionBody(packet);
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 7);
    packet = received(withCrc({0x5A, 0x80, 0, 3}));  // the CRC is no minor
    packet.startReading();
    version = readVersionBody(packet);
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 0);
}

TEST(MessageBodies, ChannelInfo) {
    HBMsgPacket packet = received(withCrc({0x5A, 0x81, 0, 1, 200, 1, 0}));
    packet.startReading();
    const std::optional<ChannelInfoBody> body = readChannelInfoBody(packet);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->channel, 1);
    EXPECT_EQ(body->gain, 200);
    EXPECT_EQ(body->power, 1);
    EXPECT_EQ(body->filter, 0);
    packet = received(withCrc({0x5A, 0x81, 0, 1, 200, 1}));
    packet.startReading();
    EXPECT_FALSE(readChannelInfoBody(packet));
}

TEST(MessageBodies, DeviceInformation) {
    // Items 0 (3 bytes), 3 (2 bytes), 11 (Network Port, 2 bytes by the list), then 9 (text).
    HBMsgPacket packet = received(withCrc(
        {0x5A, 0x95, 0, 17, 0, 1, 2, 3, 3, 0x39, 0x30, 11, 0x50, 0x00, 9, 4, '1', '.', '2', 0}));
    packet.startReading();
    DeviceInfoBody body = readDeviceInfoBody(packet);
    EXPECT_EQ(body.dataLength, 17);
    ASSERT_EQ(body.items.size(), 4u);
    EXPECT_EQ(body.items[0].bytes, (std::array<std::uint8_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ(body.items[1].value, 12345u);
    EXPECT_EQ(body.items[2].value, 80u);
    EXPECT_EQ(body.items[3].text, L"1.2");
    EXPECT_EQ(packet.position(), packet.payloadEnd());

    // Items 5, 6 (4 bytes) and 8 (4 bytes); an item id of 12 ends the body.
    packet = received(withCrc(
        {0x5A, 0x9F, 0, 19, 5, 0x21, 0, 0, 0, 6, 1, 0, 0, 10, 8, 24, 5, 31, 0x12, 12, 0, 0, 0}));
    packet.startReading();
    body = readDeviceInfoBody(packet);
    ASSERT_EQ(body.items.size(), 3u);
    EXPECT_EQ(body.items[0].value, 0x21u);
    EXPECT_EQ(body.items[1].value, 0x0A000001u);
    EXPECT_EQ(body.items[2].bytes, (std::array<std::uint8_t, 4>{24, 5, 31, 0x12}));

    // An item that does not fit in the data length is not read.
    packet = received(withCrc({0x5A, 0x95, 0, 5, 3, 1, 0, 5, 1}));
    packet.startReading();
    body = readDeviceInfoBody(packet);
    ASSERT_EQ(body.items.size(), 1u);
    EXPECT_EQ(body.items[0].id, 3);
}

TEST(MessageBodies, VuMeters) {
    MeterInfo meters;
    HBMsgPacket packet = received(withCrc({0x5A, 26, 9, 0, 0xF6, 0xFB, 40, 1, 2, 31, 3, 4}));
    packet.startReading();
    EXPECT_EQ(readVuMeterBody(packet, false, meters), 2);
    EXPECT_EQ(meters.count, 2);
    EXPECT_EQ(meters.level[0], -10);
    EXPECT_EQ(meters.peak[0], -5);
    EXPECT_EQ(meters.level[31], 3);

    MeterInfo four;
    packet = received(withCrc({0x5A, 26, 8, 1, 5, 6, 1, 2, 7, 8, 0}));
    packet.startReading();
    EXPECT_EQ(readVuMeterBody(packet, true, four), 2);
    EXPECT_EQ(four.flags[1], 1);
    EXPECT_EQ(four.level[2], 7);

    MeterInfo none;  // only indexes of 32 or more
    packet = received(withCrc({0x5A, 26, 3, 32, 1, 1}));
    packet.startReading();
    EXPECT_EQ(readVuMeterBody(packet, false, none), 0);

    MeterInfo cut;  // a count beyond the packet takes only whole entries
    packet = received(withCrc({0x5A, 26, 30, 3, 1, 1, 4}));
    packet.startReading();
    EXPECT_EQ(readVuMeterBody(packet, false, cut), 1);
}

TEST(MessageBodies, ChannelStatus) {
    Bytes bytes = {0x5A, 34, 0, 0, 10, 2};
    bytes[2] = 2 + 10 + 2 + 4 + 2 + 1;  // body length
    for (int level = 1; level <= 8; ++level)
        bytes.push_back(static_cast<std::uint8_t>(-level));
    bytes.push_back(0xF0);                                    // peak
    bytes.insert(bytes.end(), {1, 4, 0x83, 0x85, 0x05, 40});  // channel status section
    bytes.insert(bytes.end(), {7, 1, 0xEE});  // another section, skipped by its length
    ChannelStatusInfo status;
    HBMsgPacket packet = received(withCrc(bytes));
    packet.startReading();
    ASSERT_TRUE(readChannelStatusBody(packet, false, status));
    EXPECT_EQ(status.channelCount, 1);
    EXPECT_EQ(status.channels[2].levels[7], -8);
    EXPECT_EQ(status.channels[2].peak, -16);
    EXPECT_EQ(status.statusCount, 2);
    EXPECT_EQ(status.statuses[0].direction, 1);
    EXPECT_EQ(status.statuses[0].channel, 3);
    EXPECT_EQ(status.statuses[0].status, 2);  // status 5
    EXPECT_EQ(status.statuses[0].flags, 1);
    EXPECT_EQ(status.statuses[1].channel, 5);
    EXPECT_EQ(status.statuses[1].status, 0);  // status 40
    EXPECT_EQ(packet.position(), packet.payloadEnd());

    const int types[][2] = {{0, 3}, {4, 3}, {5, 2}, {14, 2}, {15, 1}, {39, 1}, {40, 0}, {127, 0}};
    for (const auto& [value, type] : types)
        EXPECT_EQ(channelStatusType(value), type) << value;
}

TEST(MessageBodies, BroadcastName) {
    EXPECT_EQ(readBroadcastName(received(withCrc({0x5A, 41, 0, 0, 'S', 't', 'a', 0, 'x'}))),
              L"Sta");
    EXPECT_EQ(readBroadcastName(received(withCrc({0x5A, 41, 0, 0, 'S', 't'}))), L"St");
    EXPECT_EQ(readBroadcastName(received(withCrc({0x5A, 41, 0, 0}))), L"");
    EXPECT_EQ(readBroadcastName(received(withCrc({0x5A, 41, 0, 0, 0}))), L"");
}

TEST(MessageBodies, AudinateQueries) {
    struct Case {
        int kind;
        std::uint16_t type;
        std::uint16_t reply;
    };
    const Case cases[] = {{IdentifyDeviceId, 99, 98},
                          {GetDanteVersionsId, 97, 96},
                          {GetManufacturerInfoId, 193, 192}};
    for (const Case& c : cases) {
        const std::optional<AudinateQuery> query = audinateQueryFor(c.kind);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->messageType, c.type);
        EXPECT_EQ(query->replyType, c.reply);
    }
    EXPECT_FALSE(audinateQueryFor(41));
    EXPECT_EQ(audinateQueryBody(193),
              (std::array<std::uint8_t, 8>{0x07, 0x39, 0x00, 0xC1, 0x00, 0x0F, 0x42, 0x40}));
}

TEST(MessageLists, ListOfEveryMessageId) {
    using enum SettingsListType;
    const std::pair<std::vector<int>, SettingsListType> rows[] = {
        {{17, 18}, MicPre},
        {{19, 20}, InputChannel},
        {{27, 28}, OutputBus},
        {{4, 5}, Headphone},
        {{6, 7}, Buttons},
        {{8, 9}, System},
        {{12, 13}, DeviceSpecific},
        {{32, 33}, AudioEngine},
        {{37, 38}, TedsMic},
        {{29, 30}, Status},
        {{35}, Task},
        {{36}, Notification},
        {{39, 40}, TedsInfo},
        {{21, 31}, DeviceInfo},
    };
    int withList = 0;
    for (const auto& [ids, type] : rows) {
        for (const int id : ids) {
            EXPECT_EQ(settingsListForMessage(id), type) << id;
            ++withList;
        }
    }
    int without = 0;
    for (int id = -1; id <= 45; ++id) {
        if (settingsListForMessage(id) == NoList) ++without;
    }
    EXPECT_EQ(withList, 26);
    EXPECT_EQ(without, 47 - 26);
}

}  // namespace
