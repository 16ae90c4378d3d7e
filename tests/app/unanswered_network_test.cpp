// The main window against a network that does not answer, through the dialog, its device list
// page and the device manager on the stand-in ConMon service: the window thread never waits
// for a subscription, Exit ends the dialog within its deadline whatever is left unanswered,
// and a window closes its device's entry whatever the device is called by then.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "comm/dante_api.h"
#include "dante/conmon/conmon_ipc.h"
#include "res/dialogs/main_dialog_template.h"
#include "ui/devicewindow/close_state.h"
#include "ui/framework/message_box.h"

namespace {

using namespace std::chrono_literals;

class UnansweredNetworkTest : public MainWindowFixture {
protected:
    void TearDown() override {
        user.reset();  // gives the box hook back before the fixture does
        MainWindowFixture::TearDown();
    }

    // The main window listing `rows` (changed by the test between refreshes), on services
    // whose link waits `replyTimeout` per send and `subscribeTimeout` for a subscription.
    void start(std::chrono::milliseconds replyTimeout = 7000ms,
               std::chrono::milliseconds subscribeTimeout = 4000ms) {
        DanteServices::Settings settings = testServices(network.service.port());
        settings.link.replyTimeout = replyTimeout;
        settings.link.subscribeTimeout = subscribeTimeout;
        services.emplace(settings);
        ASSERT_TRUE(services->start());
        open(appServices(&*services, &manager, [this] { return rows; }));
        dialog->deviceInfoPage().refreshDeviceList();
    }

    // Opens the window of the listed stage-611 and waits until its device's notifications
    // are on (the device answered the window's first conversation).
    HBBaseDlg* openStage611() {
        dialog->deviceInfoPage().openDevice(dialog->deviceInfoPage().fullList().at(0));
        HBBaseDlg* window = openedWindow(manager, L"stage-611");
        if (window == nullptr ||
            !waitUntil([&] { return window->device->notificationsEnabled.load() == 1; }, 20s))
            return nullptr;
        return window;
    }

    // Exit, then the time until the dialog has ended (none within `limit`).
    std::optional<std::chrono::milliseconds> exitTime(std::chrono::milliseconds limit = 6s) {
        QElapsedTimer exit;
        exit.start();
        EXPECT_TRUE(dialog->bars().trigger(kCmdAppExit));
        if (!waitUntil([&] { return !dialog->isVisible(); }, limit)) return std::nullopt;
        return std::chrono::milliseconds(exit.elapsed());
    }

    // Runs the main window as the program does, modally, with a user who answers no box before
    // kAwayFor: in its loop `before` runs, then File > Exit, then `afterExit`. The time from Exit
    // to the end of the run is `ended`.
    void runModally(const std::function<void()>& before,
                    const std::function<void()>& afterExit = {}) {
        user.emplace(dialog, kAwayFor);
        QTimer::singleShot(0, dialog, [&] {
            before();
            exited = Clock::now();
            EXPECT_TRUE(dialog->bars().trigger(kCmdAppExit));
            if (afterExit) afterExit();
        });
        dialog->doModal();
        ended = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exited);
        // Ended by its run: the fixture has nothing left to destroy.
        delete std::exchange(dialog, nullptr);
        std::printf("ended %lld ms after Exit\n", static_cast<long long>(ended.count()));
    }

    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAwayFor{10000};
    std::optional<LateUser> user;
    Clock::time_point exited;
    std::chrono::milliseconds ended{};

    SimulatedNetwork network{L"stage-611"};
    std::vector<BrowseDeviceInfo> rows{{"stage-611", "stage-611", 4, "Harbrook", "611"}};
    std::optional<DanteServices> services;
};

