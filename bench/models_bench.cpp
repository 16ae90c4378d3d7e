// Constructing a device object of every model the factory can make: the time to make and free
// one device, and the memory one device object holds (counters "bytes" and "blocks": the heap
// bytes and allocations that stay live from the factory call until the device is freed,
// object, lists, records and texts together).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "models/catalog.h"
#include "models/model_factory.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> liveBlocks{0};

void* allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    liveBytes += static_cast<long long>(malloc_usable_size(block));
    ++liveBlocks;
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    liveBytes -= static_cast<long long>(malloc_usable_size(block));
    --liveBlocks;
    std::free(block);
}

DeviceIdentity identityOf(int catalogIndex) {
    const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(catalogIndex)].modelNumber);
    return {L"Harbrook", L"bench-device", L"bench-default", model, L"Model " + model, false, true};
}

void BM_CreateDevice(benchmark::State& state, int catalogIndex) {
    const DeviceIdentity identity = identityOf(catalogIndex);
    const long long bytesBefore = liveBytes;
    const long long blocksBefore = liveBlocks;
    DevicePtr measured = createDeviceModel(identity);
    const long long bytes = liveBytes - bytesBefore;
    const long long blocks = liveBlocks - blocksBefore;
    if (!measured) {
        state.SkipWithError("the factory made no device");
        return;
    }
    measured.reset();
    for (auto _ : state) {
        DevicePtr device = createDeviceModel(identity);
        benchmark::DoNotOptimize(device.get());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["blocks"] = static_cast<double>(blocks);
}

// One benchmark per catalogue row with a model class (row 63 is made through row 62).
const bool registered = [] {
    for (int index = 0; index < kDeviceCatalogSize; ++index) {
        if (index == 63 || !hasModelClass(index)) continue;
        const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber);
        const std::string name = "BM_CreateDevice/" + std::string(model.begin(), model.end());
        benchmark::RegisterBenchmark(name.c_str(), BM_CreateDevice, index);
    }
    return true;
}();

}  // namespace

// Every allocation of the program goes through these, so the counters see every list, record
// and text a device allocates.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
