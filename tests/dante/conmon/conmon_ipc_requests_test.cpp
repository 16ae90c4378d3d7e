/*
 * Checks the request builders byte by byte against datagrams assembled by hand, and the readers
 * against those datagrams or the builders' output. Expected bytes come from head plus appended
 * fields, with lengths written as plain numbers so that they do not depend on the builder.
 * Versions matter throughout: older ones use shorter forms without a port or with a name of
 * variable length. The first tests cover the status texts and the fields of the common head, the
 * last one the refusal of foreign or shortened requests.
 */
#include "dante/conmon/conmon_ipc_requests.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The IPC travels in host byte order; the supported platform is little-endian.
Bytes le16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Five 16-bit words make the 10-byte head; the third is the sequence, left at 0. The length is
// that of the whole datagram, head included.
Bytes head(uint16_t version, uint16_t length, uint16_t opcode, uint16_t status = 0) {
    Bytes bytes;
    // The braces give the zero the type uint16_t; a plain 0 would be an int, and the list could
    // not be deduced with mixed types.
    for (uint16_t v : {version, length, uint16_t{0}, opcode, status}) {
        Bytes part = le16(v);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Pads the text with zeros to the field size, so the text must not be longer than the field. A
// field of exactly the text's size gets no terminator: "Harbrook" in 8 bytes has none, while 17
// bytes for a 16-character name leave one.
void append_text(Bytes& to, const std::string& text, size_t field) {
    Bytes bytes(field, 0);
    std::memcpy(bytes.data(), text.data(), text.size());
    append(to, bytes);
}

// Holds the output of one builder call. The length is filled in by the builder, and bytes() cuts
// the buffer down to it for comparison.
struct Built {
    std::array<uint8_t, CONMON_IPC_BUFFER_SIZE> buffer{};
    size_t length = 0;
    Bytes bytes() const { return Bytes(buffer.begin(), buffer.begin() + length); }
};

TEST(ConmonIpc, StatusTexts) {
    struct Case {
        uint16_t kind;
        const char* text;
        aud_error error;
    };
    // Kinds 0 to 2 name ordinary messages and map to success. Kinds 4 to 7 share one error, so the
    // text says more than the error code does.
    const Case cases[] = {
        {0, "Request", AUD_SUCCESS},
        {1, "Response", AUD_SUCCESS},
        {2, "Event", AUD_SUCCESS},
        {3, "Invalid version", AUD_ERR_VERSION},
        {4, "Invalid size", AUD_ERR_INVALIDDATA},
        {5, "Invalid opcode", AUD_ERR_INVALIDDATA},
        {6, "Invalid status", AUD_ERR_INVALIDDATA},
        {7, "Invalid data", AUD_ERR_INVALIDDATA},
        {8, "Internal error", AUD_ERR_SYSTEM},
        {9, "Not Supported", AUD_ERR_NOTSUPPORTED},
        {10, "Timeout", AUD_ERR_TIMEDOUT},
        {11, "Invalid State", AUD_ERR_INVALIDSTATE},
        {12, "No Buffers", AUD_ERR_NOBUFS},
        {13, "Not Found", AUD_ERR_NOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(conmon_ipc_status_to_string(c.kind), nullptr);
        EXPECT_STREQ(conmon_ipc_status_to_string(c.kind), c.text);
        EXPECT_EQ(conmon_ipc_status_to_error(c.kind), c.error);
    }
    // 14 is the first number past the table: it has no text, but it still maps to an error, so an
    // unknown status is not taken for success.
    EXPECT_EQ(conmon_ipc_status_to_string(14), nullptr);
    EXPECT_EQ(conmon_ipc_status_to_error(14), AUD_ERR_SYSTEM);
}

TEST(ConmonIpc, HeadFieldsAndMarks) {
    Built b;
    ASSERT_EQ(conmon_ipc_head_only_build(b.buffer.data(), b.buffer.size(), 0x1503,
                                         CONMON_IPC_OPCODE_DISCONNECT, &b.length),
              AUD_SUCCESS);
    // The builder writes the head first; the sequence and the mark are then set in place and leave
    // the length alone.
    conmon_ipc_set_sequence(b.buffer.data(), 0x0A0B);
    conmon_ipc_set_no_response(b.buffer.data());
    // Version 0x1503, length 10, sequence 0x0A0B, opcode 0x101 and status 0xF000, each with the
    // low byte first.
    Bytes expected = {0x03, 0x15, 0x0A, 0x00, 0x0B, 0x0A, 0x01, 0x01, 0x00, 0xF0};
    EXPECT_EQ(b.bytes(), expected);
    EXPECT_EQ(conmon_ipc_get_sequence(b.buffer.data()), 0x0A0B);
    EXPECT_EQ(conmon_ipc_get_status(b.buffer.data()), 0xF000);
    // The no-response mark occupies the top four bits of the status word, and the kind leaves them
    // out: 0xF000 still reads as a request.
    EXPECT_EQ(conmon_ipc_get_status_kind(b.buffer.data()), 0);
    // The head needs 10 bytes, so a buffer of 9 is refused.
    EXPECT_EQ(conmon_ipc_head_only_build(b.buffer.data(), 9, 0x1503, CONMON_IPC_OPCODE_KEEPALIVE,
                                         &b.length),
              AUD_ERR_NOMEMORY);
}

TEST(ConmonIpc, ConnectInBothForms) {
    Built fixed;
    ASSERT_EQ(conmon_ipc_connect_build(fixed.buffer.data(), fixed.buffer.size(), 0x1503,
                                       "vendor_contoller", &fixed.length),
              AUD_SUCCESS);
    // 10 + 32 + 2 = 44: the name has a fixed field here, whatever its length.
    Bytes expected = head(0x1503, 44, 0x100);
    append_text(expected, "vendor_contoller", 32);
    append(expected, {0x00, 0x00});  // keepalive value 0
    EXPECT_EQ(fixed.bytes(), expected);

    Built old;
    ASSERT_EQ(conmon_ipc_connect_build(old.buffer.data(), old.buffer.size(), 0x1300,
                                       "vendor_contoller", &old.length),
              AUD_SUCCESS);
    // The older form ends right after the name's null: 10 + 16 + 1 = 27.
    expected = head(0x1300, 27, 0x100);
    append_text(expected, "vendor_contoller", 17);
    EXPECT_EQ(old.bytes(), expected);

    // Room for 31 characters and the null, the longest name the builder lets through.
    char name[32];
    ASSERT_EQ(conmon_ipc_connect_read(old.buffer.data(), old.length, name), AUD_SUCCESS);
    EXPECT_STREQ(name, "vendor_contoller");
    ASSERT_EQ(conmon_ipc_connect_read(fixed.buffer.data(), fixed.length, name), AUD_SUCCESS);
    EXPECT_STREQ(name, "vendor_contoller");
}

TEST(ConmonIpc, ConnectNameIsCutTo31Characters) {
    std::string long_name(40, 'n');
    Built b;
    ASSERT_EQ(conmon_ipc_connect_build(b.buffer.data(), b.buffer.size(), 0x1300, long_name.c_str(),
                                       &b.length),
              AUD_SUCCESS);
    // 10 + 31 + 1 = 42; the 40 characters were cut without an error.
    EXPECT_EQ(b.length, 42u);
    char name[32];
    ASSERT_EQ(conmon_ipc_connect_read(b.buffer.data(), b.length, name), AUD_SUCCESS);
    EXPECT_EQ(std::string(name), std::string(31, 'n'));
}

TEST(ConmonIpc, RegisterByVersion) {
    // Register flag, channel, direction and port, in that order.
    conmon_ipc_registration registration{true, 0, 1, 4321};
    Built b;
    ASSERT_EQ(conmon_ipc_register_build(b.buffer.data(), b.buffer.size(), 0x1503, &registration,
                                        &b.length),
              AUD_SUCCESS);
    Bytes expected = head(0x1503, 16, 0x300);
    // The port 4321 is 0x10E1, sent as E1 10.
    append(expected, {0x00, 0x00, 0x01, 0x00, 0xE1, 0x10});
    EXPECT_EQ(b.bytes(), expected);

    // Clearing the flag changes the opcode from 0x300 to 0x301. Version 0x1000 also drops the
    // port, which shortens the request from 16 to 14 bytes.
    registration.register_flag = false;
    ASSERT_EQ(conmon_ipc_register_build(b.buffer.data(), b.buffer.size(), 0x1000, &registration,
                                        &b.length),
              AUD_SUCCESS);
    expected = head(0x1000, 14, 0x301);
    append(expected, {0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(b.bytes(), expected);

    conmon_ipc_registration read{};
    ASSERT_EQ(conmon_ipc_register_read(b.buffer.data(), b.length, &read), AUD_SUCCESS);
    EXPECT_FALSE(read.register_flag);
    EXPECT_EQ(read.direction, 1);
    // The port was not sent, so it reads as 0 although the registration held 4321.
    EXPECT_EQ(read.port, 0);
}

TEST(ConmonIpc, SubscribeNameLengthAndCut) {
    struct Case {
        const char* name;
        uint16_t version;
        std::string device;
        size_t length;
        std::string read_back;
    };
    // From 0x1100 on, the name starts at 14, after channel and port: 14 + 31 + 1 = 46. Before that
    // there is no port and it starts at 12: 12 + 5 + 1 = 18.
    const Case cases[] = {
        {"31 characters", 0x1503, std::string(31, 'd'), 46, std::string(31, 'd')},
        {"longer name cut", 0x1503, std::string(40, 'd'), 46, std::string(31, 'd')},
        {"before 0x1100", 0x1000, "mic-1", 18, "mic-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b;
        // The arguments after the version are the subscribe flag, the channel and the port.
        ASSERT_EQ(conmon_ipc_subscribe_build(b.buffer.data(), b.buffer.size(), c.version, true, 6,
                                             5000, c.device.c_str(), &b.length),
                  AUD_SUCCESS);
        EXPECT_EQ(b.length, c.length);
        conmon_ipc_subscription read{};
        ASSERT_EQ(conmon_ipc_subscribe_read(b.buffer.data(), b.length, &read), AUD_SUCCESS);
        EXPECT_TRUE(read.subscribe);
        EXPECT_EQ(read.channel_type, 6);
        EXPECT_EQ(read.port, c.version >= 0x1100 ? 5000 : 0);
        EXPECT_EQ(std::string(read.device_name), c.read_back);
    }
    Built b;
    ASSERT_EQ(conmon_ipc_subscribe_build(b.buffer.data(), b.buffer.size(), 0x1503, false, 2, 0,
                                         "mic-1", &b.length),
              AUD_SUCCESS);
    // Unsubscribing differs in the opcode, 0x311, and keeps the same fields: 14 + 5 + 1 = 20.
    Bytes expected = head(0x1503, 20, 0x311);
    append(expected, {0x02, 0x00, 0x00, 0x00, 'm', 'i', 'c', '-', '1', 0x00});
    EXPECT_EQ(b.bytes(), expected);
}

TEST(ConmonIpc, ControlLongFormIsByteExact) {
    const uint8_t body[] = {0x5A, 0x00, 0xC1};
    aud_timeval timeout{7, 250};
    Built b;
    ASSERT_EQ(conmon_ipc_control_build(b.buffer.data(), b.buffer.size(), 0x1503, &timeout, "mic-1",
                                       0xFFFF, "Harbrook", body, sizeof body, &b.length),
              AUD_SUCCESS);
    // The message starts at 52 and has a 24-byte head: 52 + 24 + 3 = 79.
    Bytes expected = head(0x1503, 79, 0x400);
    append(expected, {0x00, 0x00});                                      // long form
    append(expected, {0x07, 0x00, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00});  // 7 s 250 us
    append_text(expected, "mic-1", 32);
    // 0x1B is 27, the message head plus the 3 body bytes. These two words are big-endian while the
    // IPC fields before them are little-endian.
    append(expected, {0xFF, 0xFF, 0x00, 0x1B});  // ConMon type and length, big-endian
    append(expected, Bytes(12, 0));              // sequence, source
    // The vendor text takes exactly 8 bytes and has no null.
    append_text(expected, "Harbrook", 8);
    append(expected, {0x5A, 0x00, 0xC1});
    EXPECT_EQ(b.bytes(), expected);

    conmon_ipc_control read{};
    ASSERT_EQ(conmon_ipc_control_read(b.buffer.data(), b.length, &read), AUD_SUCCESS);
    EXPECT_EQ(read.form, 0);
    EXPECT_EQ(read.timeout.tv_sec, 7);
    EXPECT_EQ(read.timeout.tv_usec, 250);
    EXPECT_STREQ(read.target_name, "mic-1");
    // The result points into the datagram instead of holding a copy, so the buffer must outlive it
    // and stay unchanged while the message is in use.
    EXPECT_EQ(read.message, b.buffer.data() + 52);
    EXPECT_EQ(read.message_length, 27);
}

TEST(ConmonIpc, ControlWithoutTimeoutOrTarget) {
    Built b;
    const uint8_t body[8] = {};
    ASSERT_EQ(conmon_ipc_control_build(b.buffer.data(), b.buffer.size(), 0x1503, nullptr, nullptr,
                                       0xFFFF, "Audinate", body, sizeof body, &b.length),
              AUD_SUCCESS);
    // 52 + 24 + 8 = 84.
    EXPECT_EQ(b.length, 84u);
    // Without a timeout and target, the form word, both timeout values and the 32-byte name are
    // all zero, from offset 10 up to the message at 52.
    EXPECT_EQ(Bytes(b.buffer.begin() + 10, b.buffer.begin() + 52), Bytes(42, 0));
    // An oversized body is refused as a bad parameter, which keeps it distinct from a buffer that
    // is too small.
    Bytes big(1449);
    EXPECT_EQ(conmon_ipc_control_build(b.buffer.data(), b.buffer.size(), 0x1503, nullptr, nullptr,
                                       0xFFFF, "Audinate", big.data(), big.size(), &b.length),
              AUD_ERR_INVALIDPARAMETER);
    // One byte less than the 84 needed.
    EXPECT_EQ(conmon_ipc_control_build(b.buffer.data(), 83, 0x1503, nullptr, nullptr, 0xFFFF,
                                       "Audinate", body, sizeof body, &b.length),
              AUD_ERR_NOMEMORY);
}

TEST(ConmonIpc, ControlShortFormIsRead) {
    // Assembled by hand, because the control builder is seen above to produce the long form. Its
    // size is 12 + 24 + 2 = 38.
    Bytes datagram = head(0x1503, 36 + 2, 0x400);
    append(datagram, {0x02, 0x00});  // short form on the status channel
    append(datagram, {0xFF, 0xFF, 0x00, 0x1A});
    append(datagram, Bytes(12, 0));
    append_text(datagram, "Harbrook", 8);
    append(datagram, {0x5A, 0x07});
    conmon_ipc_control read{};
    ASSERT_EQ(conmon_ipc_control_read(datagram.data(), datagram.size(), &read), AUD_SUCCESS);
    // In the short form this field returns the channel itself, so a value other than 0 also marks
    // the form.
    EXPECT_EQ(read.form, 2);
    EXPECT_EQ(read.message, datagram.data() + 12);
    // 0x1A is 26: the 24-byte message head and 2 body bytes.
    EXPECT_EQ(read.message_length, 26);
    // The short form carries no target name; the reader yields an empty one.
    EXPECT_STREQ(read.target_name, "");
}

TEST(ConmonIpc, RequestReadersReadOnlyTheirRequest) {
    Built b;
    // A bare head with an opcode that belongs to none of the four readers.
    ASSERT_EQ(conmon_ipc_head_only_build(b.buffer.data(), b.buffer.size(), 0x1503,
                                         CONMON_IPC_OPCODE_CLEAR_REMOTE, &b.length),
              AUD_SUCCESS);
    char name[32];
    conmon_ipc_registration registration{};
    conmon_ipc_subscription subscription{};
    conmon_ipc_control control{};
    EXPECT_EQ(conmon_ipc_connect_read(b.buffer.data(), b.length, name), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(conmon_ipc_register_read(b.buffer.data(), b.length, &registration),
              AUD_ERR_INVALIDDATA);
    EXPECT_EQ(conmon_ipc_subscribe_read(b.buffer.data(), b.length, &subscription),
              AUD_ERR_INVALIDDATA);
    EXPECT_EQ(conmon_ipc_control_read(b.buffer.data(), b.length, &control), AUD_ERR_INVALIDDATA);
    // A connect request that is cut short.
    ASSERT_EQ(conmon_ipc_connect_build(b.buffer.data(), b.buffer.size(), 0x1503, "x", &b.length),
              AUD_SUCCESS);
    // The buffer still holds the complete request; only the length passed in is one below what the
    // head states.
    EXPECT_EQ(conmon_ipc_connect_read(b.buffer.data(), b.length - 1, name), AUD_ERR_INVALIDDATA);
}

}  // namespace
