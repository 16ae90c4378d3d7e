/*
 * Writes the client's JSON messages and reads the server's. Outgoing objects are packed, dumped as
 * compact text and stored with their NUL; incoming text is parsed, sorted by its "type" and, for a
 * handshake response or a domain list, examined further into the message struct. Nothing is kept
 * between calls. The two bit translators at the end also serve the packed domain list, which is
 * why the mask function has a switch for the one point where the two forms differ.
 */
#include "dante/domain/ddm_message.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dante/runtime/aud_string.h"

namespace {

constexpr char kHandleMessage[] = "handle_tls_tcp_client_message";
constexpr size_t kCapabilityBytes = 4;
// Capability i (0 to 28) sits in byte i / 8 of the arrays and becomes bit i + 1 of the mask.
constexpr int kCapabilityCount = 29;

// Gives up the one reference the owner holds. Values from json_object_get and json_array_get are
// borrowed from their parent and must not be put into a Json.
struct JsonDelete {
    void operator()(json_t* json) const { json_decref(json); }
};
using Json = std::unique_ptr<json_t, JsonDelete>;

// A null object, the result of a failed json_pack, is accepted here and reported as "<unknown>"
// with NOMEMORY, so the builders need no check. On failure the payload is left as it was.
aud_error dump_message(const Json& object, std::vector<uint8_t>* payload) {
    if (payload == nullptr) return AUD_ERR_INVALIDPARAMETER;
    char* text = object ? json_dumps(object.get(), JSON_COMPACT) : nullptr;
    if (text == nullptr) {
        const char* type =
            object ? json_string_value(json_object_get(object.get(), "type")) : nullptr;
        std::fprintf(stderr, "%s: Failed to generate json string for %s message.\n",
                     "send_json_message", type != nullptr ? type : "<unknown>");
        return AUD_ERR_NOMEMORY;
    }
    const size_t length = std::strlen(text);
    payload->assign(text, text + length + 1);  // with the NUL
    // json_dumps hands its text over to the caller, so it is freed here once copied.
    std::free(text);
    return AUD_SUCCESS;
}

bool parse_uuid(const char* text, uint8_t* uuid) {
    // The length must match exactly and every character must be a hex digit, so a UUID written
    // with dashes is refused. uuid is not written until both checks have passed.
    if (std::strlen(text) != 2 * DANTE_DOMAIN_UUID_SIZE) return false;
    for (size_t i = 0; i < 2 * DANTE_DOMAIN_UUID_SIZE; ++i) {
        if (aud_hex_digit_value(text[i]) < 0) return false;
    }
    return aud_hex_to_bytes(text, uuid, DANTE_DOMAIN_UUID_SIZE) == DANTE_DOMAIN_UUID_SIZE;
}

// Copies a text into a fixed field when it is shorter than the field.
bool copy_bounded(const char* text, char* field, size_t size) {
    const size_t length = std::strlen(text);
    // A text as long as the field is refused too, because its terminator would have no place: a
    // 16-byte field takes at most 15 characters.
    if (length >= size) return false;
    std::memcpy(field, text, length + 1);
    return true;
}

// The line is used as the format and must hold exactly one %s, for the process name. The constant
// false lets callers report and give up in one statement.
bool fail_item(const char* line) {
    std::fprintf(stderr, line, kHandleMessage);
    return false;
}

// One item of a "domain_list", checked in the documented order; the first failed check
// writes its line and drops the item.
bool read_item(json_t* item, dante_domain* domain) {
    *domain = dante_domain{};
    // Jansson returns null for a missing key, and also when the item is not an object, and the
    // type checks reject null. Missing and wrongly typed values therefore take the same path.
    json_t* id16 = json_object_get(item, "id16");
    if (!json_is_integer(id16)) return fail_item("%s: Domain id16 was not an integer.\n");
    domain->id16 = static_cast<uint16_t>(json_integer_value(id16));

    const char* uuid = json_string_value(json_object_get(item, "uuid"));
    if (uuid == nullptr || !parse_uuid(uuid, domain->uuid)) {
        return fail_item("%s: Domain uuid was not hexadecimal.\n");
    }
    const char* name = json_string_value(json_object_get(item, "name"));
    if (name == nullptr || !copy_bounded(name, domain->name, sizeof domain->name)) {
        return fail_item("%s: Domain name was not valid.\n");
    }
    const char* subdomain = json_string_value(json_object_get(item, "ptpV1SubdomainName"));
    if (subdomain == nullptr ||
        !copy_bounded(subdomain, domain->clock_subdomain, sizeof domain->clock_subdomain)) {
        return fail_item("%s: Domain Ptp V1 Subdomain Name was not valid.\n");
    }
    // The role is optional: when absent it stays empty, and when too long it is cut rather than
    // costing the item.
    if (const char* role = json_string_value(json_object_get(item, "roleName"))) {
        std::strncpy(domain->role, role, sizeof domain->role - 1);
    }
    json_t* policy = json_object_get(item, "policyFlags");
    // A missing value counts as 0 here, while a packed item without policy flags starts from 0x4.
    const uint32_t flags =
        json_is_integer(policy) ? static_cast<uint32_t>(json_integer_value(policy)) & 0xFF : 0;
    domain->policy_flags = ddm_policy_flags_translate(flags);
    json_t* access = json_object_get(item, "accessPolicy");
    domain->access = json_is_integer(access) ? static_cast<int32_t>(json_integer_value(access)) : 0;

    json_t* mask = json_object_get(item, "capabilityMask");
    if (!json_is_object(mask)) return fail_item("%s: Domain capability mask was not valid.\n");
    json_t* count = json_object_get(mask, "capCount");
    const char* caps_text = json_string_value(json_object_get(mask, "caps"));
    const char* valid_text = json_string_value(json_object_get(mask, "validCaps"));
    if (!json_is_integer(count) || caps_text == nullptr || valid_text == nullptr) {
        return fail_item("%s: Domain capability mask subprops were not valid.\n");
    }
    // The arrays hold 4 bytes: a larger count would ask for bytes that have no place.
    const json_int_t cap_count = json_integer_value(count);
    if (cap_count < 0 || cap_count > static_cast<json_int_t>(kCapabilityBytes)) {
        return fail_item("%s: Domain capability mask subprops were not valid.\n");
    }
    // capCount counts bytes, not capabilities: 4 covers all 29, with 8 hex digits in each text.
    // With 0 no digits are needed and every capability follows the access value.
    const auto n = static_cast<size_t>(cap_count);
    uint8_t caps[kCapabilityBytes] = {};
    uint8_t valid[kCapabilityBytes] = {};
    if (aud_hex_to_bytes(caps_text, caps, n) < n) {
        return fail_item("%s: Domain capability mask caps could not be parsed.\n");
    }
    if (aud_hex_to_bytes(valid_text, valid, n) < n) {
        return fail_item("%s: Domain capability mask valid caps could not be parsed.\n");
    }
    // With false, an unknown last capability follows the access value like the others; the packed
    // list passes true and gets it cleared.
    domain->capability_mask = ddm_capability_mask(domain->access, valid, caps, n, false);
    return true;
}

// Only a result of "error" yields an error; another or absent result gives SUCCESS. An error
// without a code, or with one not listed here, becomes FAULT.
aud_error handshake_error(json_t* root) {
    const char* result = json_string_value(json_object_get(root, "result"));
    if (result == nullptr || std::strcmp(result, "error") != 0) return AUD_SUCCESS;
    const char* code = json_string_value(json_object_get(json_object_get(root, "error"), "code"));
    if (code == nullptr) return AUD_ERR_FAULT;
    if (std::strcmp(code, "invalid-state") == 0) return AUD_ERR_INVALIDSTATE;
    if (std::strcmp(code, "not-authorized") == 0) return AUD_ERR_ACCES;
    if (std::strcmp(code, "token-expired") == 0) return AUD_ERR_NOTCONN;
    return AUD_ERR_FAULT;
}

}  // namespace

