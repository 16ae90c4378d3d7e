#pragma once

// The window thread's pauses of the Dante worker share one bound per turn of the window thread,
// from the moment its event loop hands it an event (a timer's tick, a command, a notice) until
// it is back in a loop: however many reads a turn chains (a refresh reads the browse and the
// Domain Manager state, the main dialog's tick reads the Domain Manager again and may choose a
// domain), it waits for the worker at most DanteWorker::kPauseTimeout in all. Each pause waits at
// most what the turn has left; once that is spent, the turn's further pauses are refused at
// once, as a pause the worker does not answer in time is, and each caller tries again as it
// does then.
//
// Off the user-interface thread each pause has the whole bound.

#include <chrono>
#include <optional>

#include "settings/trace.h"
#include "worker/dante_worker.h"

// The time one pause may wait, counted against the current turn while it lives.
class WindowPauseTime {
public:
    WindowPauseTime();
    ~WindowPauseTime();
    WindowPauseTime(const WindowPauseTime&) = delete;
    WindowPauseTime& operator=(const WindowPauseTime&) = delete;

    // What the turn has left; zero once it is spent.
    std::chrono::milliseconds left() const { return left_; }

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds left_;
    bool counted_ = false;  // on the user-interface thread
};

// whileWorkerPaused within the turn's time. A caller that already holds a pause (the login
// dialog's hold) takes only the lock of what the worker's stop frees, at once when it is free
// even with the turn's time spent.
template <typename Work>
auto whileWindowPaused(DanteWorker& worker, Work work, bool alreadyPaused = false)
    -> std::optional<decltype(work())> {
    const WindowPauseTime time;
    if (!alreadyPaused && time.left() <= std::chrono::milliseconds(0)) {
        debugPrintf(
            "!! This turn of the window has waited for the Dante worker long enough: the "
            "Dante library is not used now\n");
        return std::nullopt;
    }
    return whileWorkerPaused(worker, std::move(work), alreadyPaused, time.left());
}

// DanteWorker::pause within the turn's time (a hold that outlasts the turn, as the login
// dialog's): false when the worker did not pause in time or the turn's time is spent.
bool pauseForWindow(DanteWorker& worker);
