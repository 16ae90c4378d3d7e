/*
 * Carries DDP messages between one endpoint and its components, in both directions. Incoming,
 * ddp_demux_receive reads the addresses, asks the lookup for the target and calls its dispatch,
 * which hands the records to the handler one at a time. Outgoing, a start function begins a
 * message in the shared transmit buffer, the caller adds records, and ddp_demux_send checks the
 * source before the hook gets the bytes. Since components of one demultiplexer share that buffer,
 * a message must be sent before the next is started. Buffer, lookup, hook and contexts are kept as
 * plain pointers and must outlive their use.
 */
#include "dante/runtime/ddp_demux.h"

#include <cstdlib>
#include <new>

// Must stay plain data: it comes from calloc and goes back through free, so no constructor or
// destructor runs. Zeroed members mean "not set", which the null checks below rely on.
struct ddp_demux {
    ddp_demux_lookup lookup;
    void* lookup_context;
    ddp_demux_send_hook send_hook;
    void* send_context;
    uint16_t address;
    uint8_t* tx_buffer;
    uint16_t tx_capacity;
};

namespace {

// Destination component numbers that never name a component.
constexpr uint16_t NO_COMPONENT = 0;
constexpr uint16_t BROADCAST_COMPONENT = 0xFFFF;

// Starts a message in the demultiplexer's transmit buffer with the option area every sent
// message has.
aud_error start_message(ddp_demux* demux, ddp_builder* builder) {
    // The builder is checked first, so a null builder gives INVALIDPARAMETER even when the
    // transmit buffer is not set either.
    if (builder == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (demux == nullptr || demux->tx_buffer == nullptr) return AUD_ERR_NOTINITIALISED;
    return ddp_builder_init_with_options(builder, demux->tx_buffer, demux->tx_capacity,
                                         DDP_OPTION_AREA_SIZE);
}

// The DDP component of one registered component: its messages go out through the
// demultiplexer with the component's number as source.
struct dapi_ddp_demux_component final : dapi_ddp_component {
    ddp_record_handler handler = nullptr;
    void* handler_context = nullptr;
    ddp_demux* demux = nullptr;
    uint16_t number = 0;

    void set_record_handler(ddp_record_handler new_handler, void* context) override {
        handler = new_handler;
        handler_context = context;
    }

    aud_error send(ddp_builder* builder) override { return ddp_demux_send(demux, number, builder); }

    aud_error start_request(ddp_builder* builder) override {
        return start_request_to(builder, DDP_DOMAIN_MANAGER_ADDRESS);
    }

    // The source is written as node 0, component 0. ddp_demux_send puts in this component's number
    // later, but only if the message has class request by then.
    aud_error start_request_to(ddp_builder* builder, ddp_address address) override {
        const aud_error result = start_message(demux, builder);
        if (result != AUD_SUCCESS) return result;
        return ddp_message_add_addresses(builder, address, ddp_address_make(0, 0));
    }

    // The event's addresses live on the stack of ddp_demux_receive, so a reply must be started
    // while the handler is still running.
    aud_error start_reply(const ddp_event* event, ddp_builder* builder) override {
        if (event == nullptr || event->addresses == nullptr) return AUD_ERR_INVALIDPARAMETER;
        aud_error result = start_message(demux, builder);
        if (result != AUD_SUCCESS) return result;
        result = ddp_message_set_class(builder, DDP_CLASS_RESPONSE);
        if (result != AUD_SUCCESS) return result;
        return ddp_message_add_reply_addresses(builder, event->addresses);
    }

    aud_error dispatch(const ddp_packet_reader* packet,
                       const ddp_message_addresses* addresses) override {
        // DONE lets the caller tell "component found, nobody listening" from a message whose
        // records were handled.
        if (handler == nullptr) return AUD_ERR_DONE;
        uint16_t offset = 0;
        // Offset 0 stands for the header, so the first step leads to the first record. With a
        // 24-byte header and records of 20 and 16 bytes in a 60-byte message, next becomes 24,
        // then 44, and the third step gives NOTFOUND, the normal end. A message without records
        // also ends in SUCCESS.
        for (;;) {
            uint16_t next = 0;
            aud_error result = ddp_packet_next_record(packet, &next, offset);
            if (result == AUD_ERR_NOTFOUND) return AUD_SUCCESS;
            if (result != AUD_SUCCESS) return result;
            ddp_record_reader record{};
            result = ddp_packet_get_record(packet, &record, next);
            if (result != AUD_SUCCESS) return result;
            // Event and record exist only for this call, so a handler must copy what it wants to
            // keep. It must not delete its own component, because the loop reads the handler again
            // for the next record.
            const ddp_event event{this, packet, addresses, &record};
            handler(&event, handler_context);
            offset = next;
        }
    }
};

}  // namespace

aud_error ddp_demux_new(ddp_demux** demux) {
    if (demux == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *demux = static_cast<ddp_demux*>(std::calloc(1, sizeof(ddp_demux)));
    return *demux != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
}

// Components hold a bare pointer to the demultiplexer, so none may start or send a message after
// this.
void ddp_demux_delete(ddp_demux* demux) {
    std::free(demux);
}

aud_error ddp_demux_set_tx_buffer(ddp_demux* demux, uint8_t* buffer, uint16_t capacity) {
    if (demux == nullptr || buffer == nullptr || capacity == 0) return AUD_ERR_INVALIDPARAMETER;
    demux->tx_buffer = buffer;
    demux->tx_capacity = capacity;
    return AUD_SUCCESS;
}

aud_error ddp_demux_set_address(ddp_demux* demux, uint16_t address) {
    if (demux == nullptr) return AUD_ERR_INVALIDPARAMETER;
    demux->address = address;
    return AUD_SUCCESS;
}

// A null lookup is accepted; messages for components then end in NOTFOUND.
aud_error ddp_demux_set_lookup(ddp_demux* demux, ddp_demux_lookup lookup, void* context) {
    if (demux == nullptr) return AUD_ERR_INVALIDPARAMETER;
    demux->lookup = lookup;
    demux->lookup_context = context;
    return AUD_SUCCESS;
}

// A null hook is accepted and switches sending off: ddp_demux_send then returns NOTINITIALISED.
aud_error ddp_demux_set_send_hook(ddp_demux* demux, ddp_demux_send_hook hook, void* context) {
    if (demux == nullptr) return AUD_ERR_INVALIDPARAMETER;
    demux->send_hook = hook;
    demux->send_context = context;
    return AUD_SUCCESS;
}

aud_error ddp_demux_receive(ddp_demux* demux, const ddp_packet_reader* packet) {
    if (demux == nullptr || packet == nullptr) return AUD_ERR_INVALIDPARAMETER;
    ddp_message_addresses addresses{};
    const aud_error result = ddp_message_get_addresses(packet, &addresses);
    if (result != AUD_SUCCESS) return result;
    const uint16_t target = ddp_address_get_component(addresses.destination);
    if (target == BROADCAST_COMPONENT || ddp_address_get_node(addresses.destination) == 0) {
        return AUD_ERR_INVALIDDATA;
    }
    // Stored so that the record handler can read the resolved target from the event's addresses.
    addresses.target_component = target;
    if (addresses.source_option == nullptr) return AUD_ERR_INVALIDDATA;
    // Must come before the comparison with the own address: that is 0 until set, and a message for
    // component 0 would otherwise count as accepted.
    if (target == NO_COMPONENT) return AUD_ERR_INVALIDDATA;
    if (target == demux->address) return AUD_SUCCESS;

    dapi_ddp_component* found =
        demux->lookup != nullptr ? demux->lookup(demux->lookup_context, target) : nullptr;
    if (found == nullptr) return AUD_ERR_NOTFOUND;
    // The lookup returns the base type; only the class defined above is let through to dispatch.
    if (dynamic_cast<dapi_ddp_demux_component*>(found) == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    return found->dispatch(packet, &addresses);
}

// Reads the finished bytes back with the reader used for received messages, so a message lacking
// an address option fails before it reaches the hook.
aud_error ddp_demux_send(ddp_demux* demux, uint16_t component_number, ddp_builder* builder) {
    if (builder == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (demux == nullptr || demux->send_hook == nullptr) return AUD_ERR_NOTINITIALISED;
    ddp_packet_reader reader{};
    aud_error result = ddp_packet_reader_from_builder(&reader, builder);
    if (result != AUD_SUCCESS) return result;
    ddp_message_addresses addresses{};
    result = ddp_message_get_addresses(&reader, &addresses);
    if (result != AUD_SUCCESS) return result;
    if (addresses.source_option == nullptr) return AUD_ERR_INVALIDDATA;

    // Only requests have their source checked or filled in. A reply already carries the received
    // message's destination as source.
    if (addresses.message_class == DDP_CLASS_REQUEST) {
        const uint16_t source_component = ddp_address_get_component(addresses.source);
        if (source_component == NO_COMPONENT) {
            // The reader gives only const pointers, so the option's offset in the message is
            // applied to the builder's writable buffer. Component 7 turns source 0:0 into node 0,
            // component 7; sending the same builder again passes, as 7 now matches.
            uint8_t* source_option = builder->buffer + (addresses.source_option - reader.message);
            ddp_address_write(
                source_option,
                ddp_address_make(ddp_address_get_node(addresses.source), component_number));
        } else if (source_component != component_number) {
            return AUD_ERR_INVALIDDATA;
        }
    }
    // The hook gets a pointer into the builder's buffer, which the next started message
    // overwrites.
    return demux->send_hook(demux->send_context, builder->buffer, builder->used);
}

// Creating a component does not register it: messages reach it only once the lookup returns it for
// its number. The caller owns it and frees it with dapi_ddp_component_delete.
dapi_ddp_component* dapi_ddp_demux_new(ddp_demux* demux, uint16_t component_number) {
    auto* component = new (std::nothrow) dapi_ddp_demux_component();
    if (component == nullptr) return nullptr;
    component->demux = demux;
    component->number = component_number;
    return component;
}

// The lookup must no longer return the component once it is deleted.
void dapi_ddp_component_delete(dapi_ddp_component* component) {
    delete component;
}

aud_error ddp_component_set_record_handler(dapi_ddp_component* component,
                                           ddp_record_handler handler, void* context) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    component->set_record_handler(handler, context);
    return AUD_SUCCESS;
}

aud_error ddp_component_start_request(dapi_ddp_component* component, ddp_builder* builder) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return component->start_request(builder);
}

aud_error ddp_component_start_request_to(dapi_ddp_component* component, ddp_builder* builder,
                                         ddp_address address) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return component->start_request_to(builder, address);
}

// The component is taken from the event, so a handler needs no pointer of its own to answer.
aud_error ddp_event_start_reply(const ddp_event* event, ddp_builder* builder) {
    if (event == nullptr || event->component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return event->component->start_reply(event, builder);
}

aud_error ddp_component_send(dapi_ddp_component* component, ddp_builder* builder) {
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return component->send(builder);
}

const ddp_record_reader* ddp_event_get_record(const ddp_event* event) {
    return event != nullptr ? event->record : nullptr;
}

const ddp_packet_reader* ddp_event_get_packet(const ddp_event* event) {
    return event != nullptr ? event->packet : nullptr;
}

const ddp_message_addresses* ddp_event_get_addresses(const ddp_event* event) {
    return event != nullptr ? event->addresses : nullptr;
}

dapi_ddp_component* ddp_event_get_component(const ddp_event* event) {
    return event != nullptr ? event->component : nullptr;
}
