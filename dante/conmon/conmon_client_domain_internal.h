// The managed-domain path's records, shared by its sending and receiving parts.
#pragma once

#include <cstdint>

#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_client_domain.h"
#include "dante/conmon/conmon_request.h"
#include "dante/domain/db_domain_lookup_service.h"
#include "dante/runtime/aud_list.h"
#include "dante/runtime/aud_timer.h"

struct conmon_client_domain;

// The DDP address of one device, found by a device lookup and reused for every message to
// it.
struct conmon_domain_lookup {
    aud_list_node node;
    conmon_client_domain* domain;
    char name[CONMON_IPC_NAME_SIZE];  // compared ignoring case
    uint32_t lookup_id;               // in the lookup service; 0: none
    uint32_t node_address;            // 0: not resolved yet
    uint16_t component;               // always 0
};

// A control message waiting for its device's address.
struct conmon_queued_message {
    aud_list_node node;
    conmon_domain_lookup* lookup;
    uint8_t message[CONMON_MESSAGE_SIZE_MAX];  // ConMon head and body
    uint16_t length;
    conmon_request_slot* slot;  // null when the caller wants no answer
    aud_timeval deadline;
    aud_error result;  // while it is being ended
};

struct conmon_client_domain {
    aud_env* env;
    conmon_client* client;
    db_domain_lookup_service* lookup_service;
    aud_list lookups;  // of conmon_domain_lookup
    aud_list queue;    // of conmon_queued_message, in sending order
    aud_timer* processing_timer;
    aud_timer* announce_timer;
    uint32_t deferred;         // the scheduled processing pass; 0: none
    uint16_t ddp_request_id;   // next DDP request id: starts at 1, skips 0
    uint16_t conmon_sequence;  // next ConMon sequence number: starts at 1, skips 0
    uint16_t announcement;     // request id of the outstanding domain announcement; 0: none
};

// The DDP node address a device lookup reports for the device: the 32-bit value at offset
// 12 of the result's information record; 0 (not resolved) when the record lacks it.
uint32_t conmon_domain_lookup_node_address(const db_domain_device_lookup_result* result);

// Ends the request that a DDP response record answers: the outstanding domain announcement,
// or the in-use request slot of the domain kind with the record's request id.
void conmon_client_domain_end_request(conmon_client_domain* domain, uint16_t request_id,
                                      uint16_t status);
// The error a DDP response status maps to: 0 SUCCESS, 2 NOTSUPPORTED, 3 VERSION, 4 and 5
// INVALIDDATA, 6 POLICY, any other FAULT.
aud_error conmon_client_domain_status_to_error(uint16_t status);
