// Time to exit, a wait a user sees: File > Exit with the window of a device that stopped
// answering open, on a simulated device behind the stand-in ConMon service, until the main
// dialog has ended (goal: within 3.5 s; turning the device's notifications off never gets its
// reply, three sends of 7 s). Its floor, timed in the same iteration: the same exit with the
// device answering (the reply comes, the device is released, the next tick of the dialog's
// one-second timer ends it). Wall time: the program's deadline and timers make it, not its
// work.
//
// And the whole process: the program (app_exit_velmora, built beside) with a device's window
// open and the ConMon service stopped, from File > Exit until its process has ended (goal:
// within 3.25 s: the close's deadline of 3 s, then at most a quarter of a second for what runs
// after it, on a loaded machine too). Its floor, in the same iteration: the same process's exit
// with the service running.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "bench/bench_ini.h"
#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "devices/hb_device_manager.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/window_messages.h"
#include "worker/dante_services.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The stand-in ConMon service, started, with the simulated M611 "stage-611" on it.
struct Stage611 {
    Stage611() { service.start(); }
    ConMonStandIn service;
    SimulatedDevice device{service, [] {
                               SimulatedDevice::Config config;
                               config.name = L"stage-611";
                               config.model = L"611";
                               return config;
                           }()};
};

// Opens the device's window from its row, lets the device stop answering when `silent`, and
// gives the seconds from Exit until the main dialog has ended; none when it did not.
std::optional<double> secondsToExit(bool silent) {
    Stage611 stage;
    ConMonStandIn& service = stage.service;
    SimulatedDevice& device = stage.device;
    DanteServices::Settings settings;
    settings.link.serverPort = service.port();
    // No configuration manager here: its wait is kept short.
    settings.worker.configurationManager.connectTimeout = 50ms;
    settings.worker.watchInterfaces = false;
    DanteServices services(settings);
    if (!services.start()) return std::nullopt;
    HBDeviceManager manager;
    AppServices app;
    app.dante = &services;
    app.devices = &manager;
    app.browseDevices = [] {
        return std::vector<BrowseDeviceInfo>{{"stage-611", "stage-611", 4, "Harbrook", "611"}};
    };
    auto* dialog = new CHarbrookControllerDlg(app, benchIni());  // deletes itself once destroyed
    dialog->create();
    dialog->show();
    DeviceInfoPage& page = dialog->deviceInfoPage();
    page.refreshDeviceList();
    page.openDevice(page.fullList().at(0));
    std::optional<double> seconds;
    const bool linked = runUntil(
        [&] {
            const auto* window =
                dynamic_cast<HBBaseDlg*>(findWindow(manager.findDialog(L"stage-611")));
            return window != nullptr && window->device->notificationsEnabled.load() == 1;
        },
        20s);
    if (linked) {
        if (silent) device.scriptFault(SimulatedDevice::Fault::noReply(1000));
        QElapsedTimer exit;
        exit.start();
        dialog->OnCancel();
        if (runUntil([&] { return !dialog->isVisible(); }, 60s))
            seconds = static_cast<double>(exit.nsecsElapsed()) / 1e9;
    }
    dialog->destroyWindow();
    QApplication::processEvents();
    return seconds;
}

// Times the exit of the program's case (`exitSeconds(true)`) and of its floor (`false`) in each
// iteration: the program's exit is the iteration's time and "exit_ms"; fails with `unreached`
// when either did not end.
void measureExitAgainstFloor(benchmark::State& state,
                             const std::function<std::optional<double>(bool)>& exitSeconds,
                             const char* unreached) {
    for (auto _ : state) {
        const std::optional<double> program = exitSeconds(true);
        const std::optional<double> floor = exitSeconds(false);
        if (!program || !floor) {
            state.SkipWithError(unreached);
            return;
        }
        state.SetIterationTime(*program);
        state.counters["exit_ms"] = *program * 1e3;
        state.counters[kRatio] = *program / *floor;
        state.counters[kFloorMicroseconds] = *floor * 1e6;
    }
}

