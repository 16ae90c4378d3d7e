#include "dante/domain/tls_tcp_client.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <array>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dante/domain/dante_event_queue.h"
#include "dante/domain/ddm_frame.h"
#include "dante/domain/run_time_deadline.h"
#include "dante/runtime/aud_system_error.h"
#include "platform/tls/tls_verify.h"

namespace {

// The client's own states.
enum : uint32_t { kNew = 0, kReady = 1, kConnecting = 2, kConnected = 3 };

// Received frames wait in the event queue until the event loop runs them. A peer must not be
// able to grow the program while the loop is busy: past either bound the channel is closed.
// The bytes allow four frames of the largest size, the frames a burst of small updates far
// beyond what a Domain Manager sends.
constexpr size_t kMaxWaitingFrames = 65536;
constexpr size_t kMaxWaitingBytes = size_t{4} * DDM_FRAME_DEFAULT_CEILING;
// A frame whose first bytes have arrived must be complete this long after the event loop
// learned of it; a peer that sends a header and falls silent does not hold the channel.
constexpr uint32_t kDefaultFrameTimeoutMs = 30000;

using Stream = asio::ssl::stream<asio::ip::tcp::socket>;
using Verifier = std::function<int(X509_STORE_CTX*)>;
using Endpoints = std::vector<asio::ip::tcp::endpoint>;

// A lookup of the system resolver that the client can walk away from. getaddrinfo cannot be
// cancelled, and a DNS server that never answers holds it for the resolver's whole time-out
// (tens of seconds with retries and search domains), which a close, a delete or the program's
// exit must not wait for. So each lookup runs on a detached thread that holds its own share of
// this record, and the client walks away by emptying `deliver` under the record's lock: after
// that the thread touches nothing of the client, and it ends on its own once the resolver gives
// up. At most kMaxLookups run at once in the process, so connects to a silent name cannot pile
// up threads.
struct Lookup {
    std::mutex mutex;
    // The failure's text (empty on success) and the endpoints found.
    std::function<void(const std::string&, const Endpoints&)> deliver;
};

constexpr int kMaxLookups = 8;
std::atomic<int> g_lookups{0};

Endpoints resolveHost(const std::string& host, uint16_t port, std::string& failure) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* results = nullptr;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &results);
    Endpoints endpoints;
    if (error != 0) {
        failure = ::gai_strerror(error);
        return endpoints;
    }
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
        asio::ip::tcp::endpoint endpoint;
        if (entry->ai_addrlen > endpoint.capacity()) continue;
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.resize(entry->ai_addrlen);
        endpoints.push_back(endpoint);
    }
    ::freeaddrinfo(results);
    if (endpoints.empty()) failure = "no endpoint";
    return endpoints;
}

// False when no thread could take the lookup (too many under way).
bool startLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host, uint16_t port) {
    if (++g_lookups > kMaxLookups) {
        --g_lookups;
        return false;
    }
    try {
        std::thread([lookup, host, port] {
            std::string failure;
            const Endpoints endpoints = resolveHost(host, port, failure);
            {
                std::lock_guard lock(lookup->mutex);
                if (lookup->deliver) lookup->deliver(failure, endpoints);
            }
            --g_lookups;
        }).detach();
    } catch (const std::system_error&) {
        --g_lookups;
        return false;
    }
    return true;
}

// One client: its I/O context and thread, the TLS stream of the current connection, and
// the event queue through which everything reaches the event-loop thread. Completion
// handlers carry the generation of the connection they belong to, so a late completion of
// a closed connection does nothing.
class TlsTcpClient {
public:
    std::function<void(uint32_t)> onState;
    std::function<void(uint32_t, const uint8_t*, size_t)> onMessage;

    TlsTcpClient(aud_env* env, uint32_t receiveSync, uint32_t sendSync)
        : receiveSync_(receiveSync),
          sendSync_(sendSync),
          frameDeadline_(env != nullptr ? aud_env_get_event_loop(env) : nullptr,
                         [this] { frameTimedOut(); }) {}
    ~TlsTcpClient() {
        try {
            close();
        } catch (...) {
            // Joining the I/O thread is all that can fail, and nothing is left to do then.
        }
    }

