// Loading one configuration into 24 simulated devices through the whole stack, against its
// floor: one request round trip (GetVersionId) to each of the 24 devices, one after another,
// through the same stack. The counter "ratio" is the load's wall time over the 24 round trips'.
//
// The devices are subscribed, as the device list's devices are: per device the loader queries
// its manufacturer information and firmware version, applies the file, sends every setting and
// waits for the worker to be idle. The second benchmark leaves them unsubscribed, so the load
// also subscribes each device and ends the subscription afterwards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bench/private_folder.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "settings/current_device.h"
#include "tests/ui/helperdialogs/worker_stack.h"
#include "ui/helperdialogs/config_load_link.h"
#include "ui/helperdialogs/config_loader.h"

namespace {

constexpr int kDevices = 24;

// The loader's window, without a window: steps run on this thread whenever woken.
class BenchHost : public ConfigLoader::Host {
public:
    void showStatus(const std::wstring&) override {}
    void warn(const std::wstring&, const std::wstring&) override { ++warnings; }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        condition_.notify_one();
    }
    // Waits for a wake-up, at most a millisecond (the loader also polls the worker's idleness).
    void waitForWake() {
        std::unique_lock lock(mutex_);
        condition_.wait_for(lock, std::chrono::milliseconds(1), [this] { return woken_; });
        woken_ = false;
    }
    int warnings = 0;

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool woken_ = false;
};

// Sends GetVersionId to the device and waits for its reply.
bool roundTrip(const SimulatedDevice& device) {
    std::mutex mutex;
    std::condition_variable condition;
    bool answered = false;
    DeviceRequest request;
    request.kind = GetVersionId;
    request.identity = device.identity();
    request.callback = [&](const std::wstring&, int, const HBMsgPacket&) {
        std::lock_guard lock(mutex);
        answered = true;
        condition.notify_one();
    };
    g_danteApi.load()->queueRequest(std::move(request));
    std::unique_lock lock(mutex);
    return condition.wait_for(lock, std::chrono::seconds(10), [&] { return answered; });
}

void loadInto24Devices(benchmark::State& state, bool subscribed) {
    WorkerStack stack(ConMonAPI::Settings{});
    if (!stack.started()) {
        state.SkipWithError("the link did not start against the stand-in service");
        return;
    }
    std::vector<DeviceIdentity> targets;
    targets.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i)
        targets.push_back(stack.addDevice(L"bench-614-" + std::to_wstring(i), L"614").identity());
    ConMonLoadLink link(*stack.link, stack.api);
    for (const DeviceIdentity& target : targets)
        if (!stack.link->subscribeDevice(target)) state.SkipWithError("no subscription");

    DevicePtr source =
        createDeviceModel({L"Harbrook", L"source", L"source", L"614", L"", false, true});
    g_currentDevice = nullptr;
    const PrivateFolder folder;
    const std::filesystem::path path = folder / "source.xml";
    DeviceConfigFile(path, source.get()).save();
    DeviceConfigFile file;
    if (file.open(path) != ConfigSuccess) {
        state.SkipWithError("the configuration did not open");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration floor{};
    Clock::duration load{};
    int loads = 0;
    for (auto _ : state) {
        const auto floorStart = Clock::now();
        for (const auto& device : stack.devices)
            if (!roundTrip(*device)) state.SkipWithError("no reply");
        floor += Clock::now() - floorStart;

        if (!subscribed) {
            for (const DeviceIdentity& target : targets)
                stack.link->unsubscribeDevice(target);
        }
        BenchHost host;
        ConfigLoader loader(link, host);
        const auto loadStart = Clock::now();
        loader.startApply(file, targets);
        while (!loader.step())
            host.waitForWake();
        load += Clock::now() - loadStart;
        ++loads;
        for (const auto& result : loader.results()) {
            if (result.outcome != ConfigLoader::Outcome::Updated)
                state.SkipWithError("a device was not updated");
        }
        if (!subscribed) {
            for (const DeviceIdentity& target : targets)
                stack.link->subscribeDevice(target);
        }
    }
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["load_ms"] = ms(load) / loads;
    state.counters["24_round_trips_ms"] = ms(floor) / loads;
    state.counters["ratio"] = ms(load) / ms(floor);
    // Vendor messages a device received per load (the floor's one left out).
    std::size_t received = 0;
    for (const auto& device : stack.devices)
        received += device->received().size();
    state.counters["messages_per_device"] =
        static_cast<double>(received) / (kDevices * loads) - 1.0;
}
void BM_LoadConfigurationInto24SubscribedDevices(benchmark::State& state) {
    loadInto24Devices(state, true);
}
BENCHMARK(BM_LoadConfigurationInto24SubscribedDevices)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_LoadConfigurationInto24UnsubscribedDevices(benchmark::State& state) {
    loadInto24Devices(state, false);
}
BENCHMARK(BM_LoadConfigurationInto24UnsubscribedDevices)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
