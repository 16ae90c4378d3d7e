// Feeds arbitrary input to a ConMon client on a root handle, with handlers for every
// channel type and direction and all ten request slots (and the connect slot) pending: the
// first byte chooses the way in, the rest is the datagram or message.
//   0: a datagram from the ConMon service;
//   1: a datagram on a channel socket (from another device on network 0);
//   2: a DDP message from the Domain Manager, handed record by record to the client's
//      component as the demultiplexer would.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_client_domain.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/root/dapi_handle.h"

namespace {

volatile size_t sink;

void onMonitoring(conmon_client*, uint16_t type, uint16_t, const uint8_t* message,
                  const uint8_t* body) {
    size_t size = conmon_message_get_body_size(message);
    sink = sink + type + (size != 0 ? body[size - 1] : 0);
}

void onControl(conmon_client*, const uint8_t* message, const uint8_t* body) {
    size_t size = conmon_message_get_body_size(message);
    sink = sink + (size != 0 ? body[size - 1] : 0);
}

void onRxStatus(conmon_client*, unsigned count, const conmon_rx_entry* const* entries) {
    for (unsigned i = 0; i < count; ++i)
        sink = sink + entries[i]->status;
}

struct Setup {
    dapi_handle* handle = nullptr;
    conmon_client* client = nullptr;
    conmon_channel* channel = nullptr;

    Setup() {
        dapi_new(&handle);
        conmon_client_config config{};
        conmon_client_config_init(&config, "fuzz");
        config.channel_mask |= 1u << CONMON_CHANNEL_TYPE_METERING;
        conmon_client_new(handle, &config, &client);
        conmon_client_set_rx_status_callback(client, onRxStatus);
        channel = conmon_channels_get(client->channels, CONMON_CHANNEL_TYPE_METERING);
    }

    // The same starting state for every input.
    void reset() {
        for (uint16_t type = 0; type < CONMON_CHANNEL_TYPE_COUNT; ++type) {
            for (uint16_t direction = 0; direction < CONMON_DIRECTION_COUNT; ++direction) {
                client->handlers[type][direction] = {onControl, onMonitoring};
            }
        }
        // Subscriptions of its own, so that status lists find entries to update.
        *client->subscriptions = conmon_rx_table{};
        const struct {
            uint16_t type;
            const char* name;
        } own[] = {{CONMON_CHANNEL_TYPE_STATUS, "dev-a"},
                   {CONMON_CHANNEL_TYPE_KEEPALIVE, "dev-a"},
                   {CONMON_CHANNEL_TYPE_STATUS, "dev-b"}};
        for (size_t i = 0; i < sizeof own / sizeof own[0]; ++i) {
            conmon_rx_entry& entry = client->subscriptions->entries[i];
            entry.field_mask =
                CONMON_RX_FIELD_CHANNEL_TYPE | CONMON_RX_FIELD_DEVICE_NAME | CONMON_RX_FIELD_PORT;
            entry.channel_type = own[i].type;
            std::strcpy(entry.device_name, own[i].name);
        }
        const uint16_t opcodes[] = {CONMON_IPC_OPCODE_REGISTER, CONMON_IPC_OPCODE_SUBSCRIBE,
                                    CONMON_IPC_OPCODE_DEVICE_NAME, CONMON_IPC_OPCODE_320,
                                    CONMON_IPC_OPCODE_CONTROL};
        for (unsigned i = 0; i < CONMON_REQUEST_SLOT_COUNT; ++i) {
            conmon_request_slot& slot = client->requests.slots[i];
            conmon_request_claim(&client->requests, &slot,
                                 i % 2 == 0 ? CONMON_REQUEST_LOCAL : CONMON_REQUEST_DOMAIN,
                                 conmon_client_run_time(client));
            slot.number = static_cast<uint16_t>(i + 2);
            slot.opcode = opcodes[i % 5];
        }
        conmon_request_slot& connect = client->connection->connect_slot;
        conmon_request_claim(&client->requests, &connect, CONMON_REQUEST_LOCAL,
                             conmon_client_run_time(client));
        connect.number = 1;
        connect.opcode = CONMON_IPC_OPCODE_CONNECT;
    }
};

void feedDdp(Setup& setup, const uint8_t* data, size_t size) {
    ddp_packet_reader packet{};
    ddp_message_addresses addresses{};
    if (ddp_packet_init_reader(&packet, data, size) != AUD_SUCCESS ||
        ddp_message_get_addresses(&packet, &addresses) != AUD_SUCCESS) {
        return;
    }
    uint16_t offset = 0;
    while (ddp_packet_next_record(&packet, &offset, offset) == AUD_SUCCESS) {
        ddp_record_reader record{};
        if (ddp_packet_get_record(&packet, &record, offset) != AUD_SUCCESS) return;
        ddp_event event{dapi_component_get_ddp_component(setup.client->component), &packet,
                        &addresses, &record};
        conmon_client_domain_handle_ddp(&event, setup.client);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (setup.client == nullptr || size == 0) return 0;
    setup.reset();
    const uint8_t* input = data + 1;
    size_t length = size - 1;
    switch (data[0] % 3) {
        case 0:
            conmon_client_process_local_message(setup.client, input, length);
            break;
        case 1:
            if (setup.channel != nullptr && length <= CONMON_MESSAGE_SIZE_MAX) {
                aud_recv_info info{};
                info.flags =
                    AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE;
                aud_sockaddr_from_text(&info.destination, AUD_AF_INET, "127.0.0.1", 1);
                info.interface_index = setup.channel->loopback.index;
                conmon_channel_handle_datagram(setup.channel, input, length, &info);
            }
            break;
        default:
            feedDdp(setup, input, length);
            break;
    }
    return 0;
}
