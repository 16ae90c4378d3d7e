/*
 * Feeds hand-made datagrams to conmon_ipc_check and compares both the refusal number it stores and
 * the error it returns. The helpers start from a zeroed datagram with a consistent head and hand
 * back changed copies, so a case usually differs from an accepted message in one field. The tables
 * go through run, which derives the expected error from the expected refusal. The refusal numbers
 * line up with the status kinds in ConmonIpc.StatusTexts: 3 for version, 4 for size, 6 for status,
 * 7 for data and 9 for not supported.
 */
#include "dante/conmon/conmon_ipc_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dante/conmon/conmon_ipc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Status words, written at offset 8 of the head.
constexpr uint16_t REQUEST = 0;
constexpr uint16_t RESPONSE = 1;
constexpr uint16_t EVENT = 2;
// Compared with the refusal number, not the status word, although it shares the value 0 with
// REQUEST.
constexpr uint16_t PASS = 0;

// Stores the low byte first, so 0x1503 at offset 0 becomes 03 15. The caller must make sure that
// at + 1 lies inside the vector, as nothing checks it here.
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A datagram of `size` bytes (zeroed body) whose length field is the size.
Bytes datagram(uint16_t version, uint16_t opcode, uint16_t status, size_t size) {
    Bytes b(size, 0);
    // A datagram too small for the 10-byte head stays all zero, since writing the fields would run
    // past its end. Bytes 4 and 5, the sequence, are left at 0 in the other case too.
    if (size >= 10) {
        put16(b, 0, version);
        put16(b, 2, static_cast<uint16_t>(size));
        put16(b, 6, opcode);
        put16(b, 8, status);
    }
    return b;
}

// Puts a ConMon head claiming `length` bytes at the offset.
Bytes with_message(Bytes b, size_t offset, uint16_t length) {
    // Big-endian, unlike the IPC fields around it: length 28 at offset 52 puts 00 1C into bytes 54
    // and 55.
    b[offset + 2] = static_cast<uint8_t>(length >> 8);
    b[offset + 3] = static_cast<uint8_t>(length);
    return b;
}

// Works on a copy, so one base datagram serves several cases and calls can be nested to change
// several fields.
Bytes with16(Bytes b, size_t at, uint16_t v) {
    put16(b, at, v);
    return b;
}

// Copies no terminating null. A name ends only because the body was zeroed, so text that fills its
// field, or reaches the end of the datagram, gives an unterminated name.
Bytes with_text(Bytes b, size_t at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
    return b;
}

struct Case {
    const char* name;
    Bytes bytes;
    uint16_t refusal;
};

// Uses EXPECT, so a failing case does not stop the later ones; the trace tells which entry failed.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects 0xFFFF, so a check that leaves the refusal unwritten fails, even for an
        // accepted message, where 0 must be stored.
        uint16_t refusal = 0xFFFF;
        aud_error result = conmon_ipc_check(c.bytes.data(), c.bytes.size(), &refusal);
        EXPECT_EQ(refusal, c.refusal);
        // Every refusal maps to the same error; only the refusal number tells the reasons apart.
        EXPECT_EQ(result, c.refusal == PASS ? AUD_SUCCESS : AUD_ERR_INVALIDDATA);
    }
}

// An unknown opcode is refused with 9 in a request, yet passes with error status 4.
TEST(ConmonIpcCheck, HeadVersionAndLength) {
    Bytes wrong_length = datagram(0x1503, 0x000, REQUEST, 10);
    // The head claims 11 bytes while 10 are passed, which counts as a size refusal.
    put16(wrong_length, 2, 11);
    run({
        {"fewer than 10 bytes", Bytes(9, 0), 4},
        {"version 0x2000", datagram(0x2000, 0x000, REQUEST, 10), 3},
        {"version 0x0FFF", datagram(0x0FFF, 0x000, REQUEST, 10), 3},
        {"version 0x1FFF", datagram(0x1FFF, 0x000, REQUEST, 10), PASS},
        {"length field differs", wrong_length, 4},
        {"error status, unknown opcode", datagram(0x1503, 0x777, 4, 10), PASS},
        {"unknown opcode", datagram(0x1503, 0x777, REQUEST, 10), 9},
        {"disconnect", datagram(0x1503, 0x101, REQUEST, 10), PASS},
    });
}

