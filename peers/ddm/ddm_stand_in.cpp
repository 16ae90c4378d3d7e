/*
 * Runs two TLS servers on loopback, each on its own thread: an HTTPS one that checks a login and
 * hands out a token and the channel's port, and a channel one that exchanges frames with one
 * client at a time. Frames received are recorded, then answered on the channel thread. Calls from
 * other threads do not touch the connection; they append to outbox_ under mutex_ and wake the
 * channel thread through a pipe. changed_ wakes the waitFor methods, and closing the stop pipe
 * ends both threads.
 */
#include "peers/ddm/ddm_stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <jansson.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "dante/domain/ddm_frame.h"
#include "peers/ddm/packed_domain_list.h"

namespace {

constexpr size_t kMaxRequestBytes = 64 * 1024;

// Binds to port 0, so the system picks a free port, which getsockname() then reports. On failure
// it returns -1 and leaves *port as it was.
int listenOnLoopback(uint16_t* port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return s;
}

// A client that goes away mid-reply must not end the test process: writes of this thread
// then fail with EPIPE instead of raising SIGPIPE.
void blockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Waits until the socket is readable; false when the stop pipe closed first.
bool waitReadable(int socket, int stop, int wake = -1) {
    // Without a wake descriptor poll() is given two entries, so the -1 in the third is not looked
    // at.
    pollfd fds[3] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, wake >= 0 ? 3 : 2, -1) < 0) return errno == EINTR;
    // Nothing is written to the stop pipe; closing its write end raises POLLHUP, which poll()
    // reports even though POLLIN alone was asked for.
    return fds[1].revents == 0;
}

// An accepted connection with its TLS session; reads and writes time out after 5 s.
SSL* acceptTls(SSL_CTX* context, int listener, int* fd) {
    *fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (*fd < 0) return nullptr;
    // Set before SSL_accept(), so a client that connects and stays silent cannot hold up the
    // handshake for good.
    const timeval limit{5, 0};
    ::setsockopt(*fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(*fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, *fd);
    if (SSL_accept(ssl) != 1) {
        // OpenSSL keeps errors in a queue per thread; a leftover entry could make SSL_get_error()
        // misjudge a later connection on this thread.
        ERR_clear_error();
        SSL_free(ssl);
        ::close(*fd);
        return nullptr;
    }
    return ssl;
}

// SSL_set_fd() does not hand over ownership of the descriptor, so it is closed separately, after
// SSL_shutdown() has used it.
void closeTls(SSL* ssl, int fd) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
}

// Finds a field of a form-encoded body and decodes it: for "username=a%40b&password=x+y" the name
// "username" gives "a@b" and "password" gives "x y". A missing field and an empty one both give an
// empty string.
std::string formValue(const std::string& body, const std::string& name) {
    size_t at = 0;
    while (at <= body.size()) {
        // For the last pair find() returns npos, which min() turns into the body's size; at then
        // becomes size + 1 and the loop ends.
        const size_t end = std::min(body.find('&', at), body.size());
        const std::string pair = body.substr(at, end - at);
        // The '=' is part of the comparison, so "user" does not match "username=...".
        if (pair.compare(0, name.size() + 1, name + "=") == 0) {
            std::string value;
            for (size_t i = name.size() + 1; i < pair.size(); ++i) {
                // Needs two characters after the '%'; a cut-off escape at the end is copied as it
                // stands.
                if (pair[i] == '%' && i + 2 < pair.size()) {
                    const char digits[3] = {pair[i + 1], pair[i + 2], '\0'};
                    value += static_cast<char>(std::strtol(digits, nullptr, 16));
                    i += 2;
                } else {
                    value += pair[i] == '+' ? ' ' : pair[i];
                }
            }
            return value;
        }
        at = end + 1;
    }
    return {};
}

// The same two domains as jsonDomainList(), with equal ids, names and access values; change both
// together.
std::vector<uint8_t> packedDomainList() {
    PackedDomainItem studio;
    std::memset(studio.uuid, 0x11, sizeof studio.uuid);
    studio.id16 = 1;
    studio.name = "Studio";
    studio.access = 3;
    PackedDomainItem foyer;
    std::memset(foyer.uuid, 0x22, sizeof foyer.uuid);
    foyer.id16 = 2;
    foyer.name = "Foyer";
    foyer.access = 2;
    return writePackedDomainList({studio, foyer});
}

