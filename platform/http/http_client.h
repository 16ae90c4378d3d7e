// The program's one HTTP client: transfers over libcurl's multi interface, driven either by
// an event loop the caller owns (HttpDriver: socket readiness and one timer) or by the
// caller waiting in poll(). Each request has its time-out, a ceiling on its reply, an
// optional certificate hook that decides the server's chain, an optional pinned public key,
// and can be cancelled. A client keeps no state outside itself; use it on one thread.
#pragma once

#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The event loop a client runs on.
class HttpDriver {
public:
    enum Interest { kNone = 0, kRead = 1, kWrite = 2 };
    enum Ready { kReadable = 1, kWritable = 2, kFailed = 4 };

    virtual ~HttpDriver() = default;
    // Watch the socket for the interest (a mix of kRead and kWrite; kNone: stop watching it)
    // and call HttpClient::onSocketReady when it is ready.
    virtual void watchSocket(int socket, int interest) = 0;
    // Arm the client's one timer to call HttpClient::onTimeout after the milliseconds
    // (0: at the next step); a negative value disarms it.
    virtual void setTimer(long milliseconds) = 0;
};

// How the connection that is to carry a request was made, told right before the request goes out
// on it (HttpRequest::mayCarry).
struct HttpConnection {
    std::string peerIp;
    long peerPort = 0;
    // Kept open from an earlier transfer (the rest is of a new connection).
    bool reused = false;
    // The request goes out again: the connection that carried it ended under it, and libcurl
    // made another.
    bool again = false;
    // The endpoint's connection before this one was reset by its peer, not closed: a host that
    // knows nothing of it answered there.
    bool afterReset = false;
    // Its connection request was sent again before it was answered (the kernel's resends).
    bool resent = false;
    // How long its connection request waited for its answer, as the kernel measured it (the
    // first round trip: the request's to the answer's).
    long handshakeMs = 0;
};

struct HttpRequest {
    std::string url;    // http:// or https:// only
    bool post = false;  // POST the body (a copy is sent), else GET
    std::string body;   // form-encoded; wiped after the transfer
    // Sent in place of the method GET or POST (empty: GET, POST when `post` is set); with
    // `post` set the body goes with it, so "GET" sends a GET that carries a body.
    std::string method;
    std::vector<std::string> headers;  // extra header lines, "Name: value"
    std::string userAgent;             // empty: no User-Agent header
    // The whole transfer, connection included; 0: none (the caller ends it, on its own clock;
    // without connectTimeoutMs libcurl's own bound on the connection is put beyond reach too).
    long timeoutMs = 10000;
    long connectTimeoutMs = 0;  // the connection alone; 0: only timeoutMs
    size_t maxReplyBytes = 1u << 20;
    // "sha256//..." of the public key the server must present; empty: none.
    std::string pinnedPublicKey;
    // Decides the server's chain: called for each certificate OpenSSL checks; returns 0 to
    // accept, else an OpenSSL verification code. When set, libcurl checks neither the
    // chain nor the host name itself: the hook does. Connections and sessions of such a
    // request are never shared with another request.
    std::function<int(X509_STORE_CTX*)> verifyCertificate;
    // Whether the environment's proxy settings (http_proxy, https_proxy, all_proxy and their
    // exceptions in no_proxy) apply; kDirect goes straight to the server whatever they say.
    enum class Proxy { kFromEnvironment, kDirect };
    Proxy proxy = Proxy::kFromEnvironment;
    // Asked right before the request goes out on a connection: false holds it back (nothing of
    // it is sent there, the connection is closed) and the transfer ends kWithheld. None: any
    // connection carries it.
    std::function<bool(const HttpConnection&)> mayCarry;
};

struct HttpReply {
    enum class Outcome {
        kDone,  // a reply came (any HTTP status)
        kCouldNotConnect,
        kTlsHandshake,     // the TLS handshake failed
        kPeerCertificate,  // the server's certificate was refused
        kPinMismatch,
        kTimedOut,
        kTooLarge,  // the reply passed maxReplyBytes
        kWithheld,  // mayCarry held the request back: nothing of it was sent
        kFailed,    // any other transfer failure
    };
    Outcome outcome = Outcome::kFailed;
    // Whether the request went out on a connection (a failure after that may have reached the
    // server).
    bool sent = false;
    int curlCode = 0;
    long status = 0;
    std::string body;   // wiped once the completion has run
    std::string error;  // libcurl's text for a failure
};

// Why a transfer failed, for a trace line: the reason the client knows ("timed out", "the reply
// passed its size ceiling") or libcurl's text; empty for kDone.
std::string httpFailureText(const HttpReply& reply);

class HttpClient {
public:
    using Id = uint64_t;
    using Done = std::function<void(const HttpReply&)>;

    // With a driver the client registers its sockets and timer there; without, the caller
    // drives it with poll().
    explicit HttpClient(HttpDriver* driver = nullptr);
    ~HttpClient();  // cancels every transfer; no completion is called
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer; done runs once on the driving thread when it ends (never from
    // within start). 0 when the transfer cannot be started.
    Id start(HttpRequest request, Done done);
    // Ends a transfer without calling its completion; an unknown id is ignored.
    void cancel(Id id);
    bool busy() const { return !transfers_.empty(); }
    // Whether the transfer's connection is made (a new one, or one kept alive), so that its
    // request goes or went out; false for an unknown id.
    bool connected(Id id) const;
    // Keeps at most `most` connections open for later transfers, closing the one used longest
    // ago beyond them (libcurl's connection cache; without this, four for each transfer under
    // way). libcurl judges that age in whole milliseconds: of connections last used in the same
    // millisecond it closes whichever it finds first. It also closes a kept connection the server
    // has closed, or one idle for longer than 118 s, when a later transfer begins.
    void keepConnections(long most);

    // From the driver.
    void onSocketReady(int socket, int ready);
    void onTimeout();

    // Without a driver: waits at most the milliseconds for activity and runs what is due.
    void poll(int milliseconds);

    struct Transfer;
    // The connections the client has made, by socket, and the endpoints whose connection its peer
    // reset (HttpConnection::afterReset).
    struct Connections {
        std::map<int, std::string> endpoints;
        std::set<std::string> reset;
    };

private:
    bool startLibcurl();
    void finishDone();

    HttpDriver* driver_;
    // Outlives the multi handle, whose connections tell it when they close.
    std::unique_ptr<Connections> connections_;
    void* multi_;               // made by the first start
    long keptConnections_ = 0;  // 0: libcurl's own
    Id nextId_ = 1;
    std::map<Id, std::unique_ptr<Transfer>> transfers_;
};
