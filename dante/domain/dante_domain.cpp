/*
 * Works on single domain records: comparing ids and whole records, filling in the ad-hoc
 * pseudo-domain, and giving access values and ids as text. The functions keep no state and
 * allocate nothing; results go into the caller's storage or are constant strings.
 */
#include "dante/domain/dante_domain.h"

#include <cstring>

int dante_domain_uuid_compare(const uint8_t* a, const uint8_t* b) {
    if (a == b) return 0;
    // Null against an id gives 1 whichever side is null, so the result tells equal from different
    // but is no sort order.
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

bool dante_domain_equal(const dante_domain& a, const dante_domain& b) {
    // Compares field by field rather than the whole struct, so padding bytes and leftovers behind
    // a name's terminator do not make equal domains differ.
    return std::memcmp(a.uuid, b.uuid, DANTE_DOMAIN_UUID_SIZE) == 0 &&
           std::strncmp(a.name, b.name, DANTE_DOMAIN_NAME_SIZE) == 0 &&
           std::strncmp(a.role, b.role, DANTE_DOMAIN_ROLE_SIZE) == 0 && a.access == b.access &&
           a.id16 == b.id16 &&
           std::strncmp(a.clock_subdomain, b.clock_subdomain, DANTE_DOMAIN_CLOCK_SUBDOMAIN_SIZE) ==
               0 &&
           a.policy_flags == b.policy_flags && a.capability_mask == b.capability_mask;
}

const char* dante_domain_access_to_string(int32_t access) {
    switch (access) {
        case DANTE_DOMAIN_ACCESS_UNDEF:
            return "UNDEF";
        case DANTE_DOMAIN_ACCESS_NO_ACCESS:
            return "NO_ACCESS";
        case DANTE_DOMAIN_ACCESS_READ_ONLY:
            return "READ_ONLY";
        case DANTE_DOMAIN_ACCESS_READ_WRITE:
            return "READ_WRITE";
        default:
            return "???";
    }
}

aud_error dante_domain_uuid_to_string(const uint8_t* uuid, char* text) {
    if (uuid == nullptr || text == nullptr) return AUD_ERR_INVALIDPARAMETER;
    static constexpr char digits[] = "0123456789abcdef";
    char* out = text;
    for (size_t i = 0; i < DANTE_DOMAIN_UUID_SIZE; ++i) {
        *out++ = digits[uuid[i] >> 4];
        *out++ = digits[uuid[i] & 0xF];
        // Separators follow bytes 4, 6, 8 and 10, so 32 digits, 4 dashes and the terminator fill
        // 37 bytes.
        if (i == 3 || i == 5 || i == 7 || i == 9) *out++ = '-';
    }
    *out = '\0';
    return AUD_SUCCESS;
}
