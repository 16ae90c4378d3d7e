// Bodies of the DDP records that carry the ConMon client's traffic inside a managed Dante
// domain: control messages, received messages, monitoring registrations, subscriptions and
// their status, domain announcements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_reader.h"

// Fixed body sizes.
inline constexpr uint16_t DDP_CONTROL_MESSAGE_BODY_SIZE = 12;
inline constexpr uint16_t DDP_RX_MESSAGE_BODY_SIZE = 12;
inline constexpr uint16_t DDP_MONITORING_REGISTRATION_BODY_SIZE = 32;
inline constexpr uint16_t DDP_SUBSCRIPTION_BODY_SIZE = 36;
inline constexpr uint16_t DDP_SUBSCRIPTION_STATUS_BODY_SIZE = 48;
inline constexpr uint16_t DDP_DOMAIN_ANNOUNCEMENT_BODY_SIZE = 16;

// 0x2002: adds the 12-byte control body {total length, block offset, type, 6 zero bytes}
// and one block holding the first part and directly behind it the second part.
// INVALIDPARAMETER for a missing record builder, a missing or empty first part, or a second
// length without data; NOMEMORY when body and block do not fit (nothing is added then).
aud_error ddp_control_message_body_add(ddp_record_builder* record, uint16_t type, const void* first,
                                       size_t first_length, const void* second,
                                       size_t second_length);

// 0x2003: a ConMon message received for a client.
struct ddp_rx_message {
    const uint8_t* message;  // the ConMon message (head and body); null when none
    uint16_t message_length;
    uint16_t channel_type;
    const char* sender_name;  // null when none
};

// Reads a 0x2003 record; the request id is the record's. INVALIDDATA unless the opcode is
// 0x2003, the record is at least 24 bytes with a 12-byte body, and it is no error response;
// INVALIDDATA also when the message or the name it refers to is not wholly inside the
// record, or the message is shorter than a ConMon head or its own length field disagrees.
aud_error ddp_rx_message_read(const ddp_record_reader* record, uint16_t* request_id,
                              ddp_rx_message* result);

// 0x2010: a monitoring registration.
struct ddp_monitoring_registration {
    bool register_flag;
    uint16_t channel_type;
    uint16_t direction;
    uint16_t port;
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint32_t multicast_group;  // IPv4 group as stored (network order)
};

// Adds the 32-byte body {register flag, channel type, direction, port, domain id, 1,
// multicast group}. INVALIDPARAMETER for nulls; NOMEMORY when it does not fit.
aud_error ddp_monitoring_registration_body_add(ddp_record_builder* record,
                                               const ddp_monitoring_registration* registration);

// 0x2011: a subscription request.
struct ddp_subscription {
    bool subscribe;
    uint16_t channel_type;
    uint16_t port;
    const char* device_name;  // null or empty: no name
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint32_t local_address;  // IPv4 address as stored (network order)
};

// Adds the 36-byte body {value, subscribe flag, channel type, port, name offset, 0, domain
// id, local address, 0} with the device name as a terminated block. INVALIDPARAMETER for
// nulls; NOMEMORY when the body does not fit, NOBUFS when the name does not (nothing is
// added then).
aud_error ddp_subscription_body_add(ddp_record_builder* record, uint16_t value,
                                    const ddp_subscription* subscription);

// 0x2011 response and 0x2013 push: the state of one subscription.
struct ddp_subscription_status {
    uint16_t rx_entry_index;
    uint16_t channel_type;
    uint16_t port;
    const char* device_name;  // null when none
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint16_t rx_status;
    uint16_t process_id;
    aud_id64 device_id;
    uint32_t value;
    uint32_t validity_flags;        // bit 0 connections available, bit 1 connections active
    uint8_t connections_available;  // 0 when not valid
    uint8_t connections_active;     // 0 when not valid
};

// Read a 0x2011 response or a 0x2013 push. INVALIDDATA unless the opcode matches, the
// record is at least 60 bytes with a 48-byte body, and it is no error response (a response
// whose status is not 0 carries no subscription state); INVALIDDATA also when the device
// name it refers to is not a terminated text inside the record.
aud_error ddp_subscription_response_read(const ddp_record_reader* record, uint16_t* request_id,
                                         ddp_subscription_status* result);
aud_error ddp_subscription_status_read(const ddp_record_reader* record, uint16_t* request_id,
                                       ddp_subscription_status* result);

// 0x2012: adds the 16-byte body holding the domain id. INVALIDPARAMETER for nulls; NOMEMORY
// when it does not fit.
aud_error ddp_domain_announcement_body_add(ddp_record_builder* record,
                                           const uint8_t domain_id[DDP_DOMAIN_ID_SIZE]);
