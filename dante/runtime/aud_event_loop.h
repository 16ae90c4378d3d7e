// The single-threaded event loop of the runtime: socket callbacks per socket and readiness
// kind, timers (aud_timer.h) and deferred callbacks. It has no thread or wait of its own:
// its owner copies the watched sockets into select()-style sets, waits, and lets it
// dispatch what is ready (dapi_runtime.h). Callbacks may add, change or remove
// registrations of any kind, their own included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_socket.h"

struct aud_event_loop;
struct aud_timer_list;
struct aud_run_clock;

// Set indexes.
enum : unsigned {
    AUD_SOCKET_SET_READ = 0,
    AUD_SOCKET_SET_WRITE = 1,
    AUD_SOCKET_SET_EXCEPT = 2,
    AUD_SOCKET_SET_COUNT = 3,
};

inline constexpr uint32_t AUD_SOCKET_SET_CAPACITY = 1024;

// A set of sockets in the layout of a select() set: a count and up to 1024 distinct
// handles.
struct aud_socket_set {
    uint32_t count;
    aud_socket sockets[AUD_SOCKET_SET_CAPACITY];
};

// Causes handed to callbacks.
inline constexpr int AUD_CAUSE_FIRED = 0;         // runs normally
inline constexpr int AUD_CAUSE_LOOP_DELETED = 1;  // deferred callback: the loop is deleted

typedef void (*aud_socket_callback)(int cause, aud_socket socket, unsigned set_index,
                                    void* context);
typedef void (*aud_deferred_callback)(int cause, aud_event_loop* loop, uint32_t handle,
                                      void* context);

// Modes of aud_event_loop_set_socket_callback.
enum : int {
    AUD_SOCKET_CALLBACK_ADD_OR_REPLACE = 0,
    AUD_SOCKET_CALLBACK_REPLACE = 1,  // the registration must exist
    AUD_SOCKET_CALLBACK_ADD = 2,      // the registration must not exist
};

// NOMEMORY when any part cannot be made.
aud_error aud_event_loop_new(aud_event_loop** loop);

// Deletes every timer still scheduled, frees the socket registrations without calling
// them, runs every deferred callback still queued once with AUD_CAUSE_LOOP_DELETED, and
// frees the loop. Not to be called from one of the loop's own callbacks.
aud_error aud_event_loop_delete(aud_event_loop* loop);

// Registers, replaces or removes (null callback) the callback of a socket in one set.
// INVALIDPARAMETER for a null loop, the invalid socket or a set index of 3 or more;
// NOTFOUND for REPLACE without a registration; ALREADY for ADD with one; NOBUFS when the
// set already watches AUD_SOCKET_SET_CAPACITY sockets (nothing is registered then);
// NOMEMORY. A registration made while the loop dispatches is first dispatched at the next
// step; a removal made then takes effect when the dispatch ends.
aud_error aud_event_loop_set_socket_callback(aud_event_loop* loop, aud_socket socket,
                                             unsigned set_index, aud_socket_callback callback,
                                             void* context, int mode);

// Queues a callback to run once at the next processing of the deferred callbacks; *handle
// (optional) identifies it. INVALIDPARAMETER for a null loop or callback; NOMEMORY.
aud_error aud_event_loop_defer(aud_event_loop* loop, uint32_t* handle,
                               aud_deferred_callback callback, void* context);

// Cancels a queued callback. INVALIDPARAMETER for handle 0 or a null callback; NOTFOUND
// unless the handle names a queued slot with exactly this callback and context.
aud_error aud_event_loop_cancel_deferred(aud_event_loop* loop, uint32_t handle,
                                         aud_deferred_callback callback, void* context);

// ---- Holds: time in which the loop's owner did not run it.
//
// Time in which the loop neither processed nor waited for its sockets (its owner held it, or
// was not scheduled) read nothing: whatever a peer sent meanwhile waits unread. Judgements of
// a peer's silence and of unanswered requests are therefore made on the loop's run time, the
// monotonic clock (aud_clock_now) less every hold: a hold of any length counts as no time.

// Adds a hold of the given length (negative or zero: nothing). Null loop: nothing.
void aud_event_loop_note_hold(aud_event_loop* loop, aud_timeval held);
// The loop's run time now; a null loop gives the plain monotonic clock. INVALIDPARAMETER for
// a null out.
aud_error aud_event_loop_run_time(const aud_event_loop* loop, aud_timeval* now);
// The total of the holds noted so far (0 for a null loop).
aud_timeval aud_event_loop_held(const aud_event_loop* loop);
// Records the loop's run time now as how far it has run (the runtime step does so at the end
// of each processing pass).
void aud_event_loop_note_processed(aud_event_loop* loop);
// How far the loop has run: its run time at the end of its last processing pass (at its
// creation before the first). Any thread may read it: a thread that waits for something the
// loop's processing brings times its wait on it, so a hold of the loop's owner counts as no
// time also while it lasts, and every result that came before the run time moved on has been
// read by then. 0 for a null loop. A thread other than the owner's reads it through a shared
// reference (below), which stays valid after the loop's deletion.
aud_timeval aud_event_loop_processed_run_time(const aud_event_loop* loop);
// A reference of the caller's to the record of how far the loop has run (aud_run_clock.h),
// to be given back with aud_run_clock_delete; it outlives the loop, which marks it ended when
// it is deleted. Null for a null loop.
aud_run_clock* aud_event_loop_share_run_clock(const aud_event_loop* loop);

// ---- Used by the runtime step (dapi_runtime.h).

// Adds every watched socket of each set to the caller's set of the same index unless it is
// there already or that set is full. The caller's sets are not cleared first.
void aud_event_loop_copy_watched(const aud_event_loop* loop,
                                 aud_socket_set sets[AUD_SOCKET_SET_COUNT]);

// Calls, in registration order, the callback of every active registration of the set whose
// socket is in ready, taking the socket out of ready first.
void aud_event_loop_dispatch_set(aud_event_loop* loop, unsigned set_index, aud_socket_set* ready);

// Makes registrations added during dispatch active and drops those removed during it.
void aud_event_loop_settle(aud_event_loop* loop);

// Runs the queued deferred callbacks with the cause; those queued meanwhile wait for the
// next call.
void aud_event_loop_run_deferred(aud_event_loop* loop, int cause);
bool aud_event_loop_has_deferred(const aud_event_loop* loop);

aud_timer_list* aud_event_loop_get_timers(const aud_event_loop* loop);

// Number of sockets the loop watches in a set.
uint32_t aud_event_loop_watched_count(const aud_event_loop* loop, unsigned set_index);
