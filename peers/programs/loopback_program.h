#pragma once

// A program the tests start on 127.0.0.1 and a port chosen for it, one free for UDP and TCP
// (loopbackPortFreeForUdpAndTcp). Another process may still take the port in the moment between
// the choice and the program's own bind: a program that ends before it answers is started again
// on another port, five starts in all. When it does not start, why() says so with its own words
// (its standard error). It is ended when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LoopbackProgram {
public:
    // The program's path and its arguments for a port.
    using Words = std::function<std::vector<std::string>(std::uint16_t port)>;
    // Whether the program answers on the port, waiting a moment (about 100 ms) at most.
    using Answers = std::function<bool(std::uint16_t port)>;

    // firstPort: the port of the first start, taken as given (a test's port held on purpose);
    // 0: chosen as the others are.
    LoopbackProgram(const Words& words, const Answers& answers, std::uint16_t firstPort = 0);
    ~LoopbackProgram();
    LoopbackProgram(const LoopbackProgram&) = delete;
    LoopbackProgram& operator=(const LoopbackProgram&) = delete;

    // 0 when it did not start.
    std::uint16_t port() const { return port_; }
    const std::string& why() const { return why_; }

private:
    enum class Start { kAnswers, kEnded, kSilent };
    Start startOn(std::uint16_t port, const Words& words, const Answers& answers);
    void stop();

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string why_;
};
