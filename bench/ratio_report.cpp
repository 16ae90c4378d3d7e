#include "bench/ratio_report.h"

#include <sys/personality.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The time per iteration, kept with the counters.
constexpr const char* kSecondsPerIteration = "seconds per iteration";

// One benchmark's values: each counter's value per repetition, or Google Benchmark's median
// when only the aggregates are reported.
struct Measured {
    std::map<std::string, std::vector<double>> runs;
    std::map<std::string, double> medians;
};

// A benchmark's name without its "/iterations:N" part, which a quick run changes.
std::string nameWithoutIterations(std::string name) {
    const std::size_t start = name.find("/iterations:");
    if (start == std::string::npos) return name;
    const std::size_t end = name.find('/', start + 1);
    name.erase(start, end == std::string::npos ? std::string::npos : end - start);
    return name;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console report as usual; every run's counters kept for the goals, failures noted.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failures.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            Measured& measured = results[nameWithoutIterations(run.run_name.str())];
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                for (const auto& [name, counter] : run.counters)
                    measured.medians[name] = counter.value;
                measured.medians[kSecondsPerIteration] = seconds;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                for (const auto& [name, counter] : run.counters)
                    measured.runs[name].push_back(counter.value);
                measured.runs[kSecondsPerIteration].push_back(seconds);
            }
        }
    }

    // The median of a counter of a benchmark, or with `worst` the value of the repetition that
    // fares worst against the bounds; false when it was not reported.
    bool value(const std::string& benchmarkName, const std::string& counter, double& out,
               const BenchmarkGoal* worst = nullptr) const {
        const auto measured = results.find(benchmarkName);
        if (measured == results.end()) return false;
        const auto runs = measured->second.runs.find(counter);
        const bool hasRuns = runs != measured->second.runs.end() && !runs->second.empty();
        if (worst != nullptr && hasRuns) {
            const auto [least, most] =
                std::minmax_element(runs->second.begin(), runs->second.end());
            out = worst->atMost > 0 || worst->atLeast <= 0 ? *most : *least;
            return true;
        }
        const auto aggregate = measured->second.medians.find(counter);
        if (aggregate != measured->second.medians.end()) {
            out = aggregate->second;
            return true;
        }
        if (!hasRuns) return false;
        out = median(runs->second);
        return true;
    }

    std::map<std::string, Measured> results;
    std::vector<std::string> failures;
};

bool hasFilter(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter", std::strlen("--benchmark_filter")) == 0)
            return true;
    }
    return false;
}

std::string formatValue(const BenchmarkGoal& goal, double value) {
    char text[64];
    if (std::strcmp(goal.counter, kRatio) == 0) {
        std::snprintf(text, sizeof text, "%.2fx", value);
    } else if (std::strcmp(goal.counter, "items_per_second") == 0) {
        std::snprintf(text, sizeof text, "%.2f M/s", value / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.4g %s", value, goal.counter);
    }
    return text;
}

std::string formatFloor(const CollectingReporter& reporter, const BenchmarkGoal& goal) {
    double floor = 0;
    if (goal.floor != nullptr) {
        if (!reporter.value(goal.floor, kSecondsPerIteration, floor)) return "-";
        floor *= 1e6;
    } else if (!reporter.value(goal.benchmark, kFloorMicroseconds, floor)) {
        return "-";
    }
    char text[64];
    if (floor >= 1000) {
        std::snprintf(text, sizeof text, "%.1f ms", floor / 1000);
    } else if (floor >= 1) {
        std::snprintf(text, sizeof text, "%.2f us", floor);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", floor * 1000);
    }
    return text;
}

// The goal's value: its counter, or the ratio of the times per iteration of its benchmark and
// of its floor benchmark.
bool goalValue(const CollectingReporter& reporter, const BenchmarkGoal& goal, double& value) {
    if (goal.floor == nullptr)
        return reporter.value(goal.benchmark, goal.counter, value, goal.worst ? &goal : nullptr);
    double measured = 0;
    double floor = 0;
    if (!reporter.value(goal.benchmark, kSecondsPerIteration, measured) ||
        !reporter.value(goal.floor, kSecondsPerIteration, floor) || floor <= 0) {
        return false;
    }
    value = measured / floor;
    return true;
}

enum class Verdict { Met, Missed, NotRun };

// Prints the goal's line; a goal without bounds is reported only.
Verdict reportGoal(const CollectingReporter& reporter, const BenchmarkGoal& goal, bool filtered) {
    double value = 0;
    if (!goalValue(reporter, goal, value)) {
        // Left out by the filter; otherwise failed, or the goal names no benchmark of this program.
        if (filtered) return Verdict::Met;
        std::printf("goal: %s | - | - | NOT RUN\n", goal.goal);
        return Verdict::NotRun;
    }
    const bool judged = goal.atMost > 0 || goal.atLeast > 0;
    const bool met =
        (goal.atMost <= 0 || value <= goal.atMost) && (goal.atLeast <= 0 || value >= goal.atLeast);
    std::printf("goal: %s | %s | %s | %s\n", goal.goal, formatValue(goal, value).c_str(),
                formatFloor(reporter, goal).c_str(),
                !judged ? "-"
                : met   ? "MET"
                        : "NOT MET");
    return met ? Verdict::Met : Verdict::Missed;
}

}  // namespace

