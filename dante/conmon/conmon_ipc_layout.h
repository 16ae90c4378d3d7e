// Offsets and sizes of the local IPC message bodies (from the start of the message, head
// included), shared by the builders, the readers and the datagram checks.
#pragma once

#include <cstddef>

namespace conmon_ipc_layout {

// CONNECT request: the client name; from version 0x1400 a 32-byte name field and a
// keepalive value.
inline constexpr size_t CONNECT_NAME = 10;
inline constexpr size_t CONNECT_KEEPALIVE = 42;
inline constexpr size_t CONNECT_FIXED_SIZE = 44;

// REGISTER / UNREGISTER request.
inline constexpr size_t REGISTER_CHANNEL_TYPE = 10;
inline constexpr size_t REGISTER_DIRECTION = 12;
inline constexpr size_t REGISTER_PORT = 14;
inline constexpr size_t REGISTER_SIZE_OLD = 14;
inline constexpr size_t REGISTER_SIZE = 16;

// SUBSCRIBE / UNSUBSCRIBE request.
inline constexpr size_t SUBSCRIBE_CHANNEL_TYPE = 10;
inline constexpr size_t SUBSCRIBE_PORT = 12;
inline constexpr size_t SUBSCRIBE_NAME_OLD = 12;
inline constexpr size_t SUBSCRIBE_NAME = 14;

// CONTROL request: the form word, then the long or the short form.
inline constexpr size_t CONTROL_FORM = 10;
inline constexpr size_t CONTROL_TIMEOUT_SECONDS = 12;
inline constexpr size_t CONTROL_TIMEOUT_MICROSECONDS = 16;
inline constexpr size_t CONTROL_TARGET_NAME = 20;
inline constexpr size_t CONTROL_LONG_MESSAGE = 52;
inline constexpr size_t CONTROL_SHORT_MESSAGE = 12;
inline constexpr size_t CONTROL_MIN_SIZE = 36;
inline constexpr size_t CONTROL_LONG_MIN_SIZE = 76;

// 0x401 request: channel type, four bytes, a ConMon message.
inline constexpr size_t CHANNEL_MESSAGE_CHANNEL_TYPE = 10;
inline constexpr size_t CHANNEL_MESSAGE_MESSAGE = 16;
inline constexpr size_t CHANNEL_MESSAGE_MIN_SIZE = 40;

// DEVICE_NAME response, DEVICE_NAME_CHANGED and DNS_DOMAIN_NAME events, 0x210.
inline constexpr size_t NAME_FIELD = 10;
inline constexpr size_t DEVICE_NAME_MIN_SIZE = 42;
inline constexpr size_t DNS_DOMAIN_NAME_MIN_SIZE = 266;
inline constexpr size_t OPCODE_210_MIN_SIZE = 12;

// RX_MESSAGE and RX_MESSAGE_NAMED events.
inline constexpr size_t RX_CHANNEL_TYPE = 10;
inline constexpr size_t RX_DIRECTION = 12;
inline constexpr size_t RX_DOMAIN_CONTEXT = 15;
inline constexpr size_t RX_MESSAGE = 16;
inline constexpr size_t RX_NAMED_SENDER_NAME = 16;
inline constexpr size_t RX_NAMED_MESSAGE = 48;

// 0x520 event: two counts.
inline constexpr size_t COUNTS_A = 14;
inline constexpr size_t COUNTS_B = 16;
inline constexpr size_t COUNTS_MIN_SIZE = 20;

// CONNECT response below version 0x1200.
inline constexpr size_t CONNECT_OLD_DEVICE_NAME = 12;
inline constexpr size_t CONNECT_OLD_DEVICE_ID = 44;
inline constexpr size_t CONNECT_OLD_PROCESS_ID = 52;
inline constexpr size_t CONNECT_OLD_INTERFACE_COUNT = 54;
inline constexpr size_t CONNECT_OLD_FIRST_INTERFACE = 56;

// CONNECT response from version 0x1200.
inline constexpr size_t CONNECT_SERVER_FLAGS = 10;
inline constexpr size_t CONNECT_DEVICE_NAME = 12;
inline constexpr size_t CONNECT_DNS_DOMAIN_NAME = 44;
inline constexpr size_t CONNECT_DEVICE_ID = 300;
inline constexpr size_t CONNECT_PROCESS_ID = 308;
inline constexpr size_t CONNECT_INTERFACE_COUNT = 310;
inline constexpr size_t CONNECT_INTERFACE_SIZE = 312;
inline constexpr size_t CONNECT_FIRST_INTERFACE = 314;
inline constexpr size_t CONNECT_VALUE_1 = 316;
inline constexpr size_t CONNECT_VALUE_2 = 320;
inline constexpr size_t CONNECT_MIN_SIZE = 324;

// NETWORKS event.
inline constexpr size_t NETWORKS_INTERFACE_COUNT = 10;
inline constexpr size_t NETWORKS_OLD_FIRST_INTERFACE = 12;
inline constexpr size_t NETWORKS_INTERFACE_SIZE = 12;
inline constexpr size_t NETWORKS_FIRST_INTERFACE = 14;
inline constexpr size_t NETWORKS_MIN_SIZE = 16;

// Interface entries: the 88-byte form (below 0x1200) and the 36-byte form.
inline constexpr size_t INTERFACE_OLD_SIZE = 88;
inline constexpr size_t INTERFACE_OLD_INDEX = 64;
inline constexpr size_t INTERFACE_OLD_MAC = 68;
inline constexpr size_t INTERFACE_OLD_LINK_STATE = 74;
inline constexpr size_t INTERFACE_OLD_LINK_FIGURE = 76;
inline constexpr size_t INTERFACE_OLD_ADDRESS = 80;
inline constexpr size_t INTERFACE_OLD_NETMASK = 84;
inline constexpr size_t INTERFACE_SIZE = 36;
inline constexpr size_t INTERFACE_INDEX = 0;
inline constexpr size_t INTERFACE_FLAGS = 4;
inline constexpr size_t INTERFACE_LINK_STATE = 8;
inline constexpr size_t INTERFACE_MAC = 10;
inline constexpr size_t INTERFACE_LINK_FIGURE = 16;
inline constexpr size_t INTERFACE_ADDRESS = 20;
inline constexpr size_t INTERFACE_NETMASK = 24;
inline constexpr size_t INTERFACE_GATEWAY = 28;
inline constexpr size_t INTERFACE_DNS_SERVER = 32;

// Rx status list (SUBSCRIBE response, RX_STATUS event).
inline constexpr size_t RX_LIST_COUNT = 10;
inline constexpr size_t RX_LIST_SUBSCRIPTION_FLAG = 12;
inline constexpr size_t RX_LIST_OLD_FIRST_ENTRY = 12;
inline constexpr size_t RX_LIST_FIRST_ENTRY = 16;
inline constexpr size_t RX_ENTRY_OLD_SIZE = 48;
inline constexpr size_t RX_ENTRY_SIZE = 72;

// Rx status entry.
inline constexpr size_t RX_ENTRY_FLAGS = 0;
inline constexpr size_t RX_ENTRY_CHANNEL_TYPE = 2;
inline constexpr size_t RX_ENTRY_DEVICE_NAME = 4;
inline constexpr size_t RX_ENTRY_DEVICE_ID = 36;
inline constexpr size_t RX_ENTRY_PROCESS_ID = 44;
inline constexpr size_t RX_ENTRY_STATUS = 46;
inline constexpr size_t RX_ENTRY_PORT = 48;
inline constexpr size_t RX_ENTRY_CONNECTIONS_AVAILABLE = 50;
inline constexpr size_t RX_ENTRY_CONNECTIONS_ACTIVE = 51;
inline constexpr size_t RX_ENTRY_ADDRESS_COUNT = 52;
inline constexpr size_t RX_ENTRY_ADDRESS_MASK = 54;
inline constexpr size_t RX_ENTRY_ADDRESSES = 56;
inline constexpr size_t RX_ENTRY_ADDRESS_PAIR_SIZE = 8;

}  // namespace conmon_ipc_layout
