// Saving and reading the configuration file of the largest model (the catalogue model whose
// file is largest), each against a floor measured in the same run: for saving, writing the
// same bytes through the same temporary-file-and-rename path (what is left is building and
// printing the document); for reading, reading the same file's bytes (what is left is parsing
// the XML and applying it to the device). The counter "ratio" is the benchmark's time per
// iteration over the floor's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "files/atomic_file.h"
#include "files/device_config_file.h"
#include "files/xml_document.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "settings/current_device.h"

namespace {

DevicePtr makeDevice(std::wstring_view model) {
    DevicePtr device =
        createDeviceModel({L"Harbrook", L"bench", L"bench", std::wstring(model), L"", false, true});
    g_currentDevice = nullptr;
    return device;
}

// A folder in memory when there is one, so the disk's own speed does not dominate.
std::filesystem::path benchFolder() {
    const std::filesystem::path shm = "/dev/shm";
    std::filesystem::path folder =
        (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
        "velmora-files-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// The model whose saved configuration is largest.
std::wstring largestModel(const std::filesystem::path& folder) {
    std::wstring largest;
    std::uintmax_t largestSize = 0;
    for (const DeviceCatalogEntry& row : g_deviceCatalog) {
        DevicePtr device = makeDevice(row.modelNumber);
        const std::filesystem::path path = folder / "probe.xml";
        if (!device || !DeviceConfigFile(path, device.get()).save()) continue;
        if (const auto size = std::filesystem::file_size(path); size > largestSize) {
            largestSize = size;
            largest = row.modelNumber;
        }
    }
    return largest;
}

// Nanoseconds per call of `work`, over enough calls to last about 200 ms.
double nanosecondsPerCall(const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < std::chrono::milliseconds(200)) {
        work();
        ++calls;
        elapsed = Clock::now() - start;
    }
    return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
}

void reportRatio(benchmark::State& state, double floorNs, std::chrono::steady_clock::duration spent,
                 const std::wstring& model) {
    const double perIteration = std::chrono::duration<double, std::nano>(spent).count() /
                                static_cast<double>(state.iterations());
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = perIteration / floorNs;
    state.SetLabel("model " + std::string(model.begin(), model.end()));
}

void BM_SaveLargestConfiguration(benchmark::State& state) {
    const std::filesystem::path folder = benchFolder();
    const std::wstring model = largestModel(folder);
    DevicePtr device = makeDevice(model);
    const std::filesystem::path path = folder / "config.xml";
    DeviceConfigFile(path, device.get()).save();
    std::string bytes;
    readSmallFile(path, kMaxXmlFileBytes, bytes);
    state.SetBytesProcessed(0);
    const double floorNs =
        nanosecondsPerCall([&] { writeFileAtomically(folder / "floor.xml", bytes); });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DeviceConfigFile file(path, device.get());
        if (!file.save()) state.SkipWithError("save failed");
    }
    reportRatio(state, floorNs, std::chrono::steady_clock::now() - start, model);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveLargestConfiguration)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ReadLargestConfiguration(benchmark::State& state) {
    const std::filesystem::path folder = benchFolder();
    const std::wstring model = largestModel(folder);
    DevicePtr source = makeDevice(model);
    const std::filesystem::path path = folder / "config.xml";
    DeviceConfigFile(path, source.get()).save();
    DevicePtr target = makeDevice(model);
    std::string bytes;
    const double floorNs =
        nanosecondsPerCall([&] { readSmallFile(path, kMaxXmlFileBytes, bytes); });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DeviceConfigFile file({}, target.get());
        if (file.open(path) != ConfigSuccess) state.SkipWithError("open failed");
        file.applyAllSettings();
    }
    reportRatio(state, floorNs, std::chrono::steady_clock::now() - start, model);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLargestConfiguration)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
