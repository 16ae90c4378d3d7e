// The watch on the ConMon service while the connection is CONNECTED: a KEEPALIVE every
// keepalive interval, and the service declared lost after the connection timeout without a
// datagram from it, or at once after a refused send or read.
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

void watch_fired(int, aud_timer* timer) {
    auto* connection = static_cast<conmon_client_local*>(aud_timer_get_context(timer));
    if (connection->state != CONMON_CLIENT_CONNECTED) return;
    const conmon_client_config& config = connection->client->config;
    if (connection->refused) {
        conmon_client_local_on_service_lost(connection, "refused");
        return;
    }
    aud_timeval now{};
    aud_time_now(&now);
    if (positive(config.connection_timeout) &&
        aud_timeval_compare(aud_timeval_sub(now, connection->last_heard),
                            config.connection_timeout) >= 0) {
        conmon_client_local_on_service_lost(connection, "silent");
        return;
    }
    send_keepalive(connection);
}

}  // namespace

void conmon_client_local_watch_start(conmon_client_local* connection) {
    connection->refused = false;
    aud_time_now(&connection->last_heard);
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
    aud_time_now(&connection->last_heard);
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
