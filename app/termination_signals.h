#pragma once

// TerminationSignals: while it lives, SIGTERM (a logout, `kill`), SIGINT (Ctrl-C in the terminal
// the program runs in) and SIGHUP (that terminal gone) close the program as Exit does, so that
// what Exit leaves in order (the single-instance socket removed, the INI file saved, the
// devices' subscriptions ended) is left in order. The signal only writes a byte to a pipe; the
// request runs on the thread that made the object, from its event loop. A hang-up never ends the
// process (a closed terminal and its shell each send one): each asks for the close again. A
// signal that was ignored when the handling was put in place (SIGHUP under nohup) is left ignored.
// The program puts the handling in place for the whole process first thing in main
// (installForProcess), before Qt starts, which takes a while: a request from then on waits in the
// pipe until the object, made before the single-instance claim, takes it once the window thread's
// event loop runs, so that a close asked for in the program's first moments closes it too, as Exit
// does, once its window runs.
//
// A SIGTERM or SIGINT that comes after one of them has asked for the close ends the process at
// once, as it would without the program's handling, and removes the single-instance socket on
// its way out, once the program has named it (socketClaimed) and while it is still the one the
// program made. Only a step of the close that must not be cut short (CloseCriticalSection: the
// INI file's save, the socket's release) holds it: the process ends as soon as the last such
// step has ended, however long that takes (a save on a slow disk: a save that has begun always
// ends; SIGKILL ends the process regardless). Any thread may take the signal; the handler and
// the steps agree through one atomic state, so a step never begins once the handler has decided
// to end the process.

#include <QSocketNotifier>
#include <QString>
#include <csignal>
#include <functional>
#include <memory>

class TerminationSignals {
public:
    // Puts the handling in place for the rest of the process, from the thread that will run the
    // window: each request is kept until an object takes it. It also unblocks the three signals in
    // that thread (and so in the threads it starts later), which a starter may block until then
    // (scripts/run.sh does), so that one sent while the system loads the program, before any of
    // its code runs, waits for this handling instead of ending the process. Once only; a second
    // call does nothing.
    static void installForProcess();

    // `onRequest` runs on the window thread, once per signal taken (several may come as one),
    // also for those taken since installForProcess. Without installForProcess the object puts the
    // handling in place itself, for its lifetime.
    explicit TerminationSignals(std::function<void()> onRequest);
    // Gives the signals back their earlier actions, unless the handling is the process's
    // (installForProcess): then it stays to the process's end, and a request after this object
    // has gone finds the program closing (a second SIGTERM or SIGINT still ends it at once).
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The program has claimed its single-instance socket at `socket`: an end removes that file
    // while it is the one there now.
    static void socketClaimed(const QString& socket);
    // The socket is released by the program itself from now on: an end leaves it alone.
    static void socketReleased();

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::function<void()> onRequest_;
    int pipe_[2] = {-1, -1};
    bool ownsHandling_ = false;  // put in place by this object, not by installForProcess
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};

// A step of the close that a second SIGTERM or SIGINT does not cut short (see TerminationSignals).
// It does not begin (begun() false) when such a signal is ending the process already. Any thread.
// While it is under way the process holds open a descriptor named kCloseStepMarker (a memfd, whose
// link in /proc/PID/fd reads "/memfd:velmora-close-step (deleted)"), so that whoever waits for the
// process to end (scripts/run.sh) sees that it is in such a step and does not kill it there.
class CloseCriticalSection {
public:
    CloseCriticalSection();
    ~CloseCriticalSection();
    CloseCriticalSection(const CloseCriticalSection&) = delete;
    CloseCriticalSection& operator=(const CloseCriticalSection&) = delete;

    bool begun() const { return begun_; }

    static constexpr char kCloseStepMarker[] = "velmora-close-step";

private:
    bool begun_;
    int marker_;
};
