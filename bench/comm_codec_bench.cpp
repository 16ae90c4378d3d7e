// The vendor packet codec against memory speed, measured in the same run: each benchmark
// builds a packet, checks it as a received one (start byte, id, CRC) and reads its body, for
// the 3-byte GetVersionId request, the 7-byte SetChannelInfoId request, the 28-byte VU-meter
// message of eight entries and a 1,444-byte whole configuration (blocks of settings payloads);
// its floors are a bare CRC-8 table loop and a memcpy over the same number of bytes. Goal: at
// least 5 M packets a second for the meter message.
//
// Run on one CPU for stable figures: taskset -c 3 build/release/bench/comm_codec_bench
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio_report.h"
#include "comm/config_blocks.h"
#include "comm/crc8.h"
#include "comm/hb_msg_packet.h"
#include "comm/message_bodies.h"
#include "comm/setting_payload.h"
#include "comm/vendor_message_ids.h"

namespace {

constexpr int kMeterEntries = 8;
constexpr int kConfigSize = 1444;
// Whole-configuration blocks: system settings (block id 9, no index bytes) of 4-byte values,
// the last block topped up with 1-byte values so that the packet is exactly kConfigSize.
constexpr int kWideItemBytes = 5;
constexpr int kNarrowItemBytes = 2;
constexpr int kBlockOverhead = 3;  // block length, block id, data length
constexpr int kMaxWideItems = 50;
constexpr std::int32_t kWideKind = 4;
constexpr std::int32_t kNarrowKind = 1;
constexpr int kFirstNarrowId = 100;

void buildVersionRequest(HBMsgPacket& packet) {
    packet.beginRequest(GetVersionId);
    packet.finish();
}

void buildChannelInfo(HBMsgPacket& packet) {
    static constexpr std::uint8_t kBody[] = {2, 40, 1, 0};
    packet.beginRequest(SetChannelInfoId);
    packet.appendBytes(kBody);
    packet.finish();
}

void buildMeters(HBMsgPacket& packet) {
    packet.beginRequest(SendVuMeterId);
    packet.appendByte(static_cast<std::uint8_t>(3 * kMeterEntries));
    for (int i = 0; i < kMeterEntries; ++i) {
        const std::uint8_t entry[] = {static_cast<std::uint8_t>(i), 0xF0, 0xF8};
        packet.appendBytes(entry);
    }
    packet.finish();
}

void appendBlock(HBMsgPacket& packet, int wide, int narrow) {
    const int blockLength = packet.beginLengthByte();
    packet.appendByte(SetSystemSettingsId);
    const int dataLength = packet.beginLengthByte();
    for (int i = 0; i < wide; ++i) {
        packet.appendByte(static_cast<std::uint8_t>(i));
        packet.appendLittleEndian(0x01020304u + static_cast<std::uint32_t>(i), kWideItemBytes - 1);
    }
    for (int i = 0; i < narrow; ++i) {
        packet.appendByte(static_cast<std::uint8_t>(kFirstNarrowId + i));
        packet.appendLittleEndian(static_cast<std::uint32_t>(i), kNarrowItemBytes - 1);
    }
    packet.endLengthByte(dataLength);
    packet.endLengthByte(blockLength);
}

void buildConfiguration(HBMsgPacket& packet) {
    packet.beginRequest(SetAllDeviceSettingsId);
    constexpr int kFullBlock = kBlockOverhead + kMaxWideItems * kWideItemBytes;
    int left = kConfigSize - 3;  // start, id, CRC
    while (left >= 2 * kFullBlock) {
        appendBlock(packet, kMaxWideItems, 0);
        left -= kFullBlock;
    }
    // The rest in two blocks: wide items, then narrow ones to fill up exactly.
    int data = left - 2 * kBlockOverhead;
    int narrow = 0;
    while ((data - narrow * kNarrowItemBytes) % kWideItemBytes != 0)
        ++narrow;
    const int wide = (data - narrow * kNarrowItemBytes) / kWideItemBytes;
    appendBlock(packet, wide / 2, 0);
    appendBlock(packet, wide - wide / 2, narrow);
    packet.finish();
}

int readVersion(HBMsgPacket& packet) {
    return readVersionBody(packet).major;
}

int readChannelInfo(HBMsgPacket& packet) {
    const std::optional<ChannelInfoBody> body = readChannelInfoBody(packet);
    return body ? body->gain : -1;
}

int readMeters(HBMsgPacket& packet) {
    static MeterInfo meters;
    return readVuMeterBody(packet, false, meters);
}

int readConfiguration(HBMsgPacket& packet) {
    int values = 0;
    BlockSequenceReader blocks(packet);
    while (const std::optional<ConfigBlock> block = blocks.next()) {
        SettingsPayloadReader payload(packet, SettingsListType::System, block->end);
        while (const std::optional<int> id = payload.nextId()) {
            const std::int32_t kind = *id < kFirstNarrowId ? kWideKind : kNarrowKind;
            if (!payload.readValue(kind)) break;
            ++values;
        }
    }
    return values;
}

using Build = void (*)(HBMsgPacket&);
using Read = int (*)(HBMsgPacket&);

// Make, build, check, read: one packet each iteration, as the link makes one per request and
// the decoder one per message.
void BM_Codec(benchmark::State& state, Build build, Read read) {
    HBMsgPacket first;
    build(first);
    if (first.checkReceived() != ResponseOk) {
        state.SkipWithError("the packet does not pass its own checks");
        return;
    }
    for (auto _ : state) {
        HBMsgPacket packet;
        build(packet);
        if (packet.checkReceived() != ResponseOk) break;
        packet.startReading();
        benchmark::DoNotOptimize(read(packet));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = first.length();
}

std::vector<std::uint8_t> bytesOfSize(int size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
    return bytes;
}

// The CRC-8 table loop over a packet's bytes before its CRC.
void BM_Crc8(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bytesOfSize(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(crc8(bytes));
    }
    state.SetItemsProcessed(state.iterations());
}

// Copying a packet's bytes.
void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bytesOfSize(static_cast<int>(state.range(0)));
    std::array<std::uint8_t, kMaxPacketSize> target{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.data());
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Codec, request3, buildVersionRequest, readVersion);
BENCHMARK_CAPTURE(BM_Codec, channelInfo7, buildChannelInfo, readChannelInfo);
BENCHMARK_CAPTURE(BM_Codec, meters28, buildMeters, readMeters);
BENCHMARK_CAPTURE(BM_Codec, configuration1444, buildConfiguration, readConfiguration);
BENCHMARK(BM_Crc8)->Arg(3)->Arg(7)->Arg(28)->Arg(kConfigSize);
BENCHMARK(BM_Memcpy)->Arg(3)->Arg(7)->Arg(28)->Arg(kConfigSize);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "codec, 3-byte request, against a CRC-8 loop", .benchmark = "BM_Codec/request3", .floor = "BM_Crc8/3"},
    {.goal = "codec, 3-byte request, against memcpy", .benchmark = "BM_Codec/request3", .floor = "BM_Memcpy/3"},
    {.goal = "codec, 7-byte channel info, against a CRC-8 loop", .benchmark = "BM_Codec/channelInfo7", .floor = "BM_Crc8/7"},
    {.goal = "codec, 7-byte channel info, against memcpy", .benchmark = "BM_Codec/channelInfo7", .floor = "BM_Memcpy/7"},
    {.goal = "codec, 28-byte meter message, against a CRC-8 loop", .benchmark = "BM_Codec/meters28", .floor = "BM_Crc8/28"},
    {.goal = "codec, 28-byte meter message, against memcpy", .benchmark = "BM_Codec/meters28", .floor = "BM_Memcpy/28"},
    {.goal = "codec, 28-byte meter message, >= 5 M/s per core", .benchmark = "BM_Codec/meters28", .counter = "items_per_second", .atLeast = 5e6},
    {.goal = "codec, 1,444-byte configuration, against a CRC-8 loop", .benchmark = "BM_Codec/configuration1444", .floor = "BM_Crc8/1444"},
    {.goal = "codec, 1,444-byte configuration, against memcpy", .benchmark = "BM_Codec/configuration1444", .floor = "BM_Memcpy/1444"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
