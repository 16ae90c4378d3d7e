#include "dante/runtime/dapi_runtime.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>

#include "dante/runtime/aud_system_error.h"
#include "dante/runtime/aud_timer.h"

struct dapi_runtime {
    aud_env* env;
    aud_event_loop* loop;
    bool processing;
    // Since when the loop was last known to run: the end of the last process (or the start).
    aud_timeval ran_until;
    // The wait the last prepare allowed its owner, when one came after ran_until.
    bool waiting;
    bool wait_unbounded;  // prepare gave no timeout: the owner may wait for its sockets for ever
    aud_timeval wait_from;
    aud_timeval wait_until;
};

namespace {

// A gap shorter than this in which the loop did not run is the latency of its owner's turn,
// not a hold: the loop reads what came within it.
constexpr aud_timeval kShortestHold{0, 100000};

// The time since the loop last ran in which it neither processed nor waited for its sockets.
aud_timeval time_outside_the_loop(const dapi_runtime* runtime, const aud_timeval& now) {
    if (!runtime->waiting) return aud_timeval_sub(now, runtime->ran_until);
    aud_timeval outside = aud_timeval_sub(runtime->wait_from, runtime->ran_until);
    if (!runtime->wait_unbounded && aud_timeval_compare(now, runtime->wait_until) > 0)
        outside = aud_timeval_add(outside, aud_timeval_sub(now, runtime->wait_until));
    return outside;
}

constexpr uint32_t kMaxPollEntries = AUD_SOCKET_SET_CAPACITY * AUD_SOCKET_SET_COUNT;
constexpr short kSetEvents[AUD_SOCKET_SET_COUNT] = {POLLIN, POLLOUT, POLLPRI};
constexpr short kErrorEvents = POLLERR | POLLHUP | POLLNVAL;

int timeout_milliseconds(const aud_timeval* timeout) {
    if (timeout == nullptr) return -1;
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return 0;
    // Rounded up, so that a wait for a timer never ends just before it is due.
    const int64_t total =
        static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

bool is_ready(short revents, unsigned set_index) {
    if (revents & kSetEvents[set_index]) return true;
    return set_index != AUD_SOCKET_SET_EXCEPT && (revents & kErrorEvents);
}

}  // namespace

aud_error dapi_runtime_new(aud_env* env, dapi_runtime** out) {
    if (out != nullptr) *out = nullptr;
    if (env == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* runtime = static_cast<dapi_runtime*>(std::calloc(1, sizeof(dapi_runtime)));
    if (runtime == nullptr) return AUD_ERR_NOMEMORY;
    if (env->loop == nullptr) {
        if (aud_event_loop_new(&env->loop) != AUD_SUCCESS) {
            std::free(runtime);
            return AUD_ERR_NOMEMORY;
        }
        env->flags |= AUD_ENV_FLAG_OWNS_LOOP;
    }
    runtime->env = env;
    runtime->loop = env->loop;
    aud_clock_now(&runtime->ran_until);
    *out = runtime;
    return AUD_SUCCESS;
}

aud_event_loop* dapi_runtime_get_loop(const dapi_runtime* runtime) {
    return runtime != nullptr ? runtime->loop : nullptr;
}

aud_error dapi_runtime_delete(dapi_runtime* runtime) {
    if (runtime == nullptr) return AUD_ERR_NOTINITIALISED;
    std::free(runtime);
    return AUD_SUCCESS;
}

aud_error dapi_runtime_prepare(dapi_runtime* runtime, dapi_runtime_sockets* sockets,
                               aud_timeval* timeout) {
    if (runtime == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (sockets != nullptr) {
        aud_event_loop_copy_watched(runtime->loop, sockets->sets);
        sockets->count = 0;
        for (const aud_socket_set& set : sockets->sets)
            sockets->count += set.count;
    }
    aud_timeval now{};
    aud_clock_now(&now);
    if (!runtime->waiting) {
        runtime->waiting = true;
        runtime->wait_from = now;
    }
    runtime->wait_unbounded = timeout == nullptr;
    if (timeout != nullptr) {
        aud_timeval candidate = aud_timeval_add(now, aud_timeval{DAPI_RUNTIME_MAX_WAIT_SECONDS, 0});
        aud_timer_list_next_expiry(aud_event_loop_get_timers(runtime->loop), &candidate);
        if (aud_event_loop_has_deferred(runtime->loop)) candidate = aud_timeval{0, 0};
        *timeout = aud_timeval_compare(candidate, now) > 0 ? aud_timeval_sub(candidate, now)
                                                           : aud_timeval{0, 0};
        runtime->wait_until = aud_timeval_add(now, *timeout);
    }
    return AUD_SUCCESS;
}

aud_error dapi_runtime_process(dapi_runtime* runtime, dapi_runtime_sockets* sockets) {
    if (runtime == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (runtime->processing || runtime->loop == nullptr) return AUD_ERR_INVALIDSTATE;
    runtime->processing = true;
    aud_timeval now{};
    aud_clock_now(&now);
    // The owner held the loop: what came meanwhile is read now, and the hold is not counted as
    // anyone's silence.
    const aud_timeval outside = time_outside_the_loop(runtime, now);
    if (aud_timeval_compare(outside, kShortestHold) >= 0)
        aud_event_loop_note_hold(runtime->loop, outside);
    runtime->waiting = false;
    if (sockets != nullptr) {
        for (unsigned index = 0; index < AUD_SOCKET_SET_COUNT; ++index) {
            aud_event_loop_dispatch_set(runtime->loop, index, &sockets->sets[index]);
        }
        aud_event_loop_settle(runtime->loop);
    }
    aud_event_loop_run_deferred(runtime->loop, AUD_CAUSE_FIRED);
    aud_error result = aud_clock_now(&now);
    if (result == AUD_SUCCESS) {
        result = aud_timer_process(aud_event_loop_get_timers(runtime->loop), &now);
    }
    if (result == AUD_SUCCESS) aud_event_loop_run_deferred(runtime->loop, AUD_CAUSE_FIRED);
    aud_clock_now(&runtime->ran_until);
    aud_event_loop_note_processed(runtime->loop);
    runtime->processing = false;
    return result;
}

aud_error dapi_runtime_select(dapi_runtime_sockets* sockets, const aud_timeval* timeout) {
    if (sockets == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // One poll entry per distinct socket, with the events of every set it is in.
    static thread_local pollfd entries[kMaxPollEntries];
    nfds_t used = 0;
    for (unsigned index = 0; index < AUD_SOCKET_SET_COUNT; ++index) {
        const aud_socket_set& set = sockets->sets[index];
        for (uint32_t i = 0; i < set.count && i < AUD_SOCKET_SET_CAPACITY; ++i) {
            nfds_t slot = 0;
            while (slot < used && entries[slot].fd != set.sockets[i])
                ++slot;
            if (slot == used) entries[used++] = pollfd{set.sockets[i], 0, 0};
            entries[slot].events |= kSetEvents[index];
        }
    }
    const int ready = poll(used > 0 ? entries : nullptr, used, timeout_milliseconds(timeout));
    if (ready < 0) return aud_error_from_system_call(errno);

    sockets->count = 0;
    for (unsigned index = 0; index < AUD_SOCKET_SET_COUNT; ++index) {
        aud_socket_set& set = sockets->sets[index];
        uint32_t kept = 0;
        for (uint32_t i = 0; i < set.count && i < AUD_SOCKET_SET_CAPACITY; ++i) {
            nfds_t slot = 0;
            while (slot < used && entries[slot].fd != set.sockets[i])
                ++slot;
            if (slot < used && is_ready(entries[slot].revents, index)) {
                set.sockets[kept++] = set.sockets[i];
            }
        }
        set.count = kept;
        sockets->count += kept;
    }
    return AUD_SUCCESS;
}
