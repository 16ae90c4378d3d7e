// Keepalives: a keepalive every send interval, and the server counts as gone when nothing
// has come from it for the receive interval.
#include "dante/cmm/dgcp2_client_internal.h"

namespace {

// A receive timer that fires this late has been held up (the computer slept, say) and says
// nothing about the server.
constexpr aud_timeval kUnreliableDelay{6, 0};

dgcp2_client* client_of(aud_timer* timer) {
    return static_cast<dgcp2_client*>(aud_timer_get_context(timer));
}

aud_timeval now() {
    aud_timeval t{};
    aud_clock_now(&t);
    return t;
}

}  // namespace

// The number and time are noted only after a successful send. After a failure last_send stays old,
// so the next dgcp2_client_check_keepalives finds the send interval still expired and tries again.
aud_error dgcp2_client_send_keepalive(dgcp2_client* client) {
    const aud_error error = dgcp2_client_send_message(client, &client->keepalive);
    if (error != AUD_SUCCESS) return error;
    client->keepalive_seqnum = dgcp2_message_get_seqnum(&client->keepalive);
    client->keepalive_sent = true;
    client->last_send = now();
    return AUD_SUCCESS;
}

aud_error dgcp2_client_update_recv_keepalive_timer(dgcp2_client* client) {
    client->last_recv = now();
    // Remembers the loop's total hold time at this moment, so that the receive timer can later
    // subtract it and count only the holds that fell within this wait.
    client->held_at_recv = aud_event_loop_held(client->loop);
    // With a message at 100 s and an interval of 5 s the server counts as gone at 105 s. The times
    // are set even without a timer, since dgcp2_client_check_keepalives works from last_recv.
    client->recv_due = aud_timeval_add(client->last_recv, client->recv_interval);
    if (client->loop == nullptr || client->recv_timer == nullptr) return AUD_SUCCESS;
    const aud_error error = aud_timer_start(client->recv_timer, &client->recv_due, nullptr);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(client->log, AUD_LOG_ERROR, "%s: error creating recv keepalive timer: %s\n",
                       "dgcp2_client_update_recv_keepalive_timer",
                       aud_error_to_string(error, text));
    }
    return error;
}

// The timer pointer is null until keepalives are switched on. Cancelling keeps the timer for a
// later restart.
void dgcp2_client_stop_recv_keepalive_timer(dgcp2_client* client) {
    if (client->recv_timer != nullptr) aud_timer_cancel(client->recv_timer);
}

// Does not look at the old state: callers make sure the client was not already DISCONNECTED, or
// the callback would hear of the same loss twice. The callback comes last, when state and timer
// are settled.
void dgcp2_client_server_gone(dgcp2_client* client) {
    client->state = DGCP2_STATE_DISCONNECTED;
    dgcp2_client_stop_recv_keepalive_timer(client);
    dgcp2_client_notify(client, DGCP2_EVENT_STATE_CHANGED | DGCP2_EVENT_CONNECTION_FAILED, nullptr,
                        nullptr, AUD_ERR_TIMEDOUT);
}

aud_error dgcp2_client_check_keepalives(dgcp2_client* client, aud_timeval* next_deadline) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_timeval t = now();
    aud_error result = AUD_SUCCESS;
    // Silence is judged before sending, so no keepalive goes to a server just declared gone. The
    // comparison is strict: a silence of exactly the interval still passes.
    if (aud_timeval_compare(aud_timeval_sub(t, client->last_recv), client->recv_interval) > 0) {
        if (client->state != DGCP2_STATE_DISCONNECTED) {
            aud_log_printf(client->log, AUD_LOG_ERROR,
                           "%s: server has disappeared, disconnecting!\n",
                           "dgcp2_client_check_keepalives");
            dgcp2_client_server_gone(client);
        }
    } else if (aud_timeval_compare(aud_timeval_sub(t, client->last_send), client->send_interval) >
               0) {
        result = dgcp2_client_send_keepalive(client);
        if (result == AUD_SUCCESS) {
            aud_log_printf(
                client->log, AUD_LOG_INFO,
                "%s: keepalive interval has expired, sending keepalive (seqnum=0x%04x)!\n",
                "dgcp2_client_check_keepalives", client->keepalive_seqnum);
        }
    }
    if (next_deadline != nullptr) {
        // Worked out after the send, so a new last_send counts. With intervals of 5 s (receive)
        // and 1 s (send), last_recv 100 and last_send 103, a check at 104.5 sends and gives
        // min(105, 105.5) = 105.
        const aud_timeval recv_deadline = aud_timeval_add(client->last_recv, client->recv_interval);
        const aud_timeval send_deadline = aud_timeval_add(client->last_send, client->send_interval);
        *next_deadline =
            aud_timeval_compare(recv_deadline, send_deadline) < 0 ? recv_deadline : send_deadline;
    }
    return result;
}

