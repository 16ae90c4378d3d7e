/*
 * Drives a runtime through its three-part step: prepare fills a socket record and a timeout,
 * select waits and keeps the ready sockets, process runs the callbacks. The fixture owns the
 * environment, runtime and sockets, and its static callbacks get back to it through their context
 * pointer. They append labels to a shared log, so a test can compare the exact order in which
 * socket, timer and deferred callbacks ran. Other tests check the timeout that prepare gives, the
 * refusal of nested calls, a step of the wall clock, and how time spent outside the loop is
 * accounted for.
 */
#include "dante/runtime/dapi_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_timer.h"
#include "tests/dante/runtime/stepped_wall_clock.h"

namespace {

constexpr int kMaxSteps = 50;  // bound on steps waiting for loopback traffic

class DapiRuntimeTest : public ::testing::Test {
protected:
    // The environment is made with flags 0, so the loop ownership checked at the end was acquired
    // during these calls and not asked for by the test. The runtime needs the environment first,
    // and the loop is fetched only once both exist.
    void SetUp() override {
        ASSERT_EQ(aud_env_new(0, &env), AUD_SUCCESS);
        ASSERT_EQ(dapi_runtime_new(env, &runtime), AUD_SUCCESS);
        loop = aud_env_get_event_loop(env);
        ASSERT_NE(loop, nullptr);
        EXPECT_TRUE(env->flags & AUD_ENV_FLAG_OWNS_LOOP);
    }
    // Goes in reverse order of creation: sockets first, then the runtime, and last the environment
    // it was built on.
    void TearDown() override {
        for (aud_socket& s : sockets)
            aud_socket_close(&s);
        EXPECT_EQ(dapi_runtime_delete(runtime), AUD_SUCCESS);
        aud_env_delete(env);
    }

    // Binds to port 0, so the system picks a free port and parallel runs do not collide. The
    // address is read back after the bind because only then is the real port known. The socket
    // joins the list that TearDown closes, so callers must not close it themselves.
    aud_socket open_loopback(aud_sockaddr* address) {
        aud_socket s = AUD_SOCKET_INVALID;
        EXPECT_EQ(aud_socket_open_udp(&s, AUD_AF_INET), AUD_SUCCESS);
        aud_sockaddr local{};
        aud_sockaddr_from_text(&local, AUD_AF_INET, "127.0.0.1", 0);
        EXPECT_EQ(aud_socket_bind(s, &local), AUD_SUCCESS);
        EXPECT_EQ(aud_socket_get_local_address(s, address), AUD_SUCCESS);
        sockets.push_back(s);
        return s;
    }

    // A receiving socket whose read callback is registered, and a socket to send to it.
    void open_pair() {
        receiver = open_loopback(&receiver_address);
        sender = open_loopback(&sender_address);
        ASSERT_EQ(aud_event_loop_set_socket_callback(loop, receiver, AUD_SOCKET_SET_READ,
                                                     on_readable, this, AUD_SOCKET_CALLBACK_ADD),
                  AUD_SUCCESS);
    }

    void send(const char* text) {
        // The terminating zero is not sent: "ping" travels as 4 bytes, and the receiver rebuilds
        // the string from the received size.
        size_t length = std::strlen(text);
        ASSERT_EQ(aud_socket_sendto(sender, text, &length, &receiver_address), AUD_SUCCESS);
    }

    aud_timeval prepared_timeout() {
        // Starts from -1 so that a prepare which left the timeout unwritten would fail the
        // comparisons in the tests.
        aud_timeval timeout{-1, -1};
        EXPECT_EQ(dapi_runtime_prepare(runtime, nullptr, &timeout), AUD_SUCCESS);
        return timeout;
    }

