// dapi_new as the worker calls it first in a process (cold): writes its duration in
// microseconds to standard output, the process's CPU time and then the wall time; exits
// non-zero when it fails.

#include <chrono>
#include <cstdio>

#include "bench/ratio_report.h"
#include "dante/root/dapi_handle.h"

int main() {
    const auto cpuStart = ProcessCpuClock::now();
    const auto start = std::chrono::steady_clock::now();
    dapi_handle* handle = nullptr;
    const aud_error result = dapi_new(&handle);
    const auto end = std::chrono::steady_clock::now();
    const auto cpuEnd = ProcessCpuClock::now();
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::micro>(cpuEnd - cpuStart).count(),
                std::chrono::duration<double, std::micro>(end - start).count());
    dapi_delete(handle);
    return result == AUD_SUCCESS ? 0 : 1;
}
