// The JSON messages of the Domain Manager channel, domain items included.
#include <cstddef>
#include <cstdint>

#include "dante/domain/ddm_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ddm_message message;
    ddm_message_parse(data, size, &message);
    return 0;
}
