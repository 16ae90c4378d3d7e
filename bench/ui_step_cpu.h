#pragma once

// CPU time per timer step, the measure of the window benchmarks: the event loop runs for one
// period of wall time while CPU time is counted (the user-interface thread's, or what the
// benchmark counts, e.g. every thread of the program).

#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <functional>

inline double seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return seconds(t);
}

// Every thread of the process.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return seconds(t);
}

// Runs the event loop for `periodMs`; the CPU seconds of `cpuSeconds` per step of `stepMs`.
inline double cpuPerStep(int periodMs, int stepMs,
                         const std::function<double()>& cpuSeconds = threadCpuSeconds) {
    QEventLoop loop;
    QTimer::singleShot(periodMs, &loop, &QEventLoop::quit);
    const double start = cpuSeconds();
    loop.exec();
    return (cpuSeconds() - start) * stepMs / periodMs;
}
