/*
 * Tests the base dialog of the device windows through a recording subclass that notes what reaches
 * its hooks. Most tests follow one path: another thread pushes setting events or calls the
 * window's sink, a message is posted, and the hooks run once the test processes events on the
 * user-interface thread. Because of that, a test joins its threads first, then waits for an
 * expected count, and often processes what is left to catch extra deliveries. The remaining tests
 * call the window directly and check close requests, version comparison, texts and window
 * geometry.
 */
#include "ui/devicewindow/hb_base_dlg.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPointer>
#include <atomic>
#include <thread>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "tests/ui/devicewindow/recording_window.h"
#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/window_rect.h"

namespace {

using devicewindowtest::RecordingWindow;

// Gives each test a created window and the log it writes to. The window keeps a plain pointer to
// the log, so it has to be gone before the fixture is.
class HBBaseDlgTest : public testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        window = new RecordingWindow(&log);
        ASSERT_TRUE(window->create());
    }
    void TearDown() override {
        // A test may have destroyed the window itself; the QPointer is null once the object is
        // deleted, and there is then nothing left to do.
        if (window) window->destroyWindow();
        // Deletion is completed by event processing, so the pending events run here, while the log
        // still exists.
        processPendingEvents();
    }

    std::vector<std::string> log;
    QPointer<RecordingWindow> window;
};

// SetUp has already called create(), so these are the values after creation as well as after
// construction.
TEST_F(HBBaseDlgTest, ConstructionClearsTheFields) {
    EXPECT_EQ(window->device, nullptr);
    EXPECT_EQ(window->capabilitiesBox, nullptr);
    EXPECT_EQ(window->closeRequested.load(), 0);
    EXPECT_EQ(window->closeState.load(), CloseStateUser);
    EXPECT_EQ(window->meterState.load(), MeterStateNone);
    EXPECT_EQ(window->meterPacketCount.load(), 0);
    EXPECT_EQ(window->meterOn(), 0);
    EXPECT_FALSE(window->windowSink()->isMeterOn());
    EXPECT_EQ(window->settingEvents().size(), 0u);
    EXPECT_EQ(window->takeRefreshPending(), 0);
}

TEST_F(HBBaseDlgTest, QueuedEventsReachOnSettingChangedInOrderOnce) {
    window->pushSettingEvent({SettingsListType::MicPre, {-1, -1, 1}});
    window->pushSettingEvent({SettingsListType::MicPre, {-1, -1, 3}});
    EXPECT_TRUE(window->postSettingEventsWaiting());
    ASSERT_TRUE(processEventsUntil([&] { return window->events.size() == 2; }));
    // Reaching two events does not prove that no third follows. Running the remaining messages
    // would let a repeated delivery show up in the size check below.
    processPendingEvents();
    EXPECT_EQ(window->events[0], (SettingEvent{SettingsListType::MicPre, {-1, -1, 1}}));
    EXPECT_EQ(window->events[1], (SettingEvent{SettingsListType::MicPre, {-1, -1, 3}}));
    EXPECT_EQ(window->events.size(), 2u);
    EXPECT_EQ(window->settingEvents().size(), 0u);
}

// The key carries the proof: engine holds the thread number and channel the running index, so all
// 1000 events differ and none can be merged with another.
TEST_F(HBBaseDlgTest, ConcurrentPushesAreAllDeliveredInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEvents = 250;  // distinct events, together within the queue's capacity
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEvents; ++i) {
                window->pushSettingEvent({SettingsListType::InputChannel, {t, -1, i}});
                window->setRefreshPending();
                // Posts after the pushes 49, 99, 149, 199 and 249. The last one follows the
                // thread's final push, so no event is left queued without a message to announce
                // it.
                if (i % 50 == 49) window->postSettingEventsWaiting();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(processEventsUntil([&] { return window->events.size() == kThreads * kEvents; }));
    // Holds, per thread, the index expected next. Events of different threads may interleave
    // freely; a lost, repeated or swapped event within one thread breaks the match.
    std::vector<int> next(kThreads, 0);
    for (const SettingEvent& event : window->events) {
        ASSERT_EQ(event.key.channel, next[event.key.engine]);
        ++next[event.key.engine];
    }
    EXPECT_EQ(window->settingEvents().size(), 0u);
    // The 1000 calls to setRefreshPending leave one flag, not a count: the first take returns 1
    // and clears it, the second finds 0.
    EXPECT_EQ(window->takeRefreshPending(), 1);
    EXPECT_EQ(window->takeRefreshPending(), 0);
}

