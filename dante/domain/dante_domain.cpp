#include "dante/domain/dante_domain.h"

#include <cstring>

int dante_domain_uuid_compare(const uint8_t* a, const uint8_t* b) {
    if (a == b) return 0;
    if (a == nullptr || b == nullptr) return 1;
    return std::memcmp(a, b, DANTE_DOMAIN_UUID_SIZE);
}

void dante_domain_set_adhoc(dante_domain* domain) {
    if (domain == nullptr) return;
    std::memcpy(domain->uuid, DANTE_DOMAIN_UUID_ADHOC, DANTE_DOMAIN_UUID_SIZE);
    domain->id16 = DANTE_DOMAIN_ID16_ADHOC;
    domain->name[0] = '\0';
    domain->role[0] = '\0';
    domain->policy_flags = DANTE_DOMAIN_ADHOC_POLICY_FLAGS;
    domain->capability_mask = DANTE_DOMAIN_ADHOC_CAPABILITY_MASK;
}