    // The TLS context is made on the first connect: reading the certificate and making a
    // context cost milliseconds in a fresh process, and most runs never connect.
    void setCaCertificate(const std::string& pem) {
        if (!TlsVerify::hasPemCertificate(pem)) throw std::invalid_argument("no certificate");
        // One queue for the client's life: its wake socket is what the event loop watches.
        if (!queue_) queue_ = std::make_unique<Dante::EventQueue>();
        caPem_ = pem;
        context_.reset();
        if (state_ == kNew) state_ = kReady;
    }
    void setTrust(const TlsTrustSettings& settings) {
        stores_ = TlsVerify::sharedTrustStores(settings);
    }
    void setVerifier(Verifier verifier) { verifier_ = std::move(verifier); }
    void setFrameTimeout(uint32_t milliseconds) { frameTimeoutMs_ = milliseconds; }
    std::shared_ptr<const TlsVerify::TrustStores> stores() const { return stores_; }
    const std::string& host() const { return host_; }
    Dante::EventQueue* queue() const { return queue_.get(); }

    void connect(const std::string& host, uint16_t port) {
        if (state_ != kReady) return;
        std::printf("Connecting to TLS TCP endpoint: %s:%u\n", host.c_str(), port);
        state_ = kConnecting;
        if (!context_) context_ = makeContext(caPem_);
        if (!context_) {
            // The CA text holds no certificate that can be read: the attempt ends at once.
            std::printf("Failed to initialise tls_tcp_client: %s\n", "no usable CA certificate");
            if (onState) onState(kConnecting);
            close();
            return;
        }
        const uint64_t generation = ++generation_;
        stream_ = std::make_unique<Stream>(io_, *context_);
        // The callback, when set, decides every certificate; a refusal ends the handshake.
        if (verifier_) {
            stream_->set_verify_mode(asio::ssl::verify_peer |
                                     asio::ssl::verify_fail_if_no_peer_cert);
            stream_->set_verify_callback(
                [verifier = verifier_](bool, asio::ssl::verify_context& verify) {
                    X509_STORE_CTX* context = verify.native_handle();
                    const int code = verifier(context);
                    X509_STORE_CTX_set_error(context, code);
                    return code == X509_V_OK;
                });
        }
        SSL_set_tlsext_host_name(stream_->native_handle(), host.c_str());
        host_ = host;
        port_ = port;
        reader_.emplace();
        ddm_frame_reader_init(&*reader_, receiveSync_, DDM_FRAME_DEFAULT_CEILING);
        lookup_ = std::make_shared<Lookup>();
        lookup_->deliver = [this, generation](const std::string& failure,
                                              const Endpoints& endpoints) {
            post(generation, [this, failure, endpoints] { resolved(failure, endpoints); });
        };
        if (!startLookup(lookup_, host, port)) {
            post(generation, [this] { resolved("too many lookups under way", {}); });
        }
        work_.emplace(io_.get_executor());
        thread_ = std::thread([this] { io_.run(); });
        if (onState) onState(kConnecting);
    }

    void close() {
        walkAwayFromLookup();
        if (state_ != kConnecting && state_ != kConnected) return;
        // Stop the I/O thread first: then nothing else touches the stream.
        ++generation_;
        work_.reset();
        io_.stop();
        if (thread_.joinable()) thread_.join();
        std::error_code ignored;
        if (stream_) stream_->lowest_layer().close(ignored);
        // Let the cancelled operations finish here; their generation is stale.
        io_.restart();
        io_.poll();
        io_.restart();
        stream_.reset();
        writes_.clear();
        writing_ = false;
        started_ = false;
        reader_.reset();
        queue_->clear();
        waitingFrames_ = 0;
        waitingBytes_ = 0;
        framesRead_ = 0;
        partialPosted_ = kNoFrame;
        overflow_.clear();
        frameDeadline_.cancel();
        state_ = kReady;
        if (onState) onState(kReady);
    }