TEST_F(HBBaseDlgTest, SinkCallsFromAnotherThreadReachTheHooksOnTheUiThreadInOrder) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    std::thread receiver([&] {
        sink->pushSettingEvent({SettingsListType::System, {-1, -1, 1}});
        sink->onSettingChanged(SettingsListType::MicPre, {-1, -1, 2});
        sink->onSettingsRead();
        // Pushed after onSettingsRead, yet logged before "settings read", because the drain
        // started by the earlier message takes this event along.
        sink->pushSettingEvent({SettingsListType::Status, {-1, -1, 3}});
        sink->postSettingEventsWaiting();
    });
    // The user-interface thread is blocked here and processes no messages, so everything the
    // receiver sent is still waiting afterwards.
    receiver.join();
    EXPECT_TRUE(log.empty());  // nothing ran on the receiving thread
    ASSERT_TRUE(processEventsUntil([&] { return log.size() == 4; }));
    processPendingEvents();
    // The first WM_USER+10 (from onSettingChanged) drains every event queued by then.
    EXPECT_EQ(log, (std::vector<std::string>{"event 1", "event 2", "event 3", "settings read"}));
    EXPECT_EQ(window->events[1], (SettingEvent{SettingsListType::MicPre, {-1, -1, 2}}));
    EXPECT_FALSE(window->offUiThread);
    EXPECT_EQ(window->settingEvents().size(), 0u);
}

// A device that talks faster than the window drains: nobody drains while a receiving thread
// pushes, then the window runs once.
TEST_F(HBBaseDlgTest, AnUndrainedSinkMergesEqualEventsAndPostsOnce) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    std::thread receiver([&] {
        for (int i = 0; i < 10000; ++i) {
            sink->pushSettingEvent({SettingsListType::System, {}});
            sink->onSettingChanged(SettingsListType::MicPre, {-1, -1, i % 4});
            sink->postSettingEventsWaiting();
        }
    });
    receiver.join();
    // The System event is the same in each round and i % 4 gives four MicPre keys, so 10000 rounds
    // leave 1 + 4 = 5 distinct events.
    EXPECT_EQ(window->settingEvents().size(), 5u);
    ASSERT_TRUE(processEventsUntil([&] { return window->events.size() == 5; }));
    processPendingEvents();
    // Both onSettingChanged and postSettingEventsWaiting ask for a message in each round, but
    // while one is outstanding no further one is posted.
    EXPECT_EQ(window->settingMessages, 1);
    EXPECT_EQ(window->events.size(), 5u);
    EXPECT_EQ(window->events[0], (SettingEvent{SettingsListType::System, {}}));

    // Once drained, the next event is told again.
    sink->onSettingChanged(SettingsListType::MicPre, {-1, -1, 1});
    ASSERT_TRUE(processEventsUntil([&] { return window->events.size() == 6; }));
    EXPECT_EQ(window->settingMessages, 2);
}

// Every key is distinct, so merging cannot shrink the backlog. Past the capacity the single events
// are given up: the queue counts as one entry, no event reaches the hook, and the refresh flag is
// set instead.
TEST_F(HBBaseDlgTest, AnOverflowingBacklogBecomesOneRefreshOfEverything) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    std::thread receiver([&] {
        for (int i = 0; i < 3 * static_cast<int>(SettingEventQueue::kCapacity); ++i)
            sink->onSettingChanged(SettingsListType::InputChannel, {i, -1, i});
    });
    receiver.join();
    EXPECT_EQ(window->settingEvents().size(), 1u);
    // Waits for the queue to empty, not for an event count, since no event is going to arrive.
    ASSERT_TRUE(processEventsUntil([&] { return window->settingEvents().size() == 0; }));
    processPendingEvents();
    EXPECT_TRUE(window->events.empty());
    EXPECT_EQ(window->takeRefreshPending(), 1);
    EXPECT_EQ(window->settingMessages, 1);
}

