// The hand-over to the user-interface thread across the application object's lifetime: each
// test makes its own application object, so this program has no main of its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/ui_thread.h"

namespace {

std::unique_ptr<QCoreApplication> makeApplication() {
    static int argc = 1;
    static char name[] = "ui_thread_lifetime_tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Waits, without an event loop, until `flag` is set; false when the bound ran out first.
bool waitFor(const std::atomic<bool>& flag) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag) {
        if (std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(UiThreadLifetimeTest, WorkQueuedWhenTheApplicationGoesIsDroppedAndSendsAreReleased) {
    auto app = makeApplication();
    std::atomic<bool> postedRan{false};
    std::atomic<bool> sendRan{false};
    std::atomic<bool> sending{false};
    std::atomic<bool> released{false};
    std::intptr_t result = -1;
    std::thread sender([&] {
        EXPECT_TRUE(postToUi([&] { postedRan = true; }));
        sending = true;
        result = sendToUi([&]() -> std::intptr_t {
            sendRan = true;
            return 1;
        });
        released = true;
    });
    const bool started = waitFor(sending);
    app.reset();  // the send may be waiting or not yet queued: either way it gets 0
    const bool ended = waitFor(released);
    if (!ended) std::abort();  // a sender left waiting: joining it would hang the test
    sender.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(postedRan);
    EXPECT_FALSE(sendRan);

    bool ranAfter = false;
    EXPECT_FALSE(postToUi([&] { ranAfter = true; }));
    std::thread([&] { EXPECT_EQ(sendToUi([] { return std::intptr_t{1}; }), 0); }).join();

    // A new application object takes the hand-over again.
    app = makeApplication();
    std::thread([&] { EXPECT_TRUE(postToUi([&] { ranAfter = true; })); }).join();
    EXPECT_TRUE(processEventsUntil([&] { return ranAfter; }));
}

}  // namespace
