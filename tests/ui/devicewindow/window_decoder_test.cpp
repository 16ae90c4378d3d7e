// The message decoder joined to a device window: packets decoded on a receiving thread reach
// the window through its sink, and the window's hooks run on the user-interface thread.
#include <gtest/gtest.h>

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/request_packets.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "res/dialogs/example_dialogs.h"
#include "tests/comm/decoder_test_support.h"
#include "tests/ui/devicewindow/recording_window.h"
#include "tests/ui/framework/gui_test_support.h"

namespace {

using decodertest::expectSameValues;
using decodertest::fillAllValues;
using decodertest::fillValues;
using decodertest::isDecodedListType;
using decodertest::makeModel;
using decodertest::settingsMessage;
using devicewindowtest::RecordingWindow;
using enum SettingsListType;

// Every value of a list as text, in list order.
std::vector<std::wstring> listValues(const HBSettingsList& list) {
    std::vector<std::wstring> values;
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        values.push_back(settingValueSize(list.getKind(id)) == 0
                             ? list.getStoredText(id)
                             : std::to_wstring(list.getInt(id)));
    }
    return values;
}

// A window that, as a device window does, reads the changed list of its device when it is
// told of a change: what it saw is kept per event.
class DeviceReadingWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;

    void onSettingChanged(SettingsListType category, const SettingsKey& key) override {
        RecordingWindow::onSettingChanged(category, key);
        const HBSettingsList* list = device->getSettingsList(category, key);
        seen.push_back(list != nullptr ? listValues(*list) : std::vector<std::wstring>{});
    }

    std::vector<std::vector<std::wstring>> seen;
};

struct Message {
    int kind;
    HBMsgPacket packet;
};

HBMsgPacket channelInfo(std::uint8_t channel, std::uint8_t gain, std::uint8_t power,
                        std::uint8_t filter) {
    HBMsgPacket packet;
    const std::uint8_t body[] = {channel, gain, power, filter};
    EXPECT_TRUE(writeSetChannelInfo(packet, body));
    return packet;
}

// A VU meter message with one entry: meter 0, level -10, peak -5.
HBMsgPacket vuMeters() {
    HBMsgPacket packet;
    packet.beginRequest(SendVuMeterId);
    const std::uint8_t entries[] = {3, 0, 0xF6, 0xFB};
    packet.appendBytes(entries);
    EXPECT_TRUE(packet.finish());
    return packet;
}

class WindowDecoderTest : public testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        window = new DeviceReadingWindow(&log);
        ASSERT_TRUE(window->create());
        window->device = device.get();
    }
    void TearDown() override {
        if (window) window->destroyWindow();
        processPendingEvents();
    }

    // Decodes the messages in order on a receiving thread of its own, into the device and
    // through the sink, as the receive path does.
    std::jthread decodeOnWorker(std::shared_ptr<DeviceWindowSink> sink,
                                std::vector<Message> messages) {
        return std::jthread([this, sink = std::move(sink), messages = std::move(messages)] {
            for (const Message& message : messages)
                handleDeviceMessage(device.get(), sink.get(), message.kind, message.packet);
        });
    }

    // Expects every decoded list of the device to hold the source's values.
    void expectDeviceFilledFromSource() {
        forEachSettingsList(
            *source, MicPre, DeviceInfo,
            [&](SettingsListType type, const SettingsKey& key, const HBSettingsList& list) {
                if (!isDecodedListType(type)) return;
                SCOPED_TRACE(static_cast<int>(type));
                expectSameValues(list, *device->getSettingsList(type, key));
            });
    }

    DevicePtr source = makeModel(L"8558");  // 4 mic-pre channels, phantom power value 48
    DevicePtr device = makeModel(L"8558");
    std::vector<std::string> log;
    QPointer<DeviceReadingWindow> window;
};

