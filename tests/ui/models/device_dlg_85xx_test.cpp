// DeviceDlg85xx against simulated 8553 interfaces: the capabilities the device
// reports after the settings read show the meters (sliders beside them) and the mute boxes;
// meter packets move the meters of their channels; a mute click reaches the device; an 8553
// below firmware 2.0 is not asked for its capabilities and keeps both hidden. An 8613A (a
// stand-in HTTP-API device) is asked for its device information whatever its firmware, shows
// its eight gains and the addresses in the status bar, and a gain step is written to it; moved
// to another address, Refresh shows where it is now.

#include "ui/models/device_dlg_85xx.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "comm/vendor_message_ids.h"
#include "res/dialogs/device_window_bars.h"
#include "tests/ui/models/http_api_window_test_support.h"
#include "ui/controls/meter_arithmetic.h"

namespace devicewindowtest {
namespace {

constexpr int kAttenuation = 5;  // mic-pre setting of the 8553's mute

class DeviceDlg85xxTest : public ModelWindowTest<DeviceDlg85xx> {
protected:
    static bool sliderBesideMeter(DeviceDlg85xx& window, int k) {
        const QRect frame = window.item(k8StripGroup + k)->geometry();
        return window.item(k8StripSlider + k)->geometry().left() > frame.center().x();
    }
};

TEST_F(DeviceDlg85xxTest, CapabilitiesShowMetersAndMuteAndPacketsMoveTheMeters) {
    SimulatedDevice& simulated = addDevice(L"sim-8553", L"8553", 0x11);
    DeviceDlg85xx& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return window.item(k85xxMeter[0])->isVisible(); }));
    EXPECT_EQ(window.attachedStrips(), 8);
    for (int k = 0; k < k8StripCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(window.item(k8StripAttenuation + k)->isVisible());
        EXPECT_TRUE(window.item(k85xxScaleUnit[k])->isVisible());
        EXPECT_TRUE(sliderBesideMeter(window, k));
    }
    EXPECT_EQ(window.meterState.load(), MeterStateOff);

    window.toggleAudioMeter();
    ASSERT_TRUE(processEventsUntil([&] { return simulated.model().systemList->getInt(18) == 1; }));
    const auto db = [](int value) { return static_cast<std::uint8_t>(value); };
    // A packet of three channels: strips 1 to 3 follow it, strip 4 stays empty.
    simulated.sendMeters(
        {{0, db(-40), db(-30), 0}, {1, db(-20), db(-10), 0}, {2, db(-6), db(-3), 0}});
    VUMeterProgressCtrl* bar = window.strips8[2].meter.bar();
    ASSERT_TRUE(processEventsUntil([&] { return bar->levelStep() == meterLevelStep(-6); }));
    EXPECT_EQ(window.strips8[0].meter.bar()->levelStep(), meterLevelStep(-40));
    EXPECT_EQ(window.strips8[3].meter.bar()->levelStep(), kMeterEmptyStep);

    auto* mute = qobject_cast<QAbstractButton*>(window.item(k8StripAttenuation + 0));
    mute->setChecked(true);
    window.OnCommand(k8StripAttenuation + 0, ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated.model().micPreLists[0]->getOptionIndex(kAttenuation) == 1; }));
    saveScreenshot(window, "device_8553");
}

TEST_F(DeviceDlg85xxTest, OldFirmwareKeepsMetersAndMuteHidden) {
    SimulatedDevice& simulated = addDevice(L"sim-8553-old", L"8553", 0, {1, 9, 0});
    DeviceDlg85xx& window = openConnected(simulated);
    processPendingEvents();
    EXPECT_EQ(simulated.receivedCount(GetDeviceInfoId), 0u);
    EXPECT_FALSE(window.item(k85xxMeter[0])->isVisible());
    EXPECT_FALSE(window.item(k85xxScaleUnit[0])->isVisible());
    EXPECT_FALSE(window.item(k8StripAttenuation + 0)->isVisible());
    EXPECT_FALSE(sliderBesideMeter(window, 0));
    EXPECT_EQ(window.meterState.load(), MeterStateNotCapable);
    saveScreenshot(window, "device_8553_fw19");
}