// The default marks a frame as coming from the server; sendFrame() can pass another sync value.
std::vector<uint8_t> frame(uint32_t type, const std::vector<uint8_t>& payload,
                           uint32_t sync = DDM_SYNC_SERVER) {
    std::vector<uint8_t> out;
    ddm_frame_encode(sync, type, payload.data(), payload.size(), &out);
    return out;
}

// A JSON payload ends with a zero byte, which onFrame() likewise leaves out when it parses one
// from the client.
std::vector<uint8_t> jsonPayload(const std::string& text) {
    std::vector<uint8_t> payload(text.begin(), text.end());
    payload.push_back(0);
    return payload;
}

}  // namespace

// Foyer carries no policyFlags, while Studio has them, so a client meets both shapes in one list.
std::string DdmStandIn::jsonDomainList() {
    return R"({"type":"domain_list","domainItems":[)"
           R"({"id16":1,"uuid":"11111111111111111111111111111111","name":"Studio",)"
           R"("ptpV1SubdomainName":"_DFLT","accessPolicy":3,"policyFlags":1,)"
           R"("capabilityMask":{"capCount":4,"caps":"00000000","validCaps":"00000000"}},)"
           R"({"id16":2,"uuid":"22222222222222222222222222222222","name":"Foyer",)"
           R"("ptpV1SubdomainName":"_DFLT","accessPolicy":2,)"
           R"("capabilityMask":{"capCount":4,"caps":"00000000","validCaps":"00000000"}}]})";
}

// Studio alone, with the policy flags chosen by the caller.
std::string DdmStandIn::studioDomainList(int policyFlags) {
    return R"({"type":"domain_list","domainItems":[)"
           R"({"id16":1,"uuid":"11111111111111111111111111111111","name":"Studio",)"
           R"("ptpV1SubdomainName":"_DFLT","accessPolicy":3,"policyFlags":)" +
           std::to_string(policyFlags) +
           R"(,"capabilityMask":{"capCount":4,"caps":"00000000","validCaps":"00000000"}}]})";
}

DdmStandIn::DdmStandIn(const std::string& certificateFile, const std::string& keyFile) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // Stored before the checks, so the destructor frees the context even when construction stops
    // early.
    context_ = context;
    // The wake pipe is non-blocking on both ends: the channel thread can drain it until it is
    // empty, and queue() does not hang when it is full.
    if (context == nullptr ||
        SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0 || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    httpsSocket_ = listenOnLoopback(&httpsPort_);
    channelSocket_ = listenOnLoopback(&channelPort_);
    if (httpsSocket_ < 0 || channelSocket_ < 0) {
        // If either listener fails, both ports read 0 and no thread is started.
        httpsPort_ = channelPort_ = 0;
        return;
    }
    // Started last, because the threads use the context, pipes and sockets at once. The signal
    // mask belongs to a thread, so each one blocks SIGPIPE for itself.
    httpsThread_ = std::thread([this] {
        blockSigpipe();
        serveHttps();
    });
    channelThread_ = std::thread([this] {
        blockSigpipe();
        serveChannel();
    });
}

