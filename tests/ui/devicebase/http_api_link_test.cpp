// The window of an HTTP-API device (a stand-in 8613A, the discovery and the service as the
// program wires them, the page following the listings) reads its device whenever it answers: a
// device stopped a while (its version key answering 500, or answering) and one pulled and back on
// another address are read again once listed again, a pulled one's window shows its link down, and
// a request of the window's that is not served, at any step of its start or of a refresh, takes the
// link down only until the window's next read is answered.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "res/dialogs/device_window_bars.h"
#include "tests/ui/models/http_api_window_test_support.h"
#include "ui/controls/dialog_control.h"

namespace devicewindowtest {
namespace {

constexpr char kHost[] = "hb8613a-1";
constexpr char kName[] = "Stage 8613A";
constexpr char kGainKey[] = "_oem_custom_tree.mic_inputs.gain[0]";
constexpr int kGainSetting = 1;  // of the mic-pre list

class HttpApiLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.stack.started());
        ASSERT_TRUE(http.started());
    }

    // A plain device window (the example template) on the listed device.
    DeviceBaseDlg& open(HarbrookDevice& device) {
        return env.open<DeviceBaseDlg>(device, kExampleDeviceWindow);
    }

    static int linkOf(const DeviceBaseDlg& window) { return linkStateOf(*window.device); }

    // Whether the window shows its link down, or did since the page's `since`-th link notice.
    bool shownDown(const DeviceBaseDlg& window, std::size_t since) const {
        return linkShownDown(env.page, *window.device, since);
    }

    // Whether the window polls its device: its link comes up, and a change the device makes
    // after that reaches the window's device object.
    static bool readsItsDevice(DeviceBaseDlg& window, HttpApiDevice& device, int gain) {
        if (!processEventsUntil([&] { return linkOf(window) == LinkConnected; })) return false;
        device.setValue(kGainKey, std::to_string(gain));
        return processEventsUntil(
            [&] { return window.device->micPreLists[0]->getInt(kGainSetting) == gain; });
    }

    DeviceWindowStack env;
    HttpApiWindowStack http{env};
};

// The device's server stops (its records go quiet) and starts again where it was, announcing them,
// its version key answering 500 (a firmware without it) or answering: the window shows its link
// down once the device is listed unreachable, and reads the device again once it is listed
// reachable.
TEST_F(HttpApiLinkTest, AWindowReadsItsDeviceAgainAfterAStop) {
    struct Case {
        const char* name;
        const char* host;
        int versionStatus;  // 0: the key answers
    };
    for (const Case& c : {Case{"Stage A", "hb8613a-a", 500}, Case{"Stage B", "hb8613a-b", 0}}) {
        SCOPED_TRACE(c.versionStatus);
        HttpApiDevice& stage = http.addDevice(c.name, c.host, "8613A");
        stage.setKeyStatus(kVersionKey, c.versionStatus);
        HarbrookDevice* device = http.deviceFor(c.host);
        ASSERT_NE(device, nullptr);
        DeviceBaseDlg& window = open(*device);
        ASSERT_TRUE(readsItsDevice(window, stage, 31));

        const std::string address = stage.address();
        const std::uint16_t port = stage.port();
        const std::size_t since = env.page.linkStates.size();
        http.takeOff(stage);
        ASSERT_TRUE(processEventsUntil([&] { return shownDown(window, since); }))
            << "the link shows " << linkOf(window);
        HttpApiDevice& back = http.restart(address, port);
        back.setKeyStatus(kVersionKey, c.versionStatus);
        // The discovery's next re-probe lists it: they come 4 s, 8 s, 16 s ... apart while it
        // was away.
        ASSERT_TRUE(processEventsUntil([&] { return http.listedAt(c.host, back); }, 60000));
        EXPECT_TRUE(readsItsDevice(window, back, 44)) << "the link shows " << linkOf(window);
        env.closeAll();
    }
}

// The device is pulled (no goodbye) and comes back on another address: its window shows the
// link down while it is gone, then reads it where it is listed now and shows that address.
TEST_F(HttpApiLinkTest, AWindowReadsItsDeviceWhereItCameBackAfterAPull) {
    HttpApiDevice& stage = http.addDevice(kName, kHost, "8613A");
    HarbrookDevice* device = http.deviceFor(kHost);
    ASSERT_NE(device, nullptr);
    DeviceBaseDlg& window = open(*device);
    ASSERT_TRUE(readsItsDevice(window, stage, 31));

    const std::size_t since = env.page.linkStates.size();
    http.takeOff(stage);
    ASSERT_TRUE(processEventsUntil([&] { return shownDown(window, since); }))
        << "the link shows " << linkOf(window);
    EXPECT_EQ(window.bars().buttonImage(kToolLink), kImageLinkDisconnected);
    saveScreenshot(window, "http_api_link_down");
    HttpApiDevice& moved = http.addDevice(kName, kHost, "8613A", "2.3", "10.1.1.9", "127.0.0.74");
    ASSERT_TRUE(processEventsUntil([&] { return http.listedAt(kHost, moved); }));
    EXPECT_TRUE(readsItsDevice(window, moved, 44)) << "the link shows " << linkOf(window);
    EXPECT_EQ(window.primaryControlAddress(), L"127.0.0.74:" + std::to_wstring(moved.port()));
}

