/*
 * Walks the header from its fixed bytes over the source and authentication data, whose lengths it
 * gives itself, to the payload type and the text behind it. The result is written only after the
 * last check, and its text points into the caller's datagram, which must outlive it.
 */
#include "dante/browse/sap_header.h"

#include <cstring>

#include "dante/runtime/aud_format.h"

namespace {

constexpr uint8_t kEncrypted = 0x02;
constexpr uint8_t kCompressed = 0x01;
constexpr uint8_t kDeletion = 0x04;
constexpr uint8_t kIpv6Source = 0x10;
constexpr char kPayloadType[] = "application/sdp";  // with its NUL: 16 bytes

aud_error refuse(aud_error error) {
    aud_stdout_printf("%s : sanity check error\n", "parse_sap_header");
    return error;
}

}  // namespace

aud_error parse_sap_header(const uint8_t* data, size_t length, sap_header* out) {
    if (data == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (length <= 8) return refuse(AUD_ERR_NODATA);
    const uint8_t first = data[0];
    // 0x20 to 0x3F is a 1 in the top three bits, the version.
    if (first < 0x20 || first > 0x3F || (first & (kEncrypted | kCompressed)) != 0) {
        return refuse(AUD_ERR_NOTSUPPORTED);
    }
    const uint16_t hash = static_cast<uint16_t>(data[2] | data[3] << 8);
    const size_t sourceLength = (first & kIpv6Source) ? 16 : 4;
    const size_t authLength = static_cast<size_t>(data[1]) * 4;
    const size_t payloadType = 4 + sourceLength + authLength;
    if (hash == 0 || length < payloadType) return refuse(AUD_ERR_INVALIDDATA);
    bool sourceZero = true;
    for (size_t i = 4; i < 4 + sourceLength; ++i)
        sourceZero = sourceZero && data[i] == 0;
    // With an IPv4 source and no authentication data the type starts at byte 8 and the text at 24.
    const size_t text = payloadType + sizeof kPayloadType;
    if (sourceZero || length <= text ||
        std::memcmp(data + payloadType, kPayloadType, sizeof kPayloadType) != 0) {
        return refuse(AUD_ERR_INVALIDDATA);
    }
    *out = {(first & kDeletion) != 0, hash, reinterpret_cast<const char*>(data + text),
            length - text};
    return AUD_SUCCESS;
}
