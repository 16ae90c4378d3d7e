/*
 * Starts a child process, polls it until it answers or ends, and takes it down again. The
 * constructor calls startOn() for one port after another and acts on the outcome: an answer sets
 * port_, an early end leads to another port, silence gives up. The state they share is pid_: above
 * 0 it names a child not yet reaped, which stop() ends and reaps.
 */
#include "peers/programs/loopback_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "peers/programs/error_output.h"
#include "peers/programs/loopback_port.h"

extern char** environ;

namespace {

constexpr int kStarts = 5;
// Bounds on a start and on an end: reached only by a program that hangs.
constexpr std::chrono::seconds kAnswerBound{20};
constexpr std::chrono::seconds kEndBound{10};

std::string describe(int status) {
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

}  // namespace

LoopbackProgram::LoopbackProgram(const Words& words, const Answers& answers,
                                 std::uint16_t firstPort) {
    for (int start = 0; start < kStarts; ++start) {
        const std::uint16_t port =
            start == 0 && firstPort != 0 ? firstPort : loopbackPortFreeForUdpAndTcp();
        if (port == 0) {
            why_ = "no port of 127.0.0.1 is free for UDP and TCP";
            return;
        }
        const Start outcome = startOn(port, words, answers);
        if (outcome == Start::kAnswers) {
            why_.clear();
            port_ = port;
            return;
        }
        // A program that ran for the whole bound without answering has already cost 20 s, so no
        // other port is tried; why_ keeps what startOn() wrote.
        if (outcome == Start::kSilent) return;
    }
}

LoopbackProgram::~LoopbackProgram() {
    stop();
}

LoopbackProgram::Start LoopbackProgram::startOn(std::uint16_t port, const Words& words,
                                                const Answers& answers) {
    std::vector<std::string> args = words(port);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until posix_spawn() has
    // returned.
    argv.reserve(args.size() + 1);
    for (std::string& word : args)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = args[0] + " on 127.0.0.1:" + std::to_string(port);
    const ErrorOutput errors;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors.fd() >= 0) posix_spawn_file_actions_adddup2(&actions, errors.fd(), STDERR_FILENO);
    // argv[0] is taken as a path, without a search of PATH. The error comes back as the return
    // value, not in errno.
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = -1;
        why_ = where + " could not be started: " + std::strerror(failed);
        return Start::kEnded;
    }
    const auto end = std::chrono::steady_clock::now() + kAnswerBound;
    // There is no sleep here: answers() does the waiting. The child is checked first, so one that
    // has ended is reported with its status at once.
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = where + " ended at its start (" + describe(status) + "): " + errors.text();
            return Start::kEnded;
        }
        if (answers(port)) return Start::kAnswers;
    }
    stop();
    why_ = where + " did not answer within " + std::to_string(kAnswerBound.count()) +
           " s: " + errors.text();
    return Start::kSilent;
}

void LoopbackProgram::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + kEndBound;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // waitpid() gave 0 to the last, so the child still runs after SIGTERM and the bound. SIGKILL
    // cannot be caught or ignored, hence the wait without a bound.
    if (ended == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}