TEST_F(DeviceDlg85xxTest, MeterCapabilityAloneLeavesMuteHidden) {
    SimulatedDevice& simulated = addDevice(L"sim-8553-meter", L"8553", 0x10);
    DeviceDlg85xx& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return window.item(k85xxMeter[0])->isVisible(); }));
    EXPECT_FALSE(window.item(k8StripAttenuation + 0)->isVisible());
    EXPECT_TRUE(sliderBesideMeter(window, 0));
}

class DeviceDlg8613ATest : public HttpApiWindowTest<DeviceDlg85xx> {};

TEST_F(DeviceDlg8613ATest, AsksForItsDeviceInformationWhateverItsFirmware) {
    // Firmware 1.9: an 8553 this old is not asked.
    HttpApiDevice& stage = http.addDevice("Stage 8613A", "hb8613a-1", "8613A", "1.9");
    for (int channel = 0; channel < k8StripCount; ++channel) {
        stage.setValue("_oem_custom_tree.mic_inputs.gain[" + std::to_string(channel) + "]",
                       std::to_string(30 + channel));
    }
    DeviceDlg85xx* window = openConnected("hb8613a-1");
    ASSERT_NE(window, nullptr);
    const auto gainText = [&](int k) {
        return qobject_cast<QLineEdit*>(window->item(k8StripGainText[k]))->text();
    };
    ASSERT_TRUE(processEventsUntil([&] { return gainText(7) == QStringLiteral("37 dB"); }));
    EXPECT_EQ(gainText(0), QStringLiteral("30 dB"));
    // The addresses come with the device information only.
    const std::wstring primary = L"PRI+CTRL IP Addr: 127.0.0.1:" + std::to_wstring(stage.port());
    ASSERT_TRUE(processEventsUntil(
        [&] { return window->bars().paneText(kPanePrimaryAddress) == primary; }));
    EXPECT_EQ(window->bars().paneText(kPaneManagementAddress), L"   MGMT IP Addr: 10.1.1.9");
    EXPECT_FALSE(window->item(k85xxMeter[0])->isVisible());
    saveScreenshot(*window, "device_8613a");

    window->OnCommand(k8StripGainUp + 7, ControlNotify::Clicked);
    ASSERT_TRUE(processEventsUntil([&] {
        const std::vector<std::string> writes = stage.writes();
        return !writes.empty() && writes.back() == "_oem_custom_tree.mic_inputs.gain[7]=38";
    }));
}

// The device comes back on another address and port while its window is open: Refresh reads
// where the window's requests go now, and the status bar shows it.
TEST_F(DeviceDlg8613ATest, RefreshShowsTheAddressTheDeviceCameBackOn) {
    HttpApiDevice& stage = http.addDevice("Stage 8613A", "hb8613a-1", "8613A");
    DeviceDlg85xx* window = openConnected("hb8613a-1");
    ASSERT_NE(window, nullptr);
    const auto primary = [&](const HttpApiDevice& at) {
        return L"PRI+CTRL IP Addr: " + fromUtf8(at.address()) + L":" + std::to_wstring(at.port());
    };
    ASSERT_TRUE(processEventsUntil(
        [&] { return window->bars().paneText(kPanePrimaryAddress) == primary(stage); }));

    const HttpApiDevice& moved =
        http.addDevice("Stage 8613A", "hb8613a-1", "8613A", "2.3", "10.1.1.9", "127.0.0.72");
    http.takeOff(stage);
    ASSERT_TRUE(processEventsUntil([&] { return http.listedAt("hb8613a-1", moved); }));
    ASSERT_TRUE(window->bars().trigger(kCmdRefresh));
    EXPECT_TRUE(processEventsUntil([&] {
        return window->bars().paneText(kPanePrimaryAddress) == primary(moved);
    })) << toUtf8(window->bars().paneText(kPanePrimaryAddress));
    saveScreenshot(*window, "device_8613a_moved");
}

}  // namespace
}  // namespace devicewindowtest
