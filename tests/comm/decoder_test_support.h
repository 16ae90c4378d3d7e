#pragma once

// Helpers of the decoder tests: a window that records what the decoder tells it, real model
// devices from the factory, and packets built with the protocol's own writers.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/device_lists.h"
#include "comm/device_window_sink.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_lists.h"
#include "comm/setting_payload.h"
#include "models/model_factory.h"
#include "settings/harbrook_device.h"

namespace decodertest {

// Records every call of the decoder, in order.
class RecordingWindow : public DeviceWindowSink {
public:
    void pushSettingEvent(const SettingEvent& event) override { events.push_back(event); }
    void postSettingEventsWaiting() override { ++posted; }
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override {
        changed.push_back({category, key});
    }
    void onSettingsRead() override { ++settingsRead; }
    bool isMeterOn() const override { return meterOn; }

    std::vector<SettingEvent> events;
    std::vector<SettingEvent> changed;
    int posted = 0;
    int settingsRead = 0;
    bool meterOn = false;
};

// A device of a catalogue model, made by the factory.
inline DevicePtr makeModel(const wchar_t* model, const wchar_t* name = L"Stage-Left") {
    DevicePtr device =
        createDeviceModel({L"Harbrook", name, L"stage-left", model, L"", false, true});
    EXPECT_NE(device, nullptr) << "no model class for the model";
    return device;
}

// Whether a list type is one the decoder fills from settings payloads (the local list is the
// program's own; the device-information list has a body of its own).
inline bool isDecodedListType(SettingsListType type) {
    return type != SettingsListType::Local && type != SettingsListType::DeviceInfo;
}

// Gives every setting of a list a value unlike its default that its size can carry: texts
// "v<seed>", numbers 1 to 99.
inline void fillValues(HBSettingsList& list, int seed) {
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        const int value = (seed * 31 + position * 13 + id * 7) % 99 + 1;
        if (settingValueSize(list.getKind(id)) == 0) {
            list.setText(id, L"v" + std::to_wstring(value));
        } else {
            list.setInt(id, value);
        }
    }
}

// Fills every decoded list of a device (see fillValues).
inline void fillAllValues(HarbrookDevice& device) {
    int seed = 0;
    forEachSettingsList(
        device, SettingsListType::MicPre, SettingsListType::DeviceInfo,
        [&seed, &device](SettingsListType type, const SettingsKey& key, const HBSettingsList&) {
            if (isDecodedListType(type)) fillValues(*device.getSettingsList(type, key), ++seed);
        });
}

// Expects the two lists to hold the same values, setting by setting.
inline void expectSameValues(const HBSettingsList& expected, const HBSettingsList& actual) {
    ASSERT_EQ(expected.getCount(), actual.getCount());
    for (int position = 0; position < expected.getCount(); ++position) {
        const int id = expected.getIdAt(position);
        SCOPED_TRACE("setting id " + std::to_string(id));
        if (settingValueSize(expected.getKind(id)) == 0) {
            EXPECT_EQ(expected.getStoredText(id), actual.getStoredText(id));
        } else {
            EXPECT_EQ(expected.getInt(id), actual.getInt(id));
        }
    }
}

// A message carrying the settings payload of one list: a reply with code 0 or, for
// `reply` false, an unsolicited message; the index bytes name the list by `indexKey`.
inline HBMsgPacket settingsMessage(int messageId, bool reply, SettingsListType type,
                                   const SettingsKey& indexKey, const HBSettingsList& list) {
    HBMsgPacket packet;
    if (reply) {
        packet.beginReply(messageId, 0);
    } else {
        packet.beginRequest(messageId);
    }
    appendIndexBytes(packet, type, indexKey);
    const int dataLength = packet.beginLengthByte();
    for (int position = 0; position < list.getCount(); ++position)
        appendSettingItem(packet, *list.getRecordAt(position));
    packet.endLengthByte(dataLength);
    EXPECT_TRUE(packet.finish());
    return packet;
}

}  // namespace decodertest