aud_error ddm_message_hello(std::vector<uint8_t>* payload) {
    return dump_message(Json(json_pack("{s:s, s:i}", "type", "hello", "protocolVersion", 2)),
                        payload);
}

aud_error ddm_message_handshake(const char* token, std::vector<uint8_t>* payload) {
    if (token == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // json_pack refuses a token that is not valid UTF-8 and returns null, which dump_message then
    // reports as NOMEMORY.
    return dump_message(Json(json_pack("{s:s, s:s}", "type", "handshake", "token", token)),
                        payload);
}

void ddm_message_parse(const uint8_t* payload, size_t length, ddm_message* message) {
    *message = ddm_message{};
    // Set before parsing, so that both early returns below leave the message marked as malformed.
    message->kind = DDM_MESSAGE_MALFORMED;
    if (payload == nullptr) length = 0;
    // The text ends at the first NUL, because json_loadb would reject the terminator as extra data
    // after the JSON. A payload without a NUL is taken whole; an empty or null one fails to parse
    // and stays malformed.
    const void* nul = length != 0 ? std::memchr(payload, 0, length) : nullptr;
    const size_t text_length =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - payload) : length;
    json_error_t error{};
    Json root(json_loadb(reinterpret_cast<const char*>(payload), text_length, 0, &error));
    if (!root) {
        std::fprintf(stderr, "%s: Error in server response : on line %d : %s\n", kHandleMessage,
                     error.line, error.text);
        return;
    }
    const char* type = json_string_value(json_object_get(root.get(), "type"));
    if (type == nullptr) {
        std::fprintf(stderr, "%s: No type for json message).\n", kHandleMessage);
        return;
    }
    message->type = type;
    if (message->type == "hello_response") {
        message->kind = DDM_MESSAGE_HELLO_RESPONSE;
    } else if (message->type == "handshake_response") {
        message->kind = DDM_MESSAGE_HANDSHAKE_RESPONSE;
        // A refused handshake keeps the kind HANDSHAKE_RESPONSE, so the caller has to look at
        // handshake_error as well.
        message->handshake_error = handshake_error(root.get());
    } else if (message->type == "domain_list") {
        message->kind = DDM_MESSAGE_DOMAIN_LIST;
        json_t* items = json_object_get(root.get(), "domainItems");
        // A missing or wrongly typed "domainItems" gives an empty list, not a malformed message.
        const size_t count = json_is_array(items) ? json_array_size(items) : 0;
        message->domains.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            dante_domain domain;
            // A faulty item is left out alone; the others keep their order.
            if (read_item(json_array_get(items, i), &domain)) message->domains.push_back(domain);
        }
    } else {
        message->kind = DDM_MESSAGE_UNKNOWN;
        std::fprintf(stderr, "%s: Unrecognised type for json message (type=%s).\n", kHandleMessage,
                     type);
    }
}

