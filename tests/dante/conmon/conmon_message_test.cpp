/*
 * Checks the ConMon message head, the bodies carried behind it and the channel type names against
 * hand-written bytes. Messages and bodies are assembled in byte vectors with big-endian helpers,
 * and the accessors then read them through a pointer, mostly with a size beside it. The status
 * bodies are versioned: a field counts as present only if the body's version includes it and the
 * body is long enough to hold it. Most tables therefore vary version and size separately, and
 * place sizes just at or below a field's end.
 */
#include "dante/conmon/conmon_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the high byte first, the order of the message and body fields: 300 (0x012C) is stored as
// 01 2C. The vector must already reach at + 1, since operator[] does not grow it.
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<uint16_t>(v));
}

TEST(ConmonMessage, InitIsByteExactAndKeepsSequenceAndSource) {
    // The 0xAB fill makes bytes that init leaves alone visible. Sequence, process id and device id
    // must keep it, so a caller can set them before or after init.
    Bytes message(40, 0xAB);
    const uint8_t body[] = {0x5A, 0x00, 0xC1};
    ASSERT_EQ(conmon_message_init(message.data(), 0xFFFF, "Harbrook", body, sizeof body),
              AUD_SUCCESS);
    Bytes expected = {
        0xFF, 0xFF, 0x00, 0x1B,                          // type, length 27
        0xAB, 0xAB, 0xAB, 0xAB,                          // sequence, process id: untouched
        0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,  // device id: untouched
        'H',  'a',  'r',  'b',  'r',  'o',  'o',  'k',   // vendor id
        0x5A, 0x00, 0xC1,                                // body
    };
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 27), expected);
    // The body size is not stored but derived from the length field: 27 - 24 = 3.
    EXPECT_EQ(conmon_message_get_body_size(message.data()), 3);
    EXPECT_EQ(conmon_message_get_body(message.data())[0], 0x5A);
}