void BM_ExitWithASilentDevicesWindowOpen(benchmark::State& state) {
    measureExitAgainstFloor(state, secondsToExit,
                            "the window did not open, or the dialog did not end within 60 s");
}
BENCHMARK(BM_ExitWithASilentDevicesWindowOpen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Another program writing to the disk the program's data folder is on, as a build does:
// files of 64 MiB, each flushed to the disk, one after the other while it lives.
class BusyDisk {
public:
    explicit BusyDisk(std::filesystem::path folder)
        : path_(std::move(folder) / "busy-disk"), writer_([this] { write(); }) {}
    ~BusyDisk() {
        stop_ = true;
        writer_.join();
        std::filesystem::remove(path_);
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

private:
    void write() {
        const std::vector<char> block(1 << 20, 'x');
        while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0) return;
            for (int i = 0; i < 64 && !stop_; ++i) {
                if (::write(fd, block.data(), block.size()) < 0) break;
            }
            ::fsync(fd);
            ::close(fd);
        }
    }
    const std::filesystem::path path_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

// One line from the probe (without its line end); empty at its end.
std::string readLine(int from) {
    std::string line;
    char c = 0;
    while (::read(from, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Runs the exit probe against a stand-in service of its own, which is stopped once the device's
// window is linked when `stopService`; the seconds from the probe's Exit to the end of its
// process, none when it failed.
std::optional<double> processSecondsToEnd(bool stopService) {
    Stage611 stage;
    ConMonStandIn& service = stage.service;
    int toProbe[2] = {-1, -1};
    int fromProbe[2] = {-1, -1};
    if (::pipe(toProbe) != 0 || ::pipe(fromProbe) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toProbe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromProbe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toProbe[1]);
    posix_spawn_file_actions_addclose(&actions, fromProbe[0]);
    const std::string port = std::to_string(service.port());
    char* const argv[] = {const_cast<char*>(VELMORA_EXIT_PROBE), const_cast<char*>(port.c_str()),
                          nullptr};
    pid_t probe = 0;
    const bool spawned =
        posix_spawn(&probe, VELMORA_EXIT_PROBE, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toProbe[0]);
    ::close(fromProbe[1]);
    std::optional<double> seconds;
    if (spawned && readLine(fromProbe[0]) == "linked") {
        const BusyDisk disk(std::getenv("XDG_DATA_HOME"));
        if (stopService) service.shutDown();
        const bool asked = ::write(toProbe[1], "go\n", 3) == 3;
        const std::string exit = readLine(fromProbe[0]);
        int status = 0;
        const bool ended = ::waitpid(probe, &status, 0) == probe;
        const auto end = std::chrono::steady_clock::now().time_since_epoch();
        if (asked && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            exit.starts_with("exit ")) {
            const std::chrono::nanoseconds exitAt(std::stoll(exit.substr(5)));
            seconds = std::chrono::duration<double>(end - exitAt).count();
        }
    } else if (spawned) {
        ::kill(probe, SIGKILL);
        ::waitpid(probe, nullptr, 0);
    }
    ::close(toProbe[1]);
    ::close(fromProbe[0]);
    return seconds;
}

void BM_ExitToTheProcessEndWithTheServiceStoppedOnABusyDisk(benchmark::State& state) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchIni();  // the probe's data folder too
    measureExitAgainstFloor(state, processSecondsToEnd,
                            "the probe did not open the window, or did not end");
}
BENCHMARK(BM_ExitToTheProcessEndWithTheServiceStoppedOnABusyDisk)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "exit with a silent device's window open: <= 3,500 ms", .benchmark = "BM_ExitWithASilentDevicesWindowOpen/manual_time", .counter = "exit_ms", .atMost = 3500},
    {.goal = "exit with a silent device's window open against an answering device's", .benchmark = "BM_ExitWithASilentDevicesWindowOpen/manual_time"},
    {.goal = "exit to the process's end, service stopped, window open: <= 3,250 ms", .benchmark = "BM_ExitToTheProcessEndWithTheServiceStoppedOnABusyDisk/manual_time", .counter = "exit_ms", .atMost = 3250},
    {.goal = "exit to the process's end, service stopped, against it running", .benchmark = "BM_ExitToTheProcessEndWithTheServiceStoppedOnABusyDisk/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}
