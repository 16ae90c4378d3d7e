// The watch on the ConMon service while the connection is CONNECTED: a KEEPALIVE every
// keepalive interval; the service declared lost after the connection timeout without a
// datagram from it, at once after a refused send or read, or when requests keep going
// unanswered; every request unanswered for the request timeout ended. Only time in which the
// event loop ran counts (the loop's run time): a hold of the loop by its owner, of any length,
// reads nothing, so it is not silence. What waits at the socket is read before any judgement.
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_client_local.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"

namespace {

bool positive(const aud_timeval& t) {
    return t.tv_sec > 0 || (t.tv_sec == 0 && t.tv_usec > 0);
}

void send_keepalive(conmon_client_local* connection) {
    conmon_client* client = connection->client;
    size_t length = 0;
    if (conmon_ipc_head_only_build(client->tx_buffer, sizeof client->tx_buffer,
                                   client->protocol_version, CONMON_IPC_OPCODE_KEEPALIVE,
                                   &length) != AUD_SUCCESS) {
        return;
    }
    connection->keepalive_sequence = connection->sequence;
    conmon_client_local_send_no_slot(connection, length);
}

// Requests in a row that time out before the service is taken as lost.
constexpr unsigned UNANSWERED_LIMIT = 3;

// Batches read before a judgement at most: more than the answers and events the service can
// owe the client, so only a flood that outruns the reads is judged with datagrams unread.
constexpr unsigned DRAIN_BATCHES = 64;

// Reads what waits at the socket: an answer that came (during a hold of the loop, say) is
// taken before its request is judged unanswered or the service silent.
void read_waiting(conmon_client_local* connection) {
    for (unsigned batch = 0; batch < DRAIN_BATCHES; ++batch) {
        unsigned received = 0;
        if (conmon_client_local_read_batch(connection->client, &received) != AUD_SUCCESS) return;
        if (received < CONMON_CLIENT_RX_BATCH || connection->state != CONMON_CLIENT_CONNECTED)
            return;
    }
}

void trace_holds(conmon_client_local* connection) {
    const aud_timeval held = aud_event_loop_held(aud_env_get_event_loop(connection->env));
    const aud_timeval since = aud_timeval_sub(held, connection->held_at_watch);
    connection->held_at_watch = held;
    if (since.tv_sec == 0 && since.tv_usec == 0) return;
    aud_log_printf(
        conmon_client_log(connection->client), AUD_LOG_INFO,
        "%s: the loop was held for %ld ms: not counted as silence\n", "conmon_client_local_watch",
        static_cast<long>(since.tv_sec) * 1000 + static_cast<long>(since.tv_usec) / 1000);
}

// Ends the requests unanswered for the request timeout; true when that many in a row mean the
// service is lost (it was then declared so).
bool expire_requests(conmon_client_local* connection, const aud_timeval& now) {
    conmon_client* client = connection->client;
    if (!positive(client->config.request_timeout)) return false;
    const unsigned expired =
        conmon_request_expire(client, &client->requests, now, client->config.request_timeout);
    if (expired == 0) return false;
    aud_log_printf(conmon_client_log(client), AUD_LOG_WARNING,
                   "%s: %u request(s) unanswered: ended with a time-out\n",
                   "conmon_client_local_watch", expired);
    // A response callback may have ended the connection meanwhile.
    if (connection->state != CONMON_CLIENT_CONNECTED) return true;
    connection->unanswered += expired;
    if (connection->unanswered < UNANSWERED_LIMIT) return false;
    conmon_client_local_on_service_lost(connection, CONMON_CLIENT_LOST_UNANSWERED);
    return true;
}

void watch_fired(int, aud_timer* timer) {
    auto* connection = static_cast<conmon_client_local*>(aud_timer_get_context(timer));
    if (connection->state != CONMON_CLIENT_CONNECTED) return;
    const conmon_client_config& config = connection->client->config;
    if (connection->refused) {
        conmon_client_local_on_service_lost(connection, CONMON_CLIENT_LOST_REFUSED);
        return;
    }
    read_waiting(connection);
    if (connection->state != CONMON_CLIENT_CONNECTED) return;
    trace_holds(connection);
    const aud_timeval now = conmon_client_run_time(connection->client);
    if (positive(config.connection_timeout) &&
        aud_timeval_compare(aud_timeval_sub(now, connection->last_heard),
                            config.connection_timeout) >= 0) {
        conmon_client_local_on_service_lost(connection, CONMON_CLIENT_LOST_SILENT);
        return;
    }
    if (expire_requests(connection, now)) return;
    send_keepalive(connection);
}

}  // namespace

void conmon_client_local_watch_start(conmon_client_local* connection) {
    connection->refused = false;
    connection->unanswered = 0;
    connection->last_heard = conmon_client_run_time(connection->client);
    connection->held_at_watch = aud_event_loop_held(aud_env_get_event_loop(connection->env));
    const aud_timeval& interval = connection->client->config.keepalive_interval;
    aud_event_loop* loop = aud_env_get_event_loop(connection->env);
    if (loop == nullptr || !positive(interval)) return;
    if (connection->watch_timer == nullptr &&
        aud_timer_new(loop, watch_fired, connection, &connection->watch_timer) != AUD_SUCCESS) {
        aud_log_printf(conmon_client_log(connection->client), AUD_LOG_WARNING,
                       "%s: no timer: the service is not watched\n",
                       "conmon_client_local_watch_start");
        return;
    }
    aud_timer_start_recurring(connection->watch_timer, nullptr, &interval);
}

void conmon_client_local_watch_stop(conmon_client_local* connection) {
    if (connection->watch_timer != nullptr) aud_timer_cancel(connection->watch_timer);
    connection->refused = false;
}

void conmon_client_local_watch_delete(conmon_client_local* connection) {
    if (connection->watch_timer != nullptr) aud_timer_delete(connection->watch_timer);
    connection->watch_timer = nullptr;
}

void conmon_client_local_heard(conmon_client_local* connection) {
    connection->last_heard = conmon_client_run_time(connection->client);
}

void conmon_client_local_answered(conmon_client_local* connection) {
    connection->unanswered = 0;
}

void conmon_client_local_refused(conmon_client_local* connection) {
    if (connection->state != CONMON_CLIENT_CONNECTED) return;
    connection->refused = true;
    const aud_timeval now{};
    if (connection->watch_timer != nullptr) aud_timer_start(connection->watch_timer, nullptr, &now);
}

bool conmon_client_local_is_keepalive_response(const conmon_client_local* connection,
                                               uint16_t opcode, uint16_t sequence) {
    return opcode == CONMON_IPC_OPCODE_KEEPALIVE && sequence == connection->keepalive_sequence;
}
