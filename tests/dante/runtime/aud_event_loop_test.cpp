/*
 * Drives the event loop step by step without real sockets: registration of socket callbacks,
 * dispatch of a ready set, deferred callbacks, deletion and the shared run clock. Socket callbacks
 * log a letter and the socket number into the fixture, deferred ones log cause and handle into a
 * DeferredLog, and the tests compare these logs to check which calls ran and in what order.
 * Changes made from inside a callback are the delicate part: they show fully only after the pass
 * has been settled, so several tests look at the state before and after that call.
 */
#include "dante/runtime/aud_event_loop.h"

#include "dante/runtime/aud_run_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The loop is driven directly with a made-up ready set: dispatch never touches the
// sockets themselves, so plain numbers serve as sockets.
class AudEventLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(aud_event_loop_new(&loop), AUD_SUCCESS); }
    void TearDown() override { aud_event_loop_delete(loop); }

    // One read dispatch with the given sockets ready, then settle.
    void dispatch_read(std::vector<aud_socket> ready_sockets) {
        // The set is local, so sockets that nobody handled are dropped here; a test that needs to
        // see them calls the dispatch directly.
        aud_socket_set ready{};
        for (aud_socket s : ready_sockets)
            ready.sockets[ready.count++] = s;
        aud_event_loop_dispatch_set(loop, AUD_SOCKET_SET_READ, &ready);
        // Completes the removals and additions made by callbacks during the pass. Without it, a
        // removed socket would still be listed as watched.
        aud_event_loop_settle(loop);
    }

    std::vector<aud_socket> watched_read() const {
        aud_socket_set sets[AUD_SOCKET_SET_COUNT]{};
        // Copies out all the sets, of which index 0 is the read set. The order is that of
        // registration.
        aud_event_loop_copy_watched(loop, sets);
        return {sets[0].sockets, sets[0].sockets + sets[0].count};
    }

    // Registers on the read set with the fixture as context. A null callback asks for removal,
    // which is why the tests use this same helper to unregister.
    aud_error add(aud_socket socket, aud_socket_callback callback,
                  int mode = AUD_SOCKET_CALLBACK_ADD) {
        return aud_event_loop_set_socket_callback(loop, socket, AUD_SOCKET_SET_READ, callback, this,
                                                  mode);
    }

    static AudEventLoopTest* self(void* context) { return static_cast<AudEventLoopTest*>(context); }

    static void record(int, aud_socket socket, unsigned, void* context) {
        self(context)->calls.push_back("s" + std::to_string(socket));
    }
    static void record_other(int, aud_socket socket, unsigned, void* context) {
        self(context)->calls.push_back("o" + std::to_string(socket));
    }
    // Registers socket 30 from inside a callback.
    static void adds_thirty(int, aud_socket socket, unsigned, void* context) {
        self(context)->calls.push_back("s" + std::to_string(socket));
        // Registration is attempted on every call, with the plain add mode, so a second run would
        // find socket 30 already there.
        self(context)->add(30, record);
    }
    // Removes its own registration.
    static void removes_itself(int, aud_socket socket, unsigned, void* context) {
        auto* test = self(context);
        EXPECT_EQ(test->add(socket, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE), AUD_SUCCESS);
        // Logged after the removal, so the entry also shows that the context is still usable once
        // the registration is gone.
        test->calls.push_back("r" + std::to_string(socket));
    }
    // Removes and re-adds socket 11 with another callback.
    static void swaps_eleven(int, aud_socket, unsigned, void* context) {
        auto* test = self(context);
        test->add(11, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        // The plain add mode refuses a socket that is registered, so success here shows that the
        // removal one line above already counts, even in the middle of a dispatch.
        EXPECT_EQ(test->add(11, record_other), AUD_SUCCESS);
    }

    aud_event_loop* loop = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AudEventLoopTest, RegistrationModes) {
    struct Case {
        const char* label;
        aud_socket socket;
        aud_socket_callback callback;
        int mode;
        aud_error expected;
    };
    // The rows run in order on one loop and build on each other. Socket 10 is added, refused a
    // second time and then replaced; 11 is missing at first, added and removed again. Removing a
    // missing socket succeeds with add-or-replace, while a plain replace reports NOTFOUND.
    // Reordering rows changes the expected results.
    const Case cases[] = {
        {"add", 10, record, AUD_SOCKET_CALLBACK_ADD, AUD_SUCCESS},
        {"add again", 10, record, AUD_SOCKET_CALLBACK_ADD, AUD_ERR_ALREADY},
        {"replace existing", 10, record_other, AUD_SOCKET_CALLBACK_REPLACE, AUD_SUCCESS},
        {"replace missing", 11, record, AUD_SOCKET_CALLBACK_REPLACE, AUD_ERR_NOTFOUND},
        {"remove missing", 11, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE, AUD_SUCCESS},
        {"add or replace new", 11, record, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE, AUD_SUCCESS},
        {"remove", 11, nullptr, AUD_SOCKET_CALLBACK_REPLACE, AUD_SUCCESS},
        {"invalid socket", AUD_SOCKET_INVALID, record, AUD_SOCKET_CALLBACK_ADD,
         AUD_ERR_INVALIDPARAMETER},
        {"invalid mode", 12, record, 3, AUD_ERR_INVALIDPARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(add(c.socket, c.callback, c.mode), c.expected);
    }
    EXPECT_EQ(aud_event_loop_set_socket_callback(loop, 10, 3, record, this, 0),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_event_loop_set_socket_callback(nullptr, 10, 0, record, this, 0),
              AUD_ERR_INVALIDPARAMETER);
    // Only socket 10 is left, so the refused calls registered nothing.
    EXPECT_EQ(watched_read(), std::vector<aud_socket>{10});
    dispatch_read({10});
    // The letter o comes from record_other, which shows that the replacement took effect and the
    // refused second add did not.
    EXPECT_EQ(calls, std::vector<std::string>{"o10"});
}

// A socket beyond what the loop can watch is refused, never registered without effect.
TEST_F(AudEventLoopTest, RefusesSocketsBeyondTheWatchLimit) {
    // Fills the read set to its limit with numbers from 1000 up, leaving 5000 as a socket that is
    // not yet registered.
    for (aud_socket s = 0; s < static_cast<aud_socket>(AUD_SOCKET_SET_CAPACITY); ++s) {
        ASSERT_EQ(add(1000 + s, record), AUD_SUCCESS);
    }
    EXPECT_EQ(add(5000, record), AUD_ERR_NOBUFS);
    EXPECT_EQ(aud_event_loop_watched_count(loop, AUD_SOCKET_SET_READ), AUD_SOCKET_SET_CAPACITY);
    // The write set has room of its own; freeing one read place lets a new socket in.
    EXPECT_EQ(aud_event_loop_set_socket_callback(loop, 5000, AUD_SOCKET_SET_WRITE, record, this, 2),
              AUD_SUCCESS);
    // No settle follows, yet the next add succeeds: outside a dispatch a removal frees its place
    // at once.
    ASSERT_EQ(add(1000, nullptr, AUD_SOCKET_CALLBACK_REPLACE), AUD_SUCCESS);
    EXPECT_EQ(add(5000, record), AUD_SUCCESS);
}

TEST_F(AudEventLoopTest, DispatchesReadySocketsInRegistrationOrder) {
    add(12, record);
    add(10, record);
    add(11, record);
    aud_socket_set ready{};
    ready.sockets[ready.count++] = 11;
    ready.sockets[ready.count++] = 12;
    ready.sockets[ready.count++] = 99;  // nobody's
    // Called directly, because the test needs to see what the dispatch leaves in the set.
    aud_event_loop_dispatch_set(loop, AUD_SOCKET_SET_READ, &ready);
    // Registration went 12, 10, 11 and the ready set lists 11 before 12. The calls follow the
    // registrations, and 10 is skipped because it is not ready.
    EXPECT_EQ(calls, (std::vector<std::string>{"s12", "s11"}));
    // What nobody handled stays in the caller's set.
    ASSERT_EQ(ready.count, 1u);
    EXPECT_EQ(ready.sockets[0], 99);
}

TEST_F(AudEventLoopTest, SocketAddedDuringDispatchWaitsForTheNextStep) {
    add(10, adds_thirty);
    // Socket 30 is ready from the start but gets registered only while 10 is being handled. The
    // running pass must leave it out, so the log holds s10 alone.
    dispatch_read({10, 30});
    EXPECT_EQ(calls, std::vector<std::string>{"s10"});
    calls.clear();
    aud_socket_callback keep = record;
    // Swaps in the plain recorder, so that the second pass does not try to register 30 again.
    add(10, keep, AUD_SOCKET_CALLBACK_REPLACE);
    dispatch_read({10, 30});
    EXPECT_EQ(calls, (std::vector<std::string>{"s10", "s30"}));
}

TEST_F(AudEventLoopTest, CallbackRemovingItselfRunsToTheEnd) {
    add(10, removes_itself);
    add(11, record);
    aud_socket_set ready{};
    ready.sockets[ready.count++] = 10;
    ready.sockets[ready.count++] = 11;
    aud_event_loop_dispatch_set(loop, AUD_SOCKET_SET_READ, &ready);
    // Socket 11 comes after the one that removed itself and is still called, so the removal does
    // not disturb the walk through the registrations.
    EXPECT_EQ(calls, (std::vector<std::string>{"r10", "s11"}));
    EXPECT_EQ(watched_read(), (std::vector<aud_socket>{10, 11}));  // until settled
    aud_event_loop_settle(loop);
    EXPECT_EQ(watched_read(), std::vector<aud_socket>{11});
}

TEST_F(AudEventLoopTest, RemoveAndReaddInOneDispatchLeavesTheNewCallback) {
    add(10, swaps_eleven);
    add(11, record);
    dispatch_read({10});
    // Only the second pass is of interest; the first one just performs the swap, with 11 not
    // ready.
    calls.clear();
    dispatch_read({11});
    EXPECT_EQ(calls, std::vector<std::string>{"o11"});
    EXPECT_EQ(watched_read(), (std::vector<aud_socket>{10, 11}));
}

// Context for the deferred callbacks. It collects their log lines and the handle of a callback
// that was deferred from inside another.
struct DeferredLog {
    aud_event_loop* loop = nullptr;
    std::vector<std::string> calls;
    uint32_t nested_handle = 0;
};

void deferred_record(int cause, aud_event_loop*, uint32_t handle, void* context) {
    // Logs cause and handle as text, for example 0:1 for the first callback when it fires and 1:1
    // when it runs because the loop is deleted.
    static_cast<DeferredLog*>(context)->calls.push_back(std::to_string(cause) + ":" +
                                                        std::to_string(handle));
}

void deferred_nests(int cause, aud_event_loop* loop, uint32_t handle, void* context) {
    auto* log = static_cast<DeferredLog*>(context);
    // Logs itself first, so its own entry comes before anything the newly deferred callback may
    // add.
    deferred_record(cause, loop, handle, context);
    EXPECT_EQ(aud_event_loop_defer(loop, &log->nested_handle, deferred_record, context),
              AUD_SUCCESS);
}

TEST_F(AudEventLoopTest, DeferredCallbacksRunOnceInOrder) {
    DeferredLog log;
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(aud_event_loop_defer(loop, &first, deferred_nests, &log), AUD_SUCCESS);
    ASSERT_EQ(aud_event_loop_defer(loop, &second, deferred_record, &log), AUD_SUCCESS);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_TRUE(aud_event_loop_has_deferred(loop));
    aud_event_loop_run_deferred(loop, AUD_CAUSE_FIRED);
    // Handles count up from 1, and the callbacks run in the order they were deferred. The nested
    // one is missing here: running it in the same pass could keep a callback that defers itself
    // going forever.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"0:1", "0:2"}));
    // The callback deferred from inside a deferred one waits, in the second table.
    EXPECT_EQ(log.nested_handle, 0x80000001u);
    EXPECT_TRUE(aud_event_loop_has_deferred(loop));
    aud_event_loop_run_deferred(loop, AUD_CAUSE_FIRED);
    // 2147483649 is 0x80000001 in decimal. The top bit marks the second table and the rest is the
    // count within it, so handles from the two tables cannot be confused.
    EXPECT_EQ(log.calls.back(), "0:2147483649");
    EXPECT_FALSE(aud_event_loop_has_deferred(loop));
}

TEST_F(AudEventLoopTest, CancellingNeedsTheExactCallbackAndContext) {
    DeferredLog log;
    DeferredLog other;
    uint32_t handle = 0;
    ASSERT_EQ(aud_event_loop_defer(loop, &handle, deferred_record, &log), AUD_SUCCESS);
    // Handle, callback and context must all match. The handle is right here and only the context
    // differs, yet nothing is cancelled.
    EXPECT_EQ(aud_event_loop_cancel_deferred(loop, handle, deferred_record, &other),
              AUD_ERR_NOTFOUND);
    EXPECT_EQ(aud_event_loop_cancel_deferred(loop, handle + 1, deferred_record, &log),
              AUD_ERR_NOTFOUND);
    // Handles start at 1, so 0 can never name a callback and is refused as a bad argument instead
    // of being looked up.
    EXPECT_EQ(aud_event_loop_cancel_deferred(loop, 0, deferred_record, &log),
              AUD_ERR_INVALIDPARAMETER);
    aud_event_loop_run_deferred(loop, AUD_CAUSE_FIRED);
    // One call, so the three refused attempts left the queued callback in place.
    EXPECT_EQ(log.calls.size(), 1u);

    ASSERT_EQ(aud_event_loop_defer(loop, &handle, deferred_record, &log), AUD_SUCCESS);
    EXPECT_EQ(aud_event_loop_cancel_deferred(loop, handle, deferred_record, &log), AUD_SUCCESS);
    aud_event_loop_run_deferred(loop, AUD_CAUSE_FIRED);
    // Still one: the callback cancelled above did not run.
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(AudEventLoopTest, TablesGrowBeyondTheirFirstCapacity) {
    DeferredLog log;
    // The handle pointer may be null when the caller has no plan to cancel.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(aud_event_loop_defer(loop, nullptr, deferred_record, &log), AUD_SUCCESS);
    aud_event_loop_run_deferred(loop, AUD_CAUSE_FIRED);
    EXPECT_EQ(log.calls.size(), 40u);
    // The last handle is 40, so order and numbering survive the growth of the table.
    EXPECT_EQ(log.calls.back(), "0:40");
}

TEST(AudEventLoopDeleteTest, RunsQueuedCallbacksWithTheDeleteCause) {
    aud_event_loop* loop = nullptr;
    ASSERT_EQ(aud_event_loop_new(&loop), AUD_SUCCESS);
    DeferredLog log;
    aud_event_loop_defer(loop, nullptr, deferred_record, &log);
    aud_event_loop_defer(loop, nullptr, deferred_record, &log);
    // This callback fails the test if it runs: deletion runs what was deferred but drops socket
    // registrations silently.
    aud_event_loop_set_socket_callback(
        loop, 7, AUD_SOCKET_SET_READ, [](int, aud_socket, unsigned, void*) { FAIL(); }, nullptr, 0);
    EXPECT_EQ(aud_event_loop_delete(loop), AUD_SUCCESS);
    // The cause is 1 instead of the 0 seen on a normal run, which lets a callback tell that its
    // loop is going away. The order is still that of deferring.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1:1", "1:2"}));
    EXPECT_EQ(aud_event_loop_delete(nullptr), AUD_ERR_INVALIDPARAMETER);
}

// A thread that times a wait on the loop's run time keeps reading it after the owner deleted
// the loop: the shared record stands where the last pass left it and says the loop is gone.
TEST(AudEventLoopDeleteTest, ASharedRunClockOutlivesTheLoop) {
    aud_event_loop* loop = nullptr;
    ASSERT_EQ(aud_event_loop_new(&loop), AUD_SUCCESS);
    aud_run_clock* clock = aud_event_loop_share_run_clock(loop);
    ASSERT_NE(clock, nullptr);
    // Records the time of this pass in the loop and in the shared clock, so the two can be
    // compared below.
    aud_event_loop_note_processed(loop);
    const aud_timeval last = aud_event_loop_processed_run_time(loop);
    EXPECT_EQ(aud_timeval_compare(aud_run_clock_get(clock), last), 0);
    EXPECT_FALSE(aud_run_clock_ended(clock));

    ASSERT_EQ(aud_event_loop_delete(loop), AUD_SUCCESS);
    EXPECT_TRUE(aud_run_clock_ended(clock));
    EXPECT_EQ(aud_timeval_compare(aud_run_clock_get(clock), last), 0);
    // The clock survived the loop's deletion, so whoever shared it has to give it back separately.
    aud_run_clock_delete(clock);
    EXPECT_EQ(aud_event_loop_share_run_clock(nullptr), nullptr);
}

}  // namespace
