// Loading one configuration into simulated devices through the stand-in ConMon service: the
// loading window subscribes each device, checks its protocol and firmware version, applies the
// file and sends it; devices that are offline, too old, without protocol support or silent are
// reported and skipped, never waited for without end; Escape ends a load at any step at once.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/device_config_file.h"
#include "models/model_factory.h"
#include "settings/current_device.h"
#include "tests/files/files_test_support.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "tests/ui/helperdialogs/worker_stack.h"
#include "ui/framework/message_texts.h"
#include "ui/helperdialogs/config_load_link.h"
#include "ui/helperdialogs/loading_config_dlg.h"

namespace {

using T = SettingsListType;
using Outcome = ConfigLoader::Outcome;

// The settings the test file changes from a 614's defaults.
struct FileSetting {
    T type;
    SettingsKey key;
    int id;
    int value;
};
const FileSetting kFileSettings[] = {
    {T::InputChannel, {-1, -1, 1}, 4, 255},  // ifb_attenuation "Full Mute"
    {T::System, {}, 39, 4},                  // slow_down "4 seconds"
    {T::Headphone, {}, 0, 3},                // route channel 1 "Off"
};

class ConfigLoadingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(stack.started()); }

    // Saves a file from a device of the model at the firmware, with kFileSettings applied
    // when the model is a 614.
    std::filesystem::path saveFile(const std::wstring& model, FirmwareVersion firmware) {
        DevicePtr source =
            createDeviceModel({L"Harbrook", L"source", L"source-default", model, L"", false, true});
        g_currentDevice = nullptr;
        onFirmwareVersion(*source, firmware.major, firmware.minor, firmware.build);
        if (model == L"614") {
            for (const FileSetting& s : kFileSettings)
                source->getSettingsList(s.type, s.key)->setInt(s.id, s.value);
        }
        std::filesystem::path path = folder / "config.xml";
        EXPECT_TRUE(DeviceConfigFile(path, source.get()).save());
        return path;
    }

    // Runs the loading window over the targets until it ends by itself.
    int load(const std::filesystem::path& path, const std::vector<DeviceIdentity>& targets) {
        DeviceConfigFile file;
        EXPECT_EQ(file.open(path), ConfigSuccess);
        LoadingConfigDlg window(link);
        window.configFile = &file;
        window.targetList = &targets;
        const int result = window.doModal();
        results = window.loader().results();
        return result;
    }

    static bool hasFileSettings(SimulatedDevice& device) {
        for (const FileSetting& s : kFileSettings) {
            if (device.model().getSettingsList(s.type, s.key)->getInt(s.id) != s.value)
                return false;
        }
        return true;
    }

    static DeviceIdentity offlineIdentity() {
        return {L"Harbrook", L"offline-614", L"offline-614", L"614", L"", false, true};
    }

    filestest::TempFolder folder;
    WorkerStack stack;
    ConMonLoadLink link{*stack.link, stack.api};
    RecordedBoxes boxes;
    std::vector<ConfigLoader::Result> results;
};

TEST_F(ConfigLoadingTest, ThreeDevicesAreUpdatedInOrderAndAnOfflineOneIsReported) {
    SimulatedDevice& first = stack.addDevice(L"stage-614", L"614");
    SimulatedDevice& second = stack.addDevice(L"booth-614", L"614");
    SimulatedDevice& third = stack.addDevice(L"desk-614", L"614");
    const auto path = saveFile(L"614", {2, 1, 0});

    EXPECT_EQ(
        load(path, {first.identity(), offlineIdentity(), second.identity(), third.identity()}),
        IDOK);

    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].deviceName, L"stage-614");
    EXPECT_EQ(results[0].outcome, Outcome::Updated);
    EXPECT_EQ(results[1].outcome, Outcome::NotReachable);
    EXPECT_EQ(results[2].outcome, Outcome::Updated);
    EXPECT_EQ(results[3].outcome, Outcome::Updated);
    EXPECT_TRUE(hasFileSettings(first));
    EXPECT_TRUE(hasFileSettings(second));
    EXPECT_TRUE(hasFileSettings(third));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextDeviceConnectionFailure);
    EXPECT_EQ(boxes.boxes[0].title, L"Warning (offline-614)");
    // Subscriptions made for the load are ended again.
    EXPECT_TRUE(processEventsUntil(
        [&] { return !stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "stage-614"); }));
}

