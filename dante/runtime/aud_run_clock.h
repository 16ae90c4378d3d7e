// How far an event loop has run (aud_event_loop_processed_run_time), kept in a record of its own
// so that another thread may read it for as long as it holds a reference, also after the loop
// is gone. A thread that times a wait on the loop's run time takes a reference; the loop's
// owner may delete the loop at any moment (a stop), and the reader's next look then finds the
// record standing still and marked ended instead of freed memory.
//
// References are counted: each aud_run_clock_new (the loop's own) and aud_run_clock_share gives
// one, each aud_run_clock_delete gives one back, and the last frees the record. Any thread may
// share, read and delete; only the loop's owner sets and ends.
#pragma once

#include "dante/runtime/aud_time.h"

struct aud_run_clock;

// A record at run time 0, not ended, with one reference. Null when memory is short.
aud_run_clock* aud_run_clock_new();
// Another reference to the same record (null for null).
aud_run_clock* aud_run_clock_share(aud_run_clock* clock);
// Gives a reference back; the last frees the record. Null: nothing.
void aud_run_clock_delete(aud_run_clock* clock);

// The loop's owner records how far the loop has run (at the end of each processing pass).
void aud_run_clock_set(aud_run_clock* clock, aud_timeval processed);
// The loop is gone: the run time stands still from here on.
void aud_run_clock_end(aud_run_clock* clock);

// How far the loop had run at its last processing pass (0 for null).
aud_timeval aud_run_clock_get(const aud_run_clock* clock);
// True once the loop is gone (and for null): nothing its processing brings can come any more.
bool aud_run_clock_ended(const aud_run_clock* clock);
