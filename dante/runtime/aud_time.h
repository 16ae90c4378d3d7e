// The runtime's clock, sleeping, the process id and the arithmetic of aud_timeval.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

// Seconds and microseconds; a clock reading counts from 1970-01-01 00:00 UTC. A value is
// normalised when its microseconds lie in 0..999999.
struct aud_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

// The current wall-clock time, for times of day that are read or shown. INVALIDPARAMETER for
// a null out.
aud_error aud_time_now(aud_timeval* now);
// The same reading taken directly from the system clock.
aud_error aud_time_now_system(aud_timeval* now);

// The clock of every interval, expiry and time-out: a monotonic reading (seconds since an
// arbitrary start) that a step of the wall clock, forward or back, does not move. Never a time
// of day. INVALIDPARAMETER for a null out.
aud_error aud_clock_now(aud_timeval* now);

// Size of the text of aud_time_to_text: 25 characters and the terminator.
inline constexpr size_t AUD_TIME_TEXT_SIZE = 26;

// "Www Mmm dd hh:mm:ss yyyy\n" in local time for the given seconds (the current time for
// null), the day of the month padded with a blank. English names, whatever the locale.
aud_error aud_time_to_text(const aud_timeval* time, char* buffer);

// Sleeps seconds * 1000 plus the microseconds rounded up to whole milliseconds.
// INVALIDPARAMETER for null or negative parts; INTERRUPTED when a signal ends the sleep
// early.
aud_error aud_sleep(const aud_timeval* interval);

// Sleeps the given milliseconds in full.
aud_error aud_sleep_ms(uint32_t milliseconds);

// The current process id (out optional).
aud_error aud_get_process_id(uint32_t* id);

// Arithmetic on times. Results are normalised and saturate at the 32-bit seconds range.
aud_timeval aud_timeval_normalised(aud_timeval t);
aud_timeval aud_timeval_add(aud_timeval a, aud_timeval b);
aud_timeval aud_timeval_sub(aud_timeval a, aud_timeval b);
// Negative, zero or positive as a is earlier than, equal to or later than b.
int aud_timeval_compare(aud_timeval a, aud_timeval b);
// A length in milliseconds as a time (saturating as above).
aud_timeval aud_timeval_from_ms(int64_t milliseconds);
