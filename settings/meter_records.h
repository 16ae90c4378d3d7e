#pragma once

// The records that carry meter levels and channel status from the receiving thread to the
// windows through the device's queues (HarbrookDevice). Both are plain data, copied whole; an
// all-zero record stands for none received.

#include <cstdint>

inline constexpr int kMeterCount = 32;

// One decoded meter message (SendVuMeterId).
struct MeterInfo {
    std::uint16_t sequence = 0;            // process-wide counter of decoded meter messages
    std::uint16_t count = 0;               // number of meter entries stored
    std::int8_t level[kMeterCount] = {};   // first value byte of each meter entry, by meter number
    std::int8_t peak[kMeterCount] = {};    // second value byte
    std::uint8_t flags[kMeterCount] = {};  // third value byte (four-byte entries only; else 0)
};
static_assert(sizeof(MeterInfo) == 100);

// Levels of one channel of a channel-status message: eight levels in dB (oldest first), the
// peak in dB and flags (bit 0: limiter active).
struct MeterLevelBlock {
    std::int8_t levels[8] = {};
    std::int8_t peak = 0;
    std::uint8_t flags = 0;
};
static_assert(sizeof(MeterLevelBlock) == 10);

// One status entry of a channel-status message.
struct ChannelStatusEntry {
    std::uint8_t direction = 0;  // 0 Tx, 1 Rx
    std::uint8_t channel = 0;
    std::uint8_t status = 0;  // 0 to 3
    std::uint8_t flags = 0;   // not 0: the channel is shown crossed
};
static_assert(sizeof(ChannelStatusEntry) == 4);

// One decoded channel-status message (SendVenueViewMeterId). The settings model copies it
// whole and never looks inside.
struct ChannelStatusInfo {
    std::uint16_t channelCount = 0;                 // channel-data entries stored
    std::uint16_t statusCount = 0;                  // status entries stored
    MeterLevelBlock channels[kMeterCount] = {};     // by channel
    ChannelStatusEntry statuses[kMeterCount] = {};  // in arrival order
};
static_assert(sizeof(ChannelStatusInfo) == 452);
