/*
 * Turns meter readings into bar steps, pixel rows and coloured rectangles. A smaller step is
 * louder, and a smaller row is higher on the bar. Readings become steps first; PeakHold and
 * LevelBlockPlayer then change what is shown over time as onTick is called, and meterBarFills maps
 * steps to rows through a MeterScale. Waits are stored as tick counts, so tickMs should stay the
 * same between calls.
 */
#include "ui/controls/meter_arithmetic.h"

#include <algorithm>

namespace {

constexpr std::array<int, 3> kDecayDelaysMs = {2000, 700, 200};
constexpr int kHoldMs = 2000;
constexpr int kBlockStepMs = 125;
constexpr int kYellowStep = 15;
constexpr int kRedStep = 5;

int ticksOf(int ms, int tickMs) {
    // The division rounds down: 125 ms at a 50 ms tick gives 2 ticks. A tick of zero or less gives
    // 0, which lets the next onTick act at once.
    return tickMs > 0 ? ms / tickMs : 0;
}

}  // namespace

int meterLevelStep(int levelDb) {
    if (levelDb > 0) return kMeterOverStep;
    if (levelDb < -kMeterScaleSteps) return kMeterEmptyStep;
    return -levelDb;
}

int meterPeakStep(int peakDb) {
    if (peakDb >= 1) return kMeterOverStep;
    if (peakDb < -kMeterScaleSteps) return kMeterEmptyStep;
    return -peakDb;
}

int MeterScale::rowOf(int step) const {
    if (step == kMeterScaleSteps) return height - 3;
    return static_cast<int>(static_cast<float>(height - 2) -
                            static_cast<float>(kMeterScaleSteps - step) * pixelsPerStep);
}

MeterScale meterScale(int width, int height) {
    MeterScale s;
    s.width = width;
    s.height = height;
    s.segmentHeight = (height - 16) / 6;
    s.scaleHeight = s.segmentHeight * 6 + 7;
    s.pixelsPerStep = static_cast<float>(s.scaleHeight) / kMeterScaleSteps;
    // rowOf reads height and pixelsPerStep, so the zone rows come last. Height 100 gives segments
    // of 14, a scale of 91, about 1.517 pixels per step, yellowRow 29 and redRow 14.
    s.yellowRow = s.rowOf(kYellowStep);
    s.redRow = s.rowOf(kRedStep);
    return s;
}

void PeakHold::onPeak(int peakStep, int tickMs) {
    const bool over = peakStep == kMeterOverStep || peakStep == kMeterHeldOver;
    // A held step of 20 gives way to 12 but not to 30. Over arrives as 61, which would compare as
    // quiet, so it is tested apart and held as -1, which no ordinary peak can replace until it
    // falls.
    if (held_ >= peakStep || over) {
        decayIndex_ = 1;
        countdown_ = ticksOf(kHoldMs, tickMs);
        held_ = over ? kMeterHeldOver : peakStep;
    }
}

bool PeakHold::onTick(int tickMs) {
    if (countdown_ > 1) {
        --countdown_;
        return false;
    }
    if (held_ > kMeterScaleSteps) return false;
    ++held_;
    // Past 60 the step jumps over 61, which stands for over, straight to empty.
    if (held_ > kMeterScaleSteps) held_ = kMeterEmptyStep;
    if (decayIndex_ < static_cast<int>(kDecayDelaysMs.size())) {
        countdown_ = ticksOf(kDecayDelaysMs[static_cast<std::size_t>(decayIndex_)], tickMs);
        ++decayIndex_;
    } else {
        countdown_ = 0;
    }
    return true;
}

void LevelBlockPlayer::start(const MeterLevelBlock& block, int tickMs) {
    block_ = block;
    position_ = 0;
    countdown_ = ticksOf(kBlockStepMs, tickMs);
}

int LevelBlockPlayer::onTick(int tickMs) {
    if (countdown_ > 1) {
        --countdown_;
        return -1;
    }
    if (position_ >= 7) return -1;
    ++position_;
    countdown_ = ticksOf(kBlockStepMs, tickMs);
    return meterLevelStep(block_.levels[position_]);
}

std::vector<MeterFill> meterBarFills(const MeterScale& s, int levelStep, int heldPeak,
                                     bool enabled) {
    const int w = s.width;
    const int h = s.height;
    const std::uint32_t background = enabled ? kMeterBlack : kMeterGrey;
    std::vector<MeterFill> fills;
    fills.push_back({0, 0, w, h, background});
    // Seven scale lines: the bottom one and one above each of the six segments; the inner
    // fill below leaves them as 3-pixel ticks on both sides.
    for (int k = 0; k <= 6; ++k) {
        const int row = h - 3 - k * (s.segmentHeight + 1);
        fills.push_back({0, row, w, row + 1, kMeterWhite});
    }
    fills.push_back({3, 2, w - 3, h - 2, background});
    if (!enabled) return fills;

    // An empty level maps to a row below the bar, so a held peak still passes the "above the
    // level" test further down.
    const int level = levelStep == kMeterOverStep ? s.rowOf(kMeterHeldOver) : s.rowOf(levelStep);
    if (levelStep != kMeterEmptyStep) {
        // The zones meet without overlap. At height 100, -10 dB is row 22: green fills rows 30 to
        // 97, yellow 22 to 29, and red is left out because row 14 is above the level.
        const int green = std::max(level, s.yellowRow + 1);
        fills.push_back({3, green, w - 3, h - 2, kMeterGreen});
        if (s.yellowRow >= level) {
            const int yellow = std::max(level, s.redRow + 1);
            fills.push_back({3, yellow, w - 3, green, kMeterYellow});
            if (s.redRow >= level) fills.push_back({3, level, w - 3, yellow, kMeterRed});
        }
    }
    const int peak = s.rowOf(heldPeak);
    if (heldPeak != kMeterEmptyStep && peak < level) {
        if (heldPeak == kMeterHeldOver) {
            fills.push_back({3, 2, w - 3, 7, kMeterRed});
        } else {
            const std::uint32_t color = peak <= s.redRow      ? kMeterRed
                                        : peak <= s.yellowRow ? kMeterYellow
                                                              : kMeterGreen;
            fills.push_back({3, peak - 1, w - 3, peak + 2, color});
        }
    }
    return fills;
}

bool meterLampColor(int state, bool on, std::uint32_t& color) {
    if (state == 2) return false;
    color = state == 1 ? kMeterGrey : on ? kMeterRed : kMeterBlack;
    return true;
}
