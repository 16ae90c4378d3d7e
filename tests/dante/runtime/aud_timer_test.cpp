/*
 * Tests when timers fire, in what order, and what callbacks may do to timers while a processing
 * pass is running. The fixture takes the timer list from an event loop but never runs the loop;
 * tests call process() with a chosen time, so nothing waits and results do not depend on the
 * clock. Each timer carries a Named object as its context, through which the static callbacks add
 * its name to the fired list. Timers made by aud_timer_new_oneshot vanish after firing, while
 * those from aud_timer_new can be started again and are deleted by the tests.
 */
#include "dante/runtime/aud_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dante/runtime/aud_event_loop.h"

namespace {

// Timers are processed with made-up times ("now"), far from the real clock.
class AudTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(aud_event_loop_new(&loop), AUD_SUCCESS);
        timers = aud_event_loop_get_timers(loop);
    }
    // Deleting the loop is the whole clean-up; the timer list taken from it is not deleted
    // separately and must not be used afterwards.
    void TearDown() override { aud_event_loop_delete(loop); }

    // Runs one processing pass as if the time were the given one. Successive calls in a test use
    // times that never go backwards.
    void process(int32_t seconds, int32_t micros = 0) {
        const aud_timeval now{seconds, micros};
        ASSERT_EQ(aud_timer_process(timers, &now), AUD_SUCCESS);
    }

    // Fired timers are named by their context.
    struct Named {
        // Gives the static callbacks a way back to the fixture and its fired list.
        AudTimerTest* test;
        std::string name;
        aud_timer* timer = nullptr;
        aud_timer* victim = nullptr;  // deleted by the callback
        aud_timeval restart{0, 0};    // used by restarting callbacks
    };

    static void record(int cause, aud_timer* timer) {
        auto* named = static_cast<Named*>(aud_timer_get_context(timer));
        EXPECT_EQ(cause, AUD_CAUSE_FIRED);
        named->test->fired.push_back(named->name);
    }
    // The victim is looked up when the callback runs, so a test can fill it in after creating the
    // timer that deletes it.
    static void deletes_victim(int cause, aud_timer* timer) {
        record(cause, timer);
        auto* named = static_cast<Named*>(aud_timer_get_context(timer));
        EXPECT_EQ(aud_timer_delete(named->victim), AUD_SUCCESS);
    }
    // Starts the timer from within its own callback, as a one-shot with no delay. The restart time
    // is the same on each run, so the timer is pending again after every firing.
    static void restarts_at(int cause, aud_timer* timer) {
        record(cause, timer);
        auto* named = static_cast<Named*>(aud_timer_get_context(timer));
        EXPECT_EQ(aud_timer_start(timer, &named->restart, nullptr), AUD_SUCCESS);
    }
    static void starts_victim(int cause, aud_timer* timer) {
        record(cause, timer);
        auto* named = static_cast<Named*>(aud_timer_get_context(timer));
        EXPECT_EQ(aud_timer_start(named->victim, &named->restart, nullptr), AUD_SUCCESS);
    }

    // The Named object is passed by address as the context, so it has to outlive the timer's last
    // firing. The returned handle is valid until the timer fires, because a one-shot made this way
    // is then gone.
    aud_timer* oneshot(Named& named, aud_timeval at, aud_timer_callback callback = record) {
        named.test = this;
        EXPECT_EQ(aud_timer_new_oneshot(loop, callback, &at, nullptr, &named, &named.timer),
                  AUD_SUCCESS);
        return named.timer;
    }

    aud_event_loop* loop = nullptr;
    aud_timer_list* timers = nullptr;
    std::vector<std::string> fired;
};

TEST_F(AudTimerTest, EqualExpiriesFireInStartOrder) {
    Named b{this, "b"};
    Named a{this, "a"};
    Named c{this, "c"};
    // The start order c, b, a separates the two rules: c starts first but expires 5 microseconds
    // later and so fires last, while b and a share an expiry and keep their start order.
    oneshot(c, {100, 5});
    oneshot(b, {100, 0});
    oneshot(a, {100, 0});
    process(99);
    EXPECT_TRUE(fired.empty());
    process(100, 5);
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "a", "c"}));
    process(200);
    EXPECT_EQ(fired.size(), 3u);  // one-shot timers fire once and are gone
}

