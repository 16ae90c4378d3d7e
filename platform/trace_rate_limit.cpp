/*
 * Lets through at most perSecond_ trace lines per one-second window and counts the refused ones.
 * The count becomes a line of its own when a later call opens a new window, or when takeCountLine
 * asks for it. Counters change under mutex_, and writing happens after its release so that other
 * threads do not wait for output.
 */
#include "platform/trace_rate_limit.h"

#include "platform/trace_sink.h"

TraceRateLimit::TraceRateLimit(std::uint32_t perSecond, std::string notePrefix,
                               std::string noteSuffix)
    : perSecond_(perSecond),
      notePrefix_(std::move(notePrefix)),
      noteSuffix_(std::move(noteSuffix)) {}

bool TraceRateLimit::allow(Clock::time_point now) {
    if (!traceEnabled()) return false;
    std::string countLine;
    bool allowed = false;
    {
        std::lock_guard lock(mutex_);
        countLine = rollLocked(now);
        if (allowedInWindow_ < perSecond_) {
            ++allowedInWindow_;
            allowed = true;
        } else {
            ++refused_;
        }
    }
    writeTrace(countLine);
    return allowed;
}

void TraceRateLimit::tellCountWhenDue(Clock::time_point now) {
    std::string countLine;
    {
        std::lock_guard lock(mutex_);
        // With nothing refused there is nothing to tell, and the current window stays as it is.
        if (refused_ == 0) return;
        countLine = rollLocked(now);
    }
    writeTrace(countLine);
}

std::string TraceRateLimit::takeCountLine() {
    std::lock_guard lock(mutex_);
    return countLineLocked();
}

std::string TraceRateLimit::rollLocked(Clock::time_point now) {
    // A time before windowStart_ also opens a new window.
    if (now >= windowStart_ && now - windowStart_ < std::chrono::seconds(1)) return {};
    windowStart_ = now;
    allowedInWindow_ = 0;
    return countLineLocked();
}

std::string TraceRateLimit::countLineLocked() {
    if (refused_ == 0) return {};
    std::string line = notePrefix_ + std::to_string(refused_) + noteSuffix_;
    refused_ = 0;
    return line;
}
