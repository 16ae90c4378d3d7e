#include "platform/http/http_client.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

struct HttpClient::Transfer {
    // Request and reply bodies may hold credentials or tokens: wiped when the transfer ends.
    ~Transfer() {
        curl_slist_free_all(headers);
        OPENSSL_cleanse(request.body.data(), request.body.size());
        OPENSSL_cleanse(reply.body.data(), reply.body.size());
    }

    HttpClient::Id id = 0;
    CURL* easy = nullptr;
    HttpRequest request;
    Done done;
    HttpReply reply;
    curl_slist* headers = nullptr;
    HttpClient::Connections* connections = nullptr;
    bool tooLarge = false;
    bool connected = false;
    bool withheld = false;
    int requests = 0;       // how often its request was about to go out
    int newestSocket = -1;  // the socket made last for it
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

// About 24 days: more than any hold, and within the range of every timer it reaches.
constexpr long kLongestConnectMs = INT32_MAX;

CURLM* multiOf(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Where a verification callback finds its transfer: an ex-data slot of the SSL context
// libcurl makes for each connection.
int transferIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int verifyTrampoline(int /*preverified*/, X509_STORE_CTX* context) {
    auto* ssl = static_cast<SSL*>(
        X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* transfer = ssl != nullptr ? static_cast<HttpClient::Transfer*>(SSL_CTX_get_ex_data(
                                          SSL_get_SSL_CTX(ssl), transferIndex()))
                                    : nullptr;
    const int code =
        transfer != nullptr ? transfer->request.verifyCertificate(context) : X509_V_ERR_UNSPECIFIED;
    X509_STORE_CTX_set_error(context, code);
    return code == X509_V_OK ? 1 : 0;
}

CURLcode sslContextCallback(CURL*, void* sslContext, void* data) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_ex_data(context, transferIndex(), data);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, verifyTrampoline);
    return CURLE_OK;
}

size_t writeCallback(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<HttpClient::Transfer*>(context);
    const size_t length = size * count;
    std::string& body = transfer->reply.body;
    if (length > transfer->request.maxReplyBytes - body.size()) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    body.append(data, length);
    return length;
}

// The kernel's view of a socket's connection (zeroed when it cannot be read).
tcp_info tcpInfo(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) info = tcp_info{};
    return info;
}

int socketMadeCallback(void* context, curl_socket_t socket, curlsocktype) {
    static_cast<HttpClient::Transfer*>(context)->newestSocket = socket;
    return CURL_SOCKOPT_OK;
}

// Called for every socket a connection of the client closes, long after the transfer that made
// it may have gone: its context is the client's record of connections.
int socketClosedCallback(void* context, curl_socket_t socket) {
    auto* connections = static_cast<HttpClient::Connections*>(context);
    const auto made = connections->endpoints.find(socket);
    if (made != connections->endpoints.end()) {
        // A peer that closed sends its end (CLOSE_WAIT); one that knows nothing of the connection
        // resets it (CLOSE).
        if (tcpInfo(socket).tcpi_state == TCP_CLOSE) connections->reset.insert(made->second);
        connections->endpoints.erase(made);
    }
    return ::close(socket);
}

int connectedCallback(void* context, char* peerIp, char*, int peerPort, int) {
    auto* transfer = static_cast<HttpClient::Transfer*>(context);
    transfer->connected = true;
    const bool again = ++transfer->requests > 1;
    HttpConnection connection{.peerIp = peerIp, .peerPort = peerPort, .again = again};
    long made = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_NUM_CONNECTS, &made);
    connection.reused = made == 0;
    if (!connection.reused && transfer->newestSocket >= 0) {
        const std::string endpoint = connection.peerIp + ":" + std::to_string(peerPort);
        HttpClient::Connections& connections = *transfer->connections;
        connection.afterReset = connections.reset.erase(endpoint) > 0;
        connections.endpoints[transfer->newestSocket] = endpoint;
        // The kernel's own view of the handshake: a hold of this thread before libcurl saw the
        // connection made counts for nothing in it.
        const tcp_info info = tcpInfo(transfer->newestSocket);
        connection.resent = info.tcpi_total_retrans > 0;
        connection.handshakeMs = static_cast<long>(info.tcpi_rtt / 1000);
    }
    if (transfer->request.mayCarry && !transfer->request.mayCarry(connection)) {
        transfer->withheld = true;
        return CURL_PREREQFUNC_ABORT;
    }
    transfer->reply.sent = true;
    return CURL_PREREQFUNC_OK;
}

