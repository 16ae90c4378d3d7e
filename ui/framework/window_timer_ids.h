#pragma once

// The timer ids of the device windows and venue views: a process-wide counter that starts at
// 100; each such window takes the counter plus one and stores it back, so the first window's
// timer id is 101, the second's 102. After the counter has reached all ones the next id is 100.

#include <cstdint>

// A timer id of a window (DialogCore::setTimer).
using TimerId = std::uint64_t;

// The next window timer id (from nextWindowTimerId).
TimerId takeWindowTimerId();

// Sets the counter (its start value is 100). For tests that count windows from the start.
void setNextWindowTimerId(TimerId value);
