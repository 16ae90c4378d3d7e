// Saving and reading the configuration file of the largest model (the catalogue model whose
// file is largest), each timed in the same loop as its floor. For saving, the floor prints the
// same document, made beforehand, with the XML engine alone and writes it through the same
// temporary-file-and-rename path (what is left is the program's own: reading the device's
// settings and making their texts). For reading, the floor reads the file's bytes and parses
// them with the XML engine alone, into a new buffer and a new document each time as the
// program does (what is left is walking the document and applying it to the device).
//
// Both goals guard against regressions. Against writing the bytes alone, saving takes 11 to 13
// times as long on a machine whose write into memory costs 10 us, and under 5 times where the
// write costs more: that ratio also measures the machine's system calls. Against printing and
// writing the document, it takes 2.5 to 2.7 times; the goal sits just above, at 3x.
//
// The reading goal likewise. Against reading the bytes alone, reading takes
// 18 to 25 times as long on a quiet machine and about 50 under load: tinyxml2's parse alone is
// 10 to 35 times reading the bytes, and the apply step costs about as much again, so that
// ratio says more about the machine's system calls than about the program. Against the read
// and the parse, it takes 1.2 to 1.65 times (at load 20, pinned to one CPU or to two alike);
// the goal, 2x, leaves room for the load.
//
// Where reading goes is shown beside: the XML parser alone on the same bytes, against reading
// the bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/private_folder.h"
#include "bench/ratio_report.h"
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

// A folder of the run's own in memory when there is a place for one (/dev/shm), so the disk's
// own speed does not dominate; else in the temporary folder. Removed when the program ends.
const std::filesystem::path& benchFolder() {
    const std::filesystem::path shm = "/dev/shm";
    static const PrivateFolder folder(
        ::access(shm.c_str(), W_OK | X_OK) == 0 ? shm : std::filesystem::temp_directory_path());
    return folder.path();
}

// The model whose saved configuration is largest.
std::wstring largestModel(const std::filesystem::path& folder) {
    static const std::wstring largest = [&folder] {
        std::wstring found;
        std::uintmax_t largestSize = 0;
        for (const DeviceCatalogEntry& row : g_deviceCatalog) {
            DevicePtr device = makeDevice(row.modelNumber);
            const std::filesystem::path path = folder / "probe.xml";
            if (!device || !DeviceConfigFile(path, device.get()).save()) continue;
            if (const auto size = std::filesystem::file_size(path); size > largestSize) {
                largestSize = size;
                found = row.modelNumber;
            }
        }
        return found;
    }();
    return largest;
}

struct LargestFile {
    LargestFile() : folder(benchFolder()), model(largestModel(folder)), device(makeDevice(model)) {
        DeviceConfigFile(path, device.get()).save();
        readSmallFile(path, kMaxXmlFileBytes, bytes);
    }
    void label(benchmark::State& state) const {
        state.SetLabel("model " + std::string(model.begin(), model.end()));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    }
    std::filesystem::path folder;
    std::wstring model;
    DevicePtr device;
    std::filesystem::path path = folder / "config.xml";
    std::string bytes;
};

void BM_SaveLargestConfiguration(benchmark::State& state) {
    const LargestFile file;
    const std::filesystem::path floorPath = file.folder / "floor.xml";
    tinyxml2::XMLDocument document;
    if (!parseXmlDocument(document, file.bytes)) state.SkipWithError("parse failed");
    measureAgainstFloor(
        state, [&] { return DeviceConfigFile(file.path, file.device.get()).save(); },
        [&] { return saveXmlDocument(document, floorPath); }, "save failed");
    file.label(state);
}
BENCHMARK(BM_SaveLargestConfiguration)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reads the file's bytes into a new buffer and parses them into a new document, as opening a
// configuration does: the memory of both is the allocator's to hand out afresh each time, as
// it is for the program. A buffer and document kept from the last iteration would reuse their
// memory, already in the cache, and make the floor depend on how the run is placed on the CPUs.
bool readAndParse(const std::filesystem::path& path) {
    std::string bytes;
    tinyxml2::XMLDocument document;
    return readSmallFile(path, kMaxXmlFileBytes, bytes) && parseXmlDocument(document, bytes);
}

void BM_ReadLargestConfiguration(benchmark::State& state) {
    const LargestFile file;
    DevicePtr target = makeDevice(file.model);
    measureAgainstFloor(
        state,
        [&] {
            DeviceConfigFile read({}, target.get());
            if (read.open(file.path) != ConfigSuccess) return false;
            read.applyAllSettings();
            return true;
        },
        [&] { return readAndParse(file.path); }, "read failed");
    file.label(state);
}
BENCHMARK(BM_ReadLargestConfiguration)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ParseLargestConfiguration(benchmark::State& state) {
    const LargestFile file;
    measureAgainstFloor(
        state,
        [&] {
            tinyxml2::XMLDocument document;
            return parseXmlDocument(document, file.bytes);
        },
        [&] {
            std::string bytes;
            return readSmallFile(file.path, kMaxXmlFileBytes, bytes);
        },
        "parse failed");
    file.label(state);
}
BENCHMARK(BM_ParseLargestConfiguration)->UseManualTime()->Unit(benchmark::kMicrosecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "saving the largest configuration <= 3x printing and writing its document", .benchmark = "BM_SaveLargestConfiguration/manual_time", .atMost = 3},
    {.goal = "reading the largest configuration <= 2x reading and parsing its bytes", .benchmark = "BM_ReadLargestConfiguration/manual_time", .atMost = 2},
    {.goal = "of which the XML parser alone, against reading the bytes", .benchmark = "BM_ParseLargestConfiguration/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
