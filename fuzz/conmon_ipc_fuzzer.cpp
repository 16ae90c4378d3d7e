// Feeds arbitrary datagrams to the local IPC checks and every reader, as the client and the
// service would receive them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_networks.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/conmon/conmon_message.h"

namespace {

// Volatile, so the compiler must keep the reads whose results are added here.
volatile size_t sink;

// Reading the last byte that the reported size promises lets a memory checker such as
// AddressSanitizer notice a size that runs past the buffer. An empty body is skipped because 0 - 1
// would wrap to a huge index.
void touch_message(const uint8_t* message) {
    size_t body_size = conmon_message_get_body_size(message);
    if (body_size != 0) sink = sink + conmon_message_get_body(message)[body_size - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint16_t refusal = 0;
    // Datagrams refused here go no further. Those accepted are offered to every reader below
    // whatever their opcode, so each reader also meets messages meant for another.
    if (conmon_ipc_check(data, size, &refusal) != AUD_SUCCESS) return 0;
    sink = sink + conmon_ipc_get_sequence(data) + conmon_ipc_get_opcode(data);

    conmon_ipc_connect_response response{};
    if (conmon_ipc_connect_response_read(data, size, &response) == AUD_SUCCESS) {
        // strlen walks to the terminator, so a name left without one would show up as an overrun.
        sink = sink + std::strlen(response.device_name) + response.networks.interface_count;
    }
    conmon_network_info networks{};
    if (conmon_ipc_networks_read(data, size, &networks) == AUD_SUCCESS) {
        sink = sink + networks.interfaces[1].address;
    }
    conmon_ipc_rx_status_list list{};
    if (conmon_ipc_rx_status_list_read(data, size, &list) == AUD_SUCCESS) {
        // The count comes from the list just read, and a refused entry does not end the loop, so
        // later entries are still tried.
        for (uint16_t i = 0; i < list.count; ++i) {
            conmon_ipc_rx_status_entry entry{};
            if (conmon_ipc_rx_status_entry_read(data, size, i, &entry) == AUD_SUCCESS) {
                sink = sink + std::strlen(entry.device_name) + entry.rx_status;
            }
        }
    }
    conmon_ipc_rx_message message{};
    if (conmon_ipc_rx_message_read(data, size, &message) == AUD_SUCCESS) {
        touch_message(message.message);
    }
    char name[CONMON_IPC_DNS_DOMAIN_NAME_SIZE];
    if (conmon_ipc_name_read(data, size, name, sizeof name) == AUD_SUCCESS) {
        sink = sink + std::strlen(name);
    }
    // The name buffer is reused, and no size is passed here, so it has to be large enough for
    // whatever this reader writes.
    if (conmon_ipc_connect_read(data, size, name) == AUD_SUCCESS) sink = sink + std::strlen(name);
    conmon_ipc_registration registration{};
    if (conmon_ipc_register_read(data, size, &registration) == AUD_SUCCESS) {
        sink = sink + registration.port;
    }
    conmon_ipc_subscription subscription{};
    if (conmon_ipc_subscribe_read(data, size, &subscription) == AUD_SUCCESS) {
        sink = sink + std::strlen(subscription.device_name);
    }
    conmon_ipc_control control{};
    // As with the received message above, the message pointer is followed only after the reader
    // has reported success.
    if (conmon_ipc_control_read(data, size, &control) == AUD_SUCCESS) {
        touch_message(control.message);
    }
    return 0;
}
