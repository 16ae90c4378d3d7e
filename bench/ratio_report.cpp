#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Measured {
    std::vector<double> secondsPerIteration;
    std::vector<double> itemsPerSecond;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console report as usual, and every single run kept for the ratios.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            Measured& measured = results[run.benchmark_name()];
            measured.secondsPerIteration.push_back(run.real_accumulated_time /
                                                   static_cast<double>(run.iterations));
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) measured.itemsPerSecond.push_back(items->second);
        }
    }

    std::map<std::string, Measured> results;
};

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

void printRatio(const BenchmarkRatio& ratio, const std::map<std::string, Measured>& results) {
    const auto measured = results.find(ratio.measured);
    if (measured == results.end()) return;
    std::printf("  %s", ratio.measured);
    if (ratio.floor != nullptr) {
        const auto floor = results.find(ratio.floor);
        if (floor == results.end()) {
            std::printf(": its floor %s did not run\n", ratio.floor);
            return;
        }
        const double value = median(measured->second.secondsPerIteration) /
                             median(floor->second.secondsPerIteration);
        std::printf(" / %s = %.2f", ratio.floor, value);
        if (ratio.maxRatio > 0) {
            std::printf(" (goal <= %.2f: %s)", ratio.maxRatio, verdict(value <= ratio.maxRatio));
        }
    }
    if (!measured->second.itemsPerSecond.empty()) {
        const double rate = median(measured->second.itemsPerSecond);
        std::printf("; %.2f M/s", rate / 1e6);
        if (ratio.minRate > 0) {
            std::printf(" (goal >= %.2f M/s: %s)", ratio.minRate / 1e6,
                        verdict(rate >= ratio.minRate));
        }
    }
    std::printf("\n");
}

}  // namespace

int runBenchmarksWithRatios(int argc, char** argv, std::span<const BenchmarkRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nAgainst the floors of this run (median time per iteration):\n");
    for (const BenchmarkRatio& ratio : ratios)
        printRatio(ratio, reporter.results);
    return 0;
}