int socketCallback(CURL*, curl_socket_t socket, int what, void* context, void*) {
    auto* driver = static_cast<HttpDriver*>(context);
    int interest = HttpDriver::kNone;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) interest |= HttpDriver::kRead;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) interest |= HttpDriver::kWrite;
    driver->watchSocket(socket, interest);
    return 0;
}

int timerCallback(CURLM*, long milliseconds, void* context) {
    static_cast<HttpDriver*>(context)->setTimer(milliseconds);
    return 0;
}

HttpReply::Outcome outcomeOf(CURLcode code, bool tooLarge, bool withheld) {
    if (withheld) return HttpReply::Outcome::kWithheld;
    switch (code) {
        case CURLE_OK:
            return HttpReply::Outcome::kDone;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return HttpReply::Outcome::kCouldNotConnect;
        case CURLE_SSL_CONNECT_ERROR:
            return HttpReply::Outcome::kTlsHandshake;
        case CURLE_PEER_FAILED_VERIFICATION:
            return HttpReply::Outcome::kPeerCertificate;
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return HttpReply::Outcome::kPinMismatch;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpReply::Outcome::kTimedOut;
        case CURLE_WRITE_ERROR:
            return tooLarge ? HttpReply::Outcome::kTooLarge : HttpReply::Outcome::kFailed;
        default:
            return HttpReply::Outcome::kFailed;
    }
}

}  // namespace

std::string httpFailureText(const HttpReply& reply) {
    switch (reply.outcome) {
        case HttpReply::Outcome::kDone:
            return {};
        case HttpReply::Outcome::kTimedOut:
            return "timed out";
        case HttpReply::Outcome::kTooLarge:
            return "the reply passed its size ceiling";
        case HttpReply::Outcome::kWithheld:
            return "held back: its connection may not be the host's";
        default:
            return reply.error.empty() ? std::string("transfer failed") : reply.error;
    }
}

HttpClient::HttpClient(HttpDriver* driver)
    : driver_(driver), connections_(std::make_unique<Connections>()), multi_(nullptr) {}

// libcurl, and OpenSSL with it, starts with the first transfer rather than with the client:
// starting them costs milliseconds, and most runs of the program make no transfer.
bool HttpClient::startLibcurl() {
    if (multi_ != nullptr) return true;
    multi_ = curl_multi_init();
    if (multi_ != nullptr && keptConnections_ > 0)
        curl_multi_setopt(multiOf(multi_), CURLMOPT_MAXCONNECTS, keptConnections_);
    if (multi_ != nullptr && driver_ != nullptr) {
        curl_multi_setopt(multiOf(multi_), CURLMOPT_SOCKETFUNCTION, socketCallback);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_SOCKETDATA, driver_);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_TIMERFUNCTION, timerCallback);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_TIMERDATA, driver_);
    }
    return multi_ != nullptr;
}

HttpClient::~HttpClient() {
    while (!transfers_.empty())
        cancel(transfers_.begin()->first);
    if (multi_ != nullptr) curl_multi_cleanup(multiOf(multi_));
    if (driver_ != nullptr) driver_->setTimer(-1);
}

