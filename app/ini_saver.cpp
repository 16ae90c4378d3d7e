#include "app/ini_saver.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/termination_signals.h"
#include "files/ini_file.h"
#include "settings/trace.h"

struct IniSaver::Shared {
    std::mutex mutex;
    std::optional<IniFile> next;  // the latest copy asked for and not yet being written
    bool saving = false;          // a thread of a save runs
};

namespace {

// The threads of saves under way in the process. Never destroyed: a save may still run while
// the process ends.
struct RunningSaves {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningSaves& runningSaves() {
    static auto* saves = new RunningSaves;
    return *saves;
}

}  // namespace

IniSaver::IniSaver() : shared_(std::make_shared<Shared>()) {}

// A save still under way goes on with its own share of the state; the process's end waits for it.
IniSaver::~IniSaver() = default;

void IniSaver::save(const IniFile& ini) {
    std::lock_guard lock(shared_->mutex);
    shared_->next = ini;
    if (std::exchange(shared_->saving, true)) return;  // the running thread takes it next
    {
        std::lock_guard running(runningSaves().mutex);
        ++runningSaves().count;
    }
    std::thread([shared = shared_] { run(shared); }).detach();
}

void IniSaver::run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    while (shared->next) {
        const IniFile copy = std::move(*shared->next);
        shared->next.reset();
        lock.unlock();
        {
            // A second SIGTERM or SIGINT waits for the file to be replaced; one that is ending
            // the process already leaves the file as it is.
            const CloseCriticalSection step;
            if (step.begun() && !copy.save()) debugPrintf("Failed to save the INI file\n");
        }
        lock.lock();
    }
    shared->saving = false;
    lock.unlock();
    RunningSaves& saves = runningSaves();
    std::lock_guard running(saves.mutex);
    --saves.count;
    saves.ended.notify_all();
}

bool IniSaver::waitForAllSaves(std::chrono::steady_clock::time_point deadline) {
    RunningSaves& saves = runningSaves();
    std::unique_lock lock(saves.mutex);
    return saves.ended.wait_until(lock, deadline, [&saves] { return saves.count == 0; });
}

void IniSaver::waitForAllSaves() {
    RunningSaves& saves = runningSaves();
    std::unique_lock lock(saves.mutex);
    saves.ended.wait(lock, [&saves] { return saves.count == 0; });
}
