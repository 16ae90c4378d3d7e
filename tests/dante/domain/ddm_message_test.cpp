/*
 * Checks how the JSON messages exchanged with a Domain Manager are written and read. The writing
 * test compares the produced bytes with an exact text, closing NUL included. The reading tests
 * build JSON as text, hand it to the parser, mainly through parse() and domainList(), and look at
 * the kind, the handshake error and the domains that come back. item() supplies one valid domain,
 * which the tests then alter by text replacement, so its exact spelling and spacing matter to
 * them.
 */
#include "dante/domain/ddm_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const std::vector<uint8_t>& payload) {
    return {payload.begin(), payload.end()};
}

ddm_message parse(const std::string& json) {
    ddm_message message;
    // Appending a char puts the NUL inside the string, so size() counts it and the parser gets the
    // terminator within its length.
    const std::string payload = json + '\0';
    ddm_message_parse(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), &message);
    return message;
}

// One domain item with the given members replaced (or added); "-name" removes a member.
std::string item(const std::string& overrides = "", const std::string& mask = "") {
    // Other tests search this text for pieces such as "id16": 7, and replace a fixed number of
    // characters (10 for that one), so a change of value or spacing here must be carried into
    // their find() and replace() calls.
    std::string members =
        R"("id16": 7, "uuid": "00112233445566778899AABBCCDDEEFF", "name": "Studio",)"
        R"( "ptpV1SubdomainName": "_DFLT", "accessPolicy": 3, "policyFlags": 6, )";
    members +=
        mask.empty()
            ? R"("capabilityMask": {"capCount": 4, "caps": "00000000", "validCaps": "00000000"})"
            : mask;
    // Overrides go ahead of the standard members and the comma is supplied here, so a caller
    // passes complete pairs without a trailing comma.
    return "{" + (overrides.empty() ? members : overrides + ", " + members) + "}";
}

ddm_message domainList(const std::string& items) {
    return parse(R"({"type": "domain_list", "domainItems": [)" + items + "]}");
}

TEST(DdmMessage, WritesHelloAndHandshakeCompactWithTheirNul) {
    std::vector<uint8_t> payload;
    ASSERT_EQ(ddm_message_hello(&payload), AUD_SUCCESS);
    EXPECT_EQ(text(payload), std::string(R"({"type":"hello","protocolVersion":2})") + '\0');
    // The quote in the token exercises escaping: without a backslash before it, the JSON string
    // would end after "tok".
    ASSERT_EQ(ddm_message_handshake("tok\"en", &payload), AUD_SUCCESS);
    EXPECT_EQ(text(payload), std::string(R"({"type":"handshake","token":"tok\"en"})") + '\0');
}

TEST(DdmMessage, ReadsEachKindAndTheHandshakeErrors) {
    struct Case {
        std::string json;
        ddm_message_kind kind;
        aud_error error;
    };
    // An object with an unfamiliar type is UNKNOWN, while a missing type, cut-off text or a
    // top-level array is MALFORMED. A refused handshake whose code is unfamiliar or absent still
    // has to report an error, AUD_ERR_FAULT; the kinds without a handshake result keep
    // AUD_SUCCESS.
    const Case cases[] = {
        {R"({"type":"hello_response"})", DDM_MESSAGE_HELLO_RESPONSE, AUD_SUCCESS},
        {R"({"type":"handshake_response","result":"ok"})", DDM_MESSAGE_HANDSHAKE_RESPONSE,
         AUD_SUCCESS},
        {R"({"type":"handshake_response","result":"error","error":{"code":"invalid-state"}})",
         DDM_MESSAGE_HANDSHAKE_RESPONSE, AUD_ERR_INVALIDSTATE},
        {R"({"type":"handshake_response","result":"error","error":{"code":"not-authorized"}})",
         DDM_MESSAGE_HANDSHAKE_RESPONSE, AUD_ERR_ACCES},
        {R"({"type":"handshake_response","result":"error","error":{"code":"token-expired"}})",
         DDM_MESSAGE_HANDSHAKE_RESPONSE, AUD_ERR_NOTCONN},
        {R"({"type":"handshake_response","result":"error","error":{"code":"gone"}})",
         DDM_MESSAGE_HANDSHAKE_RESPONSE, AUD_ERR_FAULT},
        {R"({"type":"handshake_response","result":"error"})", DDM_MESSAGE_HANDSHAKE_RESPONSE,
         AUD_ERR_FAULT},
        {R"({"type":"domain_list"})", DDM_MESSAGE_DOMAIN_LIST, AUD_SUCCESS},
        {R"({"type":"news"})", DDM_MESSAGE_UNKNOWN, AUD_SUCCESS},
        {R"({"kind":"hello_response"})", DDM_MESSAGE_MALFORMED, AUD_SUCCESS},
        {R"({"type":)", DDM_MESSAGE_MALFORMED, AUD_SUCCESS},
        {R"(["hello_response"])", DDM_MESSAGE_MALFORMED, AUD_SUCCESS},
    };
    for (const Case& c : cases) {
        const ddm_message message = parse(c.json);
        EXPECT_EQ(message.kind, c.kind) << c.json;
        EXPECT_EQ(message.handshake_error, c.error) << c.json;
    }
}

