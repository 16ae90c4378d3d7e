#include "app/end_on_exit.h"

#include <unistd.h>

#include <QCoreApplication>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// What an exit() finds: the end while an EndOnExit lives, its window thread, and how far it has
// run. Never destroyed: exit() reads it after the static objects have begun to go.
struct Armed {
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* end = nullptr;
    std::thread::id windowThread;
    bool running = false;  // taken by a thread
    bool done = false;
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
    (*end)();
    {
        std::lock_guard lock(state.mutex);
        state.done = true;
    }
    state.changed.notify_all();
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

// An exit() on another thread: the window thread runs the end; the process ends once it has.
void handOverAtExit() {
    Armed& state = armed();
    std::unique_lock lock(state.mutex);
    if (state.end == nullptr || std::this_thread::get_id() == state.windowThread) return;
    if (!state.running) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) return;
        QMetaObject::invokeMethod(
            application,
            [] {
                if (!runEnd()) return;
                // The exiting thread destroys the static objects and ends the process: the
                // window thread never goes back into the event loop meanwhile.
                for (;;)
                    ::pause();
            },
            Qt::QueuedConnection);
        const bool taken = state.changed.wait_for(lock, EndOnExit::kHandOverBound, [&state] {
            return state.running || state.end == nullptr;
        });
        if (!taken || !state.running) return;
    }
    state.changed.wait(lock, [&state] { return state.done; });
}

}  // namespace

EndOnExit::EndOnExit(std::function<void()> end) : end_(std::move(end)) {
    static const bool registered = std::atexit(handOverAtExit) == 0;
    static_cast<void>(registered);
    static thread_local WindowThreadEnd windowThreadEnd;
    Armed& state = armed();
    std::lock_guard lock(state.mutex);
    state.end = &end_;
    state.windowThread = std::this_thread::get_id();
    state.running = false;
    state.done = false;
}

EndOnExit::~EndOnExit() {
    Armed& state = armed();
    {
        std::lock_guard lock(state.mutex);
        state.end = nullptr;
    }
    state.changed.notify_all();
}