TEST_F(AudTimerTest, LateRecurringTimerFiresOnceAndCountsFromProcessing) {
    Named r{this, "r"};
    const aud_timeval first{100, 0};
    const aud_timeval interval{1, 0};
    ASSERT_EQ(aud_timer_new_recurring(loop, record, &first, &interval, &r, &r.timer), AUD_SUCCESS);
    // Due at 100 and processed at 103.5, the timer has missed several one-second intervals but
    // fires once. Its next expiry is counted from the processing time: 103.5 + 1 = 104.5.
    process(103, 500000);
    EXPECT_EQ(fired.size(), 1u);
    const aud_timeval* expiry = aud_timer_get_expiry(r.timer);
    ASSERT_NE(expiry, nullptr);
    EXPECT_EQ(expiry->tv_sec, 104);
    EXPECT_EQ(expiry->tv_usec, 500000);
    process(104, 500000);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(aud_timer_delete(r.timer), AUD_SUCCESS);
}

TEST_F(AudTimerTest, ExpiryIsTimePlusDelayNormalised) {
    Named t{this, "t"};
    t.test = this;
    // The seconds give 100 + 2 = 102 and the microseconds 2200000, of which two whole seconds
    // carry over: 104 seconds and 200000 microseconds.
    const aud_timeval at{100, 1500000};
    const aud_timeval delay{2, 700000};
    ASSERT_EQ(aud_timer_new_oneshot(loop, record, &at, &delay, &t, &t.timer), AUD_SUCCESS);
    const aud_timeval* expiry = aud_timer_get_expiry(t.timer);
    ASSERT_NE(expiry, nullptr);
    EXPECT_EQ(expiry->tv_sec, 104);
    EXPECT_EQ(expiry->tv_usec, 200000);
}

TEST_F(AudTimerTest, ArgumentErrors) {
    Named t{this, "t"};
    aud_timer* timer = nullptr;
    const aud_timeval zero{0, 0};
    const aud_timeval negative{-1, 0};
    // A one-shot needs a time or a delay; with both missing there is nothing to compute an expiry
    // from.
    EXPECT_EQ(aud_timer_new_oneshot(loop, record, nullptr, nullptr, &t, &timer),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_timer_new_recurring(loop, record, nullptr, &zero, &t, &timer),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_timer_new(nullptr, record, &t, &timer), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_timer_new(loop, nullptr, &t, &timer), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_timer_start(nullptr, &zero, nullptr), AUD_ERR_INVALIDPARAMETER);

    oneshot(t, {1000, 0});  // later than every processing below
    // Timers from aud_timer_new_oneshot cannot be cancelled and do not report themselves as
    // running, even while pending. Those calls are for timers made by aud_timer_new.
    EXPECT_EQ(aud_timer_cancel(t.timer), AUD_ERR_INVALIDPARAMETER);
    EXPECT_FALSE(aud_timer_is_running(t.timer));

    // A refused interval changes nothing: the running timer keeps its own.
    Named r{this, "r"};
    ASSERT_EQ(aud_timer_new(loop, record, &r, &r.timer), AUD_SUCCESS);
    const aud_timeval first{200, 0};
    const aud_timeval second{2, 0};
    ASSERT_EQ(aud_timer_start_recurring(r.timer, &first, &second), AUD_SUCCESS);
    EXPECT_EQ(aud_timer_start_recurring(r.timer, &first, &negative), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_timer_start_recurring(r.timer, &first, &zero), AUD_ERR_INVALIDPARAMETER);
    // With the two-second interval still in force the timer fires at 200 and 202 but not at 201,
    // which gives exactly two entries.
    process(200);
    process(201);
    process(202);
    EXPECT_EQ(fired, (std::vector<std::string>{"r", "r"}));
    // The context is a local variable, so the timer is deleted before it goes out of scope.
    aud_timer_delete(r.timer);
}

TEST_F(AudTimerTest, ReusableTimerStartsStopsAndRestarts) {
    Named t{this, "t"};
    ASSERT_EQ(aud_timer_new(loop, record, &t, &t.timer), AUD_SUCCESS);
    EXPECT_FALSE(aud_timer_is_running(t.timer));
    EXPECT_EQ(aud_timer_get_expiry(t.timer), nullptr);
    const aud_timeval at{100, 0};
    ASSERT_EQ(aud_timer_start(t.timer, &at, nullptr), AUD_SUCCESS);
    EXPECT_TRUE(aud_timer_is_running(t.timer));
    EXPECT_EQ(aud_timer_cancel(t.timer), AUD_SUCCESS);
    // Cancelling a reusable timer that is already stopped succeeds too, so callers need not check
    // first.
    EXPECT_EQ(aud_timer_cancel(t.timer), AUD_SUCCESS);
    process(100);
    EXPECT_TRUE(fired.empty());
    ASSERT_EQ(aud_timer_start(t.timer, &at, nullptr), AUD_SUCCESS);
    process(100);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(aud_timer_is_running(t.timer));  // one-shot: stopped after firing
    EXPECT_EQ(aud_timer_delete(t.timer), AUD_SUCCESS);
}