TEST(ConmonIpcCheck, ConnectRegisterSubscribe) {
    // Sizes follow from the offsets. A 0x1300 connect needs 10 + 2 characters + null = 13 bytes,
    // whereas 0x1503 has a 32-byte name field that must hold a null. Register accepts channel 0,
    // but subscribe does not; 9 is too high for both. A subscribe response is either the bare head
    // or has a count at 10 and 76 bytes per entry: 12 + 76 = 88, and 87 is refused with 4.
    run({
        {"connect name", with_text(datagram(0x1300, 0x100, REQUEST, 13), 10, "ab"), PASS},
        {"connect name cut by the end", with_text(datagram(0x1300, 0x100, REQUEST, 12), 10, "ab"),
         4},
        {"connect name of 32 characters",
         with_text(datagram(0x1503, 0x100, REQUEST, 44), 10, std::string(32, 'n')), 7},
        {"connect event", datagram(0x1503, 0x100, EVENT, 44), 6},
        {"register channel 0", datagram(0x1503, 0x300, REQUEST, 16), PASS},
        {"register channel 9", with16(datagram(0x1503, 0x300, REQUEST, 16), 10, 9), 7},
        {"register direction 2", with16(datagram(0x1503, 0x301, REQUEST, 16), 12, 2), 7},
        {"register old version", datagram(0x1000, 0x300, REQUEST, 14), PASS},
        {"register too short", datagram(0x1503, 0x300, REQUEST, 14), 4},
        {"register event", datagram(0x1503, 0x300, EVENT, 16), 6},
        {"register response", datagram(0x1503, 0x300, RESPONSE, 10), PASS},
        {"subscribe channel 0", with_text(datagram(0x1503, 0x310, REQUEST, 16), 14, "a"), 7},
        {"subscribe channel 9",
         with_text(with16(datagram(0x1503, 0x310, REQUEST, 16), 10, 9), 14, "a"), 7},
        {"subscribe channel 8",
         with_text(with16(datagram(0x1503, 0x311, REQUEST, 16), 10, 8), 14, "a"), PASS},
        {"subscribe name unterminated",
         with_text(with16(datagram(0x1503, 0x310, REQUEST, 46), 10, 6), 14, std::string(32, 'd')),
         7},
        {"subscribe too short", with16(datagram(0x1503, 0x310, REQUEST, 15), 10, 6), 4},
        {"subscribe response empty", datagram(0x1503, 0x310, RESPONSE, 10), PASS},
        {"subscribe response without count", datagram(0x1503, 0x310, RESPONSE, 11), 4},
        {"subscribe response one entry", with16(datagram(0x1503, 0x310, RESPONSE, 88), 10, 1),
         PASS},
        {"subscribe response short list", with16(datagram(0x1503, 0x310, RESPONSE, 87), 10, 1), 4},
        {"unsubscribe response", datagram(0x1503, 0x311, RESPONSE, 12), PASS},
    });
}