void dgcp2_client_keepalive_send_due(dgcp2_client* client, const aud_timeval* due,
                                     const aud_timeval* now_time) {
    constexpr const char* kName = "dgcp2_client_keepalive_send_timer";
    const aud_timeval late = aud_timeval_sub(*now_time, *due);
    // With an interval of 1 s and a timer due at 100 s, a call at 100.4 sends and one at 101.3
    // does not, being 1.3 s late.
    if (aud_timeval_compare(late, client->send_interval) > 0) {
        aud_log_printf(client->log, AUD_LOG_DEBUG,
                       "%s: keepalive transmit interval expiry was excessively delayed:%d.%06d > "
                       "%d.%06d. NOT firing.\n",
                       kName, late.tv_sec, late.tv_usec, client->send_interval.tv_sec,
                       client->send_interval.tv_usec);
        return;
    }
    aud_log_printf(client->log, AUD_LOG_DEBUG,
                   "%s: keepalive interval has expired, sending keepalive!\n", kName);
    // The result is not passed on: whether the server is lost is decided by the receive wait, not
    // by a failed send.
    dgcp2_client_send_keepalive(client);
}

// Call it only once recv_due has come, because it does not test for being early. With recv_due at
// 200 s, a check at 205.9 declares the server gone, and one at 206 starts a new wait of a full
// interval.
void dgcp2_client_keepalive_recv_due(dgcp2_client* client, const aud_timeval* now_time) {
    constexpr const char* kName = "dgcp2_client_keepalive_recv_timer";
    aud_log_printf(client->log, AUD_LOG_INFO, "%s: starting.\n", kName);
    // A disconnected client has no server to lose.
    if (client->state == DGCP2_STATE_DISCONNECTED) return;
    const aud_timeval late = aud_timeval_sub(*now_time, client->recv_due);
    if (aud_timeval_compare(late, kUnreliableDelay) < 0) {
        aud_log_printf(client->log, AUD_LOG_ERROR, "%s: server has disappeared, disconnecting!\n",
                       kName);
        dgcp2_client_server_gone(client);
        return;
    }
    aud_log_printf(client->log, AUD_LOG_ERROR,
                   "%s: keepalive timer was excessively delayed and therefore unreliable. Not "
                   "disconnecting.\n",
                   kName);
    const aud_error error = dgcp2_client_update_recv_keepalive_timer(client);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(client->log, AUD_LOG_ERROR,
                       "%s: error resetting keepalive, disconnecting: %s\n", kName,
                       aud_error_to_string(error, text));
        // Without a running timer nothing would notice a silent server, so the connection is ended
        // now.
        dgcp2_client_server_gone(client);
    }
}

// The due time comes from the timer itself, as the client keeps no record of it.
void dgcp2_client_keepalive_send_timer(int, aud_timer* timer) {
    dgcp2_client* client = client_of(timer);
    const aud_timeval* due = aud_timer_get_expiry(timer);
    if (client == nullptr || due == nullptr) return;
    const aud_timeval t = now();
    dgcp2_client_keepalive_send_due(client, due, &t);
}

void dgcp2_client_keepalive_recv_timer(int, aud_timer* timer) {
    dgcp2_client* client = client_of(timer);
    if (client == nullptr) return;
    // What the server sent is read before it is judged gone: it may wait behind a hold of the
    // loop. A message restarts the wait.
    const aud_timeval heard = client->last_recv;
    // No deadline is asked for: with an event loop the call only reads and dispatches. Any message
    // that restarts the wait changes last_recv, and then this expiry is out of date.
    dgcp2_client_process(client, nullptr);
    if (aud_timeval_compare(client->last_recv, heard) != 0) return;
    // Time in which the loop's owner held it is no silence of the server's: the wait is moved
    // on by it.
    const aud_timeval held =
        aud_timeval_sub(aud_event_loop_held(client->loop), client->held_at_recv);
    // The state is tested again because the reading above may have ended the connection, and a
    // disconnected client must not get its timer restarted.
    if (client->state != DGCP2_STATE_DISCONNECTED && aud_timeval_compare(held, {0, 0}) > 0) {
        // Counting starts from the new total, so the same hold is not credited twice at the next
        // expiry.
        client->held_at_recv = aud_event_loop_held(client->loop);
        // Both times move together, which keeps recv_due one interval after last_recv. A hold of 2
        // s turns 100 and 105 into 102 and 107.
        client->last_recv = aud_timeval_add(client->last_recv, held);
        client->recv_due = aud_timeval_add(client->recv_due, held);
        aud_timer_start(timer, &client->recv_due, nullptr);
        return;
    }
    // Taken after the reading, so lateness includes the time that took.
    const aud_timeval t = now();
    dgcp2_client_keepalive_recv_due(client, &t);
}
