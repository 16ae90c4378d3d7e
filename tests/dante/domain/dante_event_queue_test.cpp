/*
 * Checks that closures posted to the queue make its socket readable and run, in posting order, on
 * the thread that calls `process`. The tests poll the socket to see whether a wake-up is pending.
 */
#include "dante/domain/dante_event_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>
#include <vector>

namespace {

bool readable(int socket) {
    pollfd wait{socket, POLLIN, 0};
    return ::poll(&wait, 1, 1000) == 1;
}

TEST(DanteEventQueue, RunsEventsFromAnyThreadInOrderOnTheProcessingThread) {
    Dante::EventQueue queue;
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            queue.post([&ran, i] { ran.push_back(i); });
    });
    // Joining first means all three events are queued before the single `process` call, which
    // makes the expected order 0, 1, 2 certain.
    poster.join();
    ASSERT_TRUE(readable(queue.getSocket()));
    // An event posted while the queue runs waits for the next wake-up.
    queue.post([&] { queue.post([&] { ran.push_back(99); }); });
    queue.process();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(readable(queue.getSocket()));
    queue.process();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 99}));
}

TEST(DanteEventQueue, ProcessingNothingOnlyDrainsAndClearDropsEvents) {
    Dante::EventQueue queue;
    queue.process();  // nothing queued, nothing waiting
    bool ran = false;
    queue.post([&] { ran = true; });
    queue.clear();
    pollfd wait{queue.getSocket(), POLLIN, 0};
    // A time-out of 0 looks at the socket without waiting.
    EXPECT_EQ(::poll(&wait, 1, 0), 0);  // the wake-up was drained too
    queue.process();
    EXPECT_FALSE(ran);
}

}  // namespace
