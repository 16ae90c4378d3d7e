// The runtime step: one call of dapi_runtime_prepare, one wait by the caller
// (dapi_runtime_select), one call of dapi_runtime_process. Every socket, timer and deferred
// callback of the runtime runs inside dapi_runtime_process on the thread that drives the
// step; another thread reaches the runtime only through a socket of its own registered in
// the loop.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_time.h"

struct dapi_runtime;

// Owned by the caller, filled by prepare, narrowed by the wait and read by process. Start
// every step with a zeroed record: prepare adds to what is there.
struct dapi_runtime_sockets {
    uint32_t count;                             // sum of the sizes of the three sets
    aud_socket_set sets[AUD_SOCKET_SET_COUNT];  // read, write, except
};

// The longest wait prepare asks for.
inline constexpr int32_t DAPI_RUNTIME_MAX_WAIT_SECONDS = 60;

// A runtime for the environment. When the environment has no event loop, one is made and
// owned by the environment. INVALIDPARAMETER for nulls; NOMEMORY.
aud_error dapi_runtime_new(aud_env* env, dapi_runtime** runtime);

// The event loop the runtime steps (null for a null runtime).
aud_event_loop* dapi_runtime_get_loop(const dapi_runtime* runtime);

// Frees the runtime (not the loop). NOTINITIALISED for null.
aud_error dapi_runtime_delete(dapi_runtime* runtime);

// Adds the watched sockets to the caller's sets (sockets optional) and gives the time to
// wait (timeout optional): until the first timer, at most 60 s, 0 while deferred callbacks
// are queued.
aud_error dapi_runtime_prepare(dapi_runtime* runtime, dapi_runtime_sockets* sockets,
                               aud_timeval* timeout);

// Dispatches the ready sockets left in the record (optional), runs the deferred callbacks,
// the due timers, and the callbacks deferred meanwhile. Time since the last process in which
// the loop neither processed nor waited within the timeout of the last prepare (its owner held
// it) is noted on the loop as a hold (aud_event_loop_note_hold) before anything runs, when it
// is 100 ms or more; at its end the loop's run time is recorded as how far it has run
// (aud_event_loop_processed_run_time). INVALIDPARAMETER for null; INVALIDSTATE when called from
// one of its own callbacks.
aud_error dapi_runtime_process(dapi_runtime* runtime, dapi_runtime_sockets* sockets);

// The wait of the step (the select() of the original platform, done with poll): waits for
// at most timeout (null: for ever) until a socket of the record is ready, then leaves in
// each set only its ready sockets and sets the count to their total. Without sockets it
// sleeps for the timeout. As with select(), a socket with a pending error or hang-up counts
// as ready in the read and write sets, so that its callback meets the error. INTERRUPTED when a
// signal ends the wait; the record is then left as it was.
aud_error dapi_runtime_select(dapi_runtime_sockets* sockets, const aud_timeval* timeout);
