#pragma once

// EndOnExit: while it lives, an exit() of the process under it first runs `end`, the program's
// own end (its settings' save, its single-instance socket's release, the stop of its threads),
// before any object of static storage is destroyed. Without it such an exit() cut the end short
// and destroyed static objects with the program's threads still running: the mDNS querier's
// thread, still joinable there, ended the process with std::terminate (SIGABRT), the settings not
// saved and the socket left.
//
// Qt ends the process so when its display goes: its X11 platform calls exit(1) on the window
// thread, from the event loop, once the X connection has broken (a logout, an ssh -X link
// dropped, the X server ended). Its Wayland platform ends the process with _exit(1) from its own
// event thread instead, which runs no handler of the program.
//
// On the thread that made the object (the window thread), `end` runs from the destructor of a
// thread_local object: C++ destroys the objects of the thread that calls exit() before any
// static one. An exit() on another thread hands `end` over to the window thread (queued to its
// event loop) and waits at most kHandOverBound for the window thread to take it (one that does
// not, a window thread waiting for the exiting one, leaves the exit as it was). Once it is taken
// the exiting thread ends by itself, not the process, so that `end` may join it (the program's
// end joins the device manager's, the worker's and the HTTP-API service's threads, any of which
// may be the one); the window thread runs `end` and then ends the process with exit()'s status
// (the trace and the standard streams written out first; the static objects are not destroyed).
// `end` runs at most once; it must not turn the event loop (the display is gone).

#include <chrono>
#include <functional>

class EndOnExit {
public:
    static constexpr std::chrono::seconds kHandOverBound{2};

    // On the window thread, whose event loop runs Qt's.
    explicit EndOnExit(std::function<void()> end);
    // From here an exit() runs nothing of it.
    ~EndOnExit();
    EndOnExit(const EndOnExit&) = delete;
    EndOnExit& operator=(const EndOnExit&) = delete;

private:
    std::function<void()> end_;
};
