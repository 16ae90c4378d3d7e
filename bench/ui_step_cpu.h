#pragma once

// The user-interface thread's CPU time per timer step, the measure of the window benchmarks:
// the event loop runs for one period of wall time while the thread's CPU time is counted.

#include <QEventLoop>
#include <QTimer>
#include <ctime>

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the event loop for `periodMs`; the thread's CPU seconds per step of `stepMs`.
inline double cpuPerStep(int periodMs, int stepMs) {
    QEventLoop loop;
    QTimer::singleShot(periodMs, &loop, &QEventLoop::quit);
    const double start = threadCpuSeconds();
    loop.exec();
    return (threadCpuSeconds() - start) * stepMs / periodMs;
}
