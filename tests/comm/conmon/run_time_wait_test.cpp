// A wait timed on the worker loop's run time, judged on another thread while the loop's owner
// deletes the loop (the worker's stop): it reads a share of the run time that outlives the loop,
// and ends at once, since nothing the loop would bring can come any more.
#include "comm/conmon/run_time_wait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(RunTimeWaitTest, AWaitJudgedAfterTheLoopIsGoneEndsAtOnce) {
    aud_event_loop* loop = nullptr;
    ASSERT_EQ(aud_event_loop_new(&loop), AUD_SUCCESS);
    const RunTimeWait wait(RunClock(loop), 10s, kHeldWorkerLimit);
    EXPECT_FALSE(wait.expired());
    EXPECT_GT(wait.left(), 9s);

    ASSERT_EQ(aud_event_loop_delete(loop), AUD_SUCCESS);
    EXPECT_TRUE(wait.expired());
    EXPECT_EQ(wait.left(), 0ms);
}

}  // namespace
