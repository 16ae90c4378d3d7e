// The Domain Manager channel's frame reader, fed a received stream in two chunks split at
// the first byte's value.
#include <cstddef>
#include <cstdint>

#include "dante/domain/ddm_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ddm_frame_reader reader;
    ddm_frame_reader_init(&reader, DDM_SYNC_SERVER, 1u << 16);
    const size_t split = size != 0 ? data[0] % (size + 1) : 0;
    const auto ignore = [](uint32_t, const uint8_t*, size_t, void*) {};
    ddm_frame_reader_feed(&reader, data, split, ignore, nullptr);
    ddm_frame_reader_feed(&reader, data + split, size - split, ignore, nullptr);
    return 0;
}
