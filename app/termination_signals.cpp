#include "app/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The close's state, shared by the signal handler (on whichever thread takes the signal) and the
// steps of the close: whether a SIGTERM or SIGINT has asked for the close, whether a signal is
// ending the process, the signal that waits for the open steps to end, and how many are open. A
// lock-free atomic is safe to use in a signal handler.
constexpr unsigned kRequested = 1u;
constexpr unsigned kEnding = 2u;
constexpr unsigned kDeferredShift = 2;
constexpr unsigned kDeferredMask = 0x3fu << kDeferredShift;
constexpr unsigned kOpenStep = 1u << 8;
std::atomic<unsigned> g_state{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// The pipe's write end for the handler (-1 while no handling is in place).
std::atomic<int> g_requestWrite{-1};

// The pipe of the handling that installForProcess put in place for the whole process; -1 without.
int g_processPipe[2] = {-1, -1};

// The single-instance socket, removed by an end while it is the file the program made.
char g_socketPath[4096];
dev_t g_socketDevice = 0;
ino_t g_socketInode = 0;
std::atomic<bool> g_socketHeld{false};

int deferredSignal(unsigned state) {
    return static_cast<int>((state & kDeferredMask) >> kDeferredShift);
}

// Ends the process by `signal` with its default action, as it would have ended without the
// program's handling. Async-signal-safe.
[[noreturn]] void endProcess(int signal) {
    struct stat status {};
    if (g_socketHeld.load() && ::lstat(g_socketPath, &status) == 0 &&
        status.st_dev == g_socketDevice && status.st_ino == g_socketInode)
        ::unlink(g_socketPath);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // a signal blocked in every thread's mask (never here)
}

// Notes a SIGTERM or SIGINT: the first asks for the close; a later one ends the process, at once
// or, while steps of the close are open, when the last of them ends. True when it ends it now.
bool endsNow(int signal) {
    unsigned state = g_state.load();
    unsigned next = 0;
    do {
        if ((state & kRequested) == 0) {
            next = state | kRequested;
        } else if (state >= kOpenStep) {
            next = deferredSignal(state) != 0
                       ? state
                       : state | (static_cast<unsigned>(signal) << kDeferredShift);
        } else {
            next = state | kEnding;
        }
    } while (!g_state.compare_exchange_weak(state, next));
    return (next & kEnding) != 0;
}

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    if (signal != SIGHUP && endsNow(signal)) endProcess(signal);
    const auto byte = static_cast<unsigned char>(signal);
    const int end = g_requestWrite.load();
    // A full pipe already holds a request: nothing is lost when this byte is not written.
    if (end >= 0 && ::write(end, &byte, 1) < 0) errno = savedErrno;
    errno = savedErrno;
}

// Puts onTerminationSignal in place for `signal`, unless it is ignored (nohup promises the program
// no hang-up); `previous` gets the action it had.
void handle(int signal, struct sigaction& previous) {
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
}

}  // namespace

void TerminationSignals::installForProcess() {
    if (g_processPipe[0] >= 0) return;
    // Without its pipe (no descriptor left) the object puts the handling in place as it starts.
    if (::pipe2(g_processPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_processPipe[0] = g_processPipe[1] = -1;
        return;
    }
    g_requestWrite = g_processPipe[1];
    sigset_t taken;
    sigemptyset(&taken);
    for (const int signal : kSignals) {
        struct sigaction previous = {};
        handle(signal, previous);
        sigaddset(&taken, signal);
    }
    // What came while they were blocked is taken now, by the handler.
    ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)), ownsHandling_(g_processPipe[0] < 0) {
    if (!ownsHandling_) {
        pipe_[0] = g_processPipe[0];
        pipe_[1] = g_processPipe[1];
    } else if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    // A request that is already in the pipe makes it readable: the first turn of the event loop
    // takes it.
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        unsigned char bytes[16];
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        if (onRequest_) onRequest_();
    });
    if (!ownsHandling_) return;
    g_state.fetch_and(~kRequested);
    g_requestWrite = pipe_[1];
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        handle(kSignals[i], previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0) return;
    g_socketHeld = false;
    notifier_.reset();
    if (!ownsHandling_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    g_requestWrite = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::socketClaimed(const QString& socket) {
    const QByteArray path = socket.toLocal8Bit();
    struct stat status {};
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof g_socketPath ||
        ::lstat(path.constData(), &status) != 0)
        return;
    // Not held while it is written: a handler that runs meanwhile reads none of it.
    g_socketHeld = false;
    std::memcpy(g_socketPath, path.constData(), path.size() + 1);
    g_socketDevice = status.st_dev;
    g_socketInode = status.st_ino;
    g_socketHeld = true;
}

void TerminationSignals::socketReleased() {
    g_socketHeld = false;
}

CloseCriticalSection::CloseCriticalSection() : begun_(false), marker_(-1) {
    unsigned state = g_state.load();
    do {
        if ((state & kEnding) != 0) return;
    } while (!g_state.compare_exchange_weak(state, state + kOpenStep));
    begun_ = true;
    // Without it (no descriptor left) the step goes on as before: the wait for the process sees
    // only a save's temporary file.
    marker_ = ::memfd_create(kCloseStepMarker, MFD_CLOEXEC);
}

CloseCriticalSection::~CloseCriticalSection() {
    if (!begun_) return;
    if (marker_ >= 0) ::close(marker_);
    unsigned state = g_state.load();
    unsigned next = 0;
    do {
        next = state - kOpenStep;
        if (next < kOpenStep && deferredSignal(next) != 0) next |= kEnding;
    } while (!g_state.compare_exchange_weak(state, next));
    if ((next & kEnding) != 0) endProcess(deferredSignal(next));
}