// The sink is fetched before the flag changes, so it has to read the current value and not a copy
// taken at the start.
TEST_F(HBBaseDlgTest, SinkReadsTheMeterOnFlagOfItsWindow) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    window->setMeterOn(1);
    EXPECT_EQ(window->meterOn(), 1);
    EXPECT_TRUE(sink->isMeterOn());
    window->setMeterOn(0);
    EXPECT_FALSE(sink->isMeterOn());
}

TEST_F(HBBaseDlgTest, SinkHeldByAnotherThreadOutlivesItsWindow) {
    const std::shared_ptr<DeviceWindowSink> sink = window->windowSink();
    window->setMeterOn(1);
    window->destroyWindow();
    // The receiver starts after the window object is deleted, so each sink call below runs with no
    // window behind it.
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    bool meterOn = false;
    std::thread receiver([&] {
        sink->pushSettingEvent({SettingsListType::System, {}});
        sink->postSettingEventsWaiting();
        sink->onSettingChanged(SettingsListType::MicPre, {-1, -1, 0});
        sink->onSettingsRead();
        meterOn = sink->isMeterOn();
    });
    receiver.join();
    processPendingEvents();
    // The last value set stays readable through the sink after the window's end.
    EXPECT_TRUE(meterOn);
    EXPECT_TRUE(log.empty());
}

TEST_F(HBBaseDlgTest, PostedWorkRunsOnTheUiThreadInOrderAndIsDroppedWhenTheWindowIsGone) {
    std::vector<std::string> order;
    std::thread receiver([&] {
        window->post([&](HBBaseDlg&) { order.push_back("first"); });
        window->pushSettingEvent({SettingsListType::Status, {}});
        window->postSettingEventsWaiting();
        // Reports how many events the window had handled when this work ran. "after 1" shows that
        // posted work and setting messages keep their common order.
        window->post([&](HBBaseDlg& w) {
            order.push_back("after " +
                            std::to_string(static_cast<RecordingWindow&>(w).events.size()));
        });
    });
    receiver.join();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "after 1"}));

    const WindowHandle handle = window->handle();
    // Accepted because the window still exists, but it never runs: the window is destroyed before
    // events are processed again.
    EXPECT_TRUE(HBBaseDlg::post(handle, [&](HBBaseDlg&) { order.push_back("late"); }));
    window->destroyWindow();
    // Refused right after destroyWindow, before the wait below sees the object deleted.
    EXPECT_FALSE(HBBaseDlg::post(handle, [&](HBBaseDlg&) { order.push_back("gone"); }));
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(HBBaseDlgTest, RequestCloseSetsTheStateBeforeTheRequest) {
    std::thread other([&] { window->requestClose(CloseStateConnectionLost); });
    other.join();
    EXPECT_EQ(window->closeRequested.load(), 1);
    EXPECT_EQ(window->closeState.load(), CloseStateConnectionLost);
}

// The recording window's OnCancel logs and then destroys the window, so the test ends with a null
// pointer and TearDown skips its own call.
TEST_F(HBBaseDlgTest, ExitCommandRunsOnCancel) {
    EXPECT_TRUE(window->OnCommand(kCommandFileExit, ControlNotify::Clicked));
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
}

// The code packs major in the lowest byte, minor in the next and build in the upper 16 bits: 0x302
// is 2.3 build 0, and 0x10302 is 2.3 build 1. Major decides first, so 3.0.0 is above 0xFFFF0902,
// which is 2.9 with the highest build.
TEST_F(HBBaseDlgTest, CompareDeviceVersionReadsMajorMinorAndBuild) {
    EXPECT_EQ(window->compareDeviceVersion(0x302), 0);  // no device
    HarbrookDevice device(DeviceIdentity{L"mfr", L"Desk-1", L"desk", L"614", L"Console"});
    window->device = &device;
    struct Case {
        std::uint8_t major, minor;
        std::uint16_t build;
        std::uint32_t code;
        int expected;
    };
    const Case cases[] = {
        {2, 3, 0, 0x302, 0},      {2, 4, 0, 0x302, 1},    {2, 2, 0, 0x302, -1},
        {2, 3, 1, 0x302, 1},      {2, 3, 0, 0x10302, -1}, {2, 3, 0x102, 0x01020302, 0},
        {3, 0, 0, 0xFFFF0902, 1}, {10, 0, 0, 0x909, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        device.setFirmwareVersion(VersionInfo{{c.major, c.minor, c.build}, 0, L""});
        EXPECT_EQ(window->compareDeviceVersion(c.code), c.expected);
    }
    // The device is local to this test while the window lives until TearDown, so the pointer is
    // cleared before the device goes away.
    window->device = nullptr;
}

TEST_F(HBBaseDlgTest, MeterStateTextNamesStatesOneToFour) {
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"None"},   {1, L"Not Capable"}, {2, L"Disabled"}, {3, L"Enabled"},
        {4, L"Active"}, {5, L"None"},        {-1, L"None"},
    };
    for (const auto& [state, text] : cases) {
        SCOPED_TRACE(state);
        window->meterState = state;
        EXPECT_EQ(window->meterStateText(), text);
    }
}