TEST_F(AudTimerTest, CallbackDeletingALaterDueTimerStopsIt) {
    Named killer{this, "killer"};
    Named victim{this, "victim"};
    // Both timers are due in the same pass, the killer one microsecond earlier. The pass must
    // notice that the victim was deleted after the pass began and neither call nor touch it.
    oneshot(victim, {100, 1});
    oneshot(killer, {100, 0}, deletes_victim);
    killer.victim = victim.timer;
    process(101);
    EXPECT_EQ(fired, std::vector<std::string>{"killer"});
}

TEST_F(AudTimerTest, TimerStartedInACallbackFiresAtTheNextStep) {
    Named starter{this, "starter"};
    Named later{this, "later"};
    ASSERT_EQ(aud_timer_new(loop, record, &later, &later.timer), AUD_SUCCESS);
    oneshot(starter, {100, 0}, starts_victim);
    starter.victim = later.timer;
    // Although this expiry has passed, the new timer waits for the next pass. Otherwise a callback
    // that keeps starting overdue timers could hold one pass forever.
    starter.restart = aud_timeval{50, 0};  // already past
    process(100);
    EXPECT_EQ(fired, std::vector<std::string>{"starter"});
    process(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"starter", "later"}));
    aud_timer_delete(later.timer);
}

TEST_F(AudTimerTest, ReusableOneShotRestartedInItsCallbackStaysScheduled) {
    Named t{this, "t"};
    ASSERT_EQ(aud_timer_new(loop, restarts_at, &t, &t.timer), AUD_SUCCESS);
    const aud_timeval at{100, 0};
    t.restart = aud_timeval{110, 0};
    aud_timer_start(t.timer, &at, nullptr);
    // Stopping a one-shot after its callback must not undo a start made inside that callback, so
    // the timer has to be running with expiry 110 here.
    process(100);
    EXPECT_TRUE(aud_timer_is_running(t.timer));
    ASSERT_NE(aud_timer_get_expiry(t.timer), nullptr);
    EXPECT_EQ(aud_timer_get_expiry(t.timer)->tv_sec, 110);
    process(110);
    EXPECT_EQ(fired.size(), 2u);
    // The callback restarted the timer during the second firing as well, so it is still pending.
    aud_timer_delete(t.timer);
}

// A recurring timer that its callback restarts as one-shot keeps the expiry it was given,
// instead of firing again at once.
TEST_F(AudTimerTest, RecurringTimerRestartedInItsCallbackKeepsTheNewExpiry) {
    Named t{this, "t"};
    ASSERT_EQ(aud_timer_new(loop, restarts_at, &t, &t.timer), AUD_SUCCESS);
    const aud_timeval first{100, 0};
    const aud_timeval interval{1, 0};
    t.restart = aud_timeval{150, 0};
    aud_timer_start_recurring(t.timer, &first, &interval);
    // Left alone, the timer would be due again at 101. The start inside the callback replaces both
    // that expiry and the interval, so the pass at 149 finds nothing due.
    process(100);
    ASSERT_NE(aud_timer_get_expiry(t.timer), nullptr);
    EXPECT_EQ(aud_timer_get_expiry(t.timer)->tv_sec, 150);
    process(149);
    EXPECT_EQ(fired.size(), 1u);
    aud_timer_delete(t.timer);
}

TEST_F(AudTimerTest, NextExpiryLowersTheCandidate) {
    Named t{this, "t"};
    oneshot(t, {100, 250000});
    // The candidate is lowered in place to the earliest expiry, here from 160 to 100.25 seconds. A
    // candidate that is already earlier, like 50 below, stays unchanged.
    aud_timeval candidate{160, 0};
    aud_timer_list_next_expiry(timers, &candidate);
    EXPECT_EQ(candidate.tv_sec, 100);
    EXPECT_EQ(candidate.tv_usec, 250000);
    aud_timeval earlier{50, 0};
    aud_timer_list_next_expiry(timers, &earlier);
    EXPECT_EQ(earlier.tv_sec, 50);
}

}  // namespace