// A request of the window's that the service does not serve, at each step of the window's start
// and of the Refresh command's reads: the link goes down, and the window's next read, answered,
// brings it up and its poll back.
TEST_F(HttpApiLinkTest, ARequestNotServedAtAnyStepTakesTheLinkDownUntilTheDeviceAnswers) {
    struct Case {
        const char* step;
        int kind;
        bool byRefresh;
    };
    const Case cases[] = {
        {"version", GetVersionId, false},
        {"device information", GetDeviceInfoId, false},
        {"all settings", GetAllDeviceSettingsId, false},
        {"refresh: all settings", GetAllDeviceSettingsId, true},
        {"refresh: device information", GetDeviceInfoId, true},
    };
    HttpApiDevice& stage = http.addDevice(kName, kHost, "8613A");
    HarbrookDevice* device = http.deviceFor(kHost);
    ASSERT_NE(device, nullptr);
    int gain = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        if (!c.byRefresh) http.requests().failNext(c.kind);
        std::size_t since = env.page.linkStates.size();
        DeviceBaseDlg& window = open(*device);
        if (c.byRefresh) {
            ASSERT_TRUE(processEventsUntil([&] { return linkOf(window) == LinkConnected; }));
            since = env.page.linkStates.size();
            http.requests().failNext(c.kind);
            ASSERT_TRUE(window.bars().trigger(kCmdRefresh));
        }
        ASSERT_TRUE(processEventsUntil([&] { return shownDown(window, since); }))
            << "the link shows " << linkOf(window);
        EXPECT_TRUE(http.requests().failed());
        EXPECT_TRUE(readsItsDevice(window, stage, ++gain)) << "the link shows " << linkOf(window);
        env.closeAll();
    }
}

// A change made while the device is away, stopped or pulled: the change made before the window
// knew is shown undone with the link down, one made after is not made, and neither reaches the
// device when it is back, where it was or elsewhere.
TEST_F(HttpApiLinkTest, AChangeMadeWhileTheDeviceIsAwayIsShownUndoneAndNeverSentLater) {
    struct Case {
        const char* name;
        const char* host;
        const char* backAt;  // null: where it was
    };
    for (const Case& c :
         {Case{"Stage S", "hb8613a-s", nullptr}, Case{"Stage P", "hb8613a-p", "127.0.0.75"}}) {
        SCOPED_TRACE(c.name);
        HttpApiDevice& stage = http.addDevice(c.name, c.host, "8613A");
        HarbrookDevice* device = http.deviceFor(c.host);
        ASSERT_NE(device, nullptr);
        DeviceBaseDlg& window = open(*device);
        ASSERT_TRUE(readsItsDevice(window, stage, 31));
        HBSettingsList& gains = *device->micPreLists[0];
        DialogControl gain;
        gain.attach(&window, device, SettingsListType::MicPre, kGainSetting, ControlState::Enabled,
                    {-1, -1, 0});

        const std::string address = stage.address();
        const std::uint16_t port = stage.port();
        http.takeOff(stage);
        gain.storeInt(40);
        ASSERT_TRUE(processEventsUntil([&] {
            return linkOf(window) == LinkDisconnected && gains.getInt(kGainSetting) == 31;
        })) << "the link shows "
            << linkOf(window) << ", the gain " << gains.getInt(kGainSetting);
        gain.storeInt(41);
        EXPECT_EQ(gains.getInt(kGainSetting), 31);

        HttpApiDevice& back = c.backAt == nullptr ? http.restart(address, port)
                                                  : http.addDevice(c.name, c.host, "8613A", "2.3",
                                                                   "10.1.1.9", c.backAt);
        back.setValue(kGainKey, "31");
        ASSERT_TRUE(processEventsUntil([&] { return linkOf(window) == LinkConnected; }, 60000));
        EXPECT_TRUE(back.writes().empty());
        EXPECT_EQ(gains.getInt(kGainSetting), 31);
        env.closeAll();
    }
}

