#pragma once

// TerminationSignals: while it lives, SIGTERM (a logout, `kill`), SIGINT (Ctrl-C in the terminal
// the program runs in) and SIGHUP (that terminal gone) close the program as Exit does, so that
// what Exit leaves in order (the single-instance socket removed, the INI file saved, the
// devices' subscriptions ended) is left in order. The signal only writes a byte to a pipe; the
// request runs on the thread that made the object, from its event loop. A second SIGTERM or
// SIGINT ends the process at once, as it would without the program's handling; a hang-up never
// does (a closed terminal and its shell each send one): each asks for the close again. A signal
// that was ignored when the object was made (SIGHUP under nohup) is left ignored.

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

class TerminationSignals {
public:
    // `onRequest` runs on the window thread, once per signal taken (several may come as one).
    explicit TerminationSignals(std::function<void()> onRequest);
    // Gives the signals back their earlier actions.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::function<void()> onRequest_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};
