#include "comm/crc8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

// The CRC computed bit by bit, straight from its definition: XOR the byte into the register,
// then eight times shift left and XOR the polynomial 0xD5 when the bit shifted out was 1.
std::uint8_t referenceCrc8(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            const bool top = (crc & 0x80) != 0;
            crc = static_cast<std::uint8_t>(crc << 1);
            if (top) crc ^= 0xD5;
        }
    }
    return crc;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Crc8, StandardCheckValue) {
    const std::vector<std::uint8_t> check = bytesOf("123456789");
    EXPECT_EQ(referenceCrc8(check), 0xBC);
    EXPECT_EQ(crc8(check), 0xBC);
}

TEST(Crc8, KnownValues) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {{}, 0x00},
        {{0x00}, 0x00},
        {{0x01}, 0xD5},
        {{0x80}, referenceCrc8({0x80})},
        {{0x5A, 0x00}, referenceCrc8({0x5A, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(crc8(c.bytes), c.expected);
    }
}

TEST(Crc8, MatchesTheBitwiseDefinitionOnRandomData) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(random() % 1445));
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        ASSERT_EQ(crc8(bytes), referenceCrc8(bytes)) << "round " << round;
    }
}

TEST(Crc8, AppendingTheCrcGivesZero) {
    std::vector<std::uint8_t> bytes = bytesOf("Harbrook");
    bytes.push_back(crc8(bytes));
    EXPECT_EQ(crc8(bytes), 0);
}

}  // namespace
