// Feeds arbitrary DDP messages, as the Domain Manager's link delivers them, to the runtime's
// demultiplexer: routing by destination, delivery record by record to a component's handler,
// and a reply (a response record with a body) to every request record, built in the
// demultiplexer's transmit buffer and sent through its hook.
#include <array>
#include <cstddef>
#include <cstdint>

#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_demux.h"
#include "dante/runtime/ddp_reader.h"

namespace {

volatile std::size_t sink;

constexpr std::uint16_t kOwnAddress = 1;
constexpr std::uint16_t kComponents[] = {2, 5, 0x7FFF};

struct Demux {
    std::array<std::uint8_t, 1500> tx{};
    ddp_demux* demux = nullptr;
    std::array<dapi_ddp_component*, 3> components{};

    Demux() {
        ddp_demux_new(&demux);
        ddp_demux_set_tx_buffer(demux, tx.data(), tx.size());
        ddp_demux_set_address(demux, kOwnAddress);
        ddp_demux_set_lookup(demux, lookup, this);
        ddp_demux_set_send_hook(demux, send, nullptr);
        for (std::size_t i = 0; i < components.size(); ++i) {
            components[i] = dapi_ddp_demux_new(demux, kComponents[i]);
            ddp_component_set_record_handler(components[i], onRecord, nullptr);
        }
    }

    static dapi_ddp_component* lookup(void* context, std::uint16_t id) {
        const Demux* self = static_cast<const Demux*>(context);
        for (std::size_t i = 0; i < self->components.size(); ++i) {
            if (kComponents[i] == id) return self->components[i];
        }
        return nullptr;
    }

    static aud_error send(void*, const std::uint8_t* message, std::size_t length) {
        if (length != 0) sink = sink + message[length - 1];
        return AUD_SUCCESS;
    }

    static void onRecord(const ddp_event* event, void*) {
        const ddp_record_reader* record = ddp_event_get_record(event);
        const ddp_message_addresses* addresses = ddp_event_get_addresses(event);
        sink = sink + record->opcode + ddp_record_get_request_id(record) + addresses->source;
        const std::uint8_t* body = ddp_packet_get_data(record, 0, record->record_length);
        if (body != nullptr && record->record_length != 0) {
            sink = sink + body[record->record_length - 1];
        }
        if (ddp_record_get_request_id(record) == 0) return;
        ddp_builder builder{};
        ddp_record_builder reply{};
        if (ddp_event_start_reply(event, &builder) == AUD_SUCCESS &&
            ddp_message_add_response_id(&builder, &reply, record->opcode,
                                        ddp_record_get_request_id(record)) == AUD_SUCCESS &&
            ddp_record_add_body(&reply, 8) == AUD_SUCCESS) {
            ddp_component_send(ddp_event_get_component(event), &builder);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Demux demux;
    ddp_packet_reader reader{};
    if (ddp_packet_init_reader(&reader, data, size) != AUD_SUCCESS) return 0;
    sink = sink + static_cast<std::size_t>(ddp_demux_receive(demux.demux, &reader));
    return 0;
}
