// The records of the event loop, shared by its implementation files.
#pragma once

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_run_clock.h"
#include "dante/runtime/aud_list.h"
#include "dante/runtime/aud_time.h"

struct aud_socket_sets;

// Registration states.
enum : int {
    AUD_SOCKET_ENTRY_ACTIVE = 0,
    AUD_SOCKET_ENTRY_ADDED = 1,    // added while dispatching, not yet dispatched
    AUD_SOCKET_ENTRY_REMOVED = 2,  // removal pending until the dispatch ends
};

struct aud_socket_entry {
    aud_socket_sets* owner;
    aud_socket socket;
    unsigned set_index;
    int state;
    aud_socket_callback callback;
    void* context;
    aud_list_node node;
};

struct aud_socket_sets {
    struct {
        aud_list entries;        // registration order
        aud_socket_set watched;  // sockets handed to the wait
    } sets[AUD_SOCKET_SET_COUNT];
    bool processing;
    unsigned settle_mask;  // bit per set index with entries to settle
};

struct aud_deferred_slot {
    aud_deferred_callback callback;
    void* context;
};

struct aud_deferred_table {
    aud_deferred_slot* slots;
    uint32_t capacity;
    uint32_t used;
};

struct aud_deferred_tables {
    aud_deferred_table tables[2];  // A and B
    unsigned active;
};

struct aud_event_loop {
    aud_timer_list* timers;
    aud_socket_sets* sockets;
    aud_deferred_tables* deferred;
    aud_timeval held;  // the holds noted so far
    // The run time at the end of the last processing pass: written by the loop's owner, read
    // by any thread, which may keep it past the loop's deletion (aud_run_clock.h).
    aud_run_clock* run_clock;
};

// Socket sets (aud_socket_sets.cpp).
aud_socket_sets* aud_socket_sets_create();
void aud_socket_sets_destroy(aud_socket_sets* sets);

// Deferred tables (aud_deferred.cpp).
aud_deferred_tables* aud_deferred_tables_create();
void aud_deferred_tables_destroy(aud_deferred_tables* tables);