// A change made while a read of the device is under way that then fails (the device answers it
// past the read's bound): the window shows the change undone, the device never gets it, and once
// the window reads its device again it shows what the device has.
TEST_F(HttpApiLinkTest, AChangeMadeWhileAReadFailsIsShownUndoneAndNeverSent) {
    HttpApiDevice& stage = http.addDevice(kName, kHost, "8613A");
    HarbrookDevice* device = http.deviceFor(kHost);
    ASSERT_NE(device, nullptr);
    DeviceBaseDlg& window = open(*device);
    ASSERT_TRUE(readsItsDevice(window, stage, 31));
    HBSettingsList& gains = *device->micPreLists[0];
    DialogControl gain;
    gain.attach(&window, device, SettingsListType::MicPre, kGainSetting, ControlState::Enabled,
                {-1, -1, 0});

    // The poll's next read is taken and never answered: it fails at its bound (8 s).
    const std::size_t before = stage.requestCount();
    stage.loseRequests(1);
    ASSERT_TRUE(processEventsUntil([&] { return stage.requestCount() > before; }));
    gain.storeInt(40);
    ASSERT_TRUE(processEventsUntil(
        [&] { return linkOf(window) == LinkDisconnected && gains.getInt(kGainSetting) == 31; },
        30000))
        << "the link shows " << linkOf(window) << ", the gain " << gains.getInt(kGainSetting);

    ASSERT_TRUE(processEventsUntil([&] { return linkOf(window) == LinkConnected; }, 60000));
    EXPECT_TRUE(stage.writes().empty()) << stage.writes().front();
    EXPECT_EQ(std::to_string(gains.getInt(kGainSetting)), stage.value(kGainKey).value_or(""));
}

// The device pulled with its window open, and another unit of its kind (its own management
// address, version and gains: 50 dB against 20) up at its address and port before anything lists
// it: the window never shows the other unit's values, none of its settings is read in the device's
// name, and the device is not listed reachable there. Back as itself elsewhere, it is read again.
// Before, the window's asks took the other unit's answers for the device's: its gain shown, its
// settings read in the device's name.
TEST_F(HttpApiLinkTest, AnotherUnitAtAPulledDevicesAddressIsNeverShownAsTheDevice) {
    constexpr char kAddress[] = "127.0.0.90";
    HttpApiDevice& stage = http.addDevice(kName, kHost, "8613A", "2.3", "10.1.1.9", kAddress);
    HarbrookDevice* device = http.deviceFor(kHost);
    ASSERT_NE(device, nullptr);
    DeviceBaseDlg& window = open(*device);
    ASSERT_TRUE(readsItsDevice(window, stage, 20));

    const std::uint16_t port = stage.port();
    const std::size_t since = env.page.linkStates.size();
    http.takeOff(stage);
    ASSERT_TRUE(processEventsUntil([&] { return shownDown(window, since); }))
        << "the link shows " << linkOf(window);
    HttpApiDevice& other = http.serve(kAddress, port, "9.1", "10.1.1.77");
    ASSERT_TRUE(other.ok());
    std::vector<std::string> gainKeys;
    for (int channel = 0; channel < 8; ++channel) {
        gainKeys.push_back("_oem_custom_tree.mic_inputs.gain[" + std::to_string(channel) + "]");
        other.setValue(gainKeys.back(), "50");
    }
    const HBSettingsList& gains = *device->micPreLists[0];
    // Its relinks every 2 s, and the discovery's re-probes and lookups meanwhile. The device
    // stays listed where it was until the discovery learns that it is not there (its host did not
    // answer for the address within the querier's 10-s reconfirmation); once listed unreachable,
    // it stays so, watched 3 s more.
    bool listedUnreachable = false;
    bool shownOthers = false;
    std::optional<std::chrono::steady_clock::time_point> unlisted;
    processEventsUntil(
        [&] {
            const bool listed = http.listedAt(kHost, other);
            listedUnreachable = listedUnreachable || !listed;
            if (listedUnreachable && !unlisted) unlisted = std::chrono::steady_clock::now();
            shownOthers = shownOthers || gains.getInt(kGainSetting) == 50 ||
                          window.managementAddressText() == L"10.1.1.77" ||
                          (listedUnreachable && listed) || linkOf(window) == LinkConnected;
            return shownOthers || (unlisted && std::chrono::steady_clock::now() - *unlisted >
                                                   std::chrono::seconds(3));
        },
        16000);
    EXPECT_FALSE(shownOthers) << "the gain shows " << gains.getInt(kGainSetting) << ", the link "
                              << linkOf(window);
    EXPECT_TRUE(listedUnreachable);
    EXPECT_EQ(gains.getInt(kGainSetting), 20);
    EXPECT_EQ(other.readsOf(kVersionKey), 0u);
    for (const std::string& key : gainKeys)
        EXPECT_EQ(other.readsOf(key), 0u) << key;
    EXPECT_TRUE(other.writes().empty());

    HttpApiDevice& back = http.addDevice(kName, kHost, "8613A", "2.3", "10.1.1.9", "127.0.0.91");
    ASSERT_TRUE(processEventsUntil([&] { return http.listedAt(kHost, back); }));
    EXPECT_TRUE(readsItsDevice(window, back, 44)) << "the link shows " << linkOf(window);
}

}  // namespace
}  // namespace devicewindowtest
