#include "peers/httpapi/http_api_device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <jansson.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "comm/httpapi/dante_dnssd.h"

namespace {

using Clock = std::chrono::steady_clock;

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

std::string dump(const json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT | JSON_ENCODE_ANY);
    std::string result = text != nullptr ? text : "";
    std::free(text);
    return result;
}

// The key path of a body's "path" member without its "$." prefix; none when there is none.
std::optional<std::string> keyPathOf(const json_t* body) {
    const json_t* path = json_object_get(body, "path");
    if (!json_is_string(path)) return std::nullopt;
    const std::string text = json_string_value(path);
    if (text.rfind("$.", 0) != 0) return std::nullopt;
    return text.substr(2);
}

std::string response(int status, const std::string& body, HttpApiDevice::ServerForm form) {
    const char* reason = status == 200   ? "OK"
                         : status == 301 ? "Moved Permanently"
                         : status == 404 ? "Not Found"
                                         : "Internal Server Error";
    const std::string location = status == 301 ? "Location: /API/elsewhere\r\n" : "";
    const char* version = form == HttpApiDevice::ServerForm::Http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    const char* closing =
        form == HttpApiDevice::ServerForm::CloseAfterReply ? "Connection: close\r\n" : "";
    return version + std::to_string(status) + " " + reason + "\r\n" + location + closing +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The Content-Length of a header block; 0 without one.
std::size_t contentLength(const std::string& headers) {
    std::string lower = headers;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

}  // namespace

struct HttpApiDevice::Connection {
    int socket = -1;
    std::string input;
    std::string output;
    Clock::time_point sendAt{};
    bool handshaken = false;     // its handshake's loss counted (a lossy link's)
    Clock::time_point active{};  // when it last carried a request or a reply
    bool closeWhenSent = false;  // a reply that closes the connection is queued
};

HttpApiDevice::HttpApiDevice(const std::string& address, std::uint16_t port)
    : port_(port), address_(address) {
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0 || !listenAt(address)) port_ = 0;
}

HttpApiDevice::~HttpApiDevice() {
    halt(false);
    for (const int descriptor : {wake_[0], wake_[1]}) {
        if (descriptor >= 0) ::close(descriptor);
    }
}

