// The ConMon client inside a managed Dante domain: control messages, subscriptions and
// monitoring registrations for other devices travel as DDP requests through the client's
// core component to the Dante Domain Manager. A control message needs the target device's
// DDP address, which a device lookup through the domain lookup service gives and which is
// remembered per device name; messages for a device whose lookup has not answered yet wait
// in a queue until it does or until their deadline passes. The path also answers the
// Domain Manager's pushes of received messages and subscription status, and tells it which
// domain the client is in after every domain change.
//
// Requests of this path hold request slots of the domain kind, matched to their responses
// by their DDP request id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/runtime/ddp_demux.h"

struct conmon_client_domain;

// Made by conmon_client_new for a client with a core component: the lookup service and the
// two timers. NOMEMORY, or the error of the lookup service, freeing what was made.
aud_error conmon_client_domain_new(conmon_client* client, conmon_client_domain** domain);
// Ends every queued message (NOTFOUND), drops the lookups and frees the path; null is
// ignored.
void conmon_client_domain_delete(conmon_client_domain* domain);

// A control message to another device: sent at once when the device's address is known,
// else queued behind a device lookup until its deadline (now plus the timeout, or 2 s).
aud_error conmon_client_domain_send_control_message(conmon_client_domain* domain,
                                                    conmon_client_response_fn callback,
                                                    conmon_client_request_id* request_id,
                                                    const char* device_name, uint16_t message_type,
                                                    const void* vendor_id, const void* body,
                                                    size_t body_length, const aud_timeval* timeout);
// One monitoring registration request (0x2010). NOTSUPPORTED for vendor_broadcast without a
// configured group.
aud_error conmon_client_domain_register_monitoring(conmon_client_domain* domain,
                                                   conmon_client_response_fn callback,
                                                   conmon_client_request_id* request_id,
                                                   uint16_t channel_type, uint16_t direction,
                                                   uint16_t port, bool register_flag);
// One subscription request (0x2011).
aud_error conmon_client_domain_subscribe(conmon_client_domain* domain,
                                         conmon_client_response_fn callback,
                                         conmon_client_request_id* request_id,
                                         uint16_t channel_type, const char* device_name,
                                         uint16_t port, bool subscribe);
// Tells the Domain Manager the client's domain (zeros while ad-hoc) after a domain change.
void conmon_client_domain_announce(conmon_client_domain* domain);
// The Domain Manager connection came up (lookups without an id start again) or went down
// (lookups are cancelled in the lookup service and keep their names and addresses).
void conmon_client_domain_on_ddm_connection(conmon_client_domain* domain, bool up);
// On every domain change: queued messages end with NOTFOUND, lookups are dropped.
void conmon_client_domain_reset(conmon_client_domain* domain);
// The record handler of the client's DDP component.
void conmon_client_domain_handle_ddp(const ddp_event* event, void* context);
