// What the ConMon service tells the client about received traffic and names: rx status
// lists (SUBSCRIBE response, RX_STATUS event), received messages (RX_MESSAGE,
// RX_MESSAGE_NAMED events) and the name messages (DEVICE_NAME response, DEVICE_NAME_CHANGED
// and DNS_DOMAIN_NAME events). Builders are the service's side, readers the client's; readers
// return INVALIDDATA for a datagram that fails the checks or is not that message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/conmon/conmon_ipc.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/conmon_address_list.h"

// One entry of an rx status list.
struct conmon_ipc_rx_status_entry {
    uint8_t flags;  // bit 0: device id and process id present; bit 1: addresses present
    uint16_t channel_type;
    char device_name[CONMON_IPC_NAME_SIZE];
    aud_id64 device_id;
    uint16_t process_id;
    uint16_t rx_status;
    // From version 0x1100 (72-byte entries):
    uint16_t local_port;
    uint8_t connections_available;  // from version 0x1300; bit 0 primary, bit 1 secondary
    uint8_t connections_active;     // from version 0x1300
    conmon_address_list addresses;
};

inline constexpr uint8_t CONMON_IPC_RX_ENTRY_HAS_IDS = 0x1;
inline constexpr uint8_t CONMON_IPC_RX_ENTRY_HAS_ADDRESSES = 0x2;

// The head of an rx status list.
struct conmon_ipc_rx_status_list {
    uint16_t count;
    // Non-zero: the entries describe this client's subscriptions; zero: a full rx status
    // list. Always non-zero below version 0x1100.
    uint16_t subscription_list;
};

// Builds a SUBSCRIBE response (status Response) or an RX_STATUS event (status Event),
// chosen by the opcode, with the entries in the layout of the version.
aud_error conmon_ipc_rx_status_list_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                          uint16_t opcode, uint16_t subscription_list,
                                          const conmon_ipc_rx_status_entry* entries, uint16_t count,
                                          size_t* length);
// Reads the head of the rx status list of a SUBSCRIBE response longer than 10 bytes or of
// an RX_STATUS event.
aud_error conmon_ipc_rx_status_list_read(const uint8_t* datagram, size_t size,
                                         conmon_ipc_rx_status_list* list);
// Reads entry `index` of that list; INVALIDPARAMETER for an index beyond the count.
aud_error conmon_ipc_rx_status_entry_read(const uint8_t* datagram, size_t size, uint16_t index,
                                          conmon_ipc_rx_status_entry* entry);

// Domain context of an RX_MESSAGE (the low two bits of its byte 15).
enum conmon_ipc_domain_context : uint8_t {
    CONMON_IPC_CONTEXT_NOT_STATED = 0,
    CONMON_IPC_CONTEXT_AD_HOC = 2,
    CONMON_IPC_CONTEXT_MANAGED = 3,
};

// A received message as an RX_MESSAGE or RX_MESSAGE_NAMED event carries it.
struct conmon_ipc_rx_message {
    uint16_t channel_type;
    uint16_t direction;                      // 0 this computer's own device, 1 another device
    uint8_t domain_context;                  // RX_MESSAGE only; 0 for RX_MESSAGE_NAMED
    char sender_name[CONMON_IPC_NAME_SIZE];  // RX_MESSAGE_NAMED only; empty when none
    const uint8_t* message;                  // the ConMon message (head and body)
    uint16_t message_length;                 // the embedded message's own length field
};

// Builds an RX_MESSAGE_NAMED event when `named` is set (with the sender name), else an
// RX_MESSAGE event (with the domain context), embedding the ConMon message of
// message_length bytes. INVALIDPARAMETER for missing arguments or a message that fails the
// ConMon message check.
aud_error conmon_ipc_rx_message_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                      bool named, const conmon_ipc_rx_message* message,
                                      size_t* length);
// Reads an RX_MESSAGE or RX_MESSAGE_NAMED event; `message` points into the datagram.
aud_error conmon_ipc_rx_message_read(const uint8_t* datagram, size_t size,
                                     conmon_ipc_rx_message* message);

// Builds a DEVICE_NAME response (status Response), or a DEVICE_NAME_CHANGED or
// DNS_DOMAIN_NAME event (status Event), chosen by the opcode; the name is cut to fit its
// field. INVALIDPARAMETER for another opcode.
aud_error conmon_ipc_name_build(uint8_t* buffer, size_t capacity, uint16_t version, uint16_t opcode,
                                const char* name, size_t* length);
// Reads the name of a DEVICE_NAME response, a DEVICE_NAME_CHANGED event (at most 31
// characters) or a DNS_DOMAIN_NAME event (at most 255) into out, always terminated and cut
// to out_size.
aud_error conmon_ipc_name_read(const uint8_t* datagram, size_t size, char* out, size_t out_size);
