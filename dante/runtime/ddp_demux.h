// The runtime's single DDP endpoint towards the Domain Manager: the demultiplexer routes
// every received DDP message by its destination component to that component's DDP
// component, whose record handler sees each record in turn; every component builds its
// requests and replies in the demultiplexer's one transmit buffer and sends them through
// the demultiplexer's send hook.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_message.h"
#include "dante/runtime/ddp_reader.h"

struct ddp_demux;
struct dapi_ddp_component;

// What a record handler receives for each record of a received message: the DDP component
// it was delivered to, the message, its addresses and the current record.
struct ddp_event {
    dapi_ddp_component* component;
    const ddp_packet_reader* packet;
    const ddp_message_addresses* addresses;
    const ddp_record_reader* record;
};

// Called once per record of a message delivered to a DDP component.
typedef void (*ddp_record_handler)(const ddp_event* event, void* context);

// The demultiplexer's component lookup: the DDP component whose address is the id, or null.
typedef dapi_ddp_component* (*ddp_demux_lookup)(void* context, uint16_t component_id);

// The demultiplexer's way out: sends one whole message.
typedef aud_error (*ddp_demux_send_hook)(void* context, const uint8_t* message, size_t length);

// A component's DDP endpoint. Operations in this order: set the record handler, send a
// built message, start a request to the Domain Manager, start a request to a DDP address,
// start a reply to a received message, dispatch a received message's records.
struct dapi_ddp_component {
    virtual ~dapi_ddp_component() = default;
    virtual void set_record_handler(ddp_record_handler handler, void* context) = 0;
    virtual aud_error send(ddp_builder* builder) = 0;
    virtual aud_error start_request(ddp_builder* builder) = 0;
    virtual aud_error start_request_to(ddp_builder* builder, ddp_address address) = 0;
    virtual aud_error start_reply(const ddp_event* event, ddp_builder* builder) = 0;
    virtual aud_error dispatch(const ddp_packet_reader* packet,
                               const ddp_message_addresses* addresses) = 0;
};

// ---- The demultiplexer (set up by the root handle).

// A demultiplexer without buffer, address, lookup or send hook. INVALIDPARAMETER for a null
// out (set to null first); NOMEMORY.
aud_error ddp_demux_new(ddp_demux** demux);
// Frees the demultiplexer (not its buffer); null is ignored.
void ddp_demux_delete(ddp_demux* demux);

// The transmit buffer every message is built in. INVALIDPARAMETER for a null demultiplexer
// or buffer or a zero capacity.
aud_error ddp_demux_set_tx_buffer(ddp_demux* demux, uint8_t* buffer, uint16_t capacity);
// The demultiplexer's own address: a message for it is accepted and not delivered.
aud_error ddp_demux_set_address(ddp_demux* demux, uint16_t address);
aud_error ddp_demux_set_lookup(ddp_demux* demux, ddp_demux_lookup lookup, void* context);
aud_error ddp_demux_set_send_hook(ddp_demux* demux, ddp_demux_send_hook hook, void* context);

// Routes a received message by its destination component: NOTFOUND without a destination
// option or when no component has that number; INVALIDDATA for destination node 0,
// destination component 0 or 0xFFFF or a message without source option; SUCCESS without
// delivery for the demultiplexer's own address; INVALIDPARAMETER when the component found is
// no demultiplexer component; otherwise the result of the dispatch to its record handler
// (DONE without handler; SUCCESS after the last record; a malformed record's error, the
// records before it having been handled).
aud_error ddp_demux_receive(ddp_demux* demux, const ddp_packet_reader* packet);

// Sends the message in the builder for the component with the given number: NOTINITIALISED
// without send hook; the address reader's error (NOTFOUND without destination option);
// INVALIDDATA without source option. A request's source component 0 becomes the sender's
// number; a request with another component's number as source gives INVALIDDATA. Otherwise
// the send hook's result.
aud_error ddp_demux_send(ddp_demux* demux, uint16_t component_number, ddp_builder* builder);

// ---- DDP components.

// A new DDP component of the demultiplexer with the given component number (its DDP
// address); null without memory. A null demultiplexer gives a component that can neither
// start nor send messages (NOTINITIALISED).
dapi_ddp_component* dapi_ddp_demux_new(ddp_demux* demux, uint16_t component_number);
// Deletes a DDP component; null is ignored.
void dapi_ddp_component_delete(dapi_ddp_component* component);

// Sets the handler that receives the records of messages delivered to the component.
aud_error ddp_component_set_record_handler(dapi_ddp_component* component,
                                           ddp_record_handler handler, void* context);

// Starts a request to the Domain Manager (node 0xFFFFFFFF, component 0), as
// ddp_component_start_request_to does.
aud_error ddp_component_start_request(dapi_ddp_component* component, ddp_builder* builder);

// Starts a message in the demultiplexer's transmit buffer with a 16-byte option area and no
// class yet, a destination option with the address and a source option with address 0. The
// caller then adds a request record (ddp_message_add_request_id) and its body. Starting a
// message overwrites whatever is in the transmit buffer. INVALIDPARAMETER for nulls;
// NOTINITIALISED when the demultiplexer has no transmit buffer.
aud_error ddp_component_start_request_to(dapi_ddp_component* component, ddp_builder* builder,
                                         ddp_address address);

// Starts the reply to the event's message in the transmit buffer: a 16-byte option area,
// class response, destination = the received message's source, source = its destination.
// The caller then adds a response record (ddp_message_add_response_id).
aud_error ddp_event_start_reply(const ddp_event* event, ddp_builder* builder);

// Sends the built message through the demultiplexer with the component's number
// (ddp_demux_send). INVALIDPARAMETER for nulls.
aud_error ddp_component_send(dapi_ddp_component* component, ddp_builder* builder);

// The parts of a record handler's event; null for a null event.
const ddp_record_reader* ddp_event_get_record(const ddp_event* event);
const ddp_packet_reader* ddp_event_get_packet(const ddp_event* event);
const ddp_message_addresses* ddp_event_get_addresses(const ddp_event* event);
dapi_ddp_component* ddp_event_get_component(const ddp_event* event);