DdmStandIn::~DdmStandIn() {
    // Closing the write end is the stop signal, seen by both threads as well as by a delayed
    // reply.
    if (stopPipe_[1] >= 0) ::close(stopPipe_[1]);
    dropConnection();
    // The joins must come before the descriptors are closed; otherwise a thread could poll a
    // closed number or one reused elsewhere.
    if (httpsThread_.joinable()) httpsThread_.join();
    if (channelThread_.joinable()) channelThread_.join();
    for (int fd : {httpsSocket_, channelSocket_, stopPipe_[0], wakePipe_[0], wakePipe_[1]}) {
        if (fd >= 0) ::close(fd);
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

void DdmStandIn::setAccount(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    user_ = user;
    password_ = password;
}

// A reply set here takes precedence over the built-in answer for that path, the login paths
// included. The path must match the request's exactly.
void DdmStandIn::setReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

std::string DdmStandIn::lastRequestBody(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = requestBodies_.find(path);
    return found != requestBodies_.end() ? found->second : std::string();
}

// Serves one connection at a time, so a delayed reply also holds back the next client.
void DdmStandIn::serveHttps() {
    auto* context = static_cast<SSL_CTX*>(context_);
    while (waitReadable(httpsSocket_, stopPipe_[0])) {
        int fd = -1;
        SSL* ssl = acceptTls(context, httpsSocket_, &fd);
        if (ssl == nullptr) continue;
        handleHttps(ssl);
        closeTls(ssl, fd);
    }
}

void DdmStandIn::handleHttps(void* handle) {
    auto* ssl = static_cast<SSL*>(handle);
    std::string request;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    // Reads until the headers and the announced body are there: with the blank line at 100 and a
    // Content-Length of 20, that takes 100 + 4 + 20 = 124 bytes. Without a Content-Length the body
    // counts as empty.
    while (request.size() < kMaxRequestBytes) {
        if (headerEnd == std::string::npos) {
            headerEnd = request.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const size_t at = request.find("Content-Length:");
                if (at != std::string::npos && at < headerEnd) {
                    // 15 is the length of "Content-Length:"; strtoul() skips the space after it.
                    bodyLength = std::strtoul(request.c_str() + at + 15, nullptr, 10);
                }
            }
        }
        if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + bodyLength) break;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    if (headerEnd == std::string::npos) return;
    const size_t space = request.find(' ');
    // The text between the first two spaces: in "POST /dapi/v2/login HTTP/1.1" they are at 4 and
    // 19, which gives 19 - 4 - 1 = 14 characters.
    const std::string path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
    const std::string body = request.substr(headerEnd + 4, bodyLength);
    ++requests_;

    Reply reply;
    {
        // The reply is put together under the lock but delayed and written after it, so a slow
        // client does not block setReply() or setAccount().
        std::lock_guard lock(mutex_);
        // Kept for unknown paths too; a later request to the same path replaces it.
        requestBodies_[path] = body;
        const auto replaced = replies_.find(path);
        const bool good =
            formValue(body, "username") == user_ && formValue(body, "password") == password_;
        if (replaced != replies_.end()) {
            reply = replaced->second;
        } else if (path == "/dapi") {
            reply.body = R"(["v2","v1"])";
        } else if (path == "/dapi/v2/login") {
            reply = good ? Reply{200,
                                 R"({"authToken":")" + token_ + R"(","servicePort":)" +
                                     std::to_string(channelPort_) +
                                     R"(,"serviceProtocolVersions":[2]})",
                                 0}
                         : Reply{401, R"({"error":"unauthorized"})", 0};
        } else if (path == "/api/login") {
            // A failed login here is told in the body, with the status left at Reply's default,
            // whereas /dapi/v2/login answers 401.
            reply.body = good ? R"({"authToken":")" + token_ + R"(","service":"localhost:)" +
                                    std::to_string(channelPort_) + "\"}"
                              : R"({"error":"401"})";
        } else {
            reply = {404, "{}", 0};
        }
    }
    // Waits on the stop pipe instead of sleeping, so the destructor need not sit out the delay.
    if (reply.delayMs > 0) {
        pollfd stop{stopPipe_[0], POLLIN, 0};
        ::poll(&stop, 1, reply.delayMs);
    }
    const std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                             " X\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    write(ssl, std::vector<uint8_t>(head.begin(), head.end()));
    write(ssl, std::vector<uint8_t>(reply.body.begin(), reply.body.end()));
}