TEST(ConmonIpcCheck, ConnectResponseLayouts) {
    // 396 is 324 + 2 × 36: the count sits at 310, the entry size at 312 and the offset of the
    // first entry at 314.
    Bytes current = datagram(0x1503, 0x100, RESPONSE, 396);
    put16(current, 310, 2);
    put16(current, 312, 36);
    put16(current, 314, 324);
    Bytes longer = current;
    longer.push_back(0);
    // The length field must follow the added byte; otherwise the case would be refused with 4 for
    // the head and never reach the layout check.
    put16(longer, 2, 397);
    Bytes beyond = current;
    put16(beyond, 312, 40);  // 324 + 2 × 40 is not 396
    // The old layout has its count at 54 and 88-byte entries from 56, so one entry makes 144
    // bytes.
    Bytes old = with16(datagram(0x1100, 0x100, RESPONSE, 56 + 88), 54, 1);
    // Being shorter than the fixed part gives 4, while a list that disagrees with the total length
    // gives 7.
    run({
        {"0x1503 with two entries at 324", current, PASS},
        {"0x1503 one byte longer", longer, 7},
        {"0x1503 entries of another size", beyond, 7},
        {"0x1503 below 324", datagram(0x1503, 0x100, RESPONSE, 323), 4},
        {"0x1100 with one entry", old, PASS},
        {"0x1100 below 56", datagram(0x1100, 0x100, RESPONSE, 55), 4},
        {"0x1100 count disagrees", with16(old, 54, 2), 7},
    });
}

// Smallest accepted sizes: 42 is the head plus 32 bytes, 266 the head plus 256, and 12 the head
// plus 2.
TEST(ConmonIpcCheck, NameMessages) {
    run({
        {"device name", datagram(0x1503, 0x200, RESPONSE, 42), PASS},
        {"device name short", datagram(0x1503, 0x200, RESPONSE, 41), 4},
        {"device name changed short", datagram(0x1503, 0x501, EVENT, 41), 4},
        {"dns domain name", datagram(0x1503, 0x502, EVENT, 266), PASS},
        {"dns domain name short", datagram(0x1503, 0x502, EVENT, 265), 4},
        {"0x210", datagram(0x1503, 0x210, REQUEST, 12), PASS},
        {"0x210 short", datagram(0x1503, 0x210, REQUEST, 11), 4},
    });
}

TEST(ConmonIpcCheck, ControlMessages) {
    // The zero word at offset 10 selects the long form: target name at 20, message at 52, so 80 -
    // 52 leaves 28 bytes for the message.
    Bytes long_form =
        with_text(with_message(datagram(0x1503, 0x400, REQUEST, 80), 52, 28), 20, "mic-1");
    // A nonzero word at 10 is the channel of the short form, whose message starts at 12: 36 - 12 =
    // 24, the smallest message accepted.
    Bytes short_form = with16(with_message(datagram(0x1503, 0x400, REQUEST, 36), 12, 24), 10, 2);
    // Below 36 bytes neither form can fit, hence 4; later faults give 7. Opcode 0x401 carries its
    // message at 16, so it needs 16 + 24 = 40 bytes, and it refuses channel 0.
    run({
        {"long form", long_form, PASS},
        {"below 36", datagram(0x1503, 0x400, REQUEST, 35), 4},
        {"long form below 76", with_message(datagram(0x1503, 0x400, REQUEST, 75), 52, 23), 7},
        {"long form message beyond", with_message(long_form, 52, 29), 7},
        {"long form message below a head", with_message(long_form, 52, 23), 7},
        {"long form target unterminated", with_text(long_form, 20, std::string(32, 't')), 7},
        {"short form", short_form, PASS},
        {"short form channel 9", with16(short_form, 10, 9), 7},
        {"short form message beyond", with_message(short_form, 12, 25), 7},
        {"response", datagram(0x1503, 0x400, RESPONSE, 10), PASS},
        {"event", datagram(0x1503, 0x400, EVENT, 76), 6},
        {"0x401", with16(with_message(datagram(0x1503, 0x401, REQUEST, 40), 16, 24), 10, 1), PASS},
        {"0x401 below 40", datagram(0x1503, 0x401, REQUEST, 39), 4},
        {"0x401 channel 0", with_message(datagram(0x1503, 0x401, REQUEST, 40), 16, 24), 7},
        {"0x401 message beyond",
         with16(with_message(datagram(0x1503, 0x401, REQUEST, 40), 16, 25), 10, 1), 7},
    });
}