TEST_F(HBBaseDlgTest, TextWidthMeasuresInTheWindowsFont) {
    EXPECT_EQ(window->textWidth(L""), 0);
    const int width = window->textWidth(L"Status ");
    EXPECT_GT(width, 0);
    // The trailing space counts, as horizontalAdvance includes it.
    EXPECT_EQ(width, QFontMetrics(window->font()).horizontalAdvance("Status "));
}

TEST_F(HBBaseDlgTest, WindowIsMovedAndSizedInWindowCoordinates) {
    window->show();
    window->scaleWindow(40, 30, 500, 300);
    // The rectangle holds edges, not sizes: 40 + 500 = 540 and 30 + 300 = 330. setWindowSize below
    // keeps the top left corner.
    EXPECT_EQ(windowRect(window), (WindowRect{40, 30, 540, 330}));
    window->setWindowSize(420, 260);
    EXPECT_EQ(windowRect(window), (WindowRect{40, 30, 460, 290}));
}

// Left and top margins come from the first child, the bottom margin from the lower edge of the
// last: 150 + 24 = 174 below the client area's top. All are measured from the window's own edge,
// so whatever lies above the client area counts.
TEST_F(HBBaseDlgTest, CaptureLayoutMeasuresTheMarginsAroundTwoChildren) {
    window->show();
    window->scaleWindow(100, 50, 400, 300);
    QWidget* first = window->item(kExampleSystemBox);
    QWidget* last = window->item(kExampleSystemCombo);
    first->setGeometry(12, 20, 200, 100);
    last->setGeometry(30, 150, 80, 24);
    const int top = window->captureLayout(first, last);
    const int clientTop = window->clientWidget()->mapTo(window, QPoint(0, 0)).y();
    EXPECT_EQ(top, clientTop + 20);
    EXPECT_EQ(window->topMargin, top);
    EXPECT_EQ(window->leftMargin, window->clientWidget()->mapTo(window, QPoint(0, 0)).x() + 12);
    EXPECT_EQ(window->bottomMargin, 300 - (clientTop + 174));
    EXPECT_EQ(window->layoutRect, (WindowRect{100, 50, 500, 350}));
    EXPECT_EQ(window->layoutWidth, 400);
    EXPECT_EQ(window->layoutHeight, 300);
}

TEST_F(HBBaseDlgTest, WindowFittedFromCapturedMarginsGrowsAsMuchAsTheChildGrew) {
    window->show();
    window->scaleWindow(100, 50, 400, 300);
    QWidget* box = window->item(kExampleSystemBox);
    box->setGeometry(10, 10, 200, 100);
    const int top = window->captureLayout(box, box);
    box->resize(200, 140);
    // With one box as first and last child, the margins add up to 300 - 100 = 200 wherever the
    // client area begins; the grown box adds 140, which gives 340.
    window->setWindowSize(window->width(), top + window->bottomMargin + box->height());
    EXPECT_EQ(window->height(), 340);
}

TEST_F(HBBaseDlgTest, CapabilityBoxIsStoredAndCleared) {
    Dialog box(kExampleDialog);
    window->setCapabilitiesBox(&box);
    EXPECT_EQ(window->capabilitiesBox, &box);
    // The box is a local that ends before the window does, so the stored pointer is reset while
    // the box still exists.
    window->setCapabilitiesBox(nullptr);
    EXPECT_EQ(window->capabilitiesBox, nullptr);
}

}  // namespace