TEST(DdmMessage, ReadsTheTextOnlyUpToItsNul) {
    // The length passed below also covers "garbage", so a parser that trusted the length instead
    // of the NUL would meet text after the object.
    const std::string payload = std::string(R"({"type":"hello_response"})") + '\0' + "garbage";
    ddm_message message;
    ddm_message_parse(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), &message);
    EXPECT_EQ(message.kind, DDM_MESSAGE_HELLO_RESPONSE);
}

TEST(DdmMessage, ReadsAValidDomainItem) {
    const ddm_message message = domainList(
        item(R"("roleName": "Operator")", R"("capabilityMask": {"capCount": 4,)"
                                          R"( "caps": "00000000", "validCaps": "01000000"})"));
    ASSERT_EQ(message.domains.size(), 1u);
    const dante_domain& d = message.domains[0];
    EXPECT_EQ(d.id16, 7);
    const uint8_t uuid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(dante_domain_uuid_compare(d.uuid, uuid), 0);
    EXPECT_STREQ(d.name, "Studio");
    EXPECT_STREQ(d.clock_subdomain, "_DFLT");
    EXPECT_STREQ(d.role, "Operator");
    EXPECT_EQ(d.access, DANTE_DOMAIN_ACCESS_READ_WRITE);
    EXPECT_EQ(d.policy_flags, 6u);
    // Access is read-write and validCaps names only bit 0, whose cap is 0. That bit lands in bit 1
    // of the mask and is cleared there, while the rest stay set: 0xFFFFFFFF becomes 0xFFFFFFFD.
    EXPECT_EQ(d.capability_mask, 0xFFFFFFFDu);
}

TEST(DdmMessage, DropsEachInvalidItemAndKeepsTheOthers) {
    const std::string bad[] = {
        item().replace(item().find("\"id16\": 7,"), 10, "\"id16\": \"7\","),
        R"({"uuid": "00112233445566778899AABBCCDDEEFF", "name": "x", "ptpV1SubdomainName": "",)"
        R"( "capabilityMask": {"capCount": 4, "caps": "00", "validCaps": "00"}})",
        item().replace(item().find("EEFF"), 4, "EEF"),    // 31 digits
        item().replace(item().find("EEFF"), 4, "EEFFF"),  // 33 digits
        item().replace(item().find("EEFF"), 4, "EEFG"),   // not hexadecimal
        item().replace(item().find("Studio"), 6, std::string(128, 'n')),
        item().replace(item().find("_DFLT"), 5, std::string(16, 's')),
        item("", R"("capabilityMask": 5)"),
        item("", R"("capabilityMask": {"capCount": "4", "caps": "00", "validCaps": "00"})"),
        item("", R"("capabilityMask": {"capCount": 2, "caps": "0x00", "validCaps": "0000"})"),
        item("", R"("capabilityMask": {"capCount": 2, "caps": "0000", "validCaps": "zz"})"),
        // The arrays hold 4 bytes: a larger count is refused, never written past them.
        item("", R"("capabilityMask": {"capCount": 9, "caps": "", "validCaps": ""})"),
    };
    for (const std::string& b : bad) {
        // The bad item stands between two good ones, so a parser that gave up at the first error
        // would return one domain, not two. The good items are identical, so equal domains must
        // not be merged either.
        const ddm_message message = domainList(item() + "," + b + "," + item());
        EXPECT_EQ(message.domains.size(), 2u) << b;
    }
}

TEST(DdmMessage, ComputesCapabilityMasksAndPolicyFlags) {
    struct Case {
        int access;
        const char* caps;
        const char* valid;
        int count;
        int policy;
        uint32_t mask;
        // Bits 0 and 3 of the policy pass unchanged, bits 1 and 2 change places (2 gives 4, 4
        // gives 2) and 16 is dropped. A policy of 6 has both swapped bits set and so stays 6.
        uint32_t flags;
    };
    // The expected mask is the valid caps shifted left by one, with bit 0 set: caps 0x05 give
    // 0x0A, then 0x0B. With access 3 the bits that are not valid count as set; with access 2 they
    // count as clear.
    const Case cases[] = {
        {3, "00000000", "01000000", 4, 6, 0xFFFFFFFD, 6},
        {3, "01000000", "01000000", 4, 2, 0xFFFFFFFF, 4},
        {2, "05000000", "ffffffff", 4, 16, 0xB, 0},
        {2, "05", "ffffffff", 1, 1, 0xB, 1},  // bits beyond the count are not valid
        {2, "f", "f", 4, 8, 0x1E1, 8},        // a lone digit is its value times 16
        {0, "", "", 0, 0x4, 1, 2},
    };
    for (const Case& c : cases) {
        const std::string mask = std::string(R"("capabilityMask": {"capCount": )") +
                                 std::to_string(c.count) + R"(, "caps": ")" + c.caps +
                                 R"(", "validCaps": ")" + c.valid + "\"}";
        std::string json = item("", mask);
        // The 17 and the 16 below are the lengths of the searched texts, digit included.
        json.replace(json.find("\"accessPolicy\": 3"), 17,
                     "\"accessPolicy\": " + std::to_string(c.access));
        json.replace(json.find("\"policyFlags\": 6"), 16,
                     "\"policyFlags\": " + std::to_string(c.policy));
        const ddm_message message = domainList(json);
        ASSERT_EQ(message.domains.size(), 1u) << json;
        EXPECT_EQ(message.domains[0].capability_mask, c.mask) << json;
        EXPECT_EQ(message.domains[0].policy_flags, c.flags) << json;
    }
}

}  // namespace
