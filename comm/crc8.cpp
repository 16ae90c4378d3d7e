/*
 * Computes the checksum with one table lookup per byte, from a table built at compile time that
 * holds the outcome of the eight shift steps for each byte value.
 */
#include "comm/crc8.h"

#include <array>

namespace {

constexpr std::uint8_t kPolynomial = 0xD5;

// The register after one byte XORed into a register of 0, for every byte value.
constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        auto crc = static_cast<std::uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80) ? static_cast<std::uint8_t>((crc << 1) ^ kPolynomial)
                               : static_cast<std::uint8_t>(crc << 1);
        }
        table[static_cast<std::size_t>(value)] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

}  // namespace

std::uint8_t crc8(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    // The register and the byte fold into one index: register 0 and byte 0x01 give entry 1, which
    // is 0xD5. Without bytes the result is 0.
    for (const std::uint8_t byte : bytes)
        crc = kTable[crc ^ byte];
    return crc;
}
