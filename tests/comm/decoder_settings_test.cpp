// The decoder's settings messages: settings payloads of every message id that carries them,
// the whole-configuration block sequence, and what it refuses.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "comm/config_blocks.h"
#include "comm/request_packets.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "tests/comm/decoder_test_support.h"
#include "tests/comm/packet_test_support.h"

namespace {

using commtest::Bytes;
using commtest::bytesOf;
using commtest::received;
using commtest::withCrc;
using decodertest::expectSameValues;
using decodertest::fillAllValues;
using decodertest::fillValues;
using decodertest::isDecodedListType;
using decodertest::makeModel;
using decodertest::RecordingWindow;
using decodertest::settingsMessage;
using enum SettingsListType;

// Expects every list of `device` other than the one of `skipType` and `skipKey` to hold the
// values of a freshly made device of the same model.
void expectOtherListsUntouched(const HarbrookDevice& device, SettingsListType skipType,
                               const SettingsKey& skipKey) {
    // The reference device is built anew on each call, so an untouched list is one whose values
    // still match the model's starting values. A test that sets values itself before decoding has
    // to name that list as the skipped one, or the comparison fails.
    const DevicePtr fresh = makeModel(device.modelNumber.c_str());
    forEachSettingsList(
        device, MicPre, DeviceInfo,
        [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
            // Types the decoder does not fill are left out, as is the one list a message was meant
            // to change. Callers that expect no change at all pass NoList with an empty key, so
            // the second condition excludes nothing.
            if (!isDecodedListType(type) || (type == skipType && key == skipKey)) return;
            expectSameValues(*fresh->getSettingsList(type, key), list);
        });
}

// --- One settings payload per message ------------------------------------------------------

TEST(DecoderSettings, EveryMessageIdWithSettingsFillsItsList) {
    // A row stands for one message sent in one form. Rows that name a channel or bus use different
    // positions for the reply and the unsolicited message, so decoding into a fixed position would
    // be noticed.
    struct Case {
        const wchar_t* model;
        int messageId;
        bool reply;  // else an unsolicited message
        SettingsListType type;
        SettingsKey key;  // of the list (for output buses: its position)
    };
    // clang-format off
    const Case cases[] = {
        {L"614", GetHeadphoneSettingsId, true, Headphone, {}},
        {L"614", SetHeadphoneSettingsId, false, Headphone, {}},
        {L"614", GetButtonSettingsId, true, Buttons, {}},
        {L"614", SetButtonSettingsId, false, Buttons, {}},
        {L"614", GetSystemSettingsId, true, System, {}},
        {L"614", SetSystemSettingsId, false, System, {}},
        {L"619A", GetDeviceSpecificSettingsId, true, DeviceSpecific, {}},
        {L"619A", SetDeviceSpecificSettingsId, false, DeviceSpecific, {}},
        {L"8558", GetMicPreBusSettingsId, true, MicPre, {-1, -1, 2}},
        {L"8558", SetMicPreBusSettingsId, false, MicPre, {-1, -1, 3}},
        {L"614", GetChannelSettingsId, true, InputChannel, {-1, -1, 1}},
        {L"614", SetChannelSettingsId, false, InputChannel, {-1, -1, 0}},
        {L"838", GetOutputBusSettingsId, true, OutputBus, {-1, -1, 1}},
        {L"838", SetOutputBusSettingsId, false, OutputBus, {-1, -1, 0}},
        {L"838", GetStatusSettingsId, true, Status, {}},
        {L"838", SetStatusSettingsId, false, Status, {}},
        {L"614", SendNotificationId, false, Notification, {}},
        {L"8425", GetTedsMicSettingsId, true, TedsMic, {-1, -1, 1}},
        {L"8425", SetTedsMicSettingsId, false, TedsMic, {-1, -1, 0}},
        {L"8425", GetTedsMicInfoId, true, TedsInfo, {-1, -1, 1}},
        {L"8425", SetTedsMicInfoId, false, TedsInfo, {-1, -1, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(HBMsgPacket::messageIdName(c.messageId));
        // Two devices of the same model play sender and receiver. The values exist on the source
        // alone until the packet has been decoded, so a match on the target can come from nowhere
        // but the message.
        const DevicePtr source = makeModel(c.model);
        const DevicePtr target = makeModel(c.model);
        HBSettingsList* sent = source->getSettingsList(c.type, c.key);
        ASSERT_NE(sent, nullptr);
        fillValues(*sent, c.messageId);
        // Output buses are named by their bus number, the others by their list.
        SettingsKey indexKey = c.key;
        // The key now differs from c.key: c.key finds the list in the model by position, while
        // indexKey holds the bus number that goes into the packet. The 838 has buses 24 and 25, so
        // positions 0 and 1 must not be sent as they stand.
        if (c.type == OutputBus) indexKey.channel = sent->getListChannel();
        RecordingWindow window;

        handleDeviceMessage(target.get(), &window, c.messageId,
                            settingsMessage(c.messageId, c.reply, c.type, indexKey, *sent));

        // The lookup goes by position again, which shows that the decoder turned the bus number in
        // the packet back into the right list.
        expectSameValues(*sent, *target->getSettingsList(c.type, c.key));
        expectOtherListsUntouched(*target, c.type, c.key);
        // The event carries the index as the packet named it, so for an output bus it holds the
        // bus number and not the position used to find the list.
        EXPECT_EQ(window.events, (std::vector<SettingEvent>{{c.type, indexKey}}));
        EXPECT_EQ(window.posted, 1);
    }
}

TEST(DecoderSettings, PacketsWrittenOutByHand) {
    // These bytes fix the wire format without help from the packet writer, so an error shared by
    // writer and decoder cannot cancel out. A reply such as 0x5A, 0x84, 0, 4, 30, 7, 0, 2 is start
    // byte, id 4 with the reply bit 0x80, error code 0, data length 4, then item 30 = 7 and item 0
    // = 2. Unsolicited messages have no error code; those for a numbered list put its index before
    // the length.
    struct Case {
        const char* what;
        const wchar_t* model;
        // In the last row, message 11 holds one block of 7 bytes: id 33, index bytes 1, 255 and 5,
        // data length 2, then item 1 with 0xF6, which is -10 as a signed byte. Index byte 255
        // becomes -1, giving the key {1, -1, 5}. Text items hold an id, a length and that many
        // characters: 3, 5, "Mic1" and its ending 0 make a data length of 7.
        Bytes packet;  // without the CRC
        SettingsListType type;
        SettingsKey key;
        int id;
        int expected;                 // a number
        const wchar_t* expectedText;  // or a text
    };
    // clang-format off
    const Case cases[] = {
        {"headphone reply", L"614", {0x5A, 0x84, 0, 4, 30, 7, 0, 2}, Headphone, {}, 30, 7, nullptr},
        {"second item of the same payload", L"614", {0x5A, 0x84, 0, 4, 30, 7, 0, 2}, Headphone, {}, 0, 2, nullptr},
        {"signed byte", L"8425", {0x5A, 38, 0, 2, 1, 0xFE}, TedsMic, {-1, -1, 0}, 1, -2, nullptr},
        {"two bytes little-endian", L"8425", {0x5A, 40, 1, 3, 0, 0x34, 0x12}, TedsInfo, {-1, -1, 1}, 0, 0x1234, nullptr},
        {"text item", L"8425", {0x5A, 38, 1, 7, 3, 5, 'M', 'i', 'c', '1', 0}, TedsMic, {-1, -1, 1}, 3, 0, L"Mic1"},
        {"text ends at its first 0", L"8425", {0x5A, 38, 1, 7, 3, 5, 'M', 0, 'c', '1', 0}, TedsMic, {-1, -1, 1}, 3, 0, L"M"},
        {"text of length 0", L"8425", {0x5A, 38, 1, 2, 3, 0}, TedsMic, {-1, -1, 1}, 3, 0, L""},
        {"engine channel by three index bytes", L"8577A-02", {0x5A, 11, 7, 33, 1, 255, 5, 2, 1, 0xF6}, EngineChannel, {1, -1, 5}, 1, -10, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(c.model);
        HBSettingsList* list = device->getSettingsList(c.type, c.key);
        ASSERT_NE(list, nullptr);
        // An earlier text makes a missing store visible. The row with text length 0 expects an
        // empty string, which a list that had no text to begin with might also return.
        list->setText(c.id, L"old");
        // Masking with 0x7F removes the reply bit, so 0x84 is passed as message id 4 while the
        // packet keeps the bit. The null window also checks that decoding works with nobody to
        // notify.
        handleDeviceMessage(device.get(), nullptr, c.packet[1] & 0x7F, received(withCrc(c.packet)));
        // A null expectedText marks a numeric row. An empty text is a real expectation and is
        // still compared as text.
        if (c.expectedText != nullptr) {
            EXPECT_EQ(list->getStoredText(c.id), c.expectedText);
        } else {
            EXPECT_EQ(list->getInt(c.id), c.expected);
        }
    }
}

// The packet names bus 9 and sets item 0 to 5. No list can take the value, yet the window is told,
// with the bus number as it was sent, so an event does not prove that something was stored.
TEST(DecoderSettings, OutputBusTheDeviceDoesNotHaveStoresNothingButIsReported) {
    const DevicePtr device = makeModel(L"838");  // buses 24 and 25
    RecordingWindow window;
    handleDeviceMessage(device.get(), &window, SetOutputBusSettingsId,
                        received(withCrc({0x5A, 28, 9, 2, 0, 5})));
    // NoList makes this compare the device's decoded lists without exception, so a value that
    // landed in bus 24 or 25 by mistake would fail here.
    expectOtherListsUntouched(*device, NoList, {});
    EXPECT_EQ(window.events, (std::vector<SettingEvent>{{OutputBus, {-1, -1, 9}}}));
    EXPECT_EQ(window.posted, 1);
}

// --- The whole configuration ------------------------------------------------------------------

TEST(DecoderSettings, WholeConfigurationFillsEveryList) {
    // Each model goes through both forms of the message, because the reply has an error code ahead
    // of its blocks and the unsolicited message does not.
    for (const wchar_t* model : {L"614", L"619A", L"657", L"838", L"8425", L"8558"}) {
        for (const bool reply : {false, true}) {
            SCOPED_TRACE(std::string(reply ? "reply " : "message ") +
                         std::string(model, model + std::wcslen(model)));
            const DevicePtr source = makeModel(model);
            const DevicePtr target = makeModel(model);
            // Filling the source first matters: with untouched values the two devices would
            // already agree and the comparison below would pass without any decoding.
            fillAllValues(*source);
            HBMsgPacket packet;
            // The reply is put together by hand in the order begin, append, finish, and finish
            // must succeed before the packet is handed over. The other branch gets a complete
            // packet from a single call.
            if (reply) {
                packet.beginReply(GetAllDeviceSettingsId, 0);
                appendAllDeviceSettings(packet, *source);
                ASSERT_TRUE(packet.finish());
            } else {
                ASSERT_TRUE(writeAllDeviceSettings(packet, *source));
            }
            RecordingWindow window;

            handleDeviceMessage(target.get(), &window, packet.messageId(), packet);

            // The count is taken from the source while its lists are compared, so the expected
            // number of events follows the model instead of being written down per model.
            int lists = 0;
            forEachSettingsList(
                *source, MicPre, DeviceInfo,
                [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
                    if (!isDecodedListType(type)) return;
                    ++lists;
                    expectSameValues(list, *target->getSettingsList(type, key));
                });
            // One event per block (the device-information block too), one notice at the end.
            EXPECT_EQ(window.events.size(), static_cast<std::size_t>(lists + 1));
            // However many blocks the packet holds, the window is notified once, after the
            // sequence; it must not be notified per block.
            EXPECT_EQ(window.posted, 1);
            EXPECT_EQ(window.settingsRead, 1);
        }
    }
}

TEST(DecoderSettings, AudioEnginePartsFillTheEngineLists) {
    const DevicePtr source = makeModel(L"8577A-02");
    const DevicePtr target = makeModel(L"8577A-02");
    fillAllValues(*source);
    // One window serves all the parts, so its events pile up in the order the parts are sent. The
    // index checks at the end depend on part 0 coming first and part 1 second.
    RecordingWindow window;
    // Each part travels in a packet of its own and is decoded by a separate call. The lists are
    // compared after the loop because a single part does not fill them all.
    for (const int part : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16}) {
        HBMsgPacket packet;
        ASSERT_TRUE(writeAudioEngineSettings(packet, *source, part));
        handleDeviceMessage(target.get(), &window, SetAllDeviceSettingsId, packet);
    }
    forEachSettingsList(
        *source, AudioEngine, EngineChannel,
        [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
            SCOPED_TRACE(static_cast<int>(type));
            expectSameValues(list, *target->getSettingsList(type, key));
        });
    // Audio-engine part 1 carries engine 0's groups 0 to 3, each named by its index bytes.
    ASSERT_GE(window.events.size(), 6u);
    // Part 0 reports engines 0 and 1 as events 0 and 1, so the four groups of part 1 take
    // positions 2 to 5. The unused key fields stay -1.
    EXPECT_EQ(window.events[0], (SettingEvent{AudioEngine, {0, -1, -1}}));
    EXPECT_EQ(window.events[1], (SettingEvent{AudioEngine, {1, -1, -1}}));
    EXPECT_EQ(window.events[2], (SettingEvent{EngineGroup, {0, 0, -1}}));
    EXPECT_EQ(window.events[5], (SettingEvent{EngineGroup, {0, 3, -1}}));
}

TEST(DecoderSettings, BlockSequenceSkipsBlocksByTheirLength) {
    // A block is a length byte, a message id and a body; the length counts the id and body but not
    // itself. In the first row length 3 covers 3, 1, 2 and is stepped over, then length 4 covers
    // 9, 2, 33, 9, which sets system item 33 to 9. In the second row length 7 covers a body that
    // needs just 4 bytes, and the next block is found after the three 0xEE bytes.
    struct Case {
        const char* what;
        // In the third row the first block takes 5 bytes and sets item 33 to 7; the next claims 9
        // bytes with two left before the CRC, so item 11 is not reached. In the last row length 0
        // stops the walk, and the well-formed block behind it is not read.
        Bytes packet;  // without the CRC
        int expected33;
        int expected11;  // -1: unchanged
        std::vector<SettingEvent> expectedEvents;
    };
    // clang-format off
    const Case cases[] = {
        {"a block whose id has no list is skipped whole", {0x5A, 0x8A, 0, 3, 3, 1, 2, 4, 9, 2, 33, 9}, 9, -1, {{System, {}}}},
        {"a body shorter than its block: the rest is skipped", {0x5A, 0x8A, 0, 7, 9, 2, 33, 8, 0xEE, 0xEE, 0xEE, 4, 9, 2, 11, 4}, 8, 4, {{System, {}}, {System, {}}}},
        {"a block running past the packet ends the sequence", {0x5A, 0x8A, 0, 5, 9, 2, 33, 7, 9, 9, 2, 11}, 7, -1, {{System, {}}}},
        {"a block of length 0 ends the sequence", {0x5A, 0x8A, 0, 0, 4, 9, 2, 33, 6}, 0, -1, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(L"614");
        HBSettingsList& system = *device->getSettingsList(System, {});
        // None of the rows sends 0 for item 33, so a 0 afterwards means that no block wrote it, as
        // the last row expects.
        system.setInt(33, 0);
        // Item 11 keeps the model's own starting value, which is remembered here for the rows that
        // mark it as unchanged with -1.
        const int setting11 = system.getInt(11);
        RecordingWindow window;
        handleDeviceMessage(device.get(), &window, GetAllDeviceSettingsId,
                            received(withCrc(c.packet)));
        EXPECT_EQ(system.getInt(33), c.expected33);
        EXPECT_EQ(system.getInt(11), c.expected11 < 0 ? setting11 : c.expected11);
        EXPECT_EQ(window.events, c.expectedEvents);
        // The notice is posted even when the sequence ended at once and gave no events. That sets
        // an empty configuration apart from a refused packet, which posts nothing.
        EXPECT_EQ(window.posted, 1);
    }
}

// --- What is refused ----------------------------------------------------------------------------

TEST(DecoderSettings, ReplyWithErrorCodeChangesNothing) {
    // clang-format off
    const Bytes packets[] = {
        {0x5A, 0x84, 3, 4, 30, 7, 0, 2},                // headphone settings
        {0x5A, 0x8A, 1, 4, 9, 2, 33, 9},                // whole configuration
        {0x5A, 0x80, 2, 9, 9},                          // version
        {0x5A, 0x95, 5, 4, 3, 0x39, 0x30, 0},           // device information
        {0x5A, 0x81, 7, 0, 40, 1, 1},                   // channel info
    };
    // clang-format on
    for (const Bytes& bytes : packets) {
        // The byte after the message id is the error code, and it is not 0 in these replies. The
        // data behind it is still filled in, so a decoder that ignored the code would change the
        // device or report an event.
        SCOPED_TRACE(HBMsgPacket::messageIdName(bytes[1] & 0x7F));
        const DevicePtr device = makeModel(L"614");
        RecordingWindow window;
        handleDeviceMessage(device.get(), &window, bytes[1] & 0x7F, received(withCrc(bytes)));
        expectOtherListsUntouched(*device, NoList, {});
        // Version and serial number are kept outside the settings lists, so the list comparison
        // above would not notice a change to them.
        EXPECT_EQ(device->getFirmwareVersion().version, FirmwareVersion{});
        EXPECT_EQ(device->serialNumber.load(), 0);
        EXPECT_TRUE(window.events.empty());
        EXPECT_TRUE(window.changed.empty());
        EXPECT_EQ(window.posted, 0);
    }
}

TEST(DecoderSettings, MalformedPacketsAreRefused) {
    const Bytes good = withCrc({0x5A, 9, 2, 33, 9});
    struct Case {
        const char* what;
        Bytes packet;
    };
    // The damaged packets are copies of the good one with a single byte altered, which ties the
    // refusal to that byte. The good packet itself is decoded at the end to show that its content
    // is acceptable.
    Bytes badCrc = good;
    badCrc[good.size() - 1] ^= 0x01;
    Bytes badStart = good;
    badStart[0] = 0x5B;
    // clang-format off
    const Case cases[] = {
        {"CRC mismatch", badCrc},
        {"no start byte", badStart},
        {"too short", {0x5A, 9}},
        {"empty", {}},
        {"id out of range", withCrc({0x5A, 45, 2, 33, 9})},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(L"614");
        RecordingWindow window;
        // The id passed in is the system settings id for all rows, including the one whose packet
        // carries 45. That row gets a matching CRC, so the refusal cannot be put down to the
        // checksum.
        handleDeviceMessage(device.get(), &window, SetSystemSettingsId, received(c.packet));
        expectOtherListsUntouched(*device, NoList, {});
        EXPECT_TRUE(window.events.empty());
        EXPECT_EQ(window.posted, 0);
    }
    // The same packet with its CRC intact is taken.
    const DevicePtr device = makeModel(L"614");
    handleDeviceMessage(device.get(), nullptr, SetSystemSettingsId, received(good));
    EXPECT_EQ(device->getSettingsList(System, {})->getInt(33), 9);
}

TEST(DecoderSettings, TruncatedPayloadKeepsOnlyWhatWasReadWhole) {
    // Items read before the cut stay stored; decoding is not undone. In the first row the length
    // says 10 but five bytes follow: 33 = 5, 11 = 6, and id 39 without a value. In the second,
    // item 0 gets 0x1234 and item 1 has one of its two bytes. In the third, length 4 ends right
    // after id 1, so 0x78 and 0x56 lie in the packet but outside the data.
    struct Case {
        const char* what;
        const wchar_t* model;
        Bytes packet;  // without the CRC
        SettingsListType type;
        SettingsKey key;
        std::vector<std::pair<int, int>> stored;  // id, value read whole
        int untouchedId;                          // an id whose item was cut
    };
    // clang-format off
    const Case cases[] = {
        {"data length beyond the packet", L"614", {0x5A, 9, 10, 33, 5, 11, 6, 39}, System, {}, {{33, 5}, {11, 6}}, 39},
        {"a 2-byte value cut after 1 byte", L"8425", {0x5A, 40, 0, 5, 0, 0x34, 0x12, 1, 0x78}, TedsInfo, {-1, -1, 0}, {{0, 0x1234}}, 1},
        {"a value cut by the data length", L"8425", {0x5A, 40, 0, 4, 0, 0x34, 0x12, 1, 0x78, 0x56}, TedsInfo, {-1, -1, 0}, {{0, 0x1234}}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevicePtr device = makeModel(c.model);
        HBSettingsList& list = *device->getSettingsList(c.type, c.key);
        // The marker 77 shows whether the cut item was written, be it from half a value, from
        // bytes past the data length or from the CRC.
        list.setInt(c.untouchedId, 77);
        // The id byte is passed without a mask because these are unsolicited messages, whose ids
        // do not have the reply bit set.
        handleDeviceMessage(device.get(), nullptr, c.packet[1], received(withCrc(c.packet)));
        for (const auto& [id, value] : c.stored)
            EXPECT_EQ(list.getInt(id), value) << "id " << id;
        EXPECT_EQ(list.getInt(c.untouchedId), 77);
    }
}

TEST(DecoderSettings, TextLongerThanTheDataIsNotStored) {
    const DevicePtr device = makeModel(L"8425");
    HBSettingsList& list = *device->getSettingsList(TedsMic, {-1, -1, 0});
    list.setText(3, L"old");
    // The text claims 9 bytes; the data holds 4.
    handleDeviceMessage(device.get(), nullptr, SetTedsMicSettingsId,
                        received(withCrc({0x5A, 38, 0, 6, 3, 9, 'a', 'b', 'c', 0})));
    // A text that does not fit is dropped as a whole. The three letters that did arrive must not
    // replace the earlier text, just as a number cut short is not stored in part.
    EXPECT_EQ(list.getStoredText(3), L"old");
}

}  // namespace
