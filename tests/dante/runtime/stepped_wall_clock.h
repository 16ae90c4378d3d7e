// A wall clock that a test can step, as NTP or a user setting the time steps the system's: a
// program that links stepped_wall_clock.cpp reads CLOCK_REALTIME through it, moved by the
// steps alive. The monotonic clocks are not touched.
#pragma once

#include <cstdint>

// Moves every wall-clock reading of this program by `seconds` (negative: back) while it lives.
class WallClockStep {
public:
    explicit WallClockStep(int64_t seconds);
    ~WallClockStep();
    WallClockStep(const WallClockStep&) = delete;
    WallClockStep& operator=(const WallClockStep&) = delete;

private:
    int64_t seconds_;
};
