#include "tests/dante/runtime/stepped_wall_clock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int64_t> g_offsetSeconds{0};

}  // namespace

WallClockStep::WallClockStep(int64_t seconds) : seconds_(seconds) {
    g_offsetSeconds += seconds_;
}

WallClockStep::~WallClockStep() {
    g_offsetSeconds -= seconds_;
}

// This program's clock_gettime: the definition in the executable comes before the C library's
// for every caller in the process, the runtime's clock included. It asks the kernel directly.
extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    if (syscall(SYS_clock_gettime, clock, time) != 0) return -1;
    if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)
        time->tv_sec += static_cast<time_t>(g_offsetSeconds.load());
    return 0;
}
