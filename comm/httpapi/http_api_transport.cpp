#include "comm/httpapi/http_api_transport.h"

#include <algorithm>
#include <vector>

#include "comm/httpapi/http_api_json.h"
#include "settings/trace.h"

HttpApiTransport::HttpApiTransport() : HttpApiTransport(Timeouts{}) {}

HttpApiTransport::HttpApiTransport(Timeouts timeouts) : timeouts_(timeouts) {}

HttpClient::Id HttpApiTransport::start(const std::string& ip, std::uint16_t port, const char* path,
                                       std::string body, const char* method, Done done,
                                       Deadline deadline) {
    long connectMs = timeouts_.connectMs;
    long transferMs = timeouts_.transferMs;
    if (deadline != Deadline::max()) {
        const long left = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                deadline - std::chrono::steady_clock::now())
                                                .count());
        if (left <= 0) return 0;
        connectMs = std::min(connectMs, left);
        transferMs = std::min(transferMs, left);
    }
    HttpRequest request;
    request.url = "http://" + ip + ":" + std::to_string(port) + path;
    request.post = true;  // both carry their JSON body
    request.method = method;
    request.body = std::move(body);
    request.headers = {"Content-Type: application/json"};
    request.userAgent = kHttpApiAgent;
    request.connectTimeoutMs = connectMs;
    request.timeoutMs = transferMs;
    request.maxReplyBytes = 256 * 1024;
    request.proxy = HttpRequest::Proxy::kDirect;
    const HttpClient::Id id = client_->start(std::move(request), [done](const HttpReply& reply) {
        if (reply.outcome == HttpReply::Outcome::kDone && reply.status / 100 == 2) {
            done(reply.body);
            return;
        }
        const std::string reason = reply.outcome == HttpReply::Outcome::kDone
                                       ? "status " + std::to_string(reply.status)
                                       : httpFailureText(reply);
        debugPrintf(reply.outcome == HttpReply::Outcome::kCouldNotConnect
                        ? "DanteDnssd: WinHttpConnect failed (%s)\n"
                        : "DanteDnssd: HTTP GET failed (%s)\n",
                    reason.c_str());
        done(std::string());
    });
    if (id == 0) debugPrintf("DanteDnssd: WinHttpOpenRequest failed\n");
    return id;
}

bool HttpApiTransport::startRead(const std::string& ip, std::uint16_t port,
                                 std::string_view keyPath, Done done, Deadline deadline) {
    return start(ip, port, kHttpApiReadPath, httpApiReadBody(keyPath), "GET", std::move(done),
                 deadline) != 0;
}

void HttpApiTransport::cancelAll() {
    // A client cancels every transfer when it goes, without completions.
    client_ = std::make_unique<HttpClient>();
}

std::string HttpApiTransport::requestAndWait(const std::string& ip, std::uint16_t port,
                                             const char* path, std::string body, const char* method,
                                             Deadline deadline) {
    std::string result;
    if (abandoned()) return result;
    bool finished = false;
    const HttpClient::Id id = start(
        ip, port, path, std::move(body), method,
        [&](const std::string& reply) {
            result = reply;
            finished = true;
        },
        deadline);
    if (id == 0) return result;
    // The client's own time-outs end every transfer; an abandoned one ends here.
    while (!finished) {
        if (abandoned()) {
            client_->cancel(id);
            return std::string();
        }
        client_->poll(100);
    }
    return result;
}

std::optional<std::string> HttpApiTransport::getJSON(const std::string& ip,
                                                     std::string_view keyPath, std::uint16_t port,
                                                     bool* answered, Deadline deadline) {
    const std::string reply =
        requestAndWait(ip, port, kHttpApiReadPath, httpApiReadBody(keyPath), "GET", deadline);
    if (answered != nullptr) *answered = !reply.empty();
    return httpApiReplyValue(reply);
}

bool HttpApiTransport::postJSON(const std::string& ip, std::string_view keyPath,
                                std::string_view value, std::uint16_t port, Deadline deadline) {
    const std::string keyText(keyPath);
    debugPrintf("Path: %s\n", keyText.c_str());
    const std::string reply = requestAndWait(ip, port, kHttpApiWritePath,
                                             httpApiWriteBody(keyPath, value), "POST", deadline);
    if (httpApiWriteSucceeded(reply)) return true;
    debugPrintf("DanteDnssd: postJSON failed for path '%s': %s\n", keyText.c_str(), reply.c_str());
    return false;
}