TEST(ConmonIpcCheck, Events) {
    // Count at 10, entry size at 12, offset of the first entry at 14: 16 + 36 = 52.
    Bytes networks =
        with16(with16(with16(datagram(0x1503, 0x500, EVENT, 52), 10, 1), 12, 36), 14, 16);
    // The first entry ends at 16 + 40 = 56 and fits; the second would end at 96, beyond the 88
    // bytes.
    Bytes two_networks =
        with16(with16(with16(datagram(0x1503, 0x500, EVENT, 88), 10, 2), 12, 40), 14, 16);
    Bytes counts = with16(with16(datagram(0x1503, 0x520, EVENT, 44), 14, 1), 16, 1);
    // The message starts at 16 here and at 48 in the named form, so the claimed lengths 28 and 24
    // reach exactly to the end.
    Bytes rx = with_message(datagram(0x1503, 0x510, EVENT, 44), 16, 28);
    Bytes named = with_message(datagram(0x1503, 0x511, EVENT, 72), 48, 24);
    // A short rx status list gives 7, where the subscribe response gives 4. Old networks use 12 +
    // 88 bytes and must match exactly: 101 is refused.
    run({
        {"networks", networks, PASS},
        {"networks as a request", with16(networks, 8, REQUEST), 6},
        {"networks below 16", datagram(0x1503, 0x500, EVENT, 15), 4},
        {"networks count disagrees", with16(networks, 10, 2), 7},
        {"networks first entry beyond", with16(networks, 14, 20), 7},
        {"networks second entry beyond", two_networks, 7},
        {"old networks", with16(datagram(0x1100, 0x500, EVENT, 100), 10, 1), PASS},
        {"old networks count disagrees", with16(datagram(0x1100, 0x500, EVENT, 101), 10, 1), 7},
        {"rx message", rx, PASS},
        {"rx message below 40", datagram(0x1503, 0x510, EVENT, 39), 4},
        {"rx message beyond", with_message(rx, 16, 29), 7},
        {"rx message below a head", with_message(rx, 16, 23), 7},
        {"rx message as a response", with16(rx, 8, RESPONSE), 6},
        {"named rx message", named, PASS},
        {"named rx message below 72", datagram(0x1503, 0x511, EVENT, 71), 4},
        {"named rx message beyond", with_message(named, 48, 25), 7},
        {"counts", counts, PASS},
        {"counts below 20", datagram(0x1503, 0x520, EVENT, 19), 4},
        {"counts disagree", with16(counts, 16, 2), 7},
        {"rx status", with16(datagram(0x1503, 0x521, EVENT, 88), 10, 1), PASS},
        {"rx status short list", with16(datagram(0x1503, 0x521, EVENT, 87), 10, 1), 7},
        {"rx status below 16", datagram(0x1503, 0x521, EVENT, 15), 4},
        {"old rx status", with16(datagram(0x1000, 0x521, EVENT, 60), 10, 1), PASS},
    });
}

TEST(ConmonIpcCheck, CheckKindMatchesOpcodeAndStatus) {
    Bytes rx = with_message(datagram(0x1503, 0x510, EVENT, 44), 16, 28);
    EXPECT_EQ(conmon_ipc_check_kind(rx.data(), rx.size(), 0x510, EVENT), AUD_SUCCESS);
    // The bytes are a valid 0x510 event; only the requested opcode differs.
    EXPECT_EQ(conmon_ipc_check_kind(rx.data(), rx.size(), 0x511, EVENT), AUD_ERR_INVALIDDATA);
    // Passing 43 bytes contradicts the 44 in the length field.
    EXPECT_EQ(conmon_ipc_check_kind(rx.data(), rx.size() - 1, 0x510, EVENT), AUD_ERR_INVALIDDATA);
    // Null data is refused, and the refusal pointer may be null as well.
    EXPECT_EQ(conmon_ipc_check(nullptr, 10, nullptr), AUD_ERR_INVALIDDATA);
}

}  // namespace