TEST_F(WindowDecoderTest, ChangesDecodedOnAWorkerReachTheWindowOnTheUiThreadInTheDevicesOrder) {
    HBSettingsList& channel2 = *source->getSettingsList(MicPre, {-1, -1, 2});
    HBSettingsList& channel3 = *source->getSettingsList(MicPre, {-1, -1, 3});
    fillValues(channel2, 1);
    fillValues(channel3, 2);
    std::vector<Message> messages;
    messages.push_back({GetMicPreBusSettingsId, settingsMessage(GetMicPreBusSettingsId, true,
                                                                MicPre, {-1, -1, 2}, channel2)});
    messages.push_back({SetChannelInfoId, channelInfo(0, 40, 1, 1)});
    messages.push_back({SetMicPreBusSettingsId, settingsMessage(SetMicPreBusSettingsId, false,
                                                                MicPre, {-1, -1, 3}, channel3)});

    {
        const std::jthread worker = decodeOnWorker(window->windowSink(), std::move(messages));
        ASSERT_TRUE(processEventsUntil([&] { return window->events.size() == 3; }));
    }
    processPendingEvents();

    const std::vector<SettingEvent> expected = {
        {MicPre, {-1, -1, 2}}, {MicPre, {-1, -1, 0}}, {MicPre, {-1, -1, 3}}};
    EXPECT_EQ(window->events, expected);
    EXPECT_FALSE(window->offUiThread);
    EXPECT_EQ(window->settingEvents().size(), 0u);
    // Channel info: gain, the model's phantom-power value, the filter value.
    const HBSettingsList& channel0 = *device->getSettingsList(MicPre, {-1, -1, 0});
    EXPECT_EQ(channel0.getInt(1), 40);
    EXPECT_EQ(channel0.getInt(2), 48);
    EXPECT_EQ(channel0.getInt(3), 75);
    expectSameValues(channel2, *device->getSettingsList(MicPre, {-1, -1, 2}));
    expectSameValues(channel3, *device->getSettingsList(MicPre, {-1, -1, 3}));
    // The device's lists were filled before the window was told: it read the new values.
    ASSERT_EQ(window->seen.size(), 3u);
    EXPECT_EQ(window->seen[0], listValues(channel2));
    EXPECT_EQ(window->seen[1], listValues(channel0));
    EXPECT_EQ(window->seen[2], listValues(channel3));
}

TEST_F(WindowDecoderTest, WholeConfigurationTellsTheWindowOnTheUiThread) {
    fillAllValues(*source);
    HBMsgPacket packet;
    ASSERT_TRUE(writeAllDeviceSettings(packet, *source));
    std::size_t lists = 0;
    forEachSettingsList(*source, MicPre, DeviceInfo,
                        [&](SettingsListType type, const SettingsKey&, const HBSettingsList&) {
                            if (isDecodedListType(type)) ++lists;
                        });

    {
        const std::jthread worker =
            decodeOnWorker(window->windowSink(), {{SetAllDeviceSettingsId, packet}});
        // One event per block (the device-information block too) and one settings-read call.
        ASSERT_TRUE(processEventsUntil(
            [&] { return window->settingsRead == 1 && window->events.size() == lists + 1; }));
    }
    processPendingEvents();

    EXPECT_EQ(window->settingsRead, 1);
    EXPECT_EQ(window->events.size(), lists + 1);
    EXPECT_FALSE(window->offUiThread);
    expectDeviceFilledFromSource();
}

TEST_F(WindowDecoderTest, DecodeAfterTheWindowIsDeletedFillsTheDeviceAndReachesNoWindow) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    window->setMeterOn(1);
    window->destroyWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    fillAllValues(*source);
    HBMsgPacket all;
    ASSERT_TRUE(writeAllDeviceSettings(all, *source));
    const HBSettingsList& channel2 = *source->getSettingsList(MicPre, {-1, -1, 2});

    decodeOnWorker(sink, {{SetMicPreBusSettingsId, settingsMessage(SetMicPreBusSettingsId, false,
                                                                   MicPre, {-1, -1, 2}, channel2)},
                          {SetChannelInfoId, channelInfo(0, 40, 0, 0)},
                          {SetAllDeviceSettingsId, all},
                          {SendVuMeterId, vuMeters()}})
        .join();
    processPendingEvents();

    expectDeviceFilledFromSource();
    EXPECT_EQ(device->getMeterBacklog(), 1u);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowDecoderTest, MeteringFollowsTheWindowsMeterOnFlag) {
    const struct {
        std::uint8_t meterOn;
        std::size_t backlog;  // meter packets queued on the device afterwards
    } steps[] = {{0, 0}, {1, 1}, {1, 2}, {0, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.meterOn));
        window->setMeterOn(step.meterOn);
        decodeOnWorker(window->windowSink(), {{SendVuMeterId, vuMeters()}}).join();
        EXPECT_EQ(device->getMeterBacklog(), step.backlog);
    }
    const MeterInfo meters = device->takeLatestMeterInfo();
    EXPECT_EQ(meters.count, 1);
    EXPECT_EQ(meters.level[0], -10);
    EXPECT_EQ(meters.peak[0], -5);
    processPendingEvents();
    EXPECT_TRUE(window->events.empty());
}

}  // namespace
