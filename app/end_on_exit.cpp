#include "app/end_on_exit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/trace_sink.h"

namespace {

// What an exit() finds: the end while an EndOnExit lives, its window thread, and whether the end
// has been taken. Never destroyed: exit() reads it after the static objects have begun to go.
struct Armed {
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* end = nullptr;
    std::thread::id windowThread;
    bool running = false;  // taken by the window thread
};

Armed& armed() {
    static auto* state = new Armed;
    return *state;
}

// Runs the end on the window thread unless it has been taken; true when it ran it here.
bool runEnd() {
    Armed& state = armed();
    const std::function<void()>* end = nullptr;
    {
        std::lock_guard lock(state.mutex);
        if (state.end == nullptr || state.running) return false;
        state.running = true;
        end = state.end;
    }
    state.changed.notify_all();
    (*end)();
    return true;
}

// The window thread's own: destroyed when that thread calls exit() (or returns from main, when
// no EndOnExit lives any more).
struct WindowThreadEnd {
    WindowThreadEnd() = default;
    ~WindowThreadEnd() { runEnd(); }
    WindowThreadEnd(const WindowThreadEnd&) = delete;
    WindowThreadEnd& operator=(const WindowThreadEnd&) = delete;
};

// The end of the process after an exit() on another thread, on the window thread once the end
// has run: the trace and the standard streams written out, then the process ended with exit()'s
// status. Not by exit(): the exiting thread left that call unfinished (glibc holds a lock of
// exit() for it from 2.41 on), and the static objects need not go, the run's threads being
// stopped.
[[noreturn]] void endProcessWithStatus(int status) {
    flushTrace();
    std::fflush(nullptr);
    std::_Exit(status);
}

// An exit() on another thread hands the end over to the window thread, and then this thread
// ends by itself (not the process): the end may join it, as the program's end joins the device
// manager's, the worker's and the HTTP-API service's threads, and a join of a thread that waited
// in exit() for the end never returned. The window thread ends the process once the end has
// run. A window thread that does not take the end leaves the exit as it was.
void handOverAtExit(int status, void* /*unused*/) {
    Armed& state = armed();
    std::unique_lock lock(state.mutex);
    if (state.end == nullptr || std::this_thread::get_id() == state.windowThread) return;
    if (!state.running) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) return;
        QMetaObject::invokeMethod(
            application,
            [status] {
                if (runEnd()) endProcessWithStatus(status);
            },
            Qt::QueuedConnection);
        const bool taken = state.changed.wait_for(lock, EndOnExit::kHandOverBound, [&state] {
            return state.running || state.end == nullptr;
        });
        if (!taken || !state.running) return;
    }
    // Taken, by the handed-over call or by an exit() of the window thread itself: the process
    // ends there.
    lock.unlock();
    ::syscall(SYS_exit, 0);
}

}  // namespace

EndOnExit::EndOnExit(std::function<void()> end) : end_(std::move(end)) {
    static const bool registered = ::on_exit(handOverAtExit, nullptr) == 0;
    static_cast<void>(registered);
    static thread_local WindowThreadEnd windowThreadEnd;
    Armed& state = armed();
    std::lock_guard lock(state.mutex);
    state.end = &end_;
    state.windowThread = std::this_thread::get_id();
    state.running = false;
}

EndOnExit::~EndOnExit() {
    Armed& state = armed();
    {
        std::lock_guard lock(state.mutex);
        state.end = nullptr;
    }
    state.changed.notify_all();
}
