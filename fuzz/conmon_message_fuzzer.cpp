// Feeds arbitrary bytes to the ConMon message checks and every body accessor.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/conmon/conmon_message.h"

namespace {

volatile size_t sink;

void touch(const char* text) {
    // Accessors may return null for a body that lacks the text; otherwise the whole string is
    // walked up to its terminator.
    if (text != nullptr) sink = sink + std::strlen(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input that fails the message check is still used, whole, as a body, so the accessors are
    // reached without a valid header. Input that passes is narrowed to the body inside it.
    const uint8_t* body = data;
    size_t body_size = size;
    if (conmon_message_check(data, size) == AUD_SUCCESS) {
        conmon_message_source source{};
        sink = sink + conmon_message_get_source(data, &source) + conmon_message_get_sequence(data) +
               conmon_message_get_vendor_id(data)[7];
        body = conmon_message_get_body(data);
        body_size = conmon_message_get_body_size(data);
    }
    // Both version readers fill the same zeroed variables and their results are ignored, so the
    // sum below is defined even if both refuse.
    conmon_version version{};
    uint32_t build = 0;
    conmon_versions_body_get_software_version(body, body_size, &version, &build);
    conmon_versions_body_get_second_version(body, body_size, &version, &build);
    sink = sink + version.build + build + conmon_aud_body_get_type(body, body_size) +
           conmon_aud_body_get_version(body, body_size);
    const char* id = conmon_versions_body_get_id_text(body, body_size);
    // The eighth character is read by index instead of with strlen, so no terminator is relied on.
    if (id != nullptr) sink = sink + id[7];
    touch(conmon_versions_body_get_model_name(body, body_size));
    const char* model_id = conmon_manufacturer_body_get_model_id(body, body_size);
    if (model_id != nullptr) sink = sink + model_id[7];
    touch(conmon_manufacturer_body_get_model_name(body, body_size));
    sink = sink + conmon_manufacturer_body_get_version(body, body_size);
    uint8_t form = 0;
    uint16_t count0 = 0;
    uint16_t count1 = 0;
    // The level pointers are indexed without a null test, on the strength of this success; a group
    // with count 0 is never dereferenced.
    if (conmon_metering_body_get_counts(body, body_size, &form, &count0, &count1) == AUD_SUCCESS) {
        const uint8_t* group0 = conmon_metering_body_get_levels(body, body_size, 0);
        const uint8_t* group1 = conmon_metering_body_get_levels(body, body_size, 1);
        for (uint16_t i = 0; i < count0; ++i)
            sink = sink + group0[i];
        for (uint16_t i = 0; i < count1; ++i)
            sink = sink + group1[i];
    }
    return 0;
}
