#pragma once

// Benchmarks with goals. A goal is judged on one value of one benchmark, the median over its
// repetitions (or, for a goal that every repetition must meet, the worst of them: `worst`
// below):
//
// - a ratio against a floor: the floor does the same work minus the program (a bare UDP
//   ping-pong for a request's round trip, a bare CRC-8 loop for the codec ...) and is timed in
//   the same loop as the program, iteration by iteration, so that both see the same load and
//   the ratio does not depend on the machine. The ratio is the median of the iterations' own
//   ratios (RatioOfPairs below, which measureAgainstFloor uses, or a benchmark's own loop
//   setting the counters kRatio and kFloorMicroseconds);
// - or any other counter the benchmark sets, e.g. items_per_second or a share of one core. A
//   time of the program's own work judged against a fixed bound is counted in CPU time
//   (ProcessCpuClock), so that other processes' turns on a loaded machine do not count; a wait
//   that the program's time-outs make, not its work (how soon a device is listed), in wall
//   time (measureListingAgainstFloor below).
//
// A goal with neither bound is reported, never judged.
//
// runBenchmarksWithGoals runs the benchmarks as usual (every Google Benchmark option applies),
// then prints one line per goal,
//     goal: <goal> | <value> | <floor> | MET or NOT MET
// which scripts/bench.sh gathers into its table, and returns non-zero when a goal is missed
// (naming it on stderr), when a benchmark fails (SkipWithError) or, in a run without
// --benchmark_filter, when a goal's benchmark did not run. A quick run (the environment's
// VELMORA_BENCH_QUICK=1, set by `scripts/bench.sh --quick`) reports its goals but fails only on
// a failed benchmark: its timings are too short to judge.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// The counters of a ratio against a floor timed in the same loop.
inline constexpr const char* kRatio = "ratio";                 // program time / floor time
inline constexpr const char* kFloorMicroseconds = "floor_us";  // the floor, per iteration

// The ratio of a program's time to its floor's, from pairs timed one after the other in the
// same iteration: the median of the pairs' own ratios. Another process's turn, or the caches it
// emptied, slows one side of a pair now and then; a ratio of the totals follows every such
// slowing, the median of the pairs only the usual one, so that it reads the program and not the
// load of the machine.
class RatioOfPairs {
public:
    void add(double programSeconds, double floorSeconds);

    // Sets kRatio and kFloorMicroseconds (the floor's median). False, with the benchmark failed,
    // when no floor took a measurable time.
    bool report(benchmark::State& state) const;

private:
    std::vector<double> ratios_;
    std::vector<double> floors_;
};

struct BenchmarkGoal {
    const char* goal;  // as the table names it, e.g. "worker round trip <= 2x ..."
    // The benchmark's name as reported, without any "/iterations:N": "BM_X/manual_time".
    const char* benchmark;
    const char* counter = kRatio;  // the value judged
    double atMost = 0;             // the goal: the value at most this; 0: no upper bound
    double atLeast = 0;            // the goal: the value at least this; 0: no lower bound
    // A floor measured as a benchmark of its own: the value is instead the ratio of the median
    // times per iteration. Only where the floor cannot run in the program's loop.
    const char* floor = nullptr;
    // Judged on the worst repetition (the largest value for an upper bound, the smallest for a
    // lower one) instead of the median: a wait a user meets now and then, not in most runs. Not
    // with `floor`; with only the aggregates reported, the median is all there is to judge.
    bool worst = false;
};

// Whether this is a quick run (see above); benchmarks with fixed iteration counts or periods
// may shorten them.
bool quickBenchmarkRun();

// Measures a wait a user sees, how soon a device is listed (wall seconds, which the program's
// time-outs make rather than its work), against its floor in the same iteration:
// `secondsUntilListed(silent)` is the program's case, `secondsUntilListed(0)` the device alone;
// each returns below 0 when the device was not listed in time. Sets the iteration's time, the
// "listed_ms" counter, kRatio and kFloorMicroseconds; fails the benchmark when either wait did
// not end.
void measureListingAgainstFloor(benchmark::State& state,
                                const std::function<double(std::size_t)>& secondsUntilListed,
                                std::size_t silent);

// Runs the program again, from the start, with its address space laid out the same way on every
// run (no address randomisation), unless it already is or the system refuses. Each run of a
// process otherwise places its code, stack and heap anew, and with them what shares a cache
// line or set: six runs of the same list fill gave ratios 7 % apart, six laid out the same 1 %
// apart. Call it first in main, before any thread or window is made.
void runWithFixedAddressLayout(char** argv);

// Runs the benchmarks selected on the command line (with a fixed address layout, above),
// prints the goals, returns main's exit code.
int runBenchmarksWithGoals(int argc, char** argv, std::span<const BenchmarkGoal> goals);

// The process's CPU time (all its threads) as a clock, for measureAgainstFloor.
struct ProcessCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ProcessCpuClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// Runs `program` and then `floor` in each iteration, timing each on `Clock` (wall time, or
// ProcessCpuClock); both return false on a failure, which stops the benchmark with `failure`.
// The iteration's time is the program's (register the benchmark with UseManualTime()); sets
// kRatio and kFloorMicroseconds (RatioOfPairs). Returns the program's mean time per iteration in
// seconds, 0 after a failure.
template <class Clock = std::chrono::steady_clock, class Program, class Floor>
double measureAgainstFloor(benchmark::State& state, Program&& program, Floor&& floor,
                           const char* failure) {
    RatioOfPairs ratio;
    typename Clock::duration programTotal{};
    for (auto _ : state) {
        const typename Clock::time_point start = Clock::now();
        const bool programOk = program();
        const typename Clock::time_point middle = Clock::now();
        const bool floorOk = programOk && floor();
        const typename Clock::time_point end = Clock::now();
        if (!floorOk) {
            state.SkipWithError(failure);
            return 0;
        }
        const double programSeconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(programSeconds);
        ratio.add(programSeconds, std::chrono::duration<double>(end - middle).count());
        programTotal += middle - start;
    }
    if (!ratio.report(state)) return 0;
    return std::chrono::duration<double>(programTotal).count() /
           static_cast<double>(state.iterations());
}