TEST(ConmonMessage, BodyLimitIs1448Bytes) {
    Bytes body(1449, 0x11);
    Bytes message(1500, 0);
    EXPECT_EQ(conmon_message_init(message.data(), 0xFFFF, "Audinate", body.data(), 1449),
              AUD_ERR_INVALIDPARAMETER);
    // A refused body must leave the message exactly as it was, with no half-written head.
    EXPECT_EQ(message, Bytes(1500, 0));
    ASSERT_EQ(conmon_message_init(message.data(), 0xFFFF, "Audinate", body.data(), 1448),
              AUD_SUCCESS);
    // The largest body gives a length field of 24 + 1448 = 1472, which is 0x05C0.
    EXPECT_EQ(message[2], 0x05);  // 1472
    EXPECT_EQ(message[3], 0xC0);
    EXPECT_EQ(conmon_message_init(message.data(), 0xFFFF, nullptr, body.data(), 4),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(conmon_message_init(message.data(), 0xFFFF, "Audinate", nullptr, 4),
              AUD_ERR_INVALIDPARAMETER);
}

TEST(ConmonMessage, CheckBoundsTheLengthByTheBytesReceived) {
    struct Case {
        const char* name;
        size_t available;
        uint16_t length_field;
        aud_error expected;
    };
    // Both limits are tested on their own: at least 24 bytes must be there, and the length field
    // must lie between 24 and the bytes available. A length of 28 in 30 bytes passes, so trailing
    // bytes are allowed.
    const Case cases[] = {
        {"head only", 24, 24, AUD_SUCCESS},
        {"body inside", 30, 28, AUD_SUCCESS},
        {"fewer than a head", 23, 23, AUD_ERR_INVALIDDATA},
        {"length below a head", 30, 23, AUD_ERR_INVALIDDATA},
        {"length beyond the bytes", 30, 31, AUD_ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes message(c.available, 0);
        // Keeps put16 inside the vector should a case with fewer than four bytes be added.
        if (c.available >= 4) put16(message, 2, c.length_field);
        EXPECT_EQ(conmon_message_check(message.data(), c.available), c.expected);
    }
    EXPECT_EQ(conmon_message_check(nullptr, 24), AUD_ERR_INVALIDPARAMETER);
}

TEST(ConmonMessage, HeadAccessors) {
    Bytes message(24, 0);
    put16(message, 2, 24);
    put16(message, 4, 0x0102);
    put16(message, 6, 0x0304);
    for (int i = 0; i < 8; ++i)
        message[8 + i] = static_cast<uint8_t>(0x10 + i);
    std::memcpy(message.data() + 16, "Audinate", 8);
    conmon_message_source source{};
    // The process id is delivered twice, as the return value and in source.process_id.
    EXPECT_EQ(conmon_message_get_source(message.data(), &source), 0x0304);
    EXPECT_EQ(source.process_id, 0x0304);
    EXPECT_EQ(source.device_id.data[0], 0x10);
    EXPECT_EQ(source.device_id.data[7], 0x17);
    EXPECT_EQ(conmon_message_get_sequence(message.data()), 0x0102);
    EXPECT_EQ(std::memcmp(conmon_message_get_vendor_id(message.data()), "Audinate", 8), 0);
    EXPECT_EQ(conmon_message_get_body_size(message.data()), 0);
    // A length below the 24-byte head must give a body size of 0. A plain 10 - 24 would wrap to
    // 65522 in 16 bits.
    put16(message, 2, 10);
    EXPECT_EQ(conmon_message_get_body_size(message.data()), 0);
    // Reads the first two bytes of whatever it is given. Here that is a message head, whose type
    // field was left at 0.
    EXPECT_EQ(conmon_aud_body_get_version(message.data(), message.size()), 0);  // the type
}

TEST(ConmonMessage, AudinateBodyHeadIsByteExact) {
    Bytes body(8, 0xEE);
    ASSERT_EQ(conmon_aud_body_head_init(body.data(), 97, 1000000), AUD_SUCCESS);
    // The caller passes only the type and the 32-bit value; init adds the version 0x0739 itself.
    // 97 is stored as 00 61 and 1000000 as 00 0F 42 40.
    EXPECT_EQ(body, (Bytes{0x07, 0x39, 0x00, 0x61, 0x00, 0x0F, 0x42, 0x40}));
    EXPECT_EQ(conmon_aud_body_get_version(body.data(), body.size()), 0x0739);
    EXPECT_EQ(conmon_aud_body_get_type(body.data(), body.size()), 97);
    // The type ends at byte 4 and the version at byte 2. A body too short for the field reads as 0
    // with no error, so 0 cannot be told apart from a stored 0.
    EXPECT_EQ(conmon_aud_body_get_type(body.data(), 3), 0);
    EXPECT_EQ(conmon_aud_body_get_version(body.data(), 1), 0);
}

// A versions status body of the given size with both versions, builds, id text and model.
Bytes versions_body(uint16_t aud_version, size_t size, uint16_t aud_type = 0x2B) {
    // The body is filled at full size and cut at the end, so the writes stay in bounds for any
    // requested size. A small size just loses the later fields.
    Bytes body(96, 0);
    put16(body, 0, aud_version);
    put16(body, 2, aud_type);
    // One byte major, one byte minor, two bytes build: 04, 02, 0x0105 = 261.
    put32(body, 8, 0x04020105);   // 4.2.261
    put32(body, 12, 0x01000007);  // 1.0.7
    std::memcpy(body.data() + 20, "DANTEID8", 8);
    put32(body, 40, 70000);
    put32(body, 44, 80000);
    // Copies 9 bytes to include the terminator, which the model name reader needs to find within
    // the body.
    std::memcpy(body.data() + 64, "Brooklyn", 9);
    body.resize(size);
    return body;
}

TEST(ConmonMessage, VersionsBodyFieldsFollowTheAudVersion) {
    struct Case {
        const char* name;
        uint16_t aud_version;
        size_t size;
        aud_error expected;
        uint32_t build;
        uint32_t second_build;
        const char* model;
    };
    // The versions end at byte 16, the builds end at 48 and count from 0x0701, and the model
    // starts at 64 and counts from 0x070C. With 70 bytes only "Brookl" is left, without a
    // terminator, so there is no model. A body too old for builds still succeeds with builds of 0,
    // but a newer one too short for them is an error.
    const Case cases[] = {
        {"0x0700: no builds, no model", 0x0700, 96, AUD_SUCCESS, 0, 0, nullptr},
        {"0x0701: builds", 0x0701, 96, AUD_SUCCESS, 70000, 80000, nullptr},
        {"0x070B: still no model", 0x070B, 96, AUD_SUCCESS, 70000, 80000, nullptr},
        {"0x070C: model", 0x070C, 96, AUD_SUCCESS, 70000, 80000, "Brooklyn"},
        {"model cut off by the body's end", 0x0739, 70, AUD_SUCCESS, 70000, 80000, nullptr},
        {"old body without builds", 0x0700, 16, AUD_SUCCESS, 0, 0, nullptr},
        {"builds beyond the body", 0x0739, 44, AUD_ERR_INVALIDDATA, 0, 0, nullptr},
        {"versions beyond the body", 0x0700, 15, AUD_ERR_INVALIDDATA, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body = versions_body(c.aud_version, c.size);
        conmon_version version{};
        conmon_version second{};
        // 99 is a value no case expects, so it separates a build written as 0 from an output left
        // untouched on failure.
        uint32_t build = 99;
        uint32_t second_build = 99;
        aud_error first_result =
            conmon_versions_body_get_software_version(body.data(), body.size(), &version, &build);
        aud_error second_result = conmon_versions_body_get_second_version(body.data(), body.size(),
                                                                          &second, &second_build);
        // Only the second getter's result is compared in every case. At 44 bytes the second build
        // (bytes 44 to 47) is cut off while the first (40 to 43) is still whole, so the two
        // getters need not agree there.
        EXPECT_EQ(second_result, c.expected);
        const char* model = conmon_versions_body_get_model_name(body.data(), body.size());
        if (c.model == nullptr) {
            EXPECT_EQ(model, nullptr);
        } else {
            ASSERT_NE(model, nullptr);
            EXPECT_STREQ(model, c.model);
        }
        if (c.expected != AUD_SUCCESS) {
            EXPECT_EQ(second_build, 99u);  // nothing written
            continue;
        }
        ASSERT_EQ(first_result, AUD_SUCCESS);
        EXPECT_EQ(version.major, 4);
        EXPECT_EQ(version.minor, 2);
        EXPECT_EQ(version.build, 261);
        EXPECT_EQ(second.major, 1);
        EXPECT_EQ(second.build, 7);
        EXPECT_EQ(build, c.build);
        EXPECT_EQ(second_build, c.second_build);
    }
}

TEST(ConmonMessage, VersionsBodyIdTextAndNullOutputs) {
    Bytes body = versions_body(0x0739, 96);
    const char* id = conmon_versions_body_get_id_text(body.data(), body.size());
    ASSERT_NE(id, nullptr);
    // The length is given explicitly, so the comparison does not rely on a terminator after the 8
    // characters.
    EXPECT_EQ(std::string(id, 8), "DANTEID8");
    // The id text occupies bytes 20 to 27, so a 27-byte body is one byte short.
    EXPECT_EQ(conmon_versions_body_get_id_text(body.data(), 27), nullptr);
    EXPECT_EQ(conmon_versions_body_get_software_version(body.data(), body.size(), nullptr, nullptr),
              AUD_SUCCESS);
    EXPECT_EQ(conmon_versions_body_get_software_version(nullptr, 96, nullptr, nullptr),
              AUD_ERR_INVALIDPARAMETER);
}

// The accessors read the layout whatever the aud-type: the reply types the queries use
// (96 for versions, 192 for manufacturer information) read like 0x2B and 0x2C.
TEST(ConmonMessage, StatusBodyAccessorsDoNotCheckTheType) {
    // The first 96 is the body size, the second the aud-type that replaces the default 0x2B.
    Bytes body = versions_body(0x0739, 96, 96);
    conmon_version version{};
    ASSERT_EQ(
        conmon_versions_body_get_software_version(body.data(), body.size(), &version, nullptr),
        AUD_SUCCESS);
    EXPECT_EQ(version.major, 4);
    ASSERT_NE(conmon_versions_body_get_model_name(body.data(), body.size()), nullptr);
}

Bytes manufacturer_body(uint16_t aud_version, size_t size) {
    Bytes body(320, 0);
    put16(body, 0, aud_version);
    put16(body, 2, 192);
    std::memcpy(body.data() + 16, "HB-M614A", 8);
    std::memcpy(body.data() + 180, "Harbrook M614", 14);
    put32(body, 308, 0x02050003);
    body.resize(size);
    return body;
}

TEST(ConmonMessage, ManufacturerBodyFieldsFollowTheAudVersion) {
    struct Case {
        const char* name;
        uint16_t aud_version;
        size_t size;
        uint32_t version;
        const char* model_name;
    };
    // The name counts from 0x0703 and the version from 0x0704. The version fills bytes 308 to 311,
    // so 311 bytes are one too few and it reads as 0. The name with its terminator fills 180 to
    // 193, so 190 bytes cut it and the result is null, not a shortened name.
    const Case cases[] = {
        {"0x0700: no name, no version", 0x0700, 320, 0, nullptr},
        {"0x0703: name, no version", 0x0703, 320, 0, "Harbrook M614"},
        {"0x0704: name and version", 0x0704, 320, 0x02050003, "Harbrook M614"},
        {"version beyond the body", 0x0739, 311, 0, "Harbrook M614"},
        {"name cut off by the body's end", 0x0739, 190, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body = manufacturer_body(c.aud_version, c.size);
        EXPECT_EQ(conmon_manufacturer_body_get_version(body.data(), body.size()), c.version);
        const char* name = conmon_manufacturer_body_get_model_name(body.data(), body.size());
        if (c.model_name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.model_name);
        }
        const char* id = conmon_manufacturer_body_get_model_id(body.data(), body.size());
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(std::string(id, 8), "HB-M614A");
    }
    Bytes empty_name = manufacturer_body(0x0739, 320);
    // An empty name is reported like an absent one, so callers need only test for null.
    empty_name[180] = 0;
    EXPECT_EQ(conmon_manufacturer_body_get_model_name(empty_name.data(), empty_name.size()),
              nullptr);
    EXPECT_EQ(conmon_manufacturer_body_get_model_id(empty_name.data(), 23), nullptr);
}

TEST(ConmonMessage, MeteringBodyForms) {
    struct Case {
        const char* name;
        Bytes body;
        aud_error expected;
        uint8_t form;
        uint16_t count0;
        uint16_t count1;
        size_t group1_offset;
    };
    // 308 is a 6-byte head plus 300 and 2 levels. The long form holds 16-bit big-endian counts at
    // bytes 2 and 4.
    Bytes long_form(308, 0);
    long_form[0] = 3;
    long_form[3] = 0x2C;  // 300
    long_form[2] = 0x01;
    long_form[5] = 2;
    // Short forms keep one-byte counts at bytes 1 and 2 and levels from byte 3, so group 1 starts
    // at 3 + count0: 3 + 2 = 5 in the first case. With counts 2 and 2, the levels would need 7
    // bytes and the body has 6.
    const Case cases[] = {
        {"short form 1", {1, 2, 1, 10, 11, 12}, AUD_SUCCESS, 1, 2, 1, 5},
        {"short form 2", {2, 0, 3, 10, 11, 12}, AUD_SUCCESS, 2, 0, 3, 3},
        {"long form", long_form, AUD_SUCCESS, 3, 300, 2, 306},
        {"form 0", {0, 1, 1, 10, 11}, AUD_ERR_INVALIDDATA, 0, 0, 0, 0},
        {"form 4", {4, 1, 1, 10, 11}, AUD_ERR_INVALIDDATA, 0, 0, 0, 0},
        {"levels beyond the body", {1, 2, 2, 10, 11, 12}, AUD_ERR_INVALIDDATA, 0, 0, 0, 0},
        {"long counts beyond the body", {3, 0, 0, 1}, AUD_ERR_INVALIDDATA, 0, 0, 0, 0},
        {"empty", {}, AUD_ERR_INVALIDDATA, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t form = 0xEE;
        uint16_t count0 = 0xEEEE;
        uint16_t count1 = 0xEEEE;
        EXPECT_EQ(
            conmon_metering_body_get_counts(c.body.data(), c.body.size(), &form, &count0, &count1),
            c.expected);
        // In the empty case data() may be null, and invalid data is still expected. An empty group
        // in a valid body is not null: in short form 2 both groups point at byte 3.
        const uint8_t* group0 = conmon_metering_body_get_levels(c.body.data(), c.body.size(), 0);
        const uint8_t* group1 = conmon_metering_body_get_levels(c.body.data(), c.body.size(), 1);
        if (c.expected != AUD_SUCCESS) {
            EXPECT_EQ(form, 0xEE);
            EXPECT_EQ(group0, nullptr);
            EXPECT_EQ(group1, nullptr);
            continue;
        }
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(count0, c.count0);
        EXPECT_EQ(count1, c.count1);
        EXPECT_EQ(group0, c.body.data() + (c.form == 3 ? 6 : 3));
        EXPECT_EQ(group1, c.body.data() + c.group1_offset);
    }
}

TEST(ConmonMessage, ChannelTypeNames) {
    // The position in the array is the channel type value, so the order matters. Type 9, the first
    // past the end, must give null.
    const char* names[] = {"control", "metering",  "status",           "broadcast", "local",
                           "serial",  "keepalive", "vendor_broadcast", "monitoring"};
    for (uint16_t type = 0; type < 9; ++type) {
        ASSERT_NE(conmon_channel_type_to_string(type), nullptr);
        EXPECT_STREQ(conmon_channel_type_to_string(type), names[type]);
    }
    EXPECT_EQ(conmon_channel_type_to_string(9), nullptr);
}

}  // namespace
