#include "ui/framework/window_messages.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/dialog.h"
#include "ui/framework/ui_thread.h"

namespace {

constexpr unsigned kTestMessage = WM_USER + 3;

// A modeless window that records the messages it handles.
class RecordingWindow : public Dialog {
public:
    RecordingWindow() : Dialog(kExampleDialog) {
        setMessageHandler(kTestMessage, [this](const WindowMessage& m) -> std::intptr_t {
            onUiThread = onUiThread && QThread::currentThread() == thread();
            values.push_back(m.wParam);
            texts.push_back(m.text);
            return m.lParam + 1;
        });
    }

    std::vector<std::uintptr_t> values;
    std::vector<std::wstring> texts;
    bool onUiThread = true;
};

class WindowMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        window = new RecordingWindow;
        ASSERT_TRUE(window->create());
        handle = window->handle();
    }
    void TearDown() override {
        if (window) window->destroyWindow();
        processPendingEvents();
    }

    QPointer<RecordingWindow> window;
    WindowHandle handle;
};

TEST_F(WindowMessagesTest, PostsFromAnotherThreadArriveInOrderOnTheUiThread) {
    constexpr int kCount = 200;
    std::thread sender([this] {
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(postMessage(handle, {kTestMessage, static_cast<std::uintptr_t>(i), 0,
                                             L"device " + std::to_wstring(i)}));
        }
    });
    sender.join();
    ASSERT_TRUE(processEventsUntil([&] { return window->values.size() == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(window->values[i], static_cast<std::uintptr_t>(i));
        EXPECT_EQ(window->texts[i], L"device " + std::to_wstring(i));
    }
    EXPECT_TRUE(window->onUiThread);
}

TEST_F(WindowMessagesTest, SendFromAnotherThreadWaitsForTheHandlersResult) {
    std::atomic<bool> done{false};
    std::intptr_t result = 0;
    std::size_t handledBeforeReturn = 0;
    RecordingWindow* recorder = window;
    std::thread sender([&] {
        result = sendMessage(handle, {kTestMessage, 5, 41, L"Desk"});
        handledBeforeReturn = recorder->values.size();  // the UI thread waits for `done`
        done = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handledBeforeReturn, 1u);
    EXPECT_TRUE(window->onUiThread);
}

TEST_F(WindowMessagesTest, SendOnTheUiThreadIsADirectCall) {
    EXPECT_EQ(sendMessage(handle, {kTestMessage, 1, 9, {}}), 10);
    EXPECT_EQ(window->values.size(), 1u);
}

TEST_F(WindowMessagesTest, MessageWithoutHandlerGivesZero) {
    EXPECT_EQ(sendMessage(handle, {WM_USER + 99, 1, 9, {}}), 0);
    EXPECT_TRUE(postMessage(handle, {WM_USER + 99, 1, 9, {}}));
    processPendingEvents();
    EXPECT_TRUE(window->values.empty());
}

TEST_F(WindowMessagesTest, MessagesToADestroyedWindowAreDropped) {
    // Posted before the window goes, handled after: dropped.
    EXPECT_TRUE(postMessage(handle, {kTestMessage, 1, 0, {}}));
    window->destroyWindow();
    EXPECT_FALSE(isWindow(handle));
    EXPECT_FALSE(postMessage(handle, {kTestMessage, 2, 0, {}}));
    EXPECT_EQ(sendMessage(handle, {kTestMessage, 3, 0, {}}), 0);
    std::intptr_t fromThread = -1;
    std::thread sender([&] { fromThread = sendMessage(handle, {kTestMessage, 4, 0, {}}); });
    sender.join();
    EXPECT_EQ(fromThread, 0);
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
}

TEST_F(WindowMessagesTest, WindowDestroyedWhileAnotherThreadPostsAndSends) {
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread sender([&] {
        for (std::uintptr_t i = 0; !stop; ++i) {
            if (!postMessage(handle, {kTestMessage, i, 0, {}})) ++refused;
            sendMessage(handle, {kTestMessage, i, 0, {}});
        }
    });
    ASSERT_TRUE(processEventsUntil([&] { return window->values.size() >= 20; }));
    window->destroyWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull() && refused > 0; }));
    stop = true;
    // The sender may be waiting in a send: keep serving until it has ended.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        sender.join();
        joined = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return joined.load(); }));
    joiner.join();
}

TEST_F(WindowMessagesTest, PollingUiThreadServesSendsSoNothingDeadlocks) {
    std::atomic<bool> done{false};
    std::thread sender([&] {
        sendMessage(handle, {kTestMessage, 7, 0, {}});
        done = true;
    });
    // The user-interface thread waits for the other thread without running its event loop, as
    // long as a loaded machine may take to run that thread.
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000) {
        serveSentMessages();
        std::this_thread::yield();
    }
    EXPECT_TRUE(done.load());
    sender.join();
    ASSERT_EQ(window->values.size(), 1u);
    EXPECT_EQ(window->values[0], 7u);
}

TEST_F(WindowMessagesTest, PostedWorkKeepsItsOrderWithPostedMessages) {
    std::vector<int> order;
    window->setMessageHandler(kTestMessage, [&](const WindowMessage& m) -> std::intptr_t {
        order.push_back(static_cast<int>(m.wParam));
        return 0;
    });
    std::thread sender([&] {
        postMessage(handle, {kTestMessage, 1, 0, {}});
        postToWindow(handle, [&](DialogCore&) { order.push_back(2); });
        postMessage(handle, {kTestMessage, 3, 0, {}});
        postToUi([&] { order.push_back(4); });
    });
    sender.join();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(UiThreadTest, KnowsTheUiThread) {
    EXPECT_TRUE(isUiThread());
    bool other = true;
    std::thread([&] { other = isUiThread(); }).join();
    EXPECT_FALSE(other);
}

}  // namespace
