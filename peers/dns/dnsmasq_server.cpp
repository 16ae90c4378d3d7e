#include "peers/dns/dnsmasq_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "peers/loopback_udp.h"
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

DnsmasqServer::DnsmasqServer(const std::vector<std::string>& options) {
    if (::access("/usr/sbin/dnsmasq", X_OK) != 0) {
        why_ = "dnsmasq is not installed (Debian package dnsmasq-base)";
        return;
    }
    // A port nothing uses right now (the socket is closed again for dnsmasq to take it).
    const LoopbackUdp probe = openLoopbackUdp(false);
    const uint16_t port = probe.port;
    if (probe.socket >= 0) ::close(probe.socket);
    std::vector<std::string> words = {
        "dnsmasq",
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
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execv("/usr/sbin/dnsmasq", args.data());
        ::_exit(127);
    }
    if (pid_ < 0 || !answers(port, 3000)) {
        why_ = "dnsmasq did not start on 127.0.0.1:" + std::to_string(port);
        return;
    }
    port_ = port;
}

DnsmasqServer::~DnsmasqServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}
