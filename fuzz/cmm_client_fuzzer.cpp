// Feeds arbitrary datagrams from "the configuration manager" to a configuration-manager client
// over loopback UDP: the dgcp2 client's checks and dispatch (responses matched to the request
// under way, server events, keepalive responses) and the client's handling of the manager's
// records (the CONNECT response's info, options and state events, SET_CONFIG responses).
//
// Input: byte 0 bit 0: connect first when no request is under way; bit 1: the datagram takes
// the sequence number of the request under way (so responses are matched). The rest is the
// datagram.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/cmm/cmm_client.h"
#include "dante/cmm/cmm_client_internal.h"
#include "dante/cmm/dgcp2_message.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"

namespace {

volatile std::size_t sink;

void onEvent(cmm_client* client, const cmm_event*) {
    sink = sink + cmm_client_get_connection_state(client);
}

struct Manager {
    dapi_handle* root = nullptr;
    cmm_client* client = nullptr;
    aud_socket server = AUD_SOCKET_INVALID;
    aud_sockaddr clientAddress{};

    Manager() {
        aud_platform_init();
        dapi_new(&root);
        aud_sockaddr any{};
        aud_sockaddr_from_text(&any, AUD_AF_INET, "127.0.0.1", 0);
        aud_socket_open_udp(&server, AUD_AF_INET);
        aud_socket_bind(server, &any);
        aud_socket_set_blocking(server, 0);
        aud_sockaddr local{};
        aud_socket_get_local_address(server, &local);
        client = cmm_client_new(root);
        if (client == nullptr) return;
        cmm_client_set_server_port(client, aud_sockaddr_get_port(&local));
        cmm_client_set_event_callback(client, onEvent);
        open();
    }

    // (Re)opens the client's socket: a datagram may have made it close.
    bool open() {
        if (aud_socket_is_valid(client->socket)) return true;
        if (cmm_client_init(client, "fuzz") != AUD_SUCCESS) return false;
        return aud_socket_get_local_address(client->socket, &clientAddress) == AUD_SUCCESS;
    }

    // Reads away what the client sent.
    void drain() const {
        std::uint8_t buffer[2048];
        for (int i = 0; i < 64; ++i) {
            std::size_t size = sizeof buffer;
            aud_sockaddr from{};
            if (aud_socket_recvfrom(server, buffer, &size, &from) != AUD_SUCCESS) return;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Manager manager;
    cmm_client* client = manager.client;
    if (client == nullptr || size == 0 || !manager.open()) return 0;
    if ((data[0] & 1) != 0 && !cmm_client_is_request_active(client)) cmm_client_connect(client);
    manager.drain();

    dgcp2_message message{};
    dgcp2_message_init(&message, 2, nullptr);
    const std::size_t length = std::min(size - 1, sizeof message.data);
    std::memcpy(message.data, data + 1, length);
    if ((data[0] & 2) != 0 && client->active != nullptr) {
        dgcp2_message_set_seqnum(
            &message, dgcp2_message_get_seqnum(dgcp2_request_get_message(client->active)));
    }
    std::size_t sent = length;
    if (aud_socket_sendto(manager.server, message.data, &sent, &manager.clientAddress) !=
        AUD_SUCCESS) {
        return 0;
    }
    aud_timeval deadline{};
    dgcp2_client_process(client->dgcp2, &deadline);
    return 0;
}
