#include "peers/tls/openssl_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "peers/programs/error_output.h"

namespace {

// The exit code of a child that could not run the program (execvp failed).
constexpr int kNotRun = 127;

// Whether the child has ended within a few seconds (it closed its output), and how.
bool endedWithin(pid_t pid, int& status) {
    for (int waited = 0; waited < 50; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

OpensslServer::OpensslServer(const std::string& certificateFile, const std::string& keyFile,
                             const std::string& folder, bool www)
    : OpensslServer({"-cert", certificateFile, "-key", keyFile, www ? "-WWW" : "-ign_eof"},
                    folder) {}

OpensslServer OpensslServer::withoutCertificate(const std::string& folder, bool www) {
    return OpensslServer(
        {"-nocert", "-cipher", "aNULL:@SECLEVEL=0", "-tls1_2", www ? "-WWW" : "-ign_eof"}, folder);
}

OpensslServer::OpensslServer(const std::vector<std::string>& options, const std::string& folder) {
    std::vector<std::string> words = {"openssl", "s_server", "-accept", "127.0.0.1:0"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    // Its input is a pipe that stays open and silent: the server never sees an end of input.
    int in[2];
    int out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    const ErrorOutput errors;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (errors.fd() >= 0) ::dup2(errors.fd(), STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        if (::chdir(folder.c_str()) != 0) {
            static const char kNoFolder[] = "cannot enter the served folder\n";
            [[maybe_unused]] const ssize_t said =
                ::write(STDERR_FILENO, kNoFolder, sizeof kNoFolder - 1);
            ::_exit(1);
        }
        ::execvp("openssl", args.data());
        ::_exit(kNotRun);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    // The server says "ACCEPT 127.0.0.1:<port>" once it listens, and why it ends when it ends
    // instead.
    std::string text;
    for (int waited = 0; waited < 100 && text.find('\n', text.find("ACCEPT")) == std::string::npos;
         ++waited) {
        pollfd readable{out[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    output_ = out[0];  // kept open: the server may write more and must not be cut off
    const size_t at = text.find("ACCEPT 127.0.0.1:");
    if (at != std::string::npos) {
        port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 17));
        return;
    }
    int status = 0;
    if (!endedWithin(pid_, status)) {
        why_ = "openssl s_server did not say where it listens within 10 s: " + errors.text();
        return;
    }
    pid_ = -1;
    installed_ = !WIFEXITED(status) || WEXITSTATUS(status) != kNotRun;
    why_ = installed_ ? "openssl s_server ended at its start: " + errors.text()
                      : "openssl is not installed (Debian package openssl)";
}

OpensslServer::~OpensslServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    for (const int fd : {output_, input_}) {
        if (fd >= 0) ::close(fd);
    }
}
