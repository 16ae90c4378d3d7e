// The device window against simulated devices through the stand-in ConMon service: the first
// exchange and the link state, a device without the protocol, a device that goes silent and
// returns, a device that refuses one step of the start, and the close protocol (a request in
// flight, a device still in use, a lost connection, notifications switched off on the way out).

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "res/dialogs/device_window_bars.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "ui/framework/message_texts.h"

namespace devicewindowtest {
namespace {

std::vector<int> receivedIds(const SimulatedDevice& device) {
    std::vector<int> ids;
    for (const HBMsgPacket& packet : device.received()) {
        ids.push_back(packet.messageId());
    }
    return ids;
}

class DeviceBaseDlgTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceBaseDlg& openWindow(SimulatedDevice& simulated) { return env.openPlain(simulated); }
    static bool connected(const DeviceBaseDlg& window) { return linkUp(window); }

    DeviceWindowStack env;
};

TEST_F(DeviceBaseDlgTest, FirstExchangeGoesVersionInformationSettingsEventsThenConnects) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    EXPECT_EQ(linkStateOf(*window.device), LinkConnecting);
    EXPECT_EQ(window.bars().buttonImage(kToolLink), kImageLinkConnecting);
    EXPECT_FALSE(window.bars().isCommandEnabled(kCmdRefresh));

    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    // The 611 asks for device-information item 5 after the version.
    EXPECT_EQ(receivedIds(simulated), (std::vector<int>{GetVersionId, GetDeviceInfoId,
                                                        GetAllDeviceSettingsId, EnableEventsId}));
    EXPECT_EQ(simulated.received().back().at(2), 1);  // events on, no keep-alive version 2
    EXPECT_EQ(window.device->notificationsEnabled.load(), 1);
    processPendingEvents();
    EXPECT_EQ(window.bars().buttonImage(kToolLink), kImageLinkConnected);
    EXPECT_EQ(window.bars().toolTip(kToolLink), L"Connected");
    for (const int command : {kCmdRefresh, kCmdVersionInfo, kCmdFactoryDefaults}) {
        EXPECT_TRUE(window.bars().isCommandEnabled(command)) << command;
    }
    // The page heard the link state (lParam 0) and the device state (lParam 3), which is 3
    // for a connected device without the venue-view meter.
    const auto& notices = env.page.statusNotices;
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices.back().value, 3);
    EXPECT_EQ(window.device->localList->getInt(3), 3);
}

TEST_F(DeviceBaseDlgTest, DeviceBelowTheProtocolMinimumIsSentNothingAndKeepsItsMenuGreyed) {
    // The 618 needs manufacturer version 1.0; this one reports 0.9.
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-618", L"618", {0, 9, 0});
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil(
        [&] { return !window.exchangeState().has(ExchangeItem::ManufacturerInfo); }));
    processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(simulated.received().empty());
    for (const int command : {kCmdRefresh, kCmdVersionInfo, kCmdFactoryDefaults}) {
        EXPECT_FALSE(window.bars().isCommandEnabled(command)) << command;
    }
    EXPECT_EQ(linkStateOf(*window.device), LinkConnecting);
}

TEST_F(DeviceBaseDlgTest, SilentDeviceDisconnectsAndAReturnedOneReconnectsOnRefresh) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    simulated.scriptFault(SimulatedDevice::Fault::noReply(3));  // the version query, 3 times
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return simulated.receivedCount(GetVersionId) == 3; }));
    ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(*window.device) == 0; }));
    processPendingEvents();
    EXPECT_EQ(window.bars().buttonImage(kToolLink), kImageLinkDisconnected);
    EXPECT_EQ(simulated.receivedCount(GetAllDeviceSettingsId), 0u);

    // The device answers again: the user's refresh reads it and turns its events on.
    ASSERT_TRUE(window.bars().trigger(kCmdRefresh));
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    EXPECT_EQ(window.device->notificationsEnabled.load(), 1);
}

// The device refuses the request of one step of the window's start: the link goes down, and the
// window asks again until the device answers, then links with the device's events on.
TEST_F(DeviceBaseDlgTest, AStepOfTheStartRefusedIsAskedAgainUntilTheLinkIsUp) {
    const int steps[] = {GetVersionId, GetDeviceInfoId, GetAllDeviceSettingsId, EnableEventsId};
    for (std::size_t refused = 0; refused < std::size(steps); ++refused) {
        SCOPED_TRACE(steps[refused]);
        SimulatedDevice& simulated =
            env.stack.addDevice(L"sim-611-" + std::to_wstring(refused), L"611");
        // The replies before the refused step are held until the next fault is set: the window
        // asks for the next step only once it has the reply.
        const auto faultOf = [&](std::size_t step) {
            return step == refused ? SimulatedDevice::Fault::errorCode(3)
                                   : SimulatedDevice::Fault::late();
        };
        simulated.scriptFault(faultOf(0));
        const std::size_t since = env.page.linkStates.size();
        DeviceBaseDlg& window = openWindow(simulated);
        for (std::size_t step = 1; step <= refused; ++step) {
            ASSERT_TRUE(processEventsUntil([&] { return simulated.lateReplies() == 1; }));
            simulated.scriptFault(faultOf(step));
            simulated.releaseLateReplies();
        }
        ASSERT_TRUE(
            processEventsUntil([&] { return linkShownDown(env.page, *window.device, since); }));
        ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
        EXPECT_EQ(window.device->notificationsEnabled.load(), 1);
        EXPECT_EQ(simulated.receivedCount(steps[refused]), 2u);
    }
}