bool HttpApiDevice::listenAt(const std::string& address) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port_);
    ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    socklen_t length = sizeof local;
    const int reuse = 1;
    if (listener_ < 0 ||
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(local.sin_port);
    {
        std::lock_guard lock(mutex_);
        address_ = address;
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void HttpApiDevice::halt(bool orphan) {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    for (const Connection& connection : connections_) {
        if (orphan) {
            orphaned_.push_back(connection.socket);
        } else {
            ::close(connection.socket);
        }
    }
    connections_.clear();
    if (orphan) return;
    for (const int socket : orphaned_)
        ::close(socket);
    orphaned_.clear();
}

void HttpApiDevice::stop() {
    halt(false);
}

bool HttpApiDevice::start() {
    return listener_ >= 0 || listenAt(address());
}

bool HttpApiDevice::moveTo(const std::string& address) {
    halt(true);
    if (!listenAt(address)) return false;
    if (responder_ != nullptr) {
        advert_.address = ::inet_addr(address.c_str());
        responder_->add(advert_);
    }
    return true;
}

void HttpApiDevice::pull() {
    halt(true);
}

void HttpApiDevice::resetPulled() {
    // A close with a zero linger sends a reset instead of the connection's end.
    const linger abort{.l_onoff = 1, .l_linger = 0};
    for (const int socket : orphaned_) {
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(socket);
    }
    orphaned_.clear();
}

std::string HttpApiDevice::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

void HttpApiDevice::setValue(const std::string& keyPath, const std::string& json) {
    std::lock_guard lock(mutex_);
    values_[keyPath] = json;
}

std::optional<std::string> HttpApiDevice::value(const std::string& keyPath) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(keyPath);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

void HttpApiDevice::setFault(Fault fault, int delayMs) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    delayMs_ = delayMs;
}

void HttpApiDevice::wake() {
    if (wake_[1] < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
}

void HttpApiDevice::setReplyForm(ReplyForm form) {
    std::lock_guard lock(mutex_);
    form_ = form;
}

void HttpApiDevice::setServerForm(ServerForm form, std::chrono::milliseconds idle) {
    {
        std::lock_guard lock(mutex_);
        serverForm_ = form;
        idle_ = idle;
    }
    wake();
}

void HttpApiDevice::loseRequests(std::size_t count) {
    std::lock_guard lock(mutex_);
    toLose_ = count;
}

void HttpApiDevice::loseAtRandom(double fraction) {
    std::lock_guard lock(mutex_);
    lossFraction_ = fraction;
}

void HttpApiDevice::setLinkLoss(LinkLoss loss) {
    std::lock_guard lock(mutex_);
    link_ = loss;
}

std::chrono::milliseconds HttpApiDevice::linkDelayLocked(Connection& connection) {
    std::chrono::milliseconds delay{0};
    if (link_.fraction <= 0) return delay;
    // The waits of the packets sent again until one got through.
    const auto resent = [&](std::chrono::milliseconds first, double lost) {
        for (auto wait = first; std::bernoulli_distribution(lost)(random_); wait *= 2)
            delay += wait;
    };
    if (!connection.handshaken) {
        // Its handshake's packet or the answer to it.
        resent(link_.handshake, 1 - (1 - link_.fraction) * (1 - link_.fraction));
        connection.handshaken = true;
    }
    resent(link_.retransmit, link_.fraction);  // the request
    resent(link_.retransmit, link_.fraction);  // the reply
    return delay;
}

void HttpApiDevice::holdReplies() {
    held_ = true;
}

void HttpApiDevice::letGo() {
    held_ = false;
    wake();
}

void HttpApiDevice::advertise(MdnsResponder& responder, MdnsResponder::Service service) {
    service.port = port_;
    responder_ = &responder;
    advert_ = std::move(service);
    announce();
}

void HttpApiDevice::withdraw(bool silently) {
    if (responder_ != nullptr) responder_->remove(advert_.instance, advert_.type, silently);
}

void HttpApiDevice::announce() {
    if (responder_ != nullptr) responder_->add(advert_);
}

void HttpApiDevice::setKeyStatus(const std::string& keyPath, int status) {
    std::lock_guard lock(mutex_);
    keyStatuses_[keyPath] = status;
}

std::size_t HttpApiDevice::readsOf(const std::string& keyPath) const {
    std::lock_guard lock(mutex_);
    const auto found = reads_.find(keyPath);
    return found == reads_.end() ? 0 : found->second;
}

std::vector<std::chrono::steady_clock::time_point> HttpApiDevice::requestTimes() const {
    std::lock_guard lock(mutex_);
    return requestTimes_;
}

std::vector<std::string> HttpApiDevice::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<std::chrono::steady_clock::time_point> HttpApiDevice::writeTimes() const {
    std::lock_guard lock(mutex_);
    return writeTimes_;
}

std::pair<int, std::string> HttpApiDevice::answer(const std::string& method,
                                                  const std::string& path,
                                                  const std::string& body) {
    JsonPtr request(json_loads(body.c_str(), 0, nullptr));
    const std::optional<std::string> keyPath =
        json_is_object(request.get()) ? keyPathOf(request.get()) : std::nullopt;
    JsonPtr reply(json_object());
    std::lock_guard lock(mutex_);
    if (method == "GET" && path == "/API/get_device_status" && keyPath) {
        ++reads_[*keyPath];
        if (const auto status = keyStatuses_.find(*keyPath);
            status != keyStatuses_.end() && status->second != 0)
            return {status->second, "Error " + std::to_string(status->second)};
        const auto found = values_.find(*keyPath);
        // A device with one port answers its management address with its own address.
        const std::string text = found != values_.end()              ? found->second
                                 : *keyPath == kManagementAddressKey ? "\"" + address_ + "\""
                                                                     : std::string();
        JsonPtr value(json_loads(text.c_str(), JSON_DECODE_ANY, nullptr));
        if (value) {
            json_object_set_new(reply.get(), "code", json_integer(200));
            json_t* data = json_object();
            json_object_set_new(data, "path", json_string(("$." + *keyPath).c_str()));
            json_object_set(data, "value", value.get());
            if (form_ == ReplyForm::Array) {
                json_t* array = json_array();
                json_array_append_new(array, data);
                data = array;
            }
            json_object_set_new(reply.get(), "data", data);
        } else {
            json_object_set_new(reply.get(), "code", json_integer(404));
            json_object_set_new(reply.get(), "message", json_string("path not found"));
        }
    } else if (method == "POST" && path == "/API/configure_device" && keyPath &&
               json_object_get(request.get(), "value") != nullptr) {
        const std::string value = dump(json_object_get(request.get(), "value"));
        values_[*keyPath] = value;
        writes_.push_back(*keyPath + "=" + value);
        writeTimes_.push_back(std::chrono::steady_clock::now());
        json_object_set_new(reply.get(), "code", json_integer(200));
    } else {
        json_object_set_new(reply.get(), "code", json_integer(400));
    }
    return {200, dump(reply.get())};
}

void HttpApiDevice::run() {
    std::vector<Connection>& connections = connections_;
    while (!stopping_) {
        std::vector<pollfd> watched{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        ServerForm serverForm = ServerForm::KeepAlive;
        std::chrono::milliseconds idle{};
        {
            std::lock_guard lock(mutex_);
            serverForm = serverForm_;
            idle = idle_;
        }
        const auto waitUntil = [&](Clock::time_point at) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1;
            timeoutMs = timeoutMs < 0 ? static_cast<int>(wait)
                                      : std::min(timeoutMs, static_cast<int>(wait));
        };
        for (Connection& connection : connections) {
            if (serverForm == ServerForm::CloseWhenIdle && connection.output.empty() &&
                connection.input.empty()) {
                // Idle since it last carried anything: closed once the idle time is out, unless
                // a request came meanwhile that this thread has not read yet (a server closes a
                // connection it finds idle, not one whose request waits in its socket).
                char waiting = 0;
                if (now - connection.active >= idle &&
                    ::recv(connection.socket, &waiting, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                    ::close(connection.socket);
                    connection.socket = -1;
                    continue;
                }
                waitUntil(connection.active + idle);
            }
            short events = POLLIN;
            if (!connection.output.empty() && !held_) {
                if (connection.sendAt <= now) {
                    events |= POLLOUT;
                } else {
                    waitUntil(connection.sendAt);
                }
            }
            watched.push_back({connection.socket, events, 0});
        }
        std::erase_if(connections, [](const Connection& c) { return c.socket < 0; });
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0) continue;
        if (watched[1].revents & POLLIN) {
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        if (watched[0].revents & POLLIN) {
            const int accepted =
                ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (accepted >= 0) {
                ++accepted_;
                connections.push_back({accepted, {}, {}, {}, false, Clock::now(), false});
            }
        }
        for (std::size_t i = 0; i + 2 < watched.size(); ++i) {
            Connection& connection = connections[i];
            const short revents = watched[i + 2].revents;
            bool closed = (revents & (POLLERR | POLLHUP)) != 0 && (revents & POLLIN) == 0;
            if (revents & POLLIN) {
                char buffer[4096];
                const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    closed = true;
                } else {
                    connection.input.append(buffer, static_cast<std::size_t>(got));
                }
            }
            // Every complete request in the input, up to a reply that closes the connection.
            while (!closed && !connection.closeWhenSent) {
                const std::size_t headerEnd = connection.input.find("\r\n\r\n");
                if (headerEnd == std::string::npos) break;
                const std::string headers = connection.input.substr(0, headerEnd + 2);
                const std::size_t total = headerEnd + 4 + contentLength(headers);
                if (connection.input.size() < total) break;
                const std::string body =
                    connection.input.substr(headerEnd + 4, total - headerEnd - 4);
                connection.input.erase(0, total);
                connection.active = Clock::now();
                ++requests_;
                const std::size_t methodEnd = headers.find(' ');
                const std::size_t pathEnd = headers.find(' ', methodEnd + 1);
                const std::string method = headers.substr(0, methodEnd);
                const std::string path = headers.substr(methodEnd + 1, pathEnd - methodEnd - 1);
                Fault fault = Fault::None;
                int delayMs = 0;
                std::chrono::milliseconds linkDelay{0};
                bool lost = false;
                {
                    std::lock_guard lock(mutex_);
                    requestTimes_.push_back(std::chrono::steady_clock::now());
                    fault = fault_;
                    delayMs = delayMs_;
                    linkDelay = linkDelayLocked(connection);
                    if (toLose_ > 0) {
                        --toLose_;
                        lost = true;
                    } else if (lossFraction_ > 0) {
                        lost = std::bernoulli_distribution(lossFraction_)(random_);
                    }
                }
                if (lost) continue;
                std::string reply;
                switch (fault) {
                    case Fault::Silent:
                        continue;
                    case Fault::ServerError:
                        reply = response(500, "Internal error", serverForm);
                        break;
                    case Fault::NotFound:
                        reply = response(404, "<html><body>Not Found</body></html>", serverForm);
                        break;
                    case Fault::MalformedJson:
                        reply = response(200, "{\"code\":200,\"data\":{\"value\":", serverForm);
                        break;
                    case Fault::UnexpectedForm:
                        reply = response(200, "{\"result\":\"busy\"}", serverForm);
                        break;
                    case Fault::Redirect:  // a write is confirmed but not made
                        reply = response(
                            301,
                            method == "POST" ? "{\"code\":200}" : answer(method, path, body).second,
                            serverForm);
                        break;
                    default: {
                        const auto [status, text] = answer(method, path, body);
                        if (status == kNoAnswer) continue;
                        reply = response(status, text, serverForm);
                        break;
                    }
                }
                connection.closeWhenSent =
                    serverForm == ServerForm::CloseAfterReply || serverForm == ServerForm::Http10;
                connection.sendAt = Clock::now() + linkDelay +
                                    std::chrono::milliseconds(fault == Fault::Slow ? delayMs : 0);
                connection.output += reply;
            }
            if (!closed && (revents & POLLOUT) && !connection.output.empty() && !held_) {
                const ssize_t sent = ::send(connection.socket, connection.output.data(),
                                            connection.output.size(), MSG_NOSIGNAL);
                if (sent < 0) {
                    closed = true;
                } else {
                    connection.output.erase(0, static_cast<std::size_t>(sent));
                    connection.active = Clock::now();
                    closed = connection.output.empty() && connection.closeWhenSent;
                }
            }
            if (closed) {
                ::close(connection.socket);
                connection.socket = -1;
            }
        }
        std::erase_if(connections, [](const Connection& c) { return c.socket < 0; });
    }
}
