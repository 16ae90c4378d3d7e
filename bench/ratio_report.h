#pragma once

// Benchmarks with a goal state it against a floor measured in the same run: a benchmark's
// time per iteration divided by its floor's (bare UDP ping-pong, a bare CRC-8 loop, memcpy),
// so that the figure does not depend on the machine or its load. The program's main runs the
// benchmarks as usual (every Google Benchmark option applies) and then prints one line per
// pair of which both ran.

#include <span>

struct BenchmarkRatio {
    const char* measured;  // a benchmark's name as reported
    const char* floor;     // the name of its floor; null: the rate alone is judged
    double maxRatio;       // the goal: measured / floor at most this; 0: no goal
    double minRate;        // the goal: at least this many items a second; 0: no goal
};

// Runs the benchmarks selected on the command line and prints the ratios (the median over
// repetitions when --benchmark_repetitions is given). Returns main's exit code.
int runBenchmarksWithRatios(int argc, char** argv, std::span<const BenchmarkRatio> ratios);
