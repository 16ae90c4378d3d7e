#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

// The pipe's write end for the handler (-1 while no object lives); a lock-free atomic is safe
// to read in a signal handler.
std::atomic<int> g_requestWrite{-1};

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    const int end = g_requestWrite.load();
    // A full pipe already holds a request: nothing is lost when this byte is not written.
    if (end >= 0 && ::write(end, &byte, 1) < 0) errno = savedErrno;
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        unsigned char bytes[16];
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        if (onRequest_) onRequest_();
    });
    g_requestWrite = pipe_[1];
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // The first SIGTERM or SIGINT asks for the close, and the next one has the default action
        // again. A hang-up is taken every time: a closed terminal sends one, and the shell that
        // ran in it another, and neither may end the close under way.
        action.sa_flags = SA_RESTART | (kSignals[i] == SIGHUP ? 0 : SA_RESETHAND);
        // A signal ignored at start stays ignored: nohup promises the program no hang-up.
        ::sigaction(kSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    g_requestWrite = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}
