#include "comm/httpapi/http_api_transport.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "comm/httpapi/http_api_json.h"
#include "platform/descriptor_limit.h"
#include "settings/trace.h"

HttpApiTransport::HttpApiTransport() : HttpApiTransport(Timeouts{}) {}

namespace {

std::uint64_t nextTransportId() {
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

}  // namespace

HttpApiTransport::HttpApiTransport(Timeouts timeouts, Clock clock)
    : timeouts_(timeouts),
      clock_(std::move(clock)),
      id_(nextTransportId()),
      client_(std::make_unique<HttpClient>()),
      keptConnections_(keptConnections()) {
    client_->keepConnections(static_cast<long>(keptConnections_));
}

std::size_t HttpApiTransport::keptConnections() {
    return std::max<std::size_t>(1, std::min(openDescriptorLimit() / 2, kMostKeptConnections));
}

void HttpApiTransport::keepConnections(std::size_t most) {
    keptConnections_ = most;
    client_->keepConnections(static_cast<long>(most));
}

namespace {

// A gap shorter than this is the latency of the thread's loop, not a hold.
constexpr std::chrono::milliseconds kShortestHold{100};

}  // namespace

void HttpApiTransport::noteHold(std::chrono::steady_clock::duration outside) {
    if (!clock_ && outside >= kShortestHold) held_ += outside;
}

HttpApiTransport::Key HttpApiTransport::start(const std::string& ip, std::uint16_t port,
                                              std::string_view keyPath, const char* path,
                                              std::string body, const char* method, Done done,
                                              Deadline deadline, Deadline connectBy,
                                              MayCarry mayCarry) {
    // Time before a request is under way is nobody's: the thread was busy elsewhere, or idle.
    if (pending_.empty()) attended_ = std::chrono::steady_clock::now();
    const Deadline started = now();
    if (deadline <= started) return 0;
    // Cut to what is left: min() before the sum would overflow the deadline's maximum.
    const Deadline endBy =
        std::min(deadline - started,
                 Deadline::duration(std::chrono::milliseconds(timeouts_.transferMs))) +
        started;
    Pending pending{.request = {},
                    .ip = ip,
                    .port = port,
                    .keyPath = std::string(keyPath),
                    .attempts = {},
                    .connectBy = std::min(connectBy, endBy),
                    .endBy = endBy,
                    .done = std::move(done),
                    .mayCarry = std::move(mayCarry)};
    HttpRequest& request = pending.request;
    request.url = "http://" + ip + ":" + std::to_string(port) + path;
    request.post = true;  // both carry their JSON body
    request.method = method;
    request.body = std::move(body);
    request.headers = {"Content-Type: application/json"};
    request.userAgent = kHttpApiAgent;
    // No time-out of libcurl's own: it would judge a hold of the worker as the device's
    // silence before reading the reply that came meanwhile. endTimedOut judges on the clock.
    request.timeoutMs = 0;
    request.maxReplyBytes = 256 * 1024;
    request.proxy = HttpRequest::Proxy::kDirect;
    const Key key = nextKey_++;
    Pending& made = pending_.emplace(key, std::move(pending)).first->second;
    if (!attempt(key, made, started)) {
        pending_.erase(key);
        return 0;
    }
    return key;
}

bool HttpApiTransport::attempt(Key key, Pending& request, Deadline at) {
    HttpRequest made = request.request;
    if (request.mayCarry) {
        made.mayCarry = [this, key, first = request.attempts.empty()](const HttpConnection& c) {
            return mayCarry(key, first, c);
        };
    }
    const HttpClient::Id transfer = client_->start(
        std::move(made), [this, key](const HttpReply& reply) { finish(key, reply); });
    if (transfer == 0) {
        debugPrintf("DanteDnssd: WinHttpOpenRequest failed\n");
        return false;
    }
    request.attempts.push_back({transfer, at});
    return true;
}

bool HttpApiTransport::mayCarry(Key key, bool first, const HttpConnection& made) {
    const auto found = pending_.find(key);
    if (found == pending_.end() || !found->second.mayCarry) return true;
    const Pending& request = found->second;
    Connection connection{.ip = request.ip, .port = request.port, .reused = made.reused};
    if (!made.reused) {
        // Another attempt of the transport's connected: the first one's request went unanswered.
        connection.late =
            !first || made.resent || made.handshakeMs >= static_cast<long>(kLateConnection.count());
        connection.afterReset = made.afterReset;
    }
    connection.again = made.again;
    return request.mayCarry(connection);
}

void HttpApiTransport::finish(Key key, const HttpReply& reply) {
    const auto found = pending_.find(key);
    if (found == pending_.end()) return;
    const Done finished = std::move(found->second.done);
    const std::string ip = std::move(found->second.ip);
    const std::uint16_t port = found->second.port;
    const std::string keyPath = std::move(found->second.keyPath);
    // The attempt that ended is gone from the client already; the others end with it.
    cancel(key);
    const bool done = reply.outcome == HttpReply::Outcome::kDone;
    if (done && reply.status / 100 == 2) {
        finished({.answer = httpApiIsReply(reply.body) ? Answer::Api : Answer::Other,
                  .body = reply.body,
                  .sent = true});
        return;
    }
    if (done) {
        // Something answered, without a value: told once, as an answer.
        traceStatus(ip, port, keyPath, reply.status);
        finished({.answer = Answer::Other, .sent = true});
        return;
    }
    if (reply.outcome == HttpReply::Outcome::kWithheld) {
        debugPrintf(
            "DanteDnssd: request to %s:%u held back - its connection may not be the "
            "host's\n",
            ip.c_str(), static_cast<unsigned>(port));
        finished({.withheld = true});
        return;
    }
    debugPrintf(reply.outcome == HttpReply::Outcome::kCouldNotConnect
                    ? "DanteDnssd: WinHttpConnect failed (%s)\n"
                    : "DanteDnssd: HTTP GET failed (%s)\n",
                httpFailureText(reply).c_str());
    // A reply too large to take came all the same.
    finished(
        {.answer = reply.outcome == HttpReply::Outcome::kTooLarge ? Answer::Other : Answer::None,
         .sent = reply.sent});
}

void HttpApiTransport::traceStatus(const std::string& ip, std::uint16_t port,
                                   std::string_view keyPath, long status) {
    std::string line = ip + ":" + std::to_string(port) + " answered '";
    line.append(keyPath);
    line += "' with status " + std::to_string(status);
    if (tracedStatuses_.size() >= kTracedStatuses) tracedStatuses_.clear();
    if (tracedStatuses_.insert(line).second) debugPrintf("DanteDnssd: %s\n", line.c_str());
}

void HttpApiTransport::poll(int milliseconds) {
    const auto entered = std::chrono::steady_clock::now();
    noteHold(entered - attended_);
    // What came is read first: only a request still unanswered after it is judged, and judged at
    // the time the read began, so that a stall of this thread after the read is no time of it.
    const Deadline readFrom = now();
    client_->poll(milliseconds);
    attended_ = std::chrono::steady_clock::now();
    noteHold(attended_ - entered - std::chrono::milliseconds(milliseconds));
    endTimedOut(readFrom);
}

bool HttpApiTransport::anyConnected(const Pending& request) const {
    return std::any_of(request.attempts.begin(), request.attempts.end(),
                       [&](const Attempt& a) { return client_->connected(a.transfer); });
}

void HttpApiTransport::endTimedOut(Deadline current) {
    if (pending_.empty()) return;
    const auto attemptTime = Deadline::duration(std::chrono::milliseconds(timeouts_.connectMs));
    std::vector<Key> due;
    for (auto& [key, request] : pending_) {
        const bool connected = anyConnected(request);
        if (current >= request.endBy || (!connected && current >= request.connectBy)) {
            due.push_back(key);
            continue;
        }
        // The attempt that connected carries the request; an attempt past its time-out ends.
        HttpClient& client = *client_;
        std::erase_if(request.attempts, [&](const Attempt& a) {
            const bool ends =
                connected ? !client.connected(a.transfer) : current - a.began >= attemptTime;
            if (ends) client.cancel(a.transfer);
            return ends;
        });
        if (connected) continue;
        if ((request.attempts.empty() ||
             current - request.attempts.back().began >= attemptTime / 2) &&
            !attempt(key, request, current) && request.attempts.empty())
            due.push_back(key);
    }
    // A completion may start or end other requests.
    for (const Key key : due) {
        const auto found = pending_.find(key);
        if (found == pending_.end()) continue;
        const Done finished = std::move(found->second.done);
        // A connection was made: its request went out, and may have reached the host.
        const bool sent = anyConnected(found->second);
        cancel(key);
        debugPrintf("DanteDnssd: HTTP GET failed (timed out)\n");
        finished({.sent = sent});
    }
}

void HttpApiTransport::cancel(Key key) {
    const auto found = pending_.find(key);
    if (found == pending_.end()) return;
    for (const Attempt& a : found->second.attempts)
        client_->cancel(a.transfer);
    pending_.erase(found);
}

bool HttpApiTransport::startRead(const std::string& ip, std::uint16_t port,
                                 std::string_view keyPath, Done done, Deadline deadline,
                                 Deadline connectBy, MayCarry mayCarry) {
    return start(ip, port, keyPath, kHttpApiReadPath, httpApiReadBody(keyPath), "GET",
                 std::move(done), deadline, connectBy, std::move(mayCarry)) != 0;
}

HttpApiTransport::Deadline HttpApiTransport::connectionShare(Deadline deadline,
                                                             std::size_t endpoints) const {
    const Deadline current = now();
    if (deadline <= current || endpoints <= 1) return deadline;
    return current + (deadline - current) / static_cast<Deadline::rep>(endpoints);
}

void HttpApiTransport::cancelAll() {
    // A client cancels every transfer when it goes, without completions, and closes every
    // connection it kept.
    pending_.clear();
    client_ = std::make_unique<HttpClient>();
    client_->keepConnections(static_cast<long>(keptConnections_));
}

bool HttpApiTransport::busy() const {
    return client_->busy();
}

HttpApiTransport::Reply HttpApiTransport::requestAndWait(const std::string& ip, std::uint16_t port,
                                                         std::string_view keyPath, const char* path,
                                                         std::string body, const char* method,
                                                         Deadline deadline, Deadline connectBy,
                                                         const MayCarry& mayCarry) {
    Reply result;
    if (abandoned()) return result;
    bool finished = false;
    const Key key = start(
        ip, port, keyPath, path, std::move(body), method,
        [&](const Reply& reply) {
            result = reply;
            finished = true;
        },
        deadline, connectBy, mayCarry);
    if (key == 0) return result;
    // The time-outs end every request; an abandoned one ends here.
    while (!finished) {
        if (abandoned()) {
            cancel(key);
            return {};
        }
        poll(100);
    }
    return result;
}

std::optional<std::string> HttpApiTransport::getJSON(const std::string& ip,
                                                     std::string_view keyPath, std::uint16_t port,
                                                     Reply* reply, Deadline deadline,
                                                     Deadline connectBy, const MayCarry& mayCarry) {
    const Reply got = requestAndWait(ip, port, keyPath, kHttpApiReadPath, httpApiReadBody(keyPath),
                                     "GET", deadline, connectBy, mayCarry);
    if (reply != nullptr) *reply = got;
    return httpApiReplyValue(got.body);
}

bool HttpApiTransport::postJSON(const std::string& ip, std::string_view keyPath,
                                std::string_view value, std::uint16_t port, Reply* reply,
                                Deadline deadline, Deadline connectBy, const MayCarry& mayCarry) {
    const std::string keyText(keyPath);
    debugPrintf("Path: %s\n", keyText.c_str());
    const Reply got =
        requestAndWait(ip, port, keyPath, kHttpApiWritePath, httpApiWriteBody(keyPath, value),
                       "POST", deadline, connectBy, mayCarry);
    if (reply != nullptr) *reply = got;
    if (httpApiWriteSucceeded(got.body)) return true;
    debugPrintf("DanteDnssd: postJSON failed for path '%s': %s\n", keyText.c_str(),
                got.body.c_str());
    return false;
}