    aud_error send(uint32_t type, const uint8_t* data, size_t length) {
        if (length > DDM_FRAME_MAX_SEND_PAYLOAD) {
            std::fprintf(stderr, "Payload size plus header size is too large to be handled\n");
            return AUD_ERR_MSGSIZE;
        }
        if (state_ != kConnecting && state_ != kConnected) return AUD_SUCCESS;
        std::vector<uint8_t> frame;
        const aud_error result = ddm_frame_encode(sendSync_, type, data, length, &frame);
        if (result != AUD_SUCCESS) return result;
        const uint64_t generation = generation_;
        asio::post(io_, [this, generation, frame = std::move(frame)]() mutable {
            if (generation != generation_ || !started_) return;
            writes_.push_back(std::move(frame));
            if (!writing_) writeNext(generation);
        });
        return AUD_SUCCESS;
    }

    aud_error endpoint(bool remote, aud_sockaddr* address) const {
        if (state_ != kConnected || !stream_) return AUD_ERR_NOTCONN;
        std::error_code error;
        const asio::ip::tcp::endpoint end = remote ? stream_->lowest_layer().remote_endpoint(error)
                                                   : stream_->lowest_layer().local_endpoint(error);
        if (error || !end.address().is_v4()) return AUD_ERR_NOTCONN;
        return aud_sockaddr_from_addr(address, htonl(end.address().to_v4().to_uint()), end.port());
    }

private:
    // Any thread: the event runs on the event-loop thread unless its connection is gone.
    void post(uint64_t generation, std::function<void()> event) {
        queue_->post([this, generation, event = std::move(event)] {
            if (generation == generation_) event();
        });
    }

    // The lookup's thread goes on alone; nothing it finds reaches the client any more.
    void walkAwayFromLookup() {
        if (!lookup_) return;
        {
            std::lock_guard lock(lookup_->mutex);
            lookup_->deliver = nullptr;
        }
        lookup_.reset();
    }

    void resolved(const std::string& failure, const Endpoints& endpoints) {
        if (!failure.empty()) {
            std::printf("Resolve failed: %s\n", failure.c_str());
            close();
            return;
        }
        if (state_ != kConnecting) return;
        endpoints_ = endpoints;
        next_ = 0;
        std::printf("Trying first resolved endpoint: %s\n", describe(endpoints_[0]).c_str());
        connectNext();
    }

    void connectNext() {
        const uint64_t generation = generation_;
        const asio::ip::tcp::endpoint endpoint = endpoints_[next_++];
        asio::post(io_, [this, generation, endpoint] {
            if (generation != generation_) return;
            std::error_code ignored;
            stream_->lowest_layer().close(ignored);
            stream_->lowest_layer().async_connect(endpoint,
                                                  [this, generation](const std::error_code& e) {
                                                      post(generation, [this, e] { connected(e); });
                                                  });
        });
    }

    void connected(const std::error_code& error) {
        if (error) {
            std::fprintf(stderr, "Connect failed: %s\n", error.message().c_str());
            if (next_ < endpoints_.size()) {
                std::printf("Trying next resolved endpoint: %s\n",
                            describe(endpoints_[next_]).c_str());
                connectNext();
            } else {
                close();
            }
            return;
        }
        if (state_ != kConnecting) return;
        const uint64_t generation = generation_;
        asio::post(io_, [this, generation] {
            if (generation != generation_) return;
            stream_->async_handshake(asio::ssl::stream_base::client,
                                     [this, generation](const std::error_code& e) {
                                         if (generation != generation_) return;
                                         if (!e) start(generation);
                                         post(generation, [this, e] { handshaken(e); });
                                     });
        });
    }

    void handshaken(const std::error_code& error) {
        if (error) {
            std::printf("Handshake failed: %s\n", error.message().c_str());
            close();
            return;
        }
        state_ = kConnected;
        if (onState) onState(kConnected);
    }

    // I/O thread: the connection is up; read, and write what waits.
    void start(uint64_t generation) {
        started_ = true;
        readNext(generation);
        if (!writes_.empty() && !writing_) writeNext(generation);
    }