uint32_t ddm_policy_flags_translate(uint32_t flags) {
    // Bits 0 and 3 stay, bits 1 and 2 change places, and all higher bits are dropped: 0x2 becomes
    // 0x4, 0x4 becomes 0x2, 0x9 stays 0x9.
    return (flags & 0x1) | ((flags & 0x2) << 1) | ((flags & 0x4) >> 1) | (flags & 0x8);
}

uint32_t ddm_capability_mask(int32_t access, const uint8_t* valid, const uint8_t* caps,
                             size_t count, bool clear_bit_29_when_unknown) {
    // Access sets the starting value, and each valid capability then overrides its own bit. With
    // read-write access, valid {0x03}, caps {0x01} and count 1, bit 1 is set and bit 2 cleared:
    // 0xFFFFFFFB. With another access value the same arrays give 0x3.
    uint32_t mask = access == DANTE_DOMAIN_ACCESS_READ_WRITE ? 0xFFFFFFFFu : 0u;
    // Bit 0 is set whatever the access, and the loop never touches it, as it starts at bit 1. Bits
    // 30 and 31 likewise keep their starting value.
    mask |= 1u;
    for (int i = 0; i < kCapabilityCount; ++i) {
        const auto byte = static_cast<size_t>(i / 8);
        // Keeps the loop inside the arrays: capabilities beyond count bytes are unknown and are
        // not read.
        const bool known = byte < count;
        const bool is_valid = known && ((valid[byte] >> (i % 8)) & 1) != 0;
        const uint32_t bit = 1u << (i + 1);
        if (is_valid) {
            const bool set = ((caps[byte] >> (i % 8)) & 1) != 0;
            mask = set ? (mask | bit) : (mask & ~bit);
        } else if (clear_bit_29_when_unknown && i == kCapabilityCount - 1) {
            mask &= ~bit;
        }
    }
    return mask;
}
