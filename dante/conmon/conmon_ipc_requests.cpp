/*
 * Turns client requests into IPC datagrams and back, as matching build and read pairs; requests
 * that are a head alone have only a builder here. A builder works out the total size, lets
 * conmon_ipc_message_start hold it against the buffer and write the head, then fills in the fields
 * and reports the length last. A reader has opcode and status checked before it takes any field.
 * Registrations and subscriptions change layout with the protocol version, which a builder is
 * given and a reader takes from the head. No state is kept between calls.
 */
#include "dante/conmon/conmon_ipc_requests.h"

#include <cstring>

#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_fields.h"
#include "dante/conmon/conmon_ipc_layout.h"
#include "dante/conmon/conmon_message.h"

namespace layout = conmon_ipc_layout;

namespace {

// Length of the name as sent, without its terminator: a null name counts as 0 and a 40-character
// name as 31, which leaves room for the terminator in 32 bytes.
size_t cut_name_length(const char* name) {
    return name == nullptr ? 0 : strnlen(name, CONMON_IPC_NAME_SIZE - 1);
}

// Sets the length on success only, so after a failure the caller's variable still holds its
// earlier value.
aud_error finish(aud_error result, size_t size, size_t* length) {
    if (result == AUD_SUCCESS) *length = size;
    return result;
}

// True for the layouts that carry no port. Builders and readers both decide by this test, which
// keeps their offsets in step.
bool is_old(uint16_t version) {
    return version < CONMON_IPC_VERSION_PORTS;
}

}  // namespace