TEST_F(DeviceBaseDlgTest, ErrorReplyWhileNotificationsAreOnChangesNothing) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    simulated.scriptFault(SimulatedDevice::Fault::errorCode(3));
    window.refreshDevice();
    ASSERT_TRUE(
        processEventsUntil([&] { return simulated.receivedCount(GetAllDeviceSettingsId) == 2; }));
    processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(connected(window));
}

TEST_F(DeviceBaseDlgTest, CloseWithARequestInFlightEndsTheWindowAndTheLateReplyFindsNoWindow) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    simulated.scriptFault(SimulatedDevice::Fault::late());
    window.refreshDevice();
    window.requestDeviceInfo(5);  // queued behind the refresh
    ASSERT_TRUE(
        processEventsUntil([&] { return simulated.receivedCount(GetAllDeviceSettingsId) == 2; }));
    QPointer<DeviceBaseDlg> watched(&window);
    window.requestClose(CloseStateRequested);
    ASSERT_TRUE(processEventsUntil([&] { return watched == nullptr; }));
    // Closed with state 1; the queued request went with the window; notifications were
    // switched off (EnableEventsId 0) and answered before the page let the device go.
    ASSERT_EQ(env.page.closed.size(), 1u);
    EXPECT_EQ(env.page.closed[0].value, CloseStateRequested);
    EXPECT_EQ(env.devices[0]->notificationsEnabled.load(), 0);
    simulated.releaseLateReplies();
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(simulated.receivedCount(GetDeviceInfoId), 1u);  // only the first exchange's
    const std::vector<HBMsgPacket> received = simulated.received();
    EXPECT_EQ(received.back().messageId(), EnableEventsId);
    EXPECT_EQ(received.back().at(2), 0);
}

TEST_F(DeviceBaseDlgTest, WindowOfADeviceStillInUseOnlyHidesAndClosesLaterForGood) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    window.device->referenceCount = 2;  // a venue view uses the device too
    window.OnCancel();
    ASSERT_EQ(env.page.closed.size(), 1u);
    EXPECT_EQ(env.page.closed[0].value, CloseStateInUse);
    EXPECT_FALSE(window.isDestroyed());
    EXPECT_EQ(window.closeState.load(), CloseStateUser);

    window.device->referenceCount = 1;
    QPointer<DeviceBaseDlg> watched(&window);
    window.OnCancel();
    ASSERT_EQ(env.page.closed.size(), 2u);
    EXPECT_EQ(env.page.closed[1].value, CloseStateUser);
    EXPECT_TRUE(processEventsUntil([&] { return watched == nullptr; }));
}

TEST_F(DeviceBaseDlgTest, LostConnectionWarnsWhileVisibleAndReportsState2) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return connected(window); }));
    RecordedBoxes boxes;
    QPointer<DeviceBaseDlg> watched(&window);
    window.requestClose(CloseStateConnectionLost);
    ASSERT_TRUE(processEventsUntil([&] { return watched == nullptr; }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextDeviceConnectionFailure);
    EXPECT_EQ(boxes.boxes[0].title, L"Warning (sim-611)");
    ASSERT_EQ(env.page.closed.size(), 1u);
    EXPECT_EQ(env.page.closed[0].value, CloseStateConnectionLost);
    EXPECT_EQ(env.devices[0]->notificationsEnabled.load(), 0);
    EXPECT_EQ(linkStateOf(*env.devices[0]), LinkDisconnected);
}

TEST_F(DeviceBaseDlgTest, EnterKeepsTheWindowOpen) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-611", L"611");
    DeviceBaseDlg& window = openWindow(simulated);
    QTest::keyClick(&window, Qt::Key_Return);
    processPendingEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(env.page.closed.empty());
}

TEST(StepTicksTest, StepsFollowTheMeasuredTickLength) {
    EXPECT_EQ(stepTicks(200, 40), 5);
    EXPECT_EQ(stepTicks(200, 50), 4);    // a slow timer: the 200-ms step every 4 ticks
    EXPECT_EQ(stepTicks(2000, 50), 40);  // and the loading window stays 40 ticks
    EXPECT_EQ(stepTicks(4000, 0), 4000);
    EXPECT_EQ(stepTicks(200, 500), 1);
}

TEST_F(DeviceBaseDlgTest, TwoWindowsInARowTakeConsecutiveTimerIds) {
    setNextWindowTimerId(100);
    SimulatedDevice& a = env.stack.addDevice(L"sim-a", L"611");
    SimulatedDevice& b = env.stack.addDevice(L"sim-b", L"611");
    EXPECT_EQ(openWindow(a).timerId(), 101u);
    EXPECT_EQ(openWindow(b).timerId(), 102u);
}

}  // namespace
}  // namespace devicewindowtest