    void readNext(uint64_t generation) {
        stream_->async_read_some(
            asio::buffer(readBuffer_), [this, generation](const std::error_code& error, size_t n) {
                if (generation != generation_) return;
                if (error) {
                    fail(generation, "read failed: " + error.message());
                    return;
                }
                const aud_error fed =
                    ddm_frame_reader_feed(&*reader_, readBuffer_.data(), n, deliver, this);
                if (fed != AUD_SUCCESS) {
                    fail(generation, frameFault(fed));
                    return;
                }
                if (!overflow_.empty()) {
                    // Nothing more is read; closing the socket now also stops the peer.
                    std::error_code ignored;
                    stream_->lowest_layer().close(ignored);
                    fail(generation, overflow_);
                    return;
                }
                const bool midFrame = reader_->header_used != 0 || reader_->in_payload;
                if (midFrame && partialPosted_ != framesRead_) {
                    partialPosted_ = framesRead_;
                    post(generation, [this, frame = partialPosted_] { watchFrame(frame); });
                }
                readNext(generation);
            });
    }

    // I/O thread: one complete frame, handed to the event loop unless too much waits there.
    static void deliver(uint32_t type, const uint8_t* payload, size_t length, void* context) {
        auto* self = static_cast<TlsTcpClient*>(context);
        if (!self->overflow_.empty()) return;
        ++self->framesRead_;
        const size_t frames = ++self->waitingFrames_;
        const size_t bytes = self->waitingBytes_ += length;
        if (frames > kMaxWaitingFrames || bytes > kMaxWaitingBytes) {
            self->overflow_ = std::to_string(frames) + " frames of " + std::to_string(bytes) +
                              " bytes wait unread, more than the " +
                              std::to_string(kMaxWaitingFrames) + " frames or " +
                              std::to_string(kMaxWaitingBytes) + " bytes allowed";
            return;
        }
        std::vector<uint8_t> copy(payload, payload + length);
        self->post(self->generation_, [self, type, copy = std::move(copy)] {
            --self->waitingFrames_;
            self->waitingBytes_ -= copy.size();
            if (self->onMessage) self->onMessage(type, copy.data(), copy.size());
        });
    }

    std::string frameFault(aud_error fault) const {
        if (fault == AUD_ERR_INVALIDDATA) return "bad sync word";
        const std::string length = std::to_string(reader_->current.length);
        if (fault == AUD_ERR_MSGSIZE) {
            return "frame length " + length + " above the ceiling of " +
                   std::to_string(reader_->ceiling) + " bytes";
        }
        return "no memory for a frame of " + length + " bytes";
    }

    // Event loop: a frame (the one after `frame` complete ones) has begun; it must be complete
    // within the time-out, of the loop's run time.
    void watchFrame(uint64_t frame) {
        if (!frameDeadline_.valid() || framesRead_ != frame) return;
        watchedFrame_ = frame;
        frameDeadline_.start(std::chrono::milliseconds(frameTimeoutMs_));
    }

    void frameTimedOut() {
        if (framesRead_ != watchedFrame_) return;
        closeFor("no complete frame within " + std::to_string(frameTimeoutMs_) +
                 " ms of its first bytes");
    }