// The opcode is passed on as given, without a test that it belongs to a head-only request;
// choosing a fitting one is up to the caller.
aud_error conmon_ipc_head_only_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                     uint16_t opcode, size_t* length) {
    if (length == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return finish(conmon_ipc_message_start(buffer, capacity, version, opcode,
                                           CONMON_IPC_STATUS_REQUEST, CONMON_IPC_HEAD_SIZE),
                  CONMON_IPC_HEAD_SIZE, length);
}

aud_error conmon_ipc_connect_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                   const char* client_name, size_t* length) {
    if (length == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // In the fixed form the size does not depend on the name. Before it, the datagram ends right
    // after the terminator: "abc" takes CONNECT_NAME + 4 bytes and a null name CONNECT_NAME + 1.
    bool fixed = version >= CONMON_IPC_VERSION_FIXED_CONNECT;
    size_t size = fixed ? layout::CONNECT_FIXED_SIZE
                        : layout::CONNECT_NAME + cut_name_length(client_name) + 1;
    aud_error result = conmon_ipc_message_start(
        buffer, capacity, version, CONMON_IPC_OPCODE_CONNECT, CONMON_IPC_STATUS_REQUEST, size);
    if (result != AUD_SUCCESS) return result;
    // The keepalive value of the fixed form stays 0: this client sends no keepalives.
    conmon_ipc_put_name(buffer + layout::CONNECT_NAME,
                        fixed ? CONMON_IPC_NAME_SIZE : size - layout::CONNECT_NAME, client_name);
    *length = size;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_connect_read(const uint8_t* datagram, size_t size,
                                  char client_name[CONMON_IPC_NAME_SIZE]) {
    if (client_name == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_CONNECT,
                              CONMON_IPC_STATUS_REQUEST) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    // The subtraction is unsigned and would wrap for a datagram shorter than CONNECT_NAME, so the
    // check has to come first. The remaining bytes limit the read in the short form, where the
    // name ends with the datagram; the 32-byte limit applies in the fixed form.
    conmon_ipc_get_name(datagram + layout::CONNECT_NAME, size - layout::CONNECT_NAME,
                        CONMON_IPC_NAME_SIZE, client_name, CONMON_IPC_NAME_SIZE);
    return AUD_SUCCESS;
}

aud_error conmon_ipc_register_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                    const conmon_ipc_registration* registration, size_t* length) {
    if (registration == nullptr || length == nullptr) return AUD_ERR_INVALIDPARAMETER;
    size_t size = is_old(version) ? layout::REGISTER_SIZE_OLD : layout::REGISTER_SIZE;
    // The opcode alone carries register_flag; no field in the request repeats it.
    uint16_t opcode =
        registration->register_flag ? CONMON_IPC_OPCODE_REGISTER : CONMON_IPC_OPCODE_UNREGISTER;
    aud_error result = conmon_ipc_message_start(buffer, capacity, version, opcode,
                                                CONMON_IPC_STATUS_REQUEST, size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_u16(buffer + layout::REGISTER_CHANNEL_TYPE, registration->channel_type);
    conmon_ipc_put_u16(buffer + layout::REGISTER_DIRECTION, registration->direction);
    // The old size has no room for a port, so the caller's port is dropped there without an error.
    if (!is_old(version)) conmon_ipc_put_u16(buffer + layout::REGISTER_PORT, registration->port);
    *length = size;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_register_read(const uint8_t* datagram, size_t size,
                                   conmon_ipc_registration* registration) {
    if (registration == nullptr) return AUD_ERR_INVALIDPARAMETER;
    bool register_flag = false;
    // The order of the two opcodes matters: the flag is taken as true for the first one, here
    // REGISTER.
    if (conmon_ipc_check_either_kind(datagram, size, CONMON_IPC_OPCODE_REGISTER,
                                     CONMON_IPC_OPCODE_UNREGISTER, CONMON_IPC_STATUS_REQUEST,
                                     &register_flag) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    registration->register_flag = register_flag;
    registration->channel_type = conmon_ipc_get_u16(datagram + layout::REGISTER_CHANNEL_TYPE);
    registration->direction = conmon_ipc_get_u16(datagram + layout::REGISTER_DIRECTION);
    // The sender's version decides whether the port bytes exist at all, so it is tested before
    // they are read.
    registration->port = is_old(conmon_ipc_get_version(datagram))
                             ? 0
                             : conmon_ipc_get_u16(datagram + layout::REGISTER_PORT);
    return AUD_SUCCESS;
}

aud_error conmon_ipc_subscribe_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                     bool subscribe, uint16_t channel_type, uint16_t port,
                                     const char* device_name, size_t* length) {
    if (length == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The name starts at a different offset in the two layouts, and the size depends on it. The
    // name "mixer" gives name_offset + 6, a 40-character name name_offset + 32.
    size_t name_offset = is_old(version) ? layout::SUBSCRIBE_NAME_OLD : layout::SUBSCRIBE_NAME;
    size_t size = name_offset + cut_name_length(device_name) + 1;
    uint16_t opcode = subscribe ? CONMON_IPC_OPCODE_SUBSCRIBE : CONMON_IPC_OPCODE_UNSUBSCRIBE;
    aud_error result = conmon_ipc_message_start(buffer, capacity, version, opcode,
                                                CONMON_IPC_STATUS_REQUEST, size);
    if (result != AUD_SUCCESS) return result;
    conmon_ipc_put_u16(buffer + layout::SUBSCRIBE_CHANNEL_TYPE, channel_type);
    if (!is_old(version)) conmon_ipc_put_u16(buffer + layout::SUBSCRIBE_PORT, port);
    conmon_ipc_put_name(buffer + name_offset, size - name_offset, device_name);
    *length = size;
    return AUD_SUCCESS;
}

aud_error conmon_ipc_subscribe_read(const uint8_t* datagram, size_t size,
                                    conmon_ipc_subscription* subscription) {
    if (subscription == nullptr) return AUD_ERR_INVALIDPARAMETER;
    bool subscribe = false;
    if (conmon_ipc_check_either_kind(datagram, size, CONMON_IPC_OPCODE_SUBSCRIBE,
                                     CONMON_IPC_OPCODE_UNSUBSCRIBE, CONMON_IPC_STATUS_REQUEST,
                                     &subscribe) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    bool old = is_old(conmon_ipc_get_version(datagram));
    size_t name_offset = old ? layout::SUBSCRIBE_NAME_OLD : layout::SUBSCRIBE_NAME;
    subscription->subscribe = subscribe;
    subscription->channel_type = conmon_ipc_get_u16(datagram + layout::SUBSCRIBE_CHANNEL_TYPE);
    subscription->port = old ? 0 : conmon_ipc_get_u16(datagram + layout::SUBSCRIBE_PORT);
    // The name has no length field. It is bounded by the bytes left after name_offset, so the
    // offset must match the layout of the sender's version.
    conmon_ipc_get_name(datagram + name_offset, size - name_offset, CONMON_IPC_NAME_SIZE,
                        subscription->device_name, sizeof subscription->device_name);
    return AUD_SUCCESS;
}

aud_error conmon_ipc_control_build(uint8_t* buffer, size_t capacity, uint16_t version,
                                   const aud_timeval* timeout, const char* target_name,
                                   uint16_t message_type, const void* vendor_id, const void* body,
                                   size_t body_length, size_t* length) {
    // A null body is accepted when its length is 0. The upper limit is tested before body_length
    // enters the size, so the addition below cannot wrap.
    if (length == nullptr || vendor_id == nullptr || (body == nullptr && body_length != 0) ||
        body_length > CONMON_MESSAGE_BODY_MAX) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    size_t size = layout::CONTROL_LONG_MIN_SIZE + body_length;
    aud_error result = conmon_ipc_message_start(
        buffer, capacity, version, CONMON_IPC_OPCODE_CONTROL, CONMON_IPC_STATUS_REQUEST, size);
    if (result != AUD_SUCCESS) return result;
    // With a null timeout nothing is written here, and the form field is not written in either
    // case. Both must be 0 in the finished request, since form 0 is what marks the long form for
    // the reader, so this relies on conmon_ipc_message_start leaving the fields cleared.
    if (timeout != nullptr) {
        // The cast keeps the low 32 bits and the reader casts back to a signed value, so -1
        // travels as 0xFFFFFFFF and is read as -1 again.
        conmon_ipc_put_u32(buffer + layout::CONTROL_TIMEOUT_SECONDS,
                           static_cast<uint32_t>(timeout->tv_sec));
        conmon_ipc_put_u32(buffer + layout::CONTROL_TIMEOUT_MICROSECONDS,
                           static_cast<uint32_t>(timeout->tv_usec));
    }
    conmon_ipc_put_name(buffer + layout::CONTROL_TARGET_NAME, CONMON_IPC_NAME_SIZE, target_name);
    // This step can still fail after the head and the fields are in the buffer. The length then
    // stays unset and the buffer holds no usable request.
    result = conmon_message_init(buffer + layout::CONTROL_LONG_MESSAGE, message_type, vendor_id,
                                 body, body_length);
    return finish(result, size, length);
}

aud_error conmon_ipc_control_read(const uint8_t* datagram, size_t size,
                                  conmon_ipc_control* control) {
    if (control == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (conmon_ipc_check_kind(datagram, size, CONMON_IPC_OPCODE_CONTROL,
                              CONMON_IPC_STATUS_REQUEST) != AUD_SUCCESS) {
        return AUD_ERR_INVALIDDATA;
    }
    // Starting from an empty value leaves the timeout and target name zero for the short form,
    // instead of whatever the caller's struct held before.
    conmon_ipc_control result{};
    result.form = conmon_ipc_get_u16(datagram + layout::CONTROL_FORM);
    // Any non-zero form means the short form, which has neither timeout nor name and whose message
    // starts at its own offset.
    size_t message_offset = layout::CONTROL_SHORT_MESSAGE;
    if (result.form == 0) {
        result.timeout.tv_sec =
            static_cast<int32_t>(conmon_ipc_get_u32(datagram + layout::CONTROL_TIMEOUT_SECONDS));
        result.timeout.tv_usec = static_cast<int32_t>(
            conmon_ipc_get_u32(datagram + layout::CONTROL_TIMEOUT_MICROSECONDS));
        conmon_ipc_get_name(datagram + layout::CONTROL_TARGET_NAME,
                            size - layout::CONTROL_TARGET_NAME, CONMON_IPC_NAME_SIZE,
                            result.target_name, sizeof result.target_name);
        message_offset = layout::CONTROL_LONG_MESSAGE;
    }
    // Points into the datagram without copying, so the control record is usable only as long as
    // the datagram buffer is kept unchanged.
    result.message = datagram + message_offset;
    // Comes from the embedded message's own head, not from the datagram size: a body of 100 bytes
    // gives 100 + CONMON_MESSAGE_HEAD_SIZE. That the message fits in the datagram rests on the
    // check at the top.
    result.message_length = static_cast<uint16_t>(conmon_message_get_body_size(result.message) +
                                                  CONMON_MESSAGE_HEAD_SIZE);
    *control = result;
    return AUD_SUCCESS;
}
