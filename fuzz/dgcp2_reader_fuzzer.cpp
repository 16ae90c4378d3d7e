// Feeds arbitrary bytes to the dgcp2 reader: the head checks of a received datagram, the
// body items at every offset, and the configuration manager's records. The body is read
// in place from the fuzzer's buffer, so that any read past the received length is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/cmm/cmm_records.h"
#include "dante/cmm/dgcp2_body.h"
#include "dante/cmm/dgcp2_message.h"

namespace {

volatile size_t sink;

void read_records(const dgcp2_body_view& body) {
    cmm_info info{};
    if (cmm_info_read(&body, &info) == AUD_SUCCESS) sink = sink + info.max_networks;
    cmm_interface_list options{};
    if (cmm_options_read(&body, &options) == AUD_SUCCESS) sink = sink + options.count;
    cmm_state state{};
    if (cmm_state_read(&body, &state) == AUD_SUCCESS) {
        sink = sink + state.process_count + std::strlen(state.device_name);
    }
    cmm_process process{};
    if (cmm_process_read(&body, 0, &process) == AUD_SUCCESS)
        sink = sink + std::strlen(process.name);
}

void read_items(const dgcp2_body_view& body) {
    for (uint32_t offset = 0; offset <= body.length; offset += 2) {
        const auto at = static_cast<uint16_t>(offset);
        dgcp2_array array{};
        if (dgcp2_body_read_array(&body, at, &array) == AUD_SUCCESS) {
            sink = sink + dgcp2_array_get(&body, &array, static_cast<uint16_t>(array.count - 1));
        }
        char text[16];
        if (dgcp2_body_read_text(&body, at, text, sizeof text) == AUD_SUCCESS)
            sink = sink + text[0];
        char16_t wide[16];
        if (dgcp2_body_read_wide_text(&body, at, wide, 16) == AUD_SUCCESS) sink = sink + wide[0];
        uint32_t value = 0;
        if (dgcp2_body_read_u32(&body, at, &value) == AUD_SUCCESS) sink = sink + value;
        cmm_interface_list list{};
        if (cmm_interface_list_read(&body, at, CMM_OPTIONS_MAX, &list) == AUD_SUCCESS) {
            sink = sink + list.count;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > DGCP2_DATAGRAM_MAX) return 0;
    // The input as a received form 2 datagram.
    dgcp2_message message{};
    dgcp2_message_init(&message, 2, nullptr);
    std::memcpy(message.data, data, size);
    if (dgcp2_message_check_received(&message, size) == AUD_SUCCESS) {
        uint16_t length = 0;
        if (dgcp2_message_get_body(&message, &length) != nullptr) {
            sink = sink + dgcp2_message_get_opcode(&message) + dgcp2_message_get_status(&message);
            const dgcp2_body_view body{data + message.head_size, length};
            read_records(body);
        }
    }
    // The input as a body of its own.
    const dgcp2_body_view body{data, static_cast<uint16_t>(size)};
    read_records(body);
    read_items(body);
    return 0;
}