    void writeNext(uint64_t generation) {
        if (writes_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        asio::async_write(*stream_, asio::buffer(writes_.front()),
                          [this, generation](const std::error_code& error, size_t) {
                              if (generation != generation_) return;
                              if (error) {
                                  fail(generation, "write failed: " + error.message());
                                  return;
                              }
                              writes_.pop_front();
                              writeNext(generation);
                          });
    }

    // A client context that trusts the certificates of the CA text (read once per process);
    // none when the text holds none that can be read.
    static std::unique_ptr<asio::ssl::context> makeContext(const std::string& pem) {
        const std::shared_ptr<const TlsVerify::Chain> anchors = TlsVerify::sharedPem(pem);
        if (anchors->empty()) return nullptr;
        auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        context->set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
        X509_STORE* store = SSL_CTX_get_cert_store(context->native_handle());
        for (const TlsVerify::Certificate& anchor : *anchors) {
            if (X509_STORE_add_cert(store, anchor.get()) != 1) return nullptr;
        }
        return context;
    }

    // Any thread: the connection turned bad; the event loop closes it, naming the reason.
    void fail(uint64_t generation, std::string reason) {
        post(generation, [this, reason = std::move(reason)] { closeFor(reason); });
    }

    void closeFor(const std::string& reason) {
        if (state_ != kConnecting && state_ != kConnected) return;
        std::printf("Closing the TLS TCP channel to %s:%u: %s\n", host_.c_str(), port_,
                    reason.c_str());
        std::fflush(stdout);
        close();
    }

    static std::string describe(const asio::ip::tcp::endpoint& endpoint) {
        return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }

    const uint32_t receiveSync_;
    const uint32_t sendSync_;
    std::atomic<uint32_t> state_{kNew};
    std::atomic<uint64_t> generation_{0};
    asio::io_context io_;
    std::unique_ptr<asio::ssl::context> context_;
    std::unique_ptr<Stream> stream_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::unique_ptr<Dante::EventQueue> queue_;
    std::string host_;
    uint16_t port_ = 0;
    std::string caPem_;
    std::shared_ptr<const TlsVerify::TrustStores> stores_ =
        TlsVerify::sharedTrustStores(TlsTrustSettings::defaults());
    Verifier verifier_;
    std::shared_ptr<Lookup> lookup_;  // the lookup of the current connect, until it is over
    Endpoints endpoints_;
    size_t next_ = 0;
    // I/O thread only while connected.
    bool started_ = false;
    bool writing_ = false;
    std::deque<std::vector<uint8_t>> writes_;
    std::optional<ddm_frame_reader> reader_;
    std::array<uint8_t, 16384> readBuffer_{};
    std::string overflow_;  // why reading stopped: too much waits for the event loop
    static constexpr uint64_t kNoFrame = UINT64_MAX;
    uint64_t partialPosted_ = kNoFrame;  // the frame whose start was last told to the loop
    // Written by the I/O thread, read and lowered by the event loop.
    std::atomic<size_t> waitingFrames_{0};
    std::atomic<size_t> waitingBytes_{0};
    std::atomic<uint64_t> framesRead_{0};  // complete frames of this connection
    // Event loop only: the time-out of a frame in progress.
    RunTimeDeadline frameDeadline_;
    uint32_t frameTimeoutMs_ = kDefaultFrameTimeoutMs;
    uint64_t watchedFrame_ = 0;
};

}  // namespace

struct tls_tcp_client {
    std::unique_ptr<TlsTcpClient> client;
    void* context = nullptr;
    tls_tcp_client_state_callback state_callback = nullptr;
    tls_tcp_client_message_callback message_callback = nullptr;
};

aud_error tls_tcp_client_new(aud_env* env, uint32_t receive_sync, uint32_t send_sync,
                             tls_tcp_client** client) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *client = nullptr;
    try {
        auto made = std::make_unique<tls_tcp_client>();
        made->client = std::make_unique<TlsTcpClient>(env, receive_sync, send_sync);
        tls_tcp_client* handle = made.get();
        made->client->onState = [handle](uint32_t state) {
            if (handle->state_callback == nullptr || state < kReady) return;
            handle->state_callback(handle, static_cast<tls_tcp_client_state>(state - kReady),
                                   handle->context);
        };
        made->client->onMessage = [handle](uint32_t type, const uint8_t* payload, size_t length) {
            if (handle->message_callback != nullptr) {
                handle->message_callback(handle, type, payload, length, handle->context);
            }
        };
        *client = made.release();
        return AUD_SUCCESS;
    } catch (...) {
        return AUD_ERR_FAULT;
    }
}

void tls_tcp_client_delete(tls_tcp_client** client) {
    if (client == nullptr || *client == nullptr) return;
    (*client)->client->onState = nullptr;
    (*client)->client->onMessage = nullptr;
    delete *client;
    *client = nullptr;
}

aud_error tls_tcp_client_set_ca_certificate(tls_tcp_client* client, const char* pem) {
    if (client == nullptr || pem == nullptr) return AUD_ERR_INVALIDPARAMETER;
    try {
        client->client->setCaCertificate(pem);
        return AUD_SUCCESS;
    } catch (const std::invalid_argument&) {
        return AUD_ERR_INVALIDDATA;
    } catch (const std::system_error& error) {
        if (error.code().category() == std::generic_category() ||
            error.code().category() == std::system_category()) {
            return aud_error_from_errno(error.code().value());
        }
        std::printf("Failed to initialise tls_tcp_client: %s\n", error.what());
        return AUD_ERR_FAULT;
    } catch (const std::exception& error) {
        std::printf("Failed to initialise tls_tcp_client: %s\n", error.what());
        return AUD_ERR_FAULT;
    }
}

