// A received SAP datagram through the header reader; the SDP text it finds must lie inside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dante/browse/sap_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sap_header header{};
    if (parse_sap_header(data, size, &header) != AUD_SUCCESS) return 0;
    const auto* text = reinterpret_cast<const uint8_t*>(header.sdp);
    if (text < data || text + header.sdp_length > data + size || header.sdp_length == 0)
        std::abort();
    return 0;
}
