#pragma once

// The arithmetic of the level meter, free of widgets: decibel readings as bar steps, the
// pixel rows of a bar of a given size, the held peak and its fall, the playback of a block of
// eight readings, and the rectangles a bar is painted with.
//
// Steps: 0 .. 60 are 0 dB .. -60 dB; 61 is over (a level above 0 dB, a peak of 1 dB or more);
// 62 is empty (below -60 dB, and before any reading). A held peak that is over is step -1.
// Colours are 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <vector>

#include "settings/meter_records.h"

inline constexpr int kMeterScaleSteps = 60;
inline constexpr int kMeterOverStep = 61;
inline constexpr int kMeterEmptyStep = 62;
inline constexpr int kMeterHeldOver = -1;

inline constexpr std::uint32_t kMeterGreen = 0x00FF00;
inline constexpr std::uint32_t kMeterYellow = 0x00FFFF;
inline constexpr std::uint32_t kMeterRed = 0x0000FF;
inline constexpr std::uint32_t kMeterBlack = 0x000000;
inline constexpr std::uint32_t kMeterWhite = 0xFFFFFF;
inline constexpr std::uint32_t kMeterGrey = 0xDCDCDC;

int meterLevelStep(int levelDb);
int meterPeakStep(int peakDb);

// The rows of a bar of a client size.
struct MeterScale {
    int width = 0;
    int height = 0;
    int segmentHeight = 0;  // (height - 16) / 6
    int scaleHeight = 0;    // segmentHeight * 6 + 7
    float pixelsPerStep = 0;
    int yellowRow = 0;  // row of -15 dB
    int redRow = 0;     // row of -5 dB

    // The row of a step: height - 3 for 60, else height - 2 - (60 - s) * pixelsPerStep,
    // truncated (a held over peak, -1, lies one step above 0 dB).
    int rowOf(int step) const;
};
MeterScale meterScale(int width, int height);

// The held peak: a new peak as loud as the held one or louder holds 2000 ms, then falls one
// step, waits 700 ms, falls one step, waits 200 ms and then falls one step per tick until it
// passes -60 dB and disappears.
class PeakHold {
public:
    // A new reading's peak step.
    void onPeak(int peakStep, int tickMs);
    // One timer tick; true when the held peak changed.
    bool onTick(int tickMs);

    int held() const { return held_; }
    int holdCountdown() const { return countdown_; }

private:
    int held_ = kMeterEmptyStep;
    int countdown_ = 0;
    int decayIndex_ = 0;
};

// The playback of a level block: eight readings, one every 125 ms.
class LevelBlockPlayer {
public:
    // Starts a block; its first level is shown at once (the caller shows level[0]).
    void start(const MeterLevelBlock& block, int tickMs);
    // One tick: the level step to show when the next reading is due, else -1 (nothing new).
    int onTick(int tickMs);

    // Readings are still to come (the eighth is held once shown).
    bool playing() const { return position_ < 7; }
    int position() const { return position_; }
    const MeterLevelBlock& block() const { return block_; }

private:
    MeterLevelBlock block_{};
    int position_ = 8;  // 8: nothing playing
    int countdown_ = 0;
};

// One filled rectangle: left, top, right, bottom (right and bottom exclusive), colour.
struct MeterFill {
    int left, top, right, bottom;
    std::uint32_t color;
    friend bool operator==(const MeterFill&, const MeterFill&) = default;
};

// The rectangles of a bar in paint order: background with the scale ticks, then (enabled
// only) the level zones and the peak mark.
std::vector<MeterFill> meterBarFills(const MeterScale& scale, int levelStep, int heldPeak,
                                     bool enabled);

// The colour of a limiter lamp: none (state Hidden), grey (Disabled), red when on, else black.
bool meterLampColor(int state, bool on, std::uint32_t& color);