aud_error tls_tcp_client_set_trust_settings(tls_tcp_client* client,
                                            const TlsTrustSettings& settings) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->client->setTrust(settings);
    return AUD_SUCCESS;
}

aud_error tls_tcp_client_set_context(tls_tcp_client* client, void* context) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->context = context;
    return AUD_SUCCESS;
}

aud_error tls_tcp_client_set_state_callback(tls_tcp_client* client,
                                            tls_tcp_client_state_callback callback) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->state_callback = callback;
    return AUD_SUCCESS;
}

aud_error tls_tcp_client_set_message_callback(tls_tcp_client* client,
                                              tls_tcp_client_message_callback callback) {
    if (client == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->message_callback = callback;
    return AUD_SUCCESS;
}

void tls_tcp_client_connect(tls_tcp_client* client, const char* host, uint16_t port) {
    if (client == nullptr || host == nullptr) return;
    client->client->connect(host, port);
}

void tls_tcp_client_close(tls_tcp_client* client) {
    if (client != nullptr) client->client->close();
}

aud_error tls_tcp_client_send(tls_tcp_client* client, uint32_t type, const uint8_t* data,
                              size_t length) {
    if (client == nullptr || (data == nullptr && length != 0)) return AUD_ERR_INVALIDPARAMETER;
    return client->client->send(type, data, length);
}

aud_error tls_tcp_client_add_wake_sockets(tls_tcp_client* client, aud_socket_set* set) {
    if (client == nullptr || set == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const aud_socket socket = tls_tcp_client_get_wake_socket(client);
    if (socket == AUD_SOCKET_INVALID) return AUD_ERR_INVALIDSTATE;
    for (uint32_t i = 0; i < set->count; ++i) {
        if (set->sockets[i] == socket) return AUD_SUCCESS;
    }
    if (set->count >= AUD_SOCKET_SET_CAPACITY) return AUD_ERR_NOBUFS;
    set->sockets[set->count++] = socket;
    return AUD_SUCCESS;
}

aud_socket tls_tcp_client_get_wake_socket(const tls_tcp_client* client) {
    if (client == nullptr || client->client->queue() == nullptr) return AUD_SOCKET_INVALID;
    return client->client->queue()->getSocket();
}

void tls_tcp_client_process_events(tls_tcp_client* client) {
    if (client != nullptr && client->client->queue() != nullptr) {
        client->client->queue()->process();
    }
}

void tls_tcp_client_set_frame_timeout(tls_tcp_client* client, uint32_t milliseconds) {
    if (client != nullptr) client->client->setFrameTimeout(milliseconds);
}

void tls_tcp_client_clear_verification(tls_tcp_client* client) {
    if (client != nullptr) client->client->setVerifier(nullptr);
}

aud_error tls_tcp_client_pin_fingerprint(tls_tcp_client* client, const char* fingerprint) {
    if (client == nullptr || fingerprint == nullptr) return AUD_ERR_INVALIDPARAMETER;
    client->client->setVerifier([expected = std::string(fingerprint)](X509_STORE_CTX* context) {
        return TlsVerify::checkPinned(X509_STORE_CTX_get_current_cert(context),
                                      X509_STORE_CTX_get_error_depth(context), expected);
    });
    return AUD_SUCCESS;
}

void tls_tcp_client_verify_with_system_store(tls_tcp_client* client) {
    if (client == nullptr) return;
    TlsTcpClient* impl = client->client.get();
    impl->setVerifier([impl, stores = impl->stores()](X509_STORE_CTX* context) {
        return TlsVerify::checkSystemStoreAndHost(TlsVerify::presentedChain(context), impl->host(),
                                                  *stores);
    });
}

aud_error tls_tcp_client_get_endpoint(const tls_tcp_client* client, int remote,
                                      aud_sockaddr* address) {
    if (client == nullptr || address == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return client->client->endpoint(remote != 0, address);
}
