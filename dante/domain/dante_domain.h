// One Dante domain as the Domain Manager client keeps it, the ad-hoc pseudo-domain that
// stands for working outside any managed domain, and the comparison of domain ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

inline constexpr size_t DANTE_DOMAIN_UUID_SIZE = 16;
inline constexpr size_t DANTE_DOMAIN_NAME_SIZE = 128;
inline constexpr size_t DANTE_DOMAIN_CLOCK_SUBDOMAIN_SIZE = 16;
inline constexpr size_t DANTE_DOMAIN_ROLE_SIZE = 128;

// The ad-hoc pseudo-domain: uuid all 0xFF, id16 0xFFFF, empty name and role, policy flags 5,
// every capability.
inline constexpr uint8_t DANTE_DOMAIN_UUID_ADHOC[DANTE_DOMAIN_UUID_SIZE] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
inline constexpr uint16_t DANTE_DOMAIN_ID16_ADHOC = 0xFFFF;
inline constexpr uint32_t DANTE_DOMAIN_ADHOC_POLICY_FLAGS = 5;
inline constexpr uint32_t DANTE_DOMAIN_ADHOC_CAPABILITY_MASK = 0xFFFFFFFF;

// The user's access to a domain.
enum dante_domain_access : int32_t {
    DANTE_DOMAIN_ACCESS_UNDEF = 0,
    DANTE_DOMAIN_ACCESS_NO_ACCESS = 1,
    DANTE_DOMAIN_ACCESS_READ_ONLY = 2,
    DANTE_DOMAIN_ACCESS_READ_WRITE = 3,
};

// One domain, copied by value. The all-zero record stands for no domain.
struct dante_domain {
    uint8_t uuid[DANTE_DOMAIN_UUID_SIZE];  // all 0xFF: ad-hoc; all 0: not known
    int32_t access;                        // dante_domain_access
    uint16_t id16;
    char name[DANTE_DOMAIN_NAME_SIZE];
    char clock_subdomain[DANTE_DOMAIN_CLOCK_SUBDOMAIN_SIZE];  // PTP v1 subdomain name
    char role[DANTE_DOMAIN_ROLE_SIZE];
    uint32_t policy_flags;
    uint32_t capability_mask;
};

// Compares two 16-byte domain ids byte by byte: 0 when they are equal, non-zero otherwise
// (also when only one of them is null).
int dante_domain_uuid_compare(const uint8_t* a, const uint8_t* b);

// Writes the ad-hoc pseudo-domain's uuid, id16, name, role, policy flags and capability mask
// into the record; its access and clock subdomain are left as they are.
void dante_domain_set_adhoc(dante_domain* domain);

// True when both records name the same domain with the same contents: uuid, name, role,
// access, id16, clock subdomain, policy flags and capability mask.
bool dante_domain_equal(const dante_domain& a, const dante_domain& b);

// "UNDEF", "NO_ACCESS", "READ_ONLY", "READ_WRITE", else "???".
const char* dante_domain_access_to_string(int32_t access);

// The uuid as 32 lowercase hexadecimal digits with a '-' after the 4th, 6th, 8th and 10th
// byte, terminated (37 bytes). INVALIDPARAMETER for a null argument.
inline constexpr size_t DANTE_DOMAIN_UUID_TEXT_SIZE = 37;
aud_error dante_domain_uuid_to_string(const uint8_t* uuid, char* text);
