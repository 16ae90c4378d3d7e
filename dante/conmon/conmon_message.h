// ConMon messages: the 24-byte head and body exchanged on the control-and-monitoring
// channels, the channel types, the head of bodies under the vendor id "Audinate", and the
// versions, manufacturer and metering bodies. Every multi-byte field is big-endian on the
// wire; the accessors convert to and from host order. None allocates.
//
// Every body accessor takes the size of the body it was given and never reads past it: a
// field that lies outside the body counts as absent. The status-body accessors read the
// layout only and do not check the aud-type; the caller matches the type to its query.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"

inline constexpr uint16_t CONMON_MESSAGE_HEAD_SIZE = 24;
inline constexpr uint16_t CONMON_MESSAGE_BODY_MAX = 1448;
inline constexpr uint16_t CONMON_MESSAGE_SIZE_MAX =
    CONMON_MESSAGE_HEAD_SIZE + CONMON_MESSAGE_BODY_MAX;
inline constexpr uint16_t CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC = 0xFFFF;
inline constexpr size_t CONMON_VENDOR_ID_SIZE = 8;
// The network vendor's own vendor id (eight characters, no terminator on the wire).
inline constexpr char CONMON_VENDOR_ID_AUDINATE[] = "Audinate";

// Offsets inside the message head.
inline constexpr size_t CONMON_MESSAGE_TYPE_OFFSET = 0;
inline constexpr size_t CONMON_MESSAGE_LENGTH_OFFSET = 2;
inline constexpr size_t CONMON_MESSAGE_SEQUENCE_OFFSET = 4;
inline constexpr size_t CONMON_MESSAGE_PROCESS_ID_OFFSET = 6;
inline constexpr size_t CONMON_MESSAGE_DEVICE_ID_OFFSET = 8;
inline constexpr size_t CONMON_MESSAGE_VENDOR_ID_OFFSET = 16;

enum conmon_channel_type : uint16_t {
    CONMON_CHANNEL_TYPE_CONTROL = 0,
    CONMON_CHANNEL_TYPE_METERING = 1,
    CONMON_CHANNEL_TYPE_STATUS = 2,
    CONMON_CHANNEL_TYPE_BROADCAST = 3,
    CONMON_CHANNEL_TYPE_LOCAL = 4,
    CONMON_CHANNEL_TYPE_SERIAL = 5,
    CONMON_CHANNEL_TYPE_KEEPALIVE = 6,
    CONMON_CHANNEL_TYPE_VENDOR_BROADCAST = 7,
    CONMON_CHANNEL_TYPE_MONITORING = 8,
};
inline constexpr uint16_t CONMON_CHANNEL_TYPE_COUNT = 9;

// The name of a channel type ("control", "metering", ...); null for any other value.
const char* conmon_channel_type_to_string(uint16_t type);

// The sender of a message: its device id and process id.
struct conmon_message_source {
    aud_id64 device_id;
    uint16_t process_id;
};

// Writes type, total length (body length + 24) and the 8-byte vendor id into the head and
// copies the body behind it; sequence number and source are left as they are.
// INVALIDPARAMETER, writing nothing, for a null message or vendor id, a missing body of
// non-zero length, or a body above 1448 bytes.
aud_error conmon_message_init(uint8_t* message, uint16_t type, const void* vendor_id,
                              const void* body, size_t body_length);

// Checks a message of which `available` bytes were received: INVALIDPARAMETER for null;
// INVALIDDATA when fewer than 24 bytes are available or the length field is below 24 or
// beyond the bytes available.
aud_error conmon_message_check(const uint8_t* message, size_t available);

// Head accessors, for a message of at least 24 bytes.
// The length field minus 24 (0 when the field is below 24).
uint16_t conmon_message_get_body_size(const uint8_t* message);
// The body behind the head.
const uint8_t* conmon_message_get_body(const uint8_t* message);
// Copies device id and process id (host order) into the source (when given) and returns
// the process id.
uint16_t conmon_message_get_source(const uint8_t* message, conmon_message_source* source);
uint16_t conmon_message_get_sequence(const uint8_t* message);
// The 8-byte vendor id inside the head.
const uint8_t* conmon_message_get_vendor_id(const uint8_t* message);

// Head of every body under the vendor id "Audinate": aud-version, aud-type, a 32-bit value.
inline constexpr size_t CONMON_AUD_BODY_HEAD_SIZE = 8;
inline constexpr uint16_t CONMON_AUD_VERSION = 0x0739;

// Writes aud-version 0x0739, the aud-type and the value into the first 8 bytes of the body.
// INVALIDPARAMETER for a null body.
aud_error conmon_aud_body_head_init(uint8_t* body, uint16_t aud_type, uint32_t value);
// The 16 bits at offset 2 (aud-type) and at offset 0 (aud-version; applied to a message
// head, the message type); 0 when the body is too short to hold them.
uint16_t conmon_aud_body_get_type(const uint8_t* body, size_t body_size);
uint16_t conmon_aud_body_get_version(const uint8_t* body, size_t body_size);

// A version packed as major (bits 31-24), minor (bits 23-16) and build (bits 15-0).
struct conmon_version {
    uint8_t major;
    uint8_t minor;
    uint16_t build;
};

// Versions status body: the software version at offset 8 (second version: offset 12) into
// `version` and, when the aud-version is above 0x0700, the 32-bit build at offset 40
// (second: 44) into `build`, else 0. Either output may be null. INVALIDPARAMETER for a
// null body; INVALIDDATA, writing nothing, when a field to be read lies outside the body.
aud_error conmon_versions_body_get_software_version(const uint8_t* body, size_t body_size,
                                                    conmon_version* version, uint32_t* build);
aud_error conmon_versions_body_get_second_version(const uint8_t* body, size_t body_size,
                                                  conmon_version* version, uint32_t* build);
// The 8 characters at offset 20 (not necessarily terminated); null outside the body.
const char* conmon_versions_body_get_id_text(const uint8_t* body, size_t body_size);
// The model text at offset 64 when the aud-version is above 0x070B, the text is not empty
// and it ends inside the body; else null.
const char* conmon_versions_body_get_model_name(const uint8_t* body, size_t body_size);

// Manufacturer status body: the model id, 8 characters at offset 16 (not necessarily
// terminated); null outside the body.
const char* conmon_manufacturer_body_get_model_id(const uint8_t* body, size_t body_size);
// The model name at offset 180 when the aud-version is above 0x0700, the text is not empty
// and it ends inside the body; else null.
const char* conmon_manufacturer_body_get_model_name(const uint8_t* body, size_t body_size);
// The product version at offset 308 in host order (packed like conmon_version); 0 when the
// aud-version is below 0x0704 or the field lies outside the body.
uint32_t conmon_manufacturer_body_get_version(const uint8_t* body, size_t body_size);

// Metering body forms (its first byte).
enum conmon_metering_form : uint8_t {
    CONMON_METERING_FORM_SHORT_1 = 1,
    CONMON_METERING_FORM_SHORT_2 = 2,
    CONMON_METERING_FORM_LONG = 3,
};

// The form and the level counts of groups 0 and 1; any output may be null. INVALIDDATA,
// writing nothing, for a first byte of 0 or above 3, or when the counts or the levels they
// announce do not fit in the body.
aud_error conmon_metering_body_get_counts(const uint8_t* body, size_t body_size, uint8_t* form,
                                          uint16_t* count0, uint16_t* count1);
// The first level of group 0 (group 0) or group 1 (any other group); null when the body is
// no metering body or its levels do not fit.
const uint8_t* conmon_metering_body_get_levels(const uint8_t* body, size_t body_size, int group);