// Loops because one call may take part of the data, and caps a piece at 1 MiB so its length fits
// an int. Empty input returns true without calling SSL_write(), which handleChannel() relies on
// when it was woken with nothing queued.
bool DdmStandIn::write(void* handle, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const int n = SSL_write(static_cast<SSL*>(handle), bytes.data() + done,
                                static_cast<int>(std::min<size_t>(bytes.size() - done, 1 << 20)));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void DdmStandIn::serveChannel() {
    auto* context = static_cast<SSL_CTX*>(context_);
    while (waitReadable(channelSocket_, stopPipe_[0])) {
        int fd = -1;
        SSL* ssl = acceptTls(context, channelSocket_, &fd);
        if (ssl == nullptr) continue;
        {
            std::lock_guard lock(mutex_);
            ++accepted_;
            // A new connection starts clean: a drop request or bytes queued before this point are
            // discarded. Wait for the connection before sending to it.
            dropChannel_ = false;
            outbox_.clear();
        }
        changed_.notify_all();
        handleChannel(ssl);
        closeTls(ssl, fd);
    }
}

void DdmStandIn::handleChannel(void* handle) {
    auto* ssl = static_cast<SSL*>(handle);
    const int fd = SSL_get_fd(ssl);
    // Lives outside the read loop, as a frame may be spread over several reads.
    ddm_frame_reader reader;
    ddm_frame_reader_init(&reader, DDM_SYNC_CLIENT, DDM_FRAME_DEFAULT_CEILING);
    struct Context {
        DdmStandIn* self;
        SSL* ssl;
    } context{this, ssl};
    uint8_t buffer[16384];
    for (;;) {
        // Bytes that OpenSSL has already decrypted no longer make the socket readable, so poll()
        // could wait forever while they sit here; they are read first.
        if (SSL_pending(ssl) == 0) {
            pollfd fds[3] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents != 0) return;
            if (fds[2].revents != 0) {
                // The pipe is emptied before outbox_ is taken. queue() appends first and wakes
                // second, so bytes added after the swap leave a new wake byte; in the reverse
                // order that byte could be swallowed and the data left waiting.
                while (::read(wakePipe_[0], buffer, sizeof buffer) > 0) {
                }
                std::vector<uint8_t> out;
                bool drop = false;
                {
                    std::lock_guard lock(mutex_);
                    out.swap(outbox_);
                    drop = dropChannel_;
                }
                // A drop wins over queued bytes, which are then not sent. Otherwise the outbox
                // goes out before a flood.
                if (drop || !write(ssl, out) || !writeFlood(ssl)) return;
            }
            // Woken by the pipe alone: reading now would block until the client sends something.
            if (fds[0].revents == 0) continue;
        }
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            // A read that timed out or got part of a TLS record ends up here; the connection stays
            // open.
            if (SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) continue;
            return;
        }
        // Captures nothing and gets its object through the void pointer, as a C callback does. One
        // feed may call it for several frames.
        const auto deliver = [](uint32_t type, const uint8_t* payload, size_t length, void* c) {
            auto* ctx = static_cast<Context*>(c);
            ctx->self->onFrame(ctx->ssl, type, std::vector<uint8_t>(payload, payload + length));
        };
        if (ddm_frame_reader_feed(&reader, buffer, static_cast<size_t>(n), deliver, &context) !=
            AUD_SUCCESS) {
            return;
        }
    }
}

// Runs on the channel thread, so it may write to the connection directly. The frame is recorded
// before it is answered: a waiter can see it before the reply has gone out.
void DdmStandIn::onFrame(void* ssl, uint32_t type, const std::vector<uint8_t>& payload) {
    {
        std::lock_guard lock(mutex_);
        frames_.push_back({type, payload});
    }
    changed_.notify_all();
    // With a list form other than the two tested here, no list is sent.
    const auto sendList = [&] {
        if (listForm_ == ListForm::kJson) {
            std::string list;
            {
                std::lock_guard lock(mutex_);
                list = jsonList_;
            }
            write(ssl, frame(DDM_FRAME_JSON, jsonPayload(list)));
        } else if (listForm_ == ListForm::kPacked) {
            write(ssl, frame(DDM_FRAME_DOMAIN_LIST, packedDomainList()));
        }
    };
    if (type == DDM_FRAME_TOKEN) {
        // A wrong token gets no answer on this path, while a failed handshake below gets an error
        // message.
        if (std::string(payload.begin(), payload.end()) == token_) sendList();
        return;
    }
    if (type == DDM_FRAME_DDP) {
        for (const auto& packet : lookups_.receive(payload.data(), payload.size())) {
            write(ssl, frame(DDM_FRAME_DDP, packet));
        }
        return;
    }
    if (type != DDM_FRAME_JSON) return;
    json_error_t error;
    // The last byte is the terminating zero and not JSON: "{}" arrives as 3 bytes and 2 are
    // parsed. If parsing fails root is null, which the Jansson calls below accept, so the frame is
    // ignored.
    json_t* root = json_loadb(reinterpret_cast<const char*>(payload.data()),
                              payload.empty() ? 0 : payload.size() - 1, 0, &error);
    const char* kind = json_string_value(json_object_get(root, "type"));
    if (kind != nullptr && std::strcmp(kind, "hello") == 0) {
        write(ssl, frame(DDM_FRAME_JSON, jsonPayload(R"({"type":"hello_response"})")));
    } else if (kind != nullptr && std::strcmp(kind, "handshake") == 0) {
        const char* token = json_string_value(json_object_get(root, "token"));
        if (token != nullptr && token == token_) {
            write(ssl, frame(DDM_FRAME_JSON,
                             jsonPayload(R"({"type":"handshake_response","result":"ok"})")));
            // The list follows the handshake response, never precedes it.
            sendList();
        } else {
            write(ssl, frame(DDM_FRAME_JSON,
                             jsonPayload(R"({"type":"handshake_response","result":"error",)"
                                         R"("error":{"code":"not-authorized"}})")));
        }
    }
    // kind and token point into root, so it is released after their last use.
    json_decref(root);
}

