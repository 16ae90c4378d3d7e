/*
 * Packs and unpacks ConMon messages in buffers that the caller owns, keeping no state between
 * calls. On receipt conmon_message_check has to pass first, because the head accessors read fixed
 * offsets without a bound of their own. The body pointer and body size taken from the head then
 * feed the body readers, which test their ranges against that size. The versions readers share one
 * helper and the metering readers another, so a layout rule changes in one place. Pointers handed
 * out by the message and body readers point into the caller's buffer and last only as long as it
 * does.
 */
#include "dante/conmon/conmon_message.h"

#include <cstring>

#include "dante/runtime/ddp_byte_order.h"

namespace {

// Indexed directly by the channel type value, so the order must follow the enum. If the count
// grows without a name being added here, the new entry is null.
constexpr const char* CHANNEL_TYPE_NAMES[CONMON_CHANNEL_TYPE_COUNT] = {
    "control",           // 0
    "metering",          // 1
    "status",            // 2
    "broadcast",         // 3
    "local",             // 4
    "serial",            // 5
    "keepalive",         // 6
    "vendor_broadcast",  // 7
    "monitoring",        // 8
};

// Versions status body.
constexpr size_t VERSIONS_SOFTWARE_VERSION = 8;
constexpr size_t VERSIONS_SECOND_VERSION = 12;
constexpr size_t VERSIONS_ID_TEXT = 20;
constexpr size_t VERSIONS_SOFTWARE_BUILD = 40;
constexpr size_t VERSIONS_SECOND_BUILD = 44;
constexpr size_t VERSIONS_MODEL_NAME = 64;
// Both limits are exclusive: a body of version 0x0700 has no build fields, one of 0x0701 does.
// MANUFACTURER_VERSION_FROM below is inclusive instead.
constexpr uint16_t VERSIONS_BUILDS_AFTER = 0x0700;
constexpr uint16_t VERSIONS_MODEL_NAME_AFTER = 0x070B;

// Manufacturer status body.
constexpr size_t MANUFACTURER_MODEL_ID = 16;
constexpr size_t MANUFACTURER_MODEL_NAME = 180;
constexpr size_t MANUFACTURER_VERSION = 308;
constexpr uint16_t MANUFACTURER_MODEL_NAME_AFTER = 0x0700;
constexpr uint16_t MANUFACTURER_VERSION_FROM = 0x0704;

constexpr size_t ID_TEXT_SIZE = 8;

// Subtracts rather than adding offset and size, so a huge value cannot wrap round and pass. With a
// body of 10 bytes, offset 8 and size 4, the test is 4 <= 2 and fails.
bool holds(size_t body_size, size_t offset, size_t size) {
    return offset <= body_size && size <= body_size - offset;
}

// A non-empty text at the offset that ends inside the body; null otherwise.
const char* text_at(const uint8_t* body, size_t body_size, size_t offset) {
    if (body == nullptr || offset >= body_size || body[offset] == 0) return nullptr;
    // The search is bounded by the body, so a returned text can be used as a C string without
    // running past the end.
    if (std::memchr(body + offset, 0, body_size - offset) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(body + offset);
}

// The narrowing casts do the masking: 0x01020003 becomes major 1, minor 2, build 3.
conmon_version unpack_version(uint32_t packed) {
    return conmon_version{static_cast<uint8_t>(packed >> 24), static_cast<uint8_t>(packed >> 16),
                          static_cast<uint16_t>(packed)};
}

aud_error versions_body_get(const uint8_t* body, size_t body_size, size_t version_offset,
                            size_t build_offset, conmon_version* version, uint32_t* build) {
    if (body == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (!holds(body_size, version_offset, 4)) return AUD_ERR_INVALIDDATA;
    bool has_build = conmon_aud_body_get_version(body, body_size) > VERSIONS_BUILDS_AFTER;
    // Both ranges are tested before either output is written, so a failure leaves the outputs as
    // they were. A body new enough to have builds but too short for this one fails even when the
    // caller passes no build pointer.
    if (has_build && !holds(body_size, build_offset, 4)) return AUD_ERR_INVALIDDATA;
    if (version != nullptr) *version = unpack_version(ddp_get_u32(body + version_offset));
    if (build != nullptr) *build = has_build ? ddp_get_u32(body + build_offset) : 0;
    return AUD_SUCCESS;
}

// Where group 0 of a metering body starts, and its two counts; false when the body is no
// metering body or its levels do not fit.
bool metering_layout(const uint8_t* body, size_t body_size, size_t* levels, uint16_t* count0,
                     uint16_t* count1) {
    if (body == nullptr || body_size == 0) return false;
    switch (body[0]) {
        case CONMON_METERING_FORM_SHORT_1:
        case CONMON_METERING_FORM_SHORT_2:
            // The counts may be read only once the fixed part of the form is known to fit: 3 bytes
            // here, 6 for the long form, whose 16-bit counts start at offset 2.
            if (body_size < 3) return false;
            *count0 = body[1];
            *count1 = body[2];
            *levels = 3;
            break;
        case CONMON_METERING_FORM_LONG:
            if (body_size < 6) return false;
            *count0 = ddp_get_u16(body + 2);
            *count1 = ddp_get_u16(body + 4);
            *levels = 6;
            break;
        default:
            return false;
    }
    // Each level takes one byte. The sum is made in size_t because two 16-bit counts can reach
    // 131070. A short form with counts 2 and 3 needs 3 + 5 = 8 bytes.
    return holds(body_size, *levels, size_t{*count0} + *count1);
}

}  // namespace

const char* conmon_channel_type_to_string(uint16_t type) {
    return type < CONMON_CHANNEL_TYPE_COUNT ? CHANNEL_TYPE_NAMES[type] : nullptr;
}

aud_error conmon_message_init(uint8_t* message, uint16_t type, const void* vendor_id,
                              const void* body, size_t body_length) {
    // There is no capacity argument: the buffer must have room for 24 bytes plus the body. The
    // body limit also keeps the total at 1472 or less, so the cast to 16 bits below loses nothing.
    if (message == nullptr || vendor_id == nullptr || (body == nullptr && body_length != 0) ||
        body_length > CONMON_MESSAGE_BODY_MAX) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    ddp_put_u16(message + CONMON_MESSAGE_TYPE_OFFSET, type);
    ddp_put_u16(message + CONMON_MESSAGE_LENGTH_OFFSET,
                static_cast<uint16_t>(body_length + CONMON_MESSAGE_HEAD_SIZE));
    std::memcpy(message + CONMON_MESSAGE_VENDOR_ID_OFFSET, vendor_id, CONMON_VENDOR_ID_SIZE);
    // The body may be null when its length is 0, and memcpy must not be given a null pointer even
    // then. The source must not overlap its destination.
    if (body_length != 0) std::memcpy(message + CONMON_MESSAGE_HEAD_SIZE, body, body_length);
    return AUD_SUCCESS;
}

aud_error conmon_message_check(const uint8_t* message, size_t available) {
    if (message == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (available < CONMON_MESSAGE_HEAD_SIZE) return AUD_ERR_INVALIDDATA;
    uint16_t length = ddp_get_u16(message + CONMON_MESSAGE_LENGTH_OFFSET);
    // Bytes beyond the stated length are accepted: a length field of 30 with 40 bytes available
    // passes, and the body is then 6 bytes.
    if (length < CONMON_MESSAGE_HEAD_SIZE || length > available) return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

uint16_t conmon_message_get_body_size(const uint8_t* message) {
    uint16_t length = ddp_get_u16(message + CONMON_MESSAGE_LENGTH_OFFSET);
    // Without this case a length field of 20 would wrap to a body size of 65532.
    return length < CONMON_MESSAGE_HEAD_SIZE
               ? 0
               : static_cast<uint16_t>(length - CONMON_MESSAGE_HEAD_SIZE);
}

const uint8_t* conmon_message_get_body(const uint8_t* message) {
    return message + CONMON_MESSAGE_HEAD_SIZE;
}

uint16_t conmon_message_get_source(const uint8_t* message, conmon_message_source* source) {
    uint16_t process_id = ddp_get_u16(message + CONMON_MESSAGE_PROCESS_ID_OFFSET);
    if (source != nullptr) {
        // The device id is copied byte for byte in wire order; only the process id is converted.
        std::memcpy(source->device_id.data, message + CONMON_MESSAGE_DEVICE_ID_OFFSET,
                    sizeof source->device_id.data);
        source->process_id = process_id;
    }
    return process_id;
}

uint16_t conmon_message_get_sequence(const uint8_t* message) {
    return ddp_get_u16(message + CONMON_MESSAGE_SEQUENCE_OFFSET);
}

const uint8_t* conmon_message_get_vendor_id(const uint8_t* message) {
    return message + CONMON_MESSAGE_VENDOR_ID_OFFSET;
}

aud_error conmon_aud_body_head_init(uint8_t* body, uint16_t aud_type, uint32_t value) {
    if (body == nullptr) return AUD_ERR_INVALIDPARAMETER;
    ddp_put_u16(body, CONMON_AUD_VERSION);
    ddp_put_u16(body + 2, aud_type);
    ddp_put_u32(body + 4, value);
    return AUD_SUCCESS;
}

uint16_t conmon_aud_body_get_type(const uint8_t* body, size_t body_size) {
    // A result of 0 can mean a short or null body as well as a field that really holds 0.
    return body != nullptr && body_size >= 4 ? ddp_get_u16(body + 2) : 0;
}

uint16_t conmon_aud_body_get_version(const uint8_t* body, size_t body_size) {
    return body != nullptr && body_size >= 2 ? ddp_get_u16(body) : 0;
}

aud_error conmon_versions_body_get_software_version(const uint8_t* body, size_t body_size,
                                                    conmon_version* version, uint32_t* build) {
    return versions_body_get(body, body_size, VERSIONS_SOFTWARE_VERSION, VERSIONS_SOFTWARE_BUILD,
                             version, build);
}

aud_error conmon_versions_body_get_second_version(const uint8_t* body, size_t body_size,
                                                  conmon_version* version, uint32_t* build) {
    return versions_body_get(body, body_size, VERSIONS_SECOND_VERSION, VERSIONS_SECOND_BUILD,
                             version, build);
}

const char* conmon_versions_body_get_id_text(const uint8_t* body, size_t body_size) {
    if (body == nullptr || !holds(body_size, VERSIONS_ID_TEXT, ID_TEXT_SIZE)) return nullptr;
    return reinterpret_cast<const char*>(body + VERSIONS_ID_TEXT);
}

const char* conmon_versions_body_get_model_name(const uint8_t* body, size_t body_size) {
    // A null body, or one too short for a version, reads as version 0 and so ends here too.
    if (conmon_aud_body_get_version(body, body_size) <= VERSIONS_MODEL_NAME_AFTER) return nullptr;
    return text_at(body, body_size, VERSIONS_MODEL_NAME);
}

const char* conmon_manufacturer_body_get_model_id(const uint8_t* body, size_t body_size) {
    if (body == nullptr || !holds(body_size, MANUFACTURER_MODEL_ID, ID_TEXT_SIZE)) return nullptr;
    return reinterpret_cast<const char*>(body + MANUFACTURER_MODEL_ID);
}

const char* conmon_manufacturer_body_get_model_name(const uint8_t* body, size_t body_size) {
    if (conmon_aud_body_get_version(body, body_size) <= MANUFACTURER_MODEL_NAME_AFTER) {
        return nullptr;
    }
    return text_at(body, body_size, MANUFACTURER_MODEL_NAME);
}

uint32_t conmon_manufacturer_body_get_version(const uint8_t* body, size_t body_size) {
    // A null body gives version 0, which is below the limit, so the read further down never sees a
    // null pointer.
    if (conmon_aud_body_get_version(body, body_size) < MANUFACTURER_VERSION_FROM ||
        !holds(body_size, MANUFACTURER_VERSION, 4)) {
        return 0;
    }
    return ddp_get_u32(body + MANUFACTURER_VERSION);
}

aud_error conmon_metering_body_get_counts(const uint8_t* body, size_t body_size, uint8_t* form,
                                          uint16_t* count0, uint16_t* count1) {
    size_t levels = 0;
    uint16_t first = 0;
    uint16_t second = 0;
    // The helper can store counts and still fail when the levels do not fit, so it fills locals
    // and the caller's outputs are set only on success.
    if (!metering_layout(body, body_size, &levels, &first, &second)) return AUD_ERR_INVALIDDATA;
    if (form != nullptr) *form = body[0];
    if (count0 != nullptr) *count0 = first;
    if (count1 != nullptr) *count1 = second;
    return AUD_SUCCESS;
}

const uint8_t* conmon_metering_body_get_levels(const uint8_t* body, size_t body_size, int group) {
    size_t levels = 0;
    uint16_t count0 = 0;
    uint16_t count1 = 0;
    if (!metering_layout(body, body_size, &levels, &count0, &count1)) return nullptr;
    // Group 1 follows group 0 without a gap: in the long form with count0 of 4 it starts at offset
    // 6 + 4 = 10. A group with count 0 still gives a non-null pointer, possibly one past the end
    // of the body, so check the counts before reading.
    return body + levels + (group == 0 ? 0 : count0);
}
