// A unicast DNS reply to the Domain Manager's SRV query, read by the DNS client: the reply
// takes the id of the waiting query (so the fuzzer reaches the records) and comes from the
// server asked.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dante/domain/nslookup.h"
#include "dante/runtime/aud_env.h"
#include "peers/loopback_udp.h"

namespace {

struct Client {
    aud_env* env = nullptr;
    nslookup* lookup = nullptr;
    aud_sockaddr server{};
    int slot = -1;
    uint16_t id = 0;

    Client() {
        aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env);
        nslookup_new(env, &lookup);
        // The server is a socket of our own that only receives: queries never leave loopback.
        const LoopbackUdp sink = openLoopbackUdp();
        aud_sockaddr_from_addr(&server, htonl(INADDR_LOOPBACK), sink.port);
        nslookup_set_server(lookup, &server);
        nslookup_set_unmatched_callback(
            lookup, [](void*, int, const nslookup_record*) {}, nullptr, true);
    }

    // Asks again, so every input meets a waiting query; the slot's ids follow each other.
    void ask() {
        nslookup_remove_query(lookup, slot);
        nslookup_add_query(
            lookup, "default._dante-ddm-c._tcp.example.test", NSLOOKUP_TYPE_SRV,
            [](void*, int, const nslookup_record* record) {
                if (record != nullptr && record->target != nullptr) {
                    volatile char first = record->target[0];
                    (void)first;
                }
            },
            nullptr, &slot);
        id = static_cast<uint16_t>(id == 0 ? 128 + 256 : id + 256);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client client;
    client.ask();
    std::vector<uint8_t> reply(data, data + size);
    if (reply.size() >= 2) {
        reply[0] = static_cast<uint8_t>(client.id >> 8);
        reply[1] = static_cast<uint8_t>(client.id);
    }
    nslookup_handle_reply(client.lookup, reply.data(), reply.size(), &client.server);
    return 0;
}