TEST_F(ConfigLoadingTest, EqualFirmwareIsUpdatedOlderFirmwareIsSkipped) {
    SimulatedDevice& equal = stack.addDevice(L"equal-614", L"614", {2, 1, 0});
    SimulatedDevice& older = stack.addDevice(L"older-614", L"614", {2, 0, 0});
    const auto path = saveFile(L"614", {2, 1, 0});

    EXPECT_EQ(load(path, {older.identity(), equal.identity()}), IDOK);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Outcome::VersionTooOld);
    EXPECT_EQ(results[1].outcome, Outcome::Updated);
    EXPECT_FALSE(hasFileSettings(older));
    EXPECT_TRUE(hasFileSettings(equal));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextDeviceVersionsDifferent);
    EXPECT_EQ(boxes.boxes[0].title, kTitleWarning);
}

// A device without vendor protocol support, and one that never answers its version request:
// each ends with the connection warning instead of a window that waits for ever.
TEST_F(ConfigLoadingTest, NoProtocolSupportOrNoReplyEndsWithTheWarning) {
    SimulatedDevice& unsupported = stack.addDevice(L"old-638", L"638", {2, 0, 0});
    SimulatedDevice& silent = stack.addDevice(L"silent-638", L"638", {2, 1, 0});
    silent.scriptFault(SimulatedDevice::Fault::noReply(100));
    const auto path = saveFile(L"638", {2, 0, 0});

    EXPECT_EQ(load(path, {unsupported.identity(), silent.identity()}), IDOK);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Outcome::NotReachable);
    EXPECT_EQ(results[1].outcome, Outcome::NotReachable);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, L"Warning (old-638)");
    EXPECT_EQ(boxes.boxes[1].title, L"Warning (silent-638)");
}

// Escape while a device is being checked ends the load at once: the window closes with
// Cancel and the device's subscription is ended.
TEST_F(ConfigLoadingTest, EscapeEndsTheLoadAtAnyStep) {
    SimulatedDevice& device = stack.addDevice(L"slow-614", L"614");
    device.scriptFault(SimulatedDevice::Fault::noReply(100));
    const auto path = saveFile(L"614", {2, 1, 0});
    DeviceConfigFile file;
    ASSERT_EQ(file.open(path), ConfigSuccess);
    const std::vector<DeviceIdentity> targets = {device.identity()};
    LoadingConfigDlg window(link);
    window.configFile = &file;
    window.targetList = &targets;
    // Escape once the load has subscribed the device and awaits its replies.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "slow-614")) {
            timer.stop();
            QTest::keyClick(&window, Qt::Key_Escape);
        }
    });
    timer.start(5);
    EXPECT_EQ(window.doModal(), IDCANCEL);
    ASSERT_EQ(window.loader().results().size(), 1u);
    EXPECT_EQ(window.loader().results()[0].outcome, Outcome::Cancelled);
    // The unsubscription reaches the service a moment later.
    EXPECT_TRUE(processEventsUntil(
        [&] { return !stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "slow-614"); }));
}

// Escape while the service has not answered the device's subscription yet: the window closes
// at once instead of waiting for the subscription's time-out; the link ends the subscription's
// attempt on its own thread.
TEST_F(ConfigLoadingTest, EscapeWhileTheSubscriptionWaitsForTheServiceClosesAtOnce) {
    constexpr std::chrono::milliseconds kSubscribeTimeout{6000};
    ConMonAPI::Settings settings = WorkerStack::quickSettings();
    settings.subscribeTimeout = kSubscribeTimeout;
    WorkerStack slow(settings);
    ASSERT_TRUE(slow.started());
    SimulatedDevice& device = slow.addDevice(L"quiet-614", L"614");
    const auto path = saveFile(L"614", {2, 1, 0});
    DeviceConfigFile file;
    ASSERT_EQ(file.open(path), ConfigSuccess);
    const std::vector<DeviceIdentity> targets = {device.identity()};
    ConMonLoadLink slowLink(*slow.link, slow.api);
    auto window = std::make_unique<LoadingConfigDlg>(slowLink);
    window->configFile = &file;
    window->targetList = &targets;
    slow.service.setSilent(true);  // the subscription waits for its time-out
    const std::size_t subscribes = slow.service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    QElapsedTimer closing;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (slow.service.count(CONMON_IPC_OPCODE_SUBSCRIBE) == subscribes) return;
        timer.stop();
        closing.start();
        QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    timer.start(5);
    EXPECT_EQ(window->doModal(), IDCANCEL);
    ASSERT_EQ(window->loader().results().size(), 1u);
    EXPECT_EQ(window->loader().results()[0].outcome, Outcome::Cancelled);
    window.reset();
    const qint64 closed = closing.elapsed();
    std::printf("Escape to the window's end: %lld ms\n", static_cast<long long>(closed));
    EXPECT_LT(closed, kSubscribeTimeout.count() / 2);
}