void RatioOfPairs::add(double programSeconds, double floorSeconds) {
    // A floor below the clock's resolution gives no ratio.
    if (floorSeconds <= 0) return;
    ratios_.push_back(programSeconds / floorSeconds);
    floors_.push_back(floorSeconds);
}

bool RatioOfPairs::report(benchmark::State& state) const {
    if (ratios_.empty()) {
        state.SkipWithError("the floor took no measurable time");
        return false;
    }
    state.counters[kRatio] = median(ratios_);
    state.counters[kFloorMicroseconds] = median(floors_) * 1e6;
    return true;
}

bool quickBenchmarkRun() {
    const char* quick = std::getenv("VELMORA_BENCH_QUICK");
    return quick != nullptr && std::strcmp(quick, "1") == 0;
}

void measureListingAgainstFloor(benchmark::State& state,
                                const std::function<double(std::size_t)>& secondsUntilListed,
                                std::size_t silent) {
    RatioOfPairs ratio;
    for (auto _ : state) {
        const double program = secondsUntilListed(silent);
        const double floor = secondsUntilListed(0);
        if (program <= 0 || floor <= 0) {
            state.SkipWithError("the device was not listed within 60 s");
            return;
        }
        state.SetIterationTime(program);
        state.counters["listed_ms"] = program * 1e3;
        ratio.add(program, floor);
    }
    ratio.report(state);
}

void runWithFixedAddressLayout(char** argv) {
    const int current = ::personality(0xffffffff);
    if (current == -1 || (current & ADDR_NO_RANDOMIZE) != 0) return;
    if (::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) return;
    ::execv("/proc/self/exe", argv);
    // Not run again: on as it is, and what it starts is not fixed either.
    ::personality(static_cast<unsigned long>(current));
}

int runBenchmarksWithGoals(int argc, char** argv, std::span<const BenchmarkGoal> goals) {
    runWithFixedAddressLayout(argv);
    const bool filtered = hasFilter(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    bool ok = true;
    for (const std::string& failure : reporter.failures) {
        std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
        ok = false;
    }
    if (!goals.empty())
        std::printf("\nGoals (median over repetitions; \"every repetition\": the worst):\n");
    const bool quick = quickBenchmarkRun();
    for (const BenchmarkGoal& goal : goals) {
        const Verdict verdict = reportGoal(reporter, goal, filtered);
        std::fflush(stdout);
        if (verdict == Verdict::Met || (verdict == Verdict::Missed && quick)) continue;
        std::fprintf(stderr, "%s: %s\n", verdict == Verdict::Missed ? "NOT MET" : "NOT RUN",
                     goal.goal);
        ok = false;
    }
    if (quick && !goals.empty()) std::printf("(a quick run: the goals are not judged)\n");
    return ok ? 0 : 1;
}