    // One full step with a wait of at most the prepared timeout, capped at 100 ms.
    void step() {
        dapi_runtime_sockets record{};
        aud_timeval timeout{};
        ASSERT_EQ(dapi_runtime_prepare(runtime, &record, &timeout), AUD_SUCCESS);
        // An idle loop prepares a 60 s wait; the cap turns that into 100 ms so a test can poll its
        // own condition between steps.
        if (aud_timeval_compare(timeout, aud_timeval{0, 100000}) > 0) timeout = {0, 100000};
        ASSERT_EQ(dapi_runtime_select(&record, &timeout), AUD_SUCCESS);
        ASSERT_EQ(dapi_runtime_process(runtime, &record), AUD_SUCCESS);
    }

    static DapiRuntimeTest* self(void* context) { return static_cast<DapiRuntimeTest*>(context); }

    // The counter goes up before the label is built, so the labels run from "deferred1" and show
    // which pass each call belonged to.
    static void deferred_named(int, aud_event_loop* loop, uint32_t, void* context) {
        auto* test = self(context);
        test->order.push_back("deferred" + std::to_string(++test->deferred_count));
        // The second deferred callback (queued by the timer) queues a third one.
        if (test->deferred_count == 2) aud_event_loop_defer(loop, nullptr, deferred_named, context);
    }
    static void on_readable(int, aud_socket socket, unsigned set_index, void* context) {
        auto* test = self(context);
        EXPECT_EQ(set_index, AUD_SOCKET_SET_READ);
        char buffer[64];
        size_t size = sizeof buffer;
        // A failed receive leaves no label and defers nothing, so it shows up as a missing entry
        // in the log.
        if (aud_socket_recv(socket, buffer, &size) != AUD_SUCCESS) return;
        test->order.push_back("socket:" + std::string(buffer, size));
        aud_event_loop_defer(test->loop, nullptr, deferred_named, context);
    }
    static void on_timer(int, aud_timer* timer) {
        auto* test = self(aud_timer_get_context(timer));
        test->order.push_back("timer");
        aud_event_loop_defer(test->loop, nullptr, deferred_named, test);
    }
    // Runs as a deferred callback, so the outer process call is still on the stack when this one
    // is made. The result is stored for the test to check after the outer call has returned.
    static void reenters(int, aud_event_loop*, uint32_t, void* context) {
        auto* test = self(context);
        test->reentry = dapi_runtime_process(test->runtime, nullptr);
    }

