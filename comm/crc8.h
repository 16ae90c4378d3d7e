#pragma once

// The CRC-8 that ends every vendor packet: polynomial 0xD5, initial value 0, bits taken most
// significant first, no reflection, no final XOR.

#include <cstddef>
#include <cstdint>
#include <span>

// The CRC-8 of the bytes.
std::uint8_t crc8(std::span<const std::uint8_t> bytes);
