/*
 * Runs dnsmasq through LoopbackProgram, which gets two callables: one makes the command line for a
 * port, the other tells whether a server answers there. The constructor first looks for the
 * executable; without it no program object is made, port() stays 0 and the reason is kept.
 * Otherwise the reason is copied from the program object once that is constructed.
 */
#include "peers/dns/dnsmasq_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "peers/programs/loopback_program.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"

namespace {

// Whether a server answers on the port within the time (a query for a name it holds no
// record of gets an answer all the same).
bool answers(uint16_t port, int milliseconds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(port);
    DnsMessageWriter query(512, 0x4242, 0x0100);
    std::string name;
    dnsNameFromText("ready.invalid.", name);
    query.addQuestion(name, kDnsTypeA, kDnsClassIn);
    bool answered = false;
    // The query is sent again after each wait of up to 100 ms, since a datagram sent before the
    // server has bound its port is lost. The last wait may run past the end by up to 100 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!answered && std::chrono::steady_clock::now() < end) {
        ::sendto(fd, query.bytes().data(), query.bytes().size(), 0,
                 reinterpret_cast<sockaddr*>(&server), sizeof server);
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, 100) > 0) {
            uint8_t buffer[512];
            answered = ::recv(fd, buffer, sizeof buffer, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

}  // namespace

DnsmasqServer::DnsmasqServer(const std::vector<std::string>& options, uint16_t firstPort) {
    if (::access("/usr/sbin/dnsmasq", X_OK) != 0) {
        why_ = "dnsmasq is not installed (Debian package dnsmasq-base)";
        return;
    }
    installed_ = true;
    // Refers to the constructor's `options`, so it may be called only while the constructor runs.
    const auto words = [&](uint16_t port) {
        std::vector<std::string> words = {
            "/usr/sbin/dnsmasq",
            "--keep-in-foreground",
            "--no-daemon",
            "--conf-file=/dev/null",
            "--no-resolv",
            "--no-hosts",
            "--no-poll",
            "--bind-interfaces",
            "--pid-file=",
            "--listen-address=127.0.0.1",
            "--port=" + std::to_string(port),
            "--log-facility=/dev/null",
        };
        if (::geteuid() == 0) words.push_back("--user=root");
        words.insert(words.end(), options.begin(), options.end());
        return words;
    };
    program_ = std::make_unique<LoopbackProgram>(
        words, [](uint16_t port) { return answers(port, 100); }, firstPort);
    why_ = program_->why();
}

// Defined here because unique_ptr needs the complete LoopbackProgram to delete it, and the header
// only declares that class.
DnsmasqServer::~DnsmasqServer() = default;

uint16_t DnsmasqServer::port() const {
    return program_ ? program_->port() : 0;
}
