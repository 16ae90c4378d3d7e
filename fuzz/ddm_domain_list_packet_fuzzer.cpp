// The packed domain list of the Domain Manager channel.
#include <cstddef>
#include <cstdint>

#include "dante/domain/ddm_domain_list_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dante_domain_list staging{};
    ddm_domain_list_range range{};
    ddm_domain_list_packet_read(data, size, &staging, &range);
    dante_domain_list_free(&staging);
    return 0;
}
