#include "ui/framework/ui_thread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "tests/ui/framework/gui_test_support.h"

namespace {

// What ran on the user-interface thread: (thread, step) in the order it ran.
using Trace = std::vector<std::pair<int, int>>;

// Each of two threads posts steps and, every fourth step, sends one instead; the event loop
// runs them all, each thread's in the order it handed them over.
TEST(UiThreadTest, PostsAndSendsFromTwoThreadsKeepEachThreadsOrder) {
    constexpr int kSteps = 400;
    Trace trace;
    std::atomic<int> finished{0};
    auto handOver = [&](int thread) {
        for (int step = 0; step < kSteps; ++step) {
            if (step % 4 == 3) {
                const std::intptr_t result = sendToUi([&trace, thread, step]() -> std::intptr_t {
                    trace.emplace_back(thread, step);
                    return step;
                });
                EXPECT_EQ(result, step);
            } else {
                EXPECT_TRUE(postToUi([&trace, thread, step] { trace.emplace_back(thread, step); }));
            }
        }
        ++finished;
    };
    std::thread first(handOver, 0);
    std::thread second(handOver, 1);
    const bool ran = processEventsUntil(
        [&] { return finished == 2 && trace.size() == 2 * static_cast<std::size_t>(kSteps); });
    // A thread may still wait in a send that nobody serves: joining it would hang.
    if (!ran) std::abort();
    first.join();
    second.join();
    int next[2] = {0, 0};
    for (const auto& [thread, step] : trace) {
        ASSERT_EQ(step, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

// A user-interface thread that polls for a sender serves only the send: the work posted before
// it waits for the event loop and then runs, in its order, with nothing lost.
TEST(UiThreadTest, APollingLoopServesTheSendAndLeavesThePostsInOrder) {
    std::vector<int> order;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        postToUi([&] { order.push_back(1); });
        postToUi([&] { order.push_back(2); });
        sendToUi([&]() -> std::intptr_t {
            order.push_back(3);
            return 0;
        });
        postToUi([&] { order.push_back(4); });
        sent = true;
    });
    QElapsedTimer polling;
    polling.start();
    while (order.empty() && polling.elapsed() < 20000) {
        serveSentMessages();
        std::this_thread::yield();
    }
    EXPECT_EQ(order, (std::vector<int>{3}));
    ASSERT_TRUE(processEventsUntil([&] { return sent && order.size() == 4; }));
    sender.join();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4}));
}

}  // namespace
