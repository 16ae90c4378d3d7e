// Layout constants of DDP messages (the binary messages exchanged with the Dante Domain
// Manager) and the 48-bit DDP address. Every multi-byte field on the wire is big-endian.
#pragma once

#include <cstdint>

// Message header: header length, header format, the 0x1000 word, flags, option offset.
inline constexpr uint16_t DDP_HEADER_SIZE = 8;
inline constexpr uint16_t DDP_HEADER_FORMAT = 1;
inline constexpr uint16_t DDP_HEADER_WORD = 0x1000;
inline constexpr uint8_t DDP_FIRST_OPTION_OFFSET = 8;
// Option area size of every message this system sends.
inline constexpr uint16_t DDP_OPTION_AREA_SIZE = 16;

// Offsets inside the message header.
inline constexpr uint16_t DDP_HEADER_LENGTH_OFFSET = 0;
inline constexpr uint16_t DDP_HEADER_FORMAT_OFFSET = 2;
inline constexpr uint16_t DDP_HEADER_WORD_OFFSET = 4;
inline constexpr uint16_t DDP_HEADER_FLAGS_OFFSET = 6;
inline constexpr uint16_t DDP_HEADER_OPTION_OFFSET = 7;

// Message class: the low two bits of the header flags.
enum ddp_message_class : uint8_t {
    DDP_CLASS_NONE = 0,
    DDP_CLASS_REQUEST = 2,
    DDP_CLASS_RESPONSE = 3,
};
inline constexpr uint8_t DDP_CLASS_MASK = 0x03;

// Options: a length byte (its low two bits ignored), a type byte, the data.
inline constexpr uint8_t DDP_OPTION_LENGTH_MASK = 0xFC;
inline constexpr uint8_t DDP_OPTION_DESTINATION = 0x40;
inline constexpr uint8_t DDP_OPTION_SOURCE = 0x41;
inline constexpr uint8_t DDP_ADDRESS_OPTION_LENGTH = 8;

// Record header: record length, opcode, id-area length, body length; then the id area
// (request id, status) and the body.
inline constexpr uint16_t DDP_RECORD_HEADER_SIZE = 8;
inline constexpr uint16_t DDP_RECORD_ID_AREA_SIZE = 4;
inline constexpr uint16_t DDP_RECORD_BODY_OFFSET = DDP_RECORD_HEADER_SIZE + DDP_RECORD_ID_AREA_SIZE;

// The one opcode whose id-area and body lengths need not be multiples of 4.
inline constexpr uint16_t DDP_OPCODE_UNALIGNED = 0x8005;

// Opcodes of the records this system exchanges.
enum ddp_opcode : uint16_t {
    DDP_OPCODE_CONMON_CONTROL = 0x2002,
    DDP_OPCODE_CONMON_RX_MESSAGE = 0x2003,
    DDP_OPCODE_CONMON_RX_MESSAGE_UNREAD = 0x2007,
    DDP_OPCODE_DEVICE_LOOKUP = 0x2009,
    DDP_OPCODE_DEVICE_LOOKUP_CANCEL = 0x200A,
    DDP_OPCODE_DEVICE_LOOKUP_UPDATE = 0x200B,
    DDP_OPCODE_SDP_LOOKUP = 0x200C,
    DDP_OPCODE_SDP_LOOKUP_CANCEL = 0x200D,
    DDP_OPCODE_SDP_LOOKUP_UPDATE = 0x200E,
    DDP_OPCODE_CONMON_MONITORING_REGISTRATION = 0x2010,
    DDP_OPCODE_CONMON_SUBSCRIPTION = 0x2011,
    DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT = 0x2012,
    DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS = 0x2013,
};

// A 48-bit DDP address held in one 64-bit value: the node number in the low 32 bits, the
// component number in the next 16.
typedef uint64_t ddp_address;

inline constexpr ddp_address ddp_address_make(uint32_t node, uint16_t component) {
    return static_cast<uint64_t>(node) | (static_cast<uint64_t>(component) << 32);
}
inline constexpr uint32_t ddp_address_get_node(ddp_address address) {
    return static_cast<uint32_t>(address);
}
inline constexpr uint16_t ddp_address_get_component(ddp_address address) {
    return static_cast<uint16_t>(address >> 32);
}

// The Domain Manager itself.
inline constexpr uint32_t DDP_DOMAIN_MANAGER_NODE = 0xFFFFFFFF;
inline constexpr ddp_address DDP_DOMAIN_MANAGER_ADDRESS =
    ddp_address_make(DDP_DOMAIN_MANAGER_NODE, 0);

// The addresses of a message (ddp_message_get_addresses): its destination and source
// options (null when absent), the two addresses they hold, the target component that the
// demultiplexer resolves for it, and the message class.
struct ddp_message_addresses {
    const uint8_t* destination_option;
    const uint8_t* source_option;
    ddp_address destination;
    ddp_address source;
    uint16_t target_component;
    uint8_t message_class;
};

// Size of a domain id.
inline constexpr uint16_t DDP_DOMAIN_ID_SIZE = 16;
