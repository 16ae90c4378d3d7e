#pragma once

// A limit on one kind of trace line that can come in floods: a line per message a device sends,
// a line per name that appears on the network. At most `perSecond` lines of the kind are
// written in a window of a second; the rest are counted, and the count is written as one line
// ("<prefix>N<suffix>") when a later window opens, so a flood costs at most one line a second
// beyond the limit. Safe to call from any thread.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class TraceRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    TraceRateLimit(std::uint32_t perSecond, std::string notePrefix, std::string noteSuffix);

    // Whether one more line of the kind may be written at `now` (false while the trace is off).
    // The first call of a new window writes the count of the lines the last ones refused.
    bool allow(Clock::time_point now = Clock::now());

    // Writes the count of refused lines once their window is over, though no line of the kind
    // follows: for callers that come back regularly (a thread's step) after a flood ends.
    void tellCountWhenDue(Clock::time_point now = Clock::now());

    // The line that counts the refused lines, at once; empty when there were none. It resets
    // the count.
    std::string takeCountLine();

private:
    // Opens a new window when `now` is past the current one (a clock that went back, as a
    // test's may, opens one too) and returns the count line of the last.
    std::string rollLocked(Clock::time_point now);
    std::string countLineLocked();

    const std::uint32_t perSecond_;
    const std::string notePrefix_;
    const std::string noteSuffix_;
    std::mutex mutex_;
    Clock::time_point windowStart_{};
    std::uint32_t allowedInWindow_ = 0;
    std::uint64_t refused_ = 0;
};
