// Start-up, as whole processes: from exec to the main window shown (its first frame painted),
// timed in the same loop as a bare Qt dialog program started the same way; and dapi_new, the
// first call the worker makes into the Dante library, in a fresh process (cold; goal: under
// 1 ms of CPU time).
//
// The start-up goal guards against regressions: the program reaches its window in 1.5 to 1.9
// times the bare dialog's time, about half of its time going before main() runs (loading and
// relocating the libraries it links: Qt Widgets, OpenSSL, libcurl ...); the goal sits just
// above that, at 2x (docs/ci.md has the figures).
//
// The programs started are built beside this one (app.cmake): the program itself ended at its
// first frame, the bare dialog program, and a program that times one dapi_new. Both windows
// are drawn offscreen, with a data folder of the benchmark's own.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/private_folder.h"
#include "bench/ratio_report.h"

extern char** environ;

namespace {

// Runs a program to its end; its standard output goes to `output` when given. True when it
// exited with 0.
bool run(const char* path, std::string* output = nullptr) {
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && ::pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    char* const argv[] = {const_cast<char*>(path), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        ::close(pipeEnds[1]);
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<std::size_t>(got));
        ::close(pipeEnds[0]);
    }
    int status = 0;
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void BM_StartupToShownMainWindow(benchmark::State& state) {
    // One start of each first, so both find their libraries in the page cache.
    if (!run(VELMORA_STARTUP_PROGRAM) || !run(VELMORA_STARTUP_FLOOR)) {
        state.SkipWithError("a program did not start");
        return;
    }
    measureAgainstFloor(
        state, [] { return run(VELMORA_STARTUP_PROGRAM); },
        [] { return run(VELMORA_STARTUP_FLOOR); }, "a program did not reach its window");
}
BENCHMARK(BM_StartupToShownMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// Timed in CPU time: on a loaded machine the wall time also counts other processes' turns on
// the CPU (a time slice is a few milliseconds, more than the goal); the wall time is reported
// beside it.
void BM_DapiNewCold(benchmark::State& state) {
    double cpuTotal = 0;
    double wallTotal = 0;
    for (auto _ : state) {
        std::string output;
        if (!run(VELMORA_DAPI_NEW_PROGRAM, &output)) {
            state.SkipWithError("dapi_new failed");
            return;
        }
        // The program writes the CPU time, then the wall time.
        char* rest = nullptr;
        const double cpuMicroseconds = std::strtod(output.c_str(), &rest);
        const double wallMicroseconds = std::strtod(rest, nullptr);
        state.SetIterationTime(cpuMicroseconds / 1e6);
        cpuTotal += cpuMicroseconds;
        wallTotal += wallMicroseconds;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["dapi_new_us"] = cpuTotal / iterations;
    state.counters["dapi_new_wall_us"] = wallTotal / iterations;
}
BENCHMARK(BM_DapiNewCold)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 3 : 20);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "start-up to the main window shown <= 2x a bare Qt dialog program", .benchmark = "BM_StartupToShownMainWindow/manual_time", .atMost = 2.0},
    {.goal = "dapi_new cold < 1 ms of CPU time", .benchmark = "BM_DapiNewCold/manual_time", .counter = "dapi_new_us", .atMost = 1000},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    // Before the data folder is made, so that the run again makes only its own.
    runWithFixedAddressLayout(argv);
    // The environment of the started programs: offscreen windows, a data folder and a runtime
    // folder of their own.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const RuntimeFolder runtime;
    const PrivateFolder data;
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
