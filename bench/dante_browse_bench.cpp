// The browse tree's find-or-create with its change report, per device, for 100, 1,000 and
// 10,000 devices in random name order: the time per device should stay flat (O(log n) search;
// the sorted insert moves pointers only). Floor: a bare loop writing the same names into a
// preallocated array.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "dante/browse/db_browse_tree.h"

namespace {

std::vector<std::string> names(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "device-%06d", i);
        out.emplace_back(name);
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
}

void onNodeChanged(db_browse*, const db_browse_node_change*, uint32_t) {}

void BM_TreeFindOrCreate(benchmark::State& state) {
    const auto all = names(static_cast<int>(state.range(0)));
    db_browse_network_config config;
    db_browse_network_config_init(&config);
    cmc_txt_record record{};
    const db_browse_advert advert{"host.local.", nullptr, 8800};
    for (auto _ : state) {
        db_browse_tree* tree = db_browse_tree_new(&config, DB_BROWSE_TYPE_CONMON_DEVICE);
        db_browse_tree_set_callbacks(tree, onNodeChanged, nullptr);
        bool changed = false;
        for (const auto& name : all) {
            db_browse_tree_update_conmon_device(tree, 0, name.c_str(), &advert, &record, &changed);
        }
        // A second pass finds every device and reports it unchanged.
        for (const auto& name : all) {
            db_browse_tree_update_conmon_device(tree, 0, name.c_str(), &advert, &record, &changed);
        }
        db_browse_tree_delete(tree);
    }
    state.counters["ns_per_device"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(all.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeFindOrCreate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BareLoopFloor(benchmark::State& state) {
    const auto all = names(static_cast<int>(state.range(0)));
    std::vector<char> store(all.size() * 32);
    for (auto _ : state) {
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i].copy(&store[i * 32], 31);
        benchmark::DoNotOptimize(store.data());
    }
    state.counters["ns_per_device"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(all.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareLoopFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The ratio stays about the same from 100 to 10,000 devices when the cost per device does.
// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "browse tree, 100 devices, against a bare loop", .benchmark = "BM_TreeFindOrCreate/100", .floor = "BM_BareLoopFloor/100"},
    {.goal = "browse tree, 1,000 devices, against a bare loop", .benchmark = "BM_TreeFindOrCreate/1000", .floor = "BM_BareLoopFloor/1000"},
    {.goal = "browse tree, 10,000 devices, against a bare loop", .benchmark = "BM_TreeFindOrCreate/10000", .floor = "BM_BareLoopFloor/10000"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithGoals(argc, argv, kGoals); }