// A device renamed in the network while its window is open: it left the browse and came back
// under a new name with its old one as default name. Its window, made under the old name,
// closes: the entry, now under the new name, is released once the reply to turning its
// notifications off has timed out (the device answers nothing under its new name).
TEST_F(UnansweredNetworkTest, TheWindowOfARenamedDeviceReleasesItsEntryWhenItCloses) {
    start(1000ms);
    HBBaseDlg* window = openStage611();
    ASSERT_NE(window, nullptr);
    rows.clear();
    dialog->deviceInfoPage().refreshDeviceList();
    rows = {{"stage-611-b", "stage-611", 4, "Harbrook", "611"}};
    dialog->deviceInfoPage().refreshDeviceList();
    ASSERT_EQ(manager.findDialog(L"stage-611-b"), window->handle());

    window->requestClose(CloseStateRequested);
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 0; }, 20s))
        << "still held: " << manager.findEntry(L"stage-611-b").has_value();
}

// Exit with a request that waits in the worker's queue for a ConMon service that went away
// (the row's identify carries no device, so no release purges it): the dialog ends at the
// close deadline.
TEST_F(UnansweredNetworkTest, ExitEndsWhileARequestWaitsForAServiceThatWentAway) {
    start();
    network.service.shutDown();
    ASSERT_TRUE(waitUntil(
        [&] { return services->worker().serviceStatus() == DanteWorker::ServiceStatus::Lost; },
        20s));
    dialog->deviceInfoPage().identifyRow(0);
    ASSERT_FALSE(dialog->isIdle());

    const std::optional<std::chrono::milliseconds> ended = exitTime();
    ASSERT_TRUE(ended) << "the dialog did not end within 6 s of Exit";
    std::printf("ended %lld ms after Exit\n", static_cast<long long>(ended->count()));
    EXPECT_TRUE(services->api().requestQueue.empty());
}

// A device that stopped answering, its window open at Exit or closed just before: turning its
// notifications off never gets its reply (three sends of 7 s). The dialog ends at the close
// deadline, the device released, and the window thread never stopped meanwhile.
TEST_F(UnansweredNetworkTest, ExitWithASilentDevicesWindowEndsAtTheDeadline) {
    for (const bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore ? "window closed before Exit" : "window open at Exit");
        if (dialog != nullptr) {
            // The last round's device answers nothing: a device of that name that answers.
            dialog->destroyWindow();
            dialog = nullptr;
            QApplication::processEvents();
            services.reset();
            network.device.reset();
            SimulatedDevice::Config config;
            config.name = L"stage-611";
            config.model = L"611";
            network.device = std::make_unique<SimulatedDevice>(network.service, config);
        }
        start();
        HBBaseDlg* window = openStage611();
        ASSERT_NE(window, nullptr);
        network.device->scriptFault(SimulatedDevice::Fault::noReply(1000));
        EventLoopGaps gaps;
        if (closedBefore) {
            const WindowHandle handle = window->handle();
            window->requestClose(CloseStateRequested);
            ASSERT_TRUE(waitUntil([&] { return findWindow(handle) == nullptr; }));
            ASSERT_EQ(manager.deviceCount(), 1u);
        }
        const std::optional<std::chrono::milliseconds> ended = exitTime();
        ASSERT_TRUE(ended) << "the dialog did not end within 6 s of Exit";
        std::printf("ended %lld ms after Exit; the window thread's longest gap: %lld ms\n",
                    static_cast<long long>(ended->count()),
                    static_cast<long long>(gaps.longest().count()));
        EXPECT_EQ(manager.deviceCount(), 0u);
        EXPECT_LT(gaps.longest(), 500ms);
    }
}