void DdmStandIn::flood(uint32_t type, size_t size, size_t count) {
    {
        std::lock_guard lock(mutex_);
        flood_ = {type, size, count};
        // Cleared together with the new request, so waitForFloodEnd() cannot take the previous
        // flood's result for this one.
        floodEnd_ = {};
    }
    // Adds no bytes; it just wakes the channel thread, which then calls writeFlood().
    queue({});
}

bool DdmStandIn::writeFlood(void* ssl) {
    Flood flood;
    {
        std::lock_guard lock(mutex_);
        // Takes the request and leaves an empty one, so a later wake does not repeat the flood.
        std::swap(flood, flood_);
    }
    if (flood.count == 0) return true;
    // Frames go out in batches of about 1 MiB, each batch one buffer made once.
    std::vector<uint8_t> one = frame(flood.type, std::vector<uint8_t>(flood.size, 0x5A));
    // Frames of 4096 bytes go 256 to a batch; one larger than 1 MiB would give 0, hence the
    // minimum of 1.
    const size_t perBatch = std::max<size_t>(1, (size_t{1} << 20) / one.size());
    std::vector<uint8_t> batch;
    for (size_t i = 0; i < std::min(perBatch, flood.count); ++i)
        batch.insert(batch.end(), one.begin(), one.end());
    size_t written = 0;
    bool ok = true;
    while (ok && written < flood.count) {
        // The last batch may be shorter: 600 frames at 256 per batch go out as 256, 256 and 88.
        const size_t frames = std::min(perBatch, flood.count - written);
        ok = write(ssl, std::vector<uint8_t>(batch.begin(), batch.begin() + frames * one.size()));
        // Counts whole batches; frames of a batch that failed part-way are not included.
        if (ok) written += frames;
    }
    {
        std::lock_guard lock(mutex_);
        floodEnd_ = {true, written, !ok};
    }
    changed_.notify_all();
    return ok;
}

// On a timeout the result comes back with ended still false, so check that first.
DdmStandIn::FloodEnd DdmStandIn::waitForFloodEnd(int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return floodEnd_.ended; });
    return floodEnd_;
}

void DdmStandIn::queue(const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard lock(mutex_);
        outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
    }
    const char wake = 1;
    // The result can be ignored when the pipe is full, since unread bytes already there will wake
    // the thread.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe_[1], &wake, 1);
}

// True means queued, not delivered.
bool DdmStandIn::sendFrame(uint32_t type, const std::vector<uint8_t>& payload, uint32_t sync) {
    queue(frame(type, payload, sync));
    return true;
}

void DdmStandIn::setJsonDomainList(const std::string& message) {
    std::lock_guard lock(mutex_);
    jsonList_ = message;
}

void DdmStandIn::send(const DdmLookups::Packets& packets) {
    for (const auto& packet : packets)
        queue(frame(DDM_FRAME_DDP, packet));
}

bool DdmStandIn::sendRaw(const std::vector<uint8_t>& bytes) {
    queue(bytes);
    return true;
}

void DdmStandIn::dropConnection() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set before the wake, so the channel thread finds it when it looks.
        dropChannel_ = true;
    }
    queue({});
}

// frames_ is not reset for a new connection, so n counts from the start of the object. After a
// timeout the list may hold fewer than n frames, and it can also hold more.
std::vector<DdmStandIn::Frame> DdmStandIn::waitForFrames(size_t n, int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return frames_.size() >= n; });
    return frames_;
}

// n is a running total of completed TLS handshakes on the channel: waiting for 2 waits for the
// first reconnect.
bool DdmStandIn::waitForConnection(size_t n, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return accepted_ >= n; });
}