    aud_env* env = nullptr;
    dapi_runtime* runtime = nullptr;
    aud_event_loop* loop = nullptr;
    std::vector<aud_socket> sockets;
    aud_socket receiver = AUD_SOCKET_INVALID;
    aud_socket sender = AUD_SOCKET_INVALID;
    aud_sockaddr receiver_address{};
    aud_sockaddr sender_address{};
    // Log of callback labels in the order they ran; the ordering tests compare against it.
    std::vector<std::string> order;
    int deferred_count = 0;
    // Starts as success, so the test can tell a refused nested call from a callback that never
    // ran.
    aud_error reentry = AUD_SUCCESS;
};

TEST_F(DapiRuntimeTest, TimeoutFollowsTimersAndDeferredCallbacks) {
    aud_timeval timeout = prepared_timeout();
    // With no timer and nothing deferred, the wait falls back to 60 s.
    EXPECT_EQ(timeout.tv_sec, 60);
    EXPECT_EQ(timeout.tv_usec, 0);

    aud_timer* timer = nullptr;
    const aud_timeval delay{0, 250000};
    ASSERT_EQ(aud_timer_new_oneshot(loop, on_timer, nullptr, &delay, this, &timer), AUD_SUCCESS);
    timeout = prepared_timeout();
    EXPECT_EQ(timeout.tv_sec, 0);
    EXPECT_GT(timeout.tv_usec, 0);
    // The remaining time is measured when prepare runs, a little after the timer was started, so
    // it can be at most the full 250000 us.
    EXPECT_LE(timeout.tv_usec, 250000);
    aud_timer_delete(timer);

    // Used as an absolute time, one second after the epoch, and so long past: the timer is due at
    // once and the wait must be zero.
    const aud_timeval past{1, 0};
    ASSERT_EQ(aud_timer_new_oneshot(loop, on_timer, &past, nullptr, this, &timer), AUD_SUCCESS);
    timeout = prepared_timeout();
    EXPECT_EQ(timeout.tv_sec, 0);
    EXPECT_EQ(timeout.tv_usec, 0);
    aud_timer_delete(timer);

    // The timer is already deleted here, so only the deferred callback can account for the zero
    // wait.
    ASSERT_EQ(aud_event_loop_defer(loop, nullptr, deferred_named, this), AUD_SUCCESS);
    timeout = prepared_timeout();
    EXPECT_EQ(timeout.tv_sec, 0);
    EXPECT_EQ(timeout.tv_usec, 0);
}

// Socket callbacks, then deferred callbacks, then due timers, then what they deferred; what
// is deferred in that last pass waits for the next step.
TEST_F(DapiRuntimeTest, ProcessRunsEverythingInOrder) {
    open_pair();
    send("ping");
    const aud_timeval patience{5, 0};
    // Waits until the datagram has really arrived. The overdue timer makes the prepared timeout
    // zero, so select would not wait for it.
    ASSERT_EQ(aud_socket_wait_readable(receiver, &patience), AUD_SUCCESS);
    aud_timer* timer = nullptr;
    const aud_timeval past{1, 0};
    ASSERT_EQ(aud_timer_new_oneshot(loop, on_timer, &past, nullptr, this, &timer), AUD_SUCCESS);

    dapi_runtime_sockets record{};
    aud_timeval timeout{};
    ASSERT_EQ(dapi_runtime_prepare(runtime, &record, &timeout), AUD_SUCCESS);
    EXPECT_EQ(record.count, 1u);
    ASSERT_EQ(dapi_runtime_select(&record, &timeout), AUD_SUCCESS);
    EXPECT_EQ(record.count, 1u);
    ASSERT_EQ(dapi_runtime_process(runtime, &record), AUD_SUCCESS);
    // The socket callback logs "socket:ping" and defers the first callback, which runs before the
    // timer. The timer then defers the second, which runs in the last pass and queues a third that
    // must not appear yet.
    EXPECT_EQ(order, (std::vector<std::string>{"socket:ping", "deferred1", "timer", "deferred2"}));
    // Without a record there are no sockets to handle, but the callback left over from the
    // previous step still runs.
    ASSERT_EQ(dapi_runtime_process(runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ(order.back(), "deferred3");
}

TEST_F(DapiRuntimeTest, StepsUntilTrafficArrives) {
    open_pair();
    step();  // nothing ready: the wait ends by its timeout
    EXPECT_TRUE(order.empty());
    send("one");
    // The datagram may not be readable in the first step after the send. With waits capped at 100
    // ms, 50 steps wait about 5 s at most before the test gives up.
    for (int i = 0; i < kMaxSteps && order.empty(); ++i) {
        step();
    }
    ASSERT_FALSE(order.empty());
    // Only the first entry is compared, because the socket callback defers another one that logs
    // in the same step.
    EXPECT_EQ(order.front(), "socket:one");
}

TEST_F(DapiRuntimeTest, ReenteringProcessIsRefused) {
    ASSERT_EQ(aud_event_loop_defer(loop, nullptr, reenters, this), AUD_SUCCESS);
    ASSERT_EQ(dapi_runtime_process(runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ(reentry, AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(dapi_runtime_process(nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(dapi_runtime_delete(nullptr), AUD_ERR_NOTINITIALISED);
}

TEST_F(DapiRuntimeTest, SelectKeepsOnlyReadySockets) {
    aud_sockaddr quiet_address{};
    aud_sockaddr busy_address{};
    // The quiet socket is the sender, so it has nothing to read itself, while the busy one has a
    // datagram waiting.
    const aud_socket quiet = open_loopback(&quiet_address);
    const aud_socket busy = open_loopback(&busy_address);
    size_t length = 1;
    ASSERT_EQ(aud_socket_sendto(quiet, "x", &length, &busy_address), AUD_SUCCESS);
    const aud_timeval patience{5, 0};
    ASSERT_EQ(aud_socket_wait_readable(busy, &patience), AUD_SUCCESS);

    // The record is filled by hand, without prepare. Its count is the total over the sets, here 2
    // for reading plus 1 for writing, and has to match them.
    dapi_runtime_sockets record{};
    record.sets[AUD_SOCKET_SET_READ] = aud_socket_set{2, {quiet, busy}};
    record.sets[AUD_SOCKET_SET_WRITE] = aud_socket_set{1, {quiet}};
    record.count = 3;
    ASSERT_EQ(dapi_runtime_select(&record, &patience), AUD_SUCCESS);
    EXPECT_EQ(record.count, 2u);
    ASSERT_EQ(record.sets[AUD_SOCKET_SET_READ].count, 1u);
    // The busy socket went in at index 1 and comes out at index 0: the ready sockets are moved to
    // the front of their set.
    EXPECT_EQ(record.sets[AUD_SOCKET_SET_READ].sockets[0], busy);
    ASSERT_EQ(record.sets[AUD_SOCKET_SET_WRITE].count, 1u);  // a UDP socket can always send

    dapi_runtime_sockets nothing{};
    nothing.sets[AUD_SOCKET_SET_READ] = aud_socket_set{1, {quiet}};
    const aud_timeval short_wait{0, 1000};
    // A wait that runs out is a success with an empty record, not an error.
    ASSERT_EQ(dapi_runtime_select(&nothing, &short_wait), AUD_SUCCESS);
    EXPECT_EQ(nothing.count, 0u);
    EXPECT_EQ(nothing.sets[AUD_SOCKET_SET_READ].count, 0u);
}

// A step back of the wall clock (NTP, or the time set by hand) moves no timer: they run on the
// monotonic clock, while aud_time_now still tells the (stepped) time of day.
TEST_F(DapiRuntimeTest, TimersRunOnThroughAStepBackOfTheWallClock) {
    int recurring = 0;
    int oneShot = 0;
    // Captures nothing, so it converts to a plain function pointer; the counter to raise comes
    // from the timer's context.
    const auto count = [](int, aud_timer* timer) {
        ++*static_cast<int*>(aud_timer_get_context(timer));
    };
    aud_timer* every = nullptr;
    const aud_timeval interval{0, 20000};
    ASSERT_EQ(aud_timer_new_recurring(loop, count, nullptr, &interval, &recurring, &every),
              AUD_SUCCESS);
    aud_timer* once = nullptr;
    ASSERT_EQ(aud_timer_new(loop, count, &oneShot, &once), AUD_SUCCESS);
    const aud_timeval delay{0, 100000};
    ASSERT_EQ(aud_timer_start(once, nullptr, &delay), AUD_SUCCESS);
    aud_timeval before{};
    aud_time_now(&before);
    const WallClockStep back(-120);
    aud_timeval after{};
    aud_time_now(&after);
    // Timers bound to the wall clock would now be 120 s late. 200 steps of at most 100 ms wait no
    // more than 20 s, so the loop would end with the counts too low instead of hiding the delay.
    for (int i = 0; i < 200 && (recurring < 5 || oneShot == 0); ++i)
        step();
    EXPECT_GE(recurring, 5);
    EXPECT_EQ(oneShot, 1);
    // Shows that the step really took effect. The 120 s step is checked against 100 s, which
    // leaves room for the time between the two readings.
    EXPECT_LT(after.tv_sec, before.tv_sec - 100);
    aud_timer_delete(every);
    aud_timer_delete(once);
}

// Time in which the loop neither ran nor waited within the wait its last prepare allowed is a
// hold, noted on the loop; a wait within that bound is none.
struct HoldCase {
    const char* name;
    aud_timeval allowedWait;  // the timeout prepare gives (a timer due then)
    int sleepMs;              // what the owner does between prepare and process
    bool held;
};

class DapiRuntimeHoldTest : public DapiRuntimeTest,
                            public ::testing::WithParamInterface<HoldCase> {};

TEST_P(DapiRuntimeHoldTest, TimeOutsideTheLoopIsNotedAsAHold) {
    const HoldCase& c = GetParam();
    aud_timer* due = nullptr;
    // The callback is empty because the timer serves only to set the timeout that prepare returns.
    ASSERT_EQ(aud_timer_new(
                  loop, [](int, aud_timer*) {}, nullptr, &due),
              AUD_SUCCESS);
    // Processes once before the baselines are read, so that time spent in setup does not count
    // towards the measured hold.
    ASSERT_EQ(dapi_runtime_process(runtime, nullptr), AUD_SUCCESS);
    const aud_timeval heldBefore = aud_event_loop_held(loop);
    const aud_timeval processedBefore = aud_event_loop_processed_run_time(loop);
    ASSERT_EQ(aud_timer_start(due, nullptr, &c.allowedWait), AUD_SUCCESS);
    aud_timeval timeout{};
    ASSERT_EQ(dapi_runtime_prepare(runtime, nullptr, &timeout), AUD_SUCCESS);
    // Stands in for the owner's wait, or for work that keeps it away from the loop; the loop
    // cannot tell the two apart except by the allowed wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.sleepMs));
    // Another thread sees no run time pass until the loop has processed again.
    EXPECT_EQ(aud_timeval_compare(aud_event_loop_processed_run_time(loop), processedBefore), 0);
    aud_timeval runBefore{};
    aud_event_loop_run_time(loop, &runBefore);
    ASSERT_EQ(dapi_runtime_process(runtime, nullptr), AUD_SUCCESS);
    const aud_timeval held = aud_timeval_sub(aud_event_loop_held(loop), heldBefore);
    aud_timeval runAfter{};
    aud_event_loop_run_time(loop, &runAfter);
    const aud_timeval processed =
        aud_timeval_sub(aud_event_loop_processed_run_time(loop), processedBefore);
    if (!c.held) {
        EXPECT_EQ(aud_timeval_compare(held, {0, 0}), 0);
        // The milliseconds go straight into the microseconds field, so a case must sleep for less
        // than 1000 ms to keep that field below one second.
        EXPECT_GE(aud_timeval_compare(processed, {0, c.sleepMs * 1000}), 0);
    } else {
        // At least the sleep less the allowed wait; the run time does not move by it.
        const aud_timeval least = aud_timeval_sub({0, c.sleepMs * 1000}, c.allowedWait);
        // For a 600 ms sleep with 100 ms allowed, the least hold is 500 ms: the noted hold must
        // reach it, and both run times must advance by less than it.
        EXPECT_GE(aud_timeval_compare(held, least), 0);
        EXPECT_LT(aud_timeval_compare(aud_timeval_sub(runAfter, runBefore), least), 0);
        EXPECT_LT(aud_timeval_compare(processed, least), 0);
    }
    aud_timer_delete(due);
}

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Holds, DapiRuntimeHoldTest,
    ::testing::Values(HoldCase{"WaitWithinTheAllowedWait", {5, 0}, 300, false},
                      HoldCase{"HoldBeyondTheAllowedWait", {0, 0}, 400, true},
                      HoldCase{"HoldPartlyBeyondTheAllowedWait", {0, 100000}, 600, true}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST(DapiRuntimeNewTest, RefusesMissingArguments) {
    // Starts as a non-null value that is never dereferenced, so the null check proves that the
    // failed call cleared it.
    dapi_runtime* runtime = reinterpret_cast<dapi_runtime*>(1);
    EXPECT_EQ(dapi_runtime_new(nullptr, &runtime), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(runtime, nullptr);
    aud_env* env = nullptr;
    // This environment is created with its own loop, unlike the fixture's, so creating the runtime
    // must leave the loop pointer unchanged.
    ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env), AUD_SUCCESS);
    aud_event_loop* own = aud_env_get_event_loop(env);
    ASSERT_EQ(dapi_runtime_new(env, &runtime), AUD_SUCCESS);
    EXPECT_EQ(aud_env_get_event_loop(env), own);  // an existing loop is kept
    dapi_runtime_delete(runtime);
    aud_env_delete(env);
}

}  // namespace