// A double click on a listed device the ConMon service does not know (it left after the list
// was made), twice: the window thread runs on while one subscription waits for its result on
// the device manager's thread, and the failure is said once.
TEST_F(UnansweredNetworkTest, ADoubleClickOnAnUnknownDeviceNeverHoldsTheWindowThread) {
    rows.push_back({"ghost-611", "ghost-611", 4, "Harbrook", "611"});
    start();
    const DeviceIdentity ghost = dialog->deviceInfoPage().fullList().at(1);
    ASSERT_EQ(ghost.deviceName, L"ghost-611");
    const std::size_t subscribes = network.service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    EventLoopGaps gaps;
    dialog->deviceInfoPage().openDevice(ghost);
    dialog->deviceInfoPage().openDevice(ghost);
    ASSERT_TRUE(waitUntil([&] { return !boxes.empty(); }, 20s));
    QTest::qWait(200);  // a second answer would come with the first
    EXPECT_EQ(boxes,
              std::vector<std::wstring>{L"Device connection failure.\nIs the device offline?"});
    EXPECT_EQ(boxTitles.at(0), L"Warning (ghost-611)");
    EXPECT_EQ(network.service.count(CONMON_IPC_OPCODE_SUBSCRIBE) - subscribes, 1u);
    std::printf("the window thread's longest gap: %lld ms\n",
                static_cast<long long>(gaps.longest().count()));
    EXPECT_LT(gaps.longest(), 500ms);
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// Exit while a double click's subscription is under way on the device manager's thread: the
// answer that comes after the close request opens no window, and the dialog ends without
// waiting for its deadline.
TEST_F(UnansweredNetworkTest, AnOpenAnsweredAfterExitOpensNoWindow) {
    start();
    dialog->deviceInfoPage().openDevice(dialog->deviceInfoPage().fullList().at(0));
    QElapsedTimer exit;
    exit.start();
    ASSERT_TRUE(dialog->bars().trigger(kCmdAppExit));
    bool windowMade = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            windowMade = windowMade || manager.findDialog(L"stage-611");
            return !dialog->isVisible();
        },
        6s));
    EXPECT_FALSE(windowMade);
    EXPECT_EQ(manager.deviceCount(), 0u);
    std::printf("ended %lld ms after Exit\n", static_cast<long long>(exit.elapsed()));
}

// Exit right after a double click on a device the ConMon service does not know: the failure
// that comes after the close request opens no box (a box's loop would keep the program until
// somebody answers it), and the program ends by itself.
TEST_F(UnansweredNetworkTest, AnOpenThatFailsAfterExitOpensNoBox) {
    rows.push_back({"ghost-611", "ghost-611", 4, "Harbrook", "611"});
    // The failure comes well within the close deadline.
    start(7000ms, 1500ms);
    const std::size_t subscribes = network.service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    runModally([&] {
        dialog->deviceInfoPage().openDevice(dialog->deviceInfoPage().fullList().at(1));
        ASSERT_TRUE(waitUntil(
            [&] { return network.service.count(CONMON_IPC_OPCODE_SUBSCRIBE) > subscribes; }));
    });
    EXPECT_TRUE(user->opened.empty()) << "a box opened after Exit";
    EXPECT_EQ(user->lateAnswers, 0) << "the program waited for the user";
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// A device lost right after Exit: its window closes without the box it shows for a lost
// device (nobody may be there to answer it), and the program ends by itself.
TEST_F(UnansweredNetworkTest, ADeviceLostAfterExitOpensNoBox) {
    start();
    WindowHandle window;
    runModally(
        [&] {
            const HBBaseDlg* opened = openStage611();
            ASSERT_NE(opened, nullptr);
            window = opened->handle();
        },
        [&] {
            // Posted after the close request, as the receive path reports the lost device.
            HBBaseDlg::post(window,
                            [](HBBaseDlg& lost) { lost.requestClose(CloseStateConnectionLost); });
        });
    EXPECT_TRUE(user->boxes.empty()) << "a box opened after Exit";
    EXPECT_EQ(user->lateAnswers, 0) << "the program waited for the user";
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// A box still open when the close ends is dismissed with the dialog: its loop never keeps the
// program past the close.
TEST_F(UnansweredNetworkTest, ABoxOpenWhenTheCloseEndsDoesNotKeepTheProgram) {
    start();
    runModally([&] { ASSERT_NE(openStage611(), nullptr); },
               [&] {
                   QTimer::singleShot(0, dialog, [&] {
                       messageBox(dialog, L"late", L"late", MessageBoxIcon::Information);
                   });
               });
    EXPECT_EQ(user->boxes, std::vector<std::wstring>{L"late"});
    EXPECT_EQ(user->lateAnswers, 0) << "the program waited for the user";
    EXPECT_EQ(manager.deviceCount(), 0u);
}

}  // namespace