// The worker is held (a long turn, or a pause another holds) when a device's turn comes: the
// window never waits for the look at the device's subscription, and the load goes on once the
// worker is free.
TEST_F(ConfigLoadingTest, AHeldWorkerNeverHoldsTheLoadingWindow) {
    SimulatedDevice& device = stack.addDevice(L"held-614", L"614");
    const auto path = saveFile(L"614", {2, 1, 0});
    const std::vector<DeviceIdentity> targets = {device.identity()};
    ASSERT_TRUE(stack.hold());
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QTimer::singleShot(3000, [this] { stack.held = false; });
    sinceTick.start();
    ticker.start(10);
    EXPECT_EQ(load(path, targets), IDOK);
    ticker.stop();
    std::printf("longest stop of the event loop: %lld ms\n", static_cast<long long>(longestGap));
    EXPECT_LT(longestGap, 1000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Outcome::Updated);
    EXPECT_TRUE(hasFileSettings(device));
}

// The worker is held for longer than the load looks at the device's subscription: the load
// gives the device up without touching the subscription its open window holds.
TEST_F(ConfigLoadingTest, ALoadDuringALongHoldLeavesTheWindowsSubscription) {
    SimulatedDevice& device = stack.addDevice(L"open-614", L"614");
    ASSERT_TRUE(stack.link->subscribeDevice(device.identity()));  // its window's
    const auto path = saveFile(L"614", {2, 1, 0});
    ASSERT_TRUE(stack.hold());
    EXPECT_EQ(load(path, {device.identity()}), IDOK);
    stack.held = false;

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Outcome::NotReachable);
    // Looked at after anything the load left queued has run.
    EXPECT_TRUE(stack.link->isDeviceSubscribed(device.identity()));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "open-614"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "open-614"));
}

// Mode 1: a device window has loaded a file into its device; the window sends it all and
// closes, leaving the device to its window.
TEST_F(ConfigLoadingTest, AWindowsDeviceIsSentItsSettings) {
    SimulatedDevice& simulated = stack.addDevice(L"window-614", L"614");
    ASSERT_TRUE(stack.link->subscribeDevice(simulated.identity()));
    DevicePtr device = createDeviceModel(simulated.identity());
    g_currentDevice = nullptr;
    device->protocolSupported = true;
    for (const FileSetting& s : kFileSettings)
        device->getSettingsList(s.type, s.key)->setInt(s.id, s.value);

    LoadingConfigDlg window(link);
    window.device = device.get();
    EXPECT_EQ(window.doModal(), IDOK);
    EXPECT_EQ(window.mode, LoadingConfigDlg::SendDevice);
    EXPECT_TRUE(hasFileSettings(simulated));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConfigLoadingTest, AStatusWindowShowsItsTextUntilItsCreatorClosesIt) {
    LoadingConfigDlg window(link);
    window.mode = LoadingConfigDlg::StatusOnly;
    window.status = L"Reading device settings";
    window.caption = L"Refresh";
    QTimer::singleShot(300, &window, [&window] {
        EXPECT_EQ(window.itemText(1524), L"Reading device settings");
        EXPECT_EQ(window.windowTitle().toStdWString(), L"Refresh");
        saveScreenshot(window, "loading_config_status");
        window.endDialog(IDOK);
    });
    EXPECT_EQ(window.doModal(), IDOK);
}

}  // namespace
