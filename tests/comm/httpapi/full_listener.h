#pragma once

// A listening socket on a loopback address that takes no connection: its accept queue (room for
// one) holds a connection of its own, so the kernel drops every further connection request, as a
// lossy link loses one. Once the test lets one in (serveOne), the next connection request is
// taken and answered: a port that accepts late.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

class FullListener {
public:
    // At the address and port (0: one the system picks).
    explicit FullListener(const std::string& address, std::uint16_t port = 0) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        socklen_t length = sizeof at;
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ok_ = listener_ >= 0 && filler_ >= 0 &&
              ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
              ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
              ::listen(listener_, 0) == 0 &&
              ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) == 0 &&
              ::connect(filler_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        port_ = ntohs(at.sin_port);
    }
    ~FullListener() {
        for (const int descriptor : {filler_, listener_}) {
            if (descriptor >= 0) ::close(descriptor);
        }
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    bool ok() const { return ok_; }
    std::uint16_t port() const { return port_; }

    // Makes room in the accept queue, takes the next connection within `wait`, reads its request
    // (headers and body) and answers it with `body` as a 200 JSON reply; whether it did.
    // `refillWhenTaken`: the queue is filled again as soon as that connection is taken, so the
    // connection requests after it are dropped again (a link that loses each first one).
    bool serveOne(const std::string& body, std::chrono::milliseconds wait,
                  bool refillWhenTaken = false) {
        const int room = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (room < 0) return false;
        ::close(room);
        return serveNext(body, wait, refillWhenTaken);
    }
    // Once room was made: takes the next connection within `wait` and answers its request as
    // serveOne does; false also when the connection ends without a request.
    bool serveNext(const std::string& body, std::chrono::milliseconds wait,
                   bool refillWhenTaken = false) {
        const int connection =
            waitFor(listener_, wait) ? ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        if (connection < 0) return false;
        if (refillWhenTaken && !refill()) {
            ::close(connection);
            return false;
        }
        std::string request;
        char chunk[4096];
        while (!complete(request) && waitFor(connection, wait)) {
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Connection: close\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        const bool sent =
            complete(request) && ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) ==
                                     static_cast<ssize_t>(reply.size());
        ::shutdown(connection, SHUT_WR);
        while (waitFor(connection, wait) && ::recv(connection, chunk, sizeof chunk, 0) > 0) {
        }
        ::close(connection);
        return sent;
    }

private:
    // Fills the accept queue again with a connection of its own: the next connection requests are
    // dropped again until the next serveOne.
    bool refill() {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port_);
        socklen_t length = sizeof at;
        if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0) return false;
        if (filler_ >= 0) ::close(filler_);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return filler_ >= 0 && ::connect(filler_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    static bool waitFor(int descriptor, std::chrono::milliseconds wait) {
        pollfd ready{descriptor, POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(wait.count())) == 1;
    }
    // Whether the request's headers and the body they announce came.
    static bool complete(const std::string& request) {
        const std::size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::size_t field = request.find("Content-Length:");
        const std::size_t length =
            field == std::string::npos || field > end ? 0 : std::stoul(request.substr(field + 15));
        return request.size() >= end + 4 + length;
    }

    int listener_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
    bool ok_ = false;
};

// The connection requests the kernel dropped at a full accept queue (TcpExt ListenOverflows).
inline std::uint64_t listenOverflows() {
    std::ifstream netstat("/proc/net/netstat");
    std::string names;
    std::string values;
    while (std::getline(netstat, names) && std::getline(netstat, values)) {
        if (names.rfind("TcpExt:", 0) != 0) continue;
        std::istringstream name(names);
        std::istringstream value(values);
        std::string field;
        std::string number;
        while (name >> field && value >> number) {
            if (field == "ListenOverflows") return std::stoull(number);
        }
    }
    return 0;
}
