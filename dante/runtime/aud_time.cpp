/*
 * Reads the system clocks, sleeps, formats local time and does arithmetic on aud_timeval. Sums and
 * differences go through a single 64-bit count of microseconds, which to_micros builds and
 * from_micros splits into normalised parts again. Clock readings share read_clock and differ only
 * in the clock they name. Failed system calls are reported through aud_error_from_system_call.
 */
#include "dante/runtime/aud_time.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_system_error.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

aud_timeval from_micros(int64_t micros) {
    int64_t seconds = micros / kMicrosPerSecond;
    int64_t rest = micros % kMicrosPerSecond;
    // Division rounds toward zero, so a negative count leaves a negative rest. For -1 the parts 0
    // and -1 become -1 second and 999999 microseconds.
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    // Only the seconds are limited; the microseconds keep their value when the result saturates.
    seconds = std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX);
    return aud_timeval{static_cast<int32_t>(seconds), static_cast<int32_t>(rest)};
}

int64_t to_micros(aud_timeval t) {
    // Widening before the multiplication keeps the product from overflowing 32 bits. Parts that
    // are not normalised are accepted.
    return static_cast<int64_t>(t.tv_sec) * kMicrosPerSecond + t.tv_usec;
}

aud_error read_clock(clockid_t clock, aud_timeval* now) {
    if (now == nullptr) return AUD_ERR_INVALIDPARAMETER;
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return aud_error_from_system_call(errno);
    now->tv_sec = static_cast<int32_t>(ts.tv_sec);
    now->tv_usec = static_cast<int32_t>(ts.tv_nsec / 1000);
    return AUD_SUCCESS;
}

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

aud_timeval aud_timeval_normalised(aud_timeval t) {
    return from_micros(to_micros(t));
}

aud_timeval aud_timeval_add(aud_timeval a, aud_timeval b) {
    return from_micros(to_micros(a) + to_micros(b));
}

aud_timeval aud_timeval_sub(aud_timeval a, aud_timeval b) {
    return from_micros(to_micros(a) - to_micros(b));
}

aud_timeval aud_timeval_from_ms(int64_t milliseconds) {
    return from_micros(milliseconds * 1000);
}

// Compares seconds first, so both times must be normalised: {0, 1500000} would count as earlier
// than {1, 0}.
int aud_timeval_compare(aud_timeval a, aud_timeval b) {
    if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
    if (a.tv_usec != b.tv_usec) return a.tv_usec < b.tv_usec ? -1 : 1;
    return 0;
}

aud_error aud_time_now(aud_timeval* now) {
    return read_clock(CLOCK_REALTIME, now);
}

aud_error aud_time_now_system(aud_timeval* now) {
    return read_clock(CLOCK_REALTIME, now);
}

aud_error aud_clock_now(aud_timeval* now) {
    return read_clock(CLOCK_MONOTONIC, now);
}

aud_error aud_time_to_text(const aud_timeval* time, char* buffer) {
    if (buffer == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_timeval now{};
    if (time == nullptr) {
        const aud_error error = aud_time_now(&now);
        if (error != AUD_SUCCESS) return error;
        time = &now;
    }
    const time_t seconds = time->tv_sec;
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return aud_error_from_system_call(errno);
    // The buffer must hold AUD_TIME_TEXT_SIZE characters. tm_year counts from 1900, and the
    // microseconds of the time are not shown.
    aud_format(buffer, AUD_TIME_TEXT_SIZE, "%s %s %2d %02d:%02d:%02d %d\n",
               kWeekdays[local.tm_wday % 7], kMonths[local.tm_mon % 12], local.tm_mday,
               local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return AUD_SUCCESS;
}

aud_error aud_sleep(const aud_timeval* interval) {
    if (interval == nullptr || interval->tv_sec < 0 || interval->tv_usec < 0) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // Adding 999 rounds up, so 1 microsecond sleeps a whole millisecond and {1, 1500} becomes
    // 1002.
    const int64_t milliseconds =
        static_cast<int64_t>(interval->tv_sec) * 1000 + (interval->tv_usec + 999) / 1000;
    timespec request{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    if (nanosleep(&request, nullptr) != 0) return aud_error_from_system_call(errno);
    return AUD_SUCCESS;
}

aud_error aud_sleep_ms(uint32_t milliseconds) {
    timespec request{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    // A signal ends nanosleep early with the unslept time in remaining, so the loop goes on with
    // just that part; aud_sleep returns instead.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
    return AUD_SUCCESS;
}

aud_error aud_get_process_id(uint32_t* id) {
    const pid_t pid = getpid();
    if (pid == 0) return aud_error_from_system_call(errno);
    if (id != nullptr) *id = static_cast<uint32_t>(pid);
    return AUD_SUCCESS;
}