HttpClient::Id HttpClient::start(HttpRequest request, Done done) {
    if (!startLibcurl()) return 0;
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    transfer->connections = connections_.get();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return 0;
    transfer->easy = easy;
    const HttpRequest& r = transfer->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer ended while its host name is being looked up (cancelled, timed out, its client
    // gone) leaves the lookup's thread to finish alone instead of waiting for it: a DNS server
    // that never answers would otherwise hold the caller for the resolver's whole time-out.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, connectedCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, socketMadeCallback);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, socketClosedCallback);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, connections_.get());
    // An empty proxy name overrides every proxy variable of the environment.
    if (r.proxy == HttpRequest::Proxy::kDirect) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (r.post) {
        // Sent from the transfer's own copy, which is wiped afterwards.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
    }
    if (!r.method.empty()) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    if (!r.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, r.userAgent.c_str());
    // Without any time-out the caller alone ends the transfer; libcurl, told nothing, would still
    // end the connection (TLS handshake included) after 300 s on its clock, however long the
    // caller was held meanwhile: the longest bound it takes stands in for none.
    const long connectMs = r.connectTimeoutMs > 0 ? r.connectTimeoutMs
                           : r.timeoutMs == 0     ? kLongestConnectMs
                                                  : 0;
    if (connectMs > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    for (const std::string& line : r.headers)
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    if (transfer->headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    if (!r.pinnedPublicKey.empty()) {
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, r.pinnedPublicKey.c_str());
    }
    if (r.verifyCertificate) {
        // The hook decides chain and host; libcurl's own trust store is not loaded.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, transfer.get());
    }
    if (r.verifyCertificate || !r.pinnedPublicKey.empty()) {
        // A connection or session checked under other rules must not stand in for this one.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    if (curl_multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return 0;
    }
    const Id id = nextId_++;
    transfer->id = id;
    transfers_.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::cancel(Id id) {
    const auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    curl_multi_remove_handle(multiOf(multi_), found->second->easy);
    curl_easy_cleanup(found->second->easy);
    transfers_.erase(found);
}

void HttpClient::keepConnections(long most) {
    keptConnections_ = most;
    if (multi_ != nullptr) curl_multi_setopt(multiOf(multi_), CURLMOPT_MAXCONNECTS, most);
}

bool HttpClient::connected(Id id) const {
    const auto found = transfers_.find(id);
    return found != transfers_.end() && found->second->connected;
}

void HttpClient::onSocketReady(int socket, int ready) {
    int mask = 0;
    if (ready & HttpDriver::kReadable) mask |= CURL_CSELECT_IN;
    if (ready & HttpDriver::kWritable) mask |= CURL_CSELECT_OUT;
    if (ready & HttpDriver::kFailed) mask |= CURL_CSELECT_ERR;
    int running = 0;
    curl_multi_socket_action(multiOf(multi_), socket, mask, &running);
    finishDone();
}

void HttpClient::onTimeout() {
    int running = 0;
    curl_multi_socket_action(multiOf(multi_), CURL_SOCKET_TIMEOUT, 0, &running);
    finishDone();
}

void HttpClient::poll(int milliseconds) {
    if (multi_ == nullptr || transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    finishDone();
    if (transfers_.empty()) return;
    curl_multi_poll(multiOf(multi_), nullptr, 0, milliseconds, nullptr);
    curl_multi_perform(multiOf(multi_), &running);
    finishDone();
}

void HttpClient::finishDone() {
    // Completions run after libcurl has returned, so they may start or cancel transfers.
    std::vector<std::unique_ptr<Transfer>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->second->easy != message->easy_handle) continue;
            Transfer& t = *it->second;
            const CURLcode code = message->data.result;
            t.reply.curlCode = code;
            t.reply.outcome = outcomeOf(code, t.tooLarge, t.withheld);
            if (code != CURLE_OK) {
                t.reply.error = t.error[0] != '\0' ? t.error : curl_easy_strerror(code);
            }
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.reply.status);
            curl_multi_remove_handle(multiOf(multi_), t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
            finished.push_back(std::move(it->second));
            transfers_.erase(it);
            break;
        }
    }
    for (const auto& t : finished) {
        if (t->done) t->done(t->reply);
    }
}
