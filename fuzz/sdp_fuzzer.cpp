// Announced session description text through the SDP parser; what it reads must be sane.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dante/browse/sdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdp* description = nullptr;
    if (sdp_from_text(reinterpret_cast<const char*>(data), size, &description) != AUD_SUCCESS)
        return 0;
    const sdp_session* session = sdp_get_session(description);
    if (session->media_count > session->media_permitted ||
        session->media_permitted > SDP_MAX_MEDIA ||
        std::strlen(session->name) >= sizeof session->name ||
        std::memcmp(description->text, data, size) != 0)
        std::abort();
    sdp_delete(description);
    return 0;
}
