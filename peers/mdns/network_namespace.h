#pragma once

// A network namespace made for one test (root only): a veth pair v0/v1 with 10.99.0.1/24 on
// v0, both up, and loopback up; or loopback alone, for a test that wires several. inside() runs a
// function on a thread that has joined the namespace, so sockets (and threads) it makes live
// there; the rest of the test process stays where it was. Programs are started with spawnProgram
// (no shell).

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Starts a program with its arguments, its output going to `log`; the pid, -1 on failure.
inline pid_t spawnProgram(const std::vector<std::string>& args,
                          const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Runs a program to its end; true when it exits with 0.
inline bool runProgram(const std::vector<std::string>& args) {
    const pid_t pid = spawnProgram(args);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class NetworkNamespace {
public:
    // Empty when made; otherwise why not (the test skips with it).
    std::string make() {
        if (const std::string why = makeBare(); !why.empty()) return why;
        if (!ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) ||
            !ip({"addr", "add", "10.99.0.1/24", "dev", "v0"}) || !ip({"link", "set", "v0", "up"}) ||
            !ip({"link", "set", "v1", "up"})) {
            return "cannot make a veth pair in the namespace";
        }
        return {};
    }

    // One with loopback up and nothing else, its name telling its `role` apart from the other
    // namespaces of the test: empty when made; otherwise why not.
    std::string makeBare(const std::string& role = {}) {
        if (geteuid() != 0) return "needs root for a network namespace";
        name_ = "velmora-test-" + std::to_string(getpid()) + (role.empty() ? "" : "-" + role);
        if (!runProgram({"ip", "netns", "add", name_}))
            return "cannot make a network namespace (ip netns add failed)";
        made_ = true;
        if (!ip({"link", "set", "lo", "up"})) return "cannot bring loopback up in the namespace";
        return {};
    }

    // Runs `ip` with the arguments in the namespace; true when it exits with 0.
    bool ip(const std::vector<std::string>& args) const {
        std::vector<std::string> command{"ip", "-n", name_};
        command.insert(command.end(), args.begin(), args.end());
        return runProgram(command);
    }

    ~NetworkNamespace() {
        if (made_) runProgram({"ip", "netns", "del", name_});
    }

    const std::string& name() const { return name_; }

    // Runs work on a thread inside the namespace; false when the thread cannot join it.
    bool inside(const std::function<void()>& work) const {
        bool joined = false;
        std::thread thread([&] {
            const int fd = open(("/run/netns/" + name_).c_str(), O_RDONLY);
            joined = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0) close(fd);
            if (joined) work();
        });
        thread.join();
        return joined;
    }

private:
    std::string name_;
    bool made_ = false;
};
