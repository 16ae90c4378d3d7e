/*
 * Logs in to a server over HTTPS in two steps, each a single transfer on the event loop.
 * Identifying fetches /dapi and learns the API version and the fingerprint of the server's key;
 * logging in posts the credentials with that key pinned and yields a token, a service port and a
 * protocol version. The state field moves from IDLE up to TOKEN_ACQUIRED and decides which calls
 * and getters are allowed. A reply or the deadline ends a transfer, and both take the same path to
 * the completion callback. A failed identification returns to IDLE, a failed login to IDENTIFIED.
 */
#include "dante/domain/dapi_auth.h"

#include <curl/curl.h>
#include <jansson.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "dante/domain/dapi_auth_internal.h"
#include "dante/domain/event_loop_http_driver.h"
#include "dante/domain/run_time_deadline.h"
#include "dante/runtime/aud_log.h"
#include "platform/http/http_client.h"
#include "platform/tls/tls_verify.h"

namespace {

// Upper limit, in bytes, on the token text that read_login stores.
constexpr size_t kMaxTokenLength = 255;

// Releases the reference json_loadb returned. Values fetched from inside the document are borrowed
// and must not be wrapped this way; they live only as long as the root.
struct JsonDelete {
    void operator()(json_t* json) const { json_decref(json); }
};
using Json = std::unique_ptr<json_t, JsonDelete>;

// Overwrites the text before clearing it, since clear only sets the length to 0 and would leave
// the secret in memory. OPENSSL_cleanse is used because the compiler may not drop it as a dead
// store.
void wipe(std::string* text) {
    OPENSSL_cleanse(text->data(), text->size());
    text->clear();
}

}  // namespace

struct dapi_auth {
    aud_env* env = nullptr;
    void* context = nullptr;
    // The accessors compare states with "less than", so the order of the enumerators is part of
    // the logic.
    dapi_auth_state state = DAPI_AUTH_IDLE;
    // The driver outlives the client it serves.
    std::unique_ptr<EventLoopHttpDriver> driver;
    std::unique_ptr<HttpClient> http;
    // 0 means that no transfer is running.
    HttpClient::Id transfer = 0;
    // The running transfer's time-out, on the loop's run time (libcurl has none of its own).
    std::unique_ptr<RunTimeDeadline> deadline;
    // Scheme, host and port without a path; built when identifying and emptied by a reset.
    std::string base_url;
    // Handed to the certificate check as input and output, and set back to unknown at the start of
    // each identification.
    dapi_auth_trust_source trust_source = DAPI_AUTH_TRUST_UNKNOWN;
    // The key accepted when identifying; the login is pinned to it, so both steps talk to the
    // holder of the same key.
    std::string fingerprint;
    std::string presented_fingerprint;  // of the server's key in the last handshake
    // The host as the caller gave it, used for the certificate check; the adjusted form for the
    // URL exists only in base_url.
    std::string host;
    uint16_t port = 0;
    // 0 until identified, then 1 or 2; it selects both the login path and the way the login reply
    // is read.
    uint32_t api_version = 0;
    std::string token;
    uint16_t service_port = 0;
    uint32_t service_protocol_version = 0;
    dapi_auth_callback callback = nullptr;
    TlsTrustSettings trust = TlsTrustSettings::defaults();
    // Shared by every client of the same settings and read on the first check; a transfer's
    // check keeps the stores it started with.
    std::shared_ptr<const TlsVerify::TrustStores> stores;
    long timeout_ms = DAPI_AUTH_DEFAULT_TIMEOUT_MS;

    // Covers every way the object can go, including the early returns of dapi_auth_new.
    ~dapi_auth() { wipe(&token); }
};

namespace {

// Leaves nothing running and the deadline disarmed; calling it with no transfer is allowed. The
// state is left alone, so the caller has to set it.
void stop_transfer(dapi_auth* auth) {
    if (auth->transfer != 0) auth->http->cancel(auth->transfer);
    auth->transfer = 0;
    auth->deadline->cancel();
}

// The transfer's outcome as a result kind, with its log lines.
dapi_auth_result transfer_result(const dapi_auth* auth, const char* who, const HttpReply& reply,
                                 bool login) {
    dapi_auth_result result = DAPI_AUTH_RESULT_TRANSFER;
    switch (reply.outcome) {
        case HttpReply::Outcome::kDone:
            return DAPI_AUTH_RESULT_OK;
        case HttpReply::Outcome::kCouldNotConnect:
            result = DAPI_AUTH_RESULT_CONNECT;
            break;
        case HttpReply::Outcome::kTlsHandshake:
            result = DAPI_AUTH_RESULT_TLS_HANDSHAKE;
            break;
        case HttpReply::Outcome::kPeerCertificate:
            result = DAPI_AUTH_RESULT_PEER_CERTIFICATE;
            break;
        case HttpReply::Outcome::kTooLarge:
            result = DAPI_AUTH_RESULT_MALFORMED;
            break;
        case HttpReply::Outcome::kPinMismatch:
            // Only a login pins a key, so only there is there an expected fingerprint to log. The
            // result stays TRANSFER.
            if (login) {
                const std::string& presented = auth->presented_fingerprint;
                aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR,
                               "%s: Fingerprint mismatch: expected %s, got %s\n", who,
                               auth->fingerprint.c_str(), presented.c_str());
                break;
            }
            [[fallthrough]];
        default:
            aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR,
                           "%s: Connect Error cURL code: %s\n", who,
                           curl_easy_strerror(static_cast<CURLcode>(reply.curlCode)));
            break;
    }
    if (!reply.error.empty()) {
        aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR, "%s: cURL error: %s\n", who,
                       reply.error.c_str());
    }
    return result;
}

// With no decoding flags, jansson accepts just an array or an object at the top level and refuses
// trailing text. Null means the body was refused, and the reason is already logged.
Json parse_reply(const dapi_auth* auth, const char* who, const std::string& body) {
    json_error_t error{};
    Json root(json_loadb(body.data(), body.size(), 0, &error));
    if (!root) {
        aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR,
                       "%s: Error in server response: on line %d: %s\n", who, error.line,
                       error.text);
    }
    return root;
}

// Comes last in both completion handlers, so the callback sees the final state through the getters
// and can start the next step without its transfer being cancelled by the handler.
void finish(dapi_auth* auth, dapi_auth_result result) {
    if (auth->callback != nullptr) auth->callback(auth->context, result);
}

// Ends the identification, whether by a real reply or by the one transfer_timed_out makes up. Each
// check runs only while the result is still OK, so the first failure is the one reported.
void on_identified(dapi_auth* auth, const HttpReply& reply) {
    static constexpr char who[] = "dapi_auth__process_identifying_internal";
    stop_transfer(auth);
    dapi_auth_result result = transfer_result(auth, who, reply, false);
    const std::string print = auth->presented_fingerprint;
    // Without a connection there is no certificate to speak of: the transfer's own failure
    // is the better report.
    if (print.empty() && result == DAPI_AUTH_RESULT_OK) {
        std::printf("get_x509_fingerprint failed...\n");
        result = DAPI_AUTH_RESULT_NO_RESULT;
    }
    // Two empty strings would compare equal, so a missing fingerprint is ruled out before the
    // comparison with the configured pin.
    const bool pinned = !print.empty() && print == auth->trust.pinnedFingerprint;
    uint32_t version = 0;
    // The HTTP status counts only for a server that does not hold the pinned key; with the pin
    // matched, the reply is read whatever its status.
    if (result == DAPI_AUTH_RESULT_OK && !pinned && (reply.status < 200 || reply.status > 299)) {
        result = DAPI_AUTH_RESULT_CONNECT;
    }
    if (result == DAPI_AUTH_RESULT_OK) {
        result = dapi_auth__read_identify_reply(auth, reply.body, pinned, &version);
    }
    // The fingerprint and version are stored only on success; otherwise the reset returns the
    // object to IDLE, ready for another attempt.
    if (result == DAPI_AUTH_RESULT_OK) {
        auth->fingerprint = print;
        auth->api_version = version;
        auth->state = DAPI_AUTH_IDENTIFIED;
    } else {
        dapi_auth_reset(auth);
    }
    finish(auth, result);
}

// "error" of a version-1 reply: a whole decimal number 400, 401 or 404 means unauthorised.
bool v1_refused(const dapi_auth* auth, json_t* root) {
    const char* error = json_string_value(json_object_get(root, "error"));
    if (error == nullptr) return false;
    aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR,
                   "%s: Error returned from server: %s\n",
                   "dapi_auth__process_acquiring_token_internal", error);
    // The end pointer makes sure the whole text is a number: "401" is a refusal, while "401
    // denied" or "500" is not, and the reply then goes on to the token check.
    char* end = nullptr;
    const long code = std::strtol(error, &end, 10);
    return end != error && *end == '\0' && (code == 400 || code == 401 || code == 404);
}

// Takes the wide JSON integer so that the range is checked before narrowing: 65537 cast to 16 bits
// would pass as port 1.
bool valid_port(json_int_t port) {
    return port > 0 && port <= 0xFFFF;
}

// Checks everything first and stores the token, port and protocol at the very end, so a reply that
// fails leaves those fields as they were. It changes neither the state nor the transfer;
// on_logged_in does that.
dapi_auth_result read_login(dapi_auth* auth, const HttpReply& reply) {
    static constexpr char who[] = "dapi_auth__process_acquiring_token_internal";
    const dapi_auth_result transfer = transfer_result(auth, who, reply, true);
    if (transfer != DAPI_AUTH_RESULT_OK) return transfer;
    // The reply carries the token: only its size is logged.
    aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_INFO,
                   "%s: Response from server : HTTP %ld, %u bytes\n", who, reply.status,
                   static_cast<unsigned>(reply.body.size()));
    const Json root = parse_reply(auth, who, reply.body);
    if (!root) return DAPI_AUTH_RESULT_MALFORMED;
    // Version 1 signals a refusal through the "error" member of the body, so its HTTP status is
    // not consulted; version 2 signals it through the status.
    if (auth->api_version == 1) {
        if (v1_refused(auth, root.get())) return DAPI_AUTH_RESULT_UNAUTHORISED;
    } else if (reply.status == 401 || reply.status == 403) {
        return DAPI_AUTH_RESULT_UNAUTHORISED;
    } else if (reply.status < 200 || reply.status > 299) {
        return DAPI_AUTH_RESULT_CONNECT;
    }
    json_t* token = json_object_get(root.get(), "authToken");
    if (!json_is_string(token) || json_string_length(token) == 0) return DAPI_AUTH_RESULT_MALFORMED;

    uint16_t port = 0;
    // Version 1 has no protocol list and stays at 1, as does a version 2 reply whose list is
    // absent or empty.
    uint32_t protocol = 1;
    if (auth->api_version == 1) {
        // host ":" port; the host part is not used.
        const char* service = json_string_value(json_object_get(root.get(), "service"));
        // For "host:8443" the colon is at offset 4 and the port text is "8443". A missing colon,
        // an empty host part or one of more than 98 characters is malformed.
        const char* colon = service != nullptr ? std::strchr(service, ':') : nullptr;
        if (colon == nullptr || colon == service || colon - service > 98) {
            return DAPI_AUTH_RESULT_MALFORMED;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(colon + 1, &end, 10);
        // At least one digit must be read and nothing may follow it, so "host:" and "host:80x"
        // both fail.
        if (end == colon + 1 || *end != '\0' || !valid_port(static_cast<json_int_t>(value))) {
            return DAPI_AUTH_RESULT_MALFORMED;
        }
        port = static_cast<uint16_t>(value);
    } else {
        json_t* service_port = json_object_get(root.get(), "servicePort");
        if (!json_is_integer(service_port) || !valid_port(json_integer_value(service_port))) {
            return DAPI_AUTH_RESULT_MALFORMED;
        }
        port = static_cast<uint16_t>(json_integer_value(service_port));
        json_t* versions = json_object_get(root.get(), "serviceProtocolVersions");
        if (json_is_array(versions) && json_array_size(versions) != 0) {
            protocol = 0;
            // The server's order decides: the first entry that is 1 or 2 wins, so [3, 2, 1] gives
            // 2, while [3] gives NO_VERSION.
            for (size_t i = 0; i < json_array_size(versions) && protocol == 0; ++i) {
                const json_int_t v = json_integer_value(json_array_get(versions, i));
                if (json_is_integer(json_array_get(versions, i)) && (v == 1 || v == 2)) {
                    protocol = static_cast<uint32_t>(v);
                }
            }
            if (protocol == 0) return DAPI_AUTH_RESULT_NO_VERSION;
        }
    }
    // The token text belongs to the JSON document, which is freed on return, so it is copied.
    const size_t length = std::min(json_string_length(token), kMaxTokenLength);
    auth->token.assign(json_string_value(token), length);
    aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_INFO,
                   "%s: Received authToken from server (%u characters)\n", who,
                   static_cast<unsigned>(length));
    auth->service_port = port;
    auth->service_protocol_version = protocol;
    return DAPI_AUTH_RESULT_OK;
}

void on_logged_in(dapi_auth* auth, const HttpReply& reply) {
    stop_transfer(auth);
    const dapi_auth_result result = read_login(auth, reply);
    if (result == DAPI_AUTH_RESULT_OK) {
        auth->state = DAPI_AUTH_TOKEN_ACQUIRED;
    } else {
        // Falls back to IDENTIFIED with the fingerprint and version kept, so another login can
        // follow without identifying again.
        dapi_auth_drop_token(auth);
    }
    finish(auth, result);
}

// The running transfer found no answer within its time-out of run time: it ends as timed out.
void transfer_timed_out(dapi_auth* auth) {
    // A made-up reply sends the time-out down the same path as a real one: the handler cancels the
    // transfer, logs the text, updates the state and calls the callback.
    HttpReply reply;
    reply.outcome = HttpReply::Outcome::kTimedOut;
    reply.curlCode = CURLE_OPERATION_TIMEDOUT;
    reply.error = "no reply within " + std::to_string(auth->timeout_ms) + " ms";
    if (auth->state == DAPI_AUTH_IDENTIFYING) {
        on_identified(auth, reply);
    } else if (auth->state == DAPI_AUTH_ACQUIRING_TOKEN) {
        on_logged_in(auth, reply);
    }
}

// Starts the transfer and its time-out; 0 when it cannot be started.
HttpClient::Id start_transfer(dapi_auth* auth, HttpRequest request,
                              void (*done)(dapi_auth*, const HttpReply&)) {
    // The completion closure holds a bare pointer to the object, which therefore has to outlive
    // the transfer; dapi_auth_delete cancels it first.
    auth->transfer = auth->http->start(std::move(request),
                                       [auth, done](const HttpReply& reply) { done(auth, reply); });
    // The deadline is armed only for a transfer that did start, so it cannot fire for one that
    // never ran.
    if (auth->transfer != 0) auth->deadline->start(std::chrono::milliseconds(auth->timeout_ms));
    return auth->transfer;
}

HttpRequest request_for(dapi_auth* auth, const std::string& path) {
    HttpRequest request;
    request.url = auth->base_url + path;
    // No time-out of libcurl's: it would judge a hold of the loop as the server's silence before
    // reading the answer that came meanwhile. The deadline judges on the loop's run time.
    request.timeoutMs = 0;
    request.maxReplyBytes = DAPI_AUTH_MAX_REPLY_BYTES;
    // The chain is judged once per handshake, at the first certificate OpenSSL shows; the
    // server key's fingerprint is kept for the identify reply and the pin check.
    auth->presented_fingerprint.clear();
    // Held by shared pointer so that copies of the closure share one verdict; OpenSSL may call the
    // verification more than once in a handshake.
    auto decided = std::make_shared<std::optional<int>>();
    request.verifyCertificate = [auth, decided, stores = auth->stores](X509_STORE_CTX* context) {
        if (!decided->has_value()) {
            const TlsVerify::Chain chain = TlsVerify::presentedChain(context);
            if (!chain.empty()) {
                auth->presented_fingerprint = TlsVerify::fingerprint(chain[0].get()).value_or("");
            }
            // The cast in both directions needs the two trust-source enumerations to keep the same
            // numeric values.
            auto source = static_cast<TlsVerify::TrustSource>(auth->trust_source);
            *decided = TlsVerify::checkServer(chain, auth->host, *stores, &source);
            auth->trust_source = static_cast<dapi_auth_trust_source>(source);
        }
        return decided->value();
    };
    return request;
}

}  // namespace

// Expects an array of version names and takes the first known one: ["v3", "v2", "v1"] gives 2.
// Without a pin, a reply with no text entries is MALFORMED and one with only unknown names gives
// NO_VERSION. With the pin matched, version 1 is assumed whenever no known name is found, even if
// the body is not JSON.
dapi_auth_result dapi_auth__read_identify_reply(const dapi_auth* auth, const std::string& body,
                                                bool pinned, uint32_t* version) {
    const Json root = parse_reply(auth, "dapi_auth__process_identifying_internal", body);
    bool seen_text = false;
    *version = 0;
    // The array test comes first in the condition and also stops the loop for a null root after a
    // parse error.
    for (size_t i = 0; json_is_array(root.get()) && i < json_array_size(root.get()); ++i) {
        const char* text = json_string_value(json_array_get(root.get(), i));
        if (text == nullptr) continue;
        seen_text = true;
        if (std::strcmp(text, "v1") == 0) *version = 1;
        if (std::strcmp(text, "v2") == 0) *version = 2;
        if (*version != 0) break;
    }
    if (*version == 0 && pinned) *version = 1;
    if (!seen_text && !pinned) return DAPI_AUTH_RESULT_MALFORMED;
    if (*version == 0) return DAPI_AUTH_RESULT_NO_VERSION;
    return DAPI_AUTH_RESULT_OK;
}

// Runs the login parser on a given status and body without a transfer. It overwrites the API
// version and, on success, the token fields, but leaves the state alone and makes no callback.
dapi_auth_result dapi_auth__read_login_reply(dapi_auth* auth, uint32_t api_version, long status,
                                             const std::string& body) {
    auth->api_version = api_version;
    HttpReply reply;
    reply.outcome = HttpReply::Outcome::kDone;
    reply.status = status;
    reply.body = body;
    return read_login(auth, reply);
}

aud_error dapi_auth_new(aud_env* env, dapi_auth** auth) {
    if (auth == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *auth = nullptr;
    if (env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Owned by a unique_ptr until the end, so each early return frees whatever was made so far.
    std::unique_ptr<dapi_auth> made(new (std::nothrow) dapi_auth);
    if (!made) return AUD_ERR_NOMEMORY;
    made->env = env;
    made->stores = TlsVerify::sharedTrustStores(made->trust);
    made->driver.reset(new (std::nothrow) EventLoopHttpDriver(aud_env_get_event_loop(env)));
    if (!made->driver || !made->driver->valid()) return AUD_ERR_NOMEMORY;
    made->http.reset(new (std::nothrow) HttpClient(made->driver.get()));
    if (!made->http) return AUD_ERR_NOMEMORY;
    dapi_auth* self = made.get();
    // The raw pointer stays valid because the deadline belongs to the object it points to.
    made->deadline.reset(new (std::nothrow) RunTimeDeadline(aud_env_get_event_loop(env),
                                                            [self] { transfer_timed_out(self); }));
    if (!made->deadline || !made->deadline->valid()) return AUD_ERR_NOMEMORY;
    // The client needs the driver when it is constructed, so the driver can be told of its client
    // only afterwards.
    made->driver->serve(made->http.get());
    *auth = made.release();
    return AUD_SUCCESS;
}

void dapi_auth_delete(dapi_auth* auth) {
    if (auth == nullptr) return;
    dapi_auth_reset(auth);
    // Destroys the client while the driver and the other fields its closures refer to still exist.
    auth->http.reset();
    delete auth;
}

aud_error dapi_auth_set_context(dapi_auth* auth, void* context) {
    if (auth == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auth->context = context;
    return AUD_SUCCESS;
}

aud_error dapi_auth_set_completion_callback(dapi_auth* auth, dapi_auth_callback callback) {
    if (auth == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auth->callback = callback;
    return AUD_SUCCESS;
}

aud_error dapi_auth_set_trust_settings(dapi_auth* auth, const TlsTrustSettings& settings) {
    if (auth == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Fetched before the settings are replaced, so that settings and stores change together. The
    // pin, unlike the stores, is read when the identify reply arrives.
    auto stores = TlsVerify::sharedTrustStores(settings);
    auth->trust = settings;
    auth->stores = std::move(stores);
    return AUD_SUCCESS;
}

aud_error dapi_auth_set_timeout_ms(dapi_auth* auth, long timeout_ms) {
    // The new value applies from the next transfer; a deadline already running keeps its length.
    if (auth == nullptr || timeout_ms <= 0) return AUD_ERR_INVALIDPARAMETER;
    auth->timeout_ms = timeout_ms;
    return AUD_SUCCESS;
}

aud_error dapi_auth_set_server(dapi_auth* auth, const char* host, uint16_t port) {
    if (auth == nullptr || host == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The handshake check reads the host while a transfer runs, and the fingerprint and version
    // belong to the old server, so a reset has to come first.
    if (auth->state != DAPI_AUTH_IDLE) return AUD_ERR_INVALIDSTATE;
    auth->host = host;
    auth->port = port;
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_server(const dapi_auth* auth, const char** host, uint16_t* port) {
    // Either output may be null, but not both. The host pointer refers to the object's own string
    // and is good only until the server is set again or the object is deleted.
    if (auth == nullptr || (host == nullptr && port == nullptr)) return AUD_ERR_INVALIDPARAMETER;
    if (auth->host.empty()) return AUD_ERR_NOTSUPPORTED;
    if (host != nullptr) *host = auth->host.c_str();
    if (port != nullptr) *port = auth->port;
    return AUD_SUCCESS;
}

dapi_auth_state dapi_auth_get_state(const dapi_auth* auth) {
    return auth != nullptr ? auth->state : DAPI_AUTH_IDLE;
}

aud_error dapi_auth__identify(dapi_auth* auth) {
    if (auth == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Identifying starts from scratch: a running transfer is cancelled and the earlier token,
    // fingerprint and version are gone, even when the call then fails.
    dapi_auth_reset(auth);
    if (auth->host.empty()) return AUD_ERR_NOTSUPPORTED;
    std::string host = auth->host;
    // Works on a copy: "ddm.example." becomes "ddm.example" and "fe80::1" becomes "[fe80::1]", so
    // that the port can be appended unambiguously.
    if (host.back() == '.') host.pop_back();
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
    auth->base_url = "https://" + host + ":" + std::to_string(auth->port);
    const std::string url = auth->base_url + "/dapi";
    aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR, "%s: Attempting to identify on: %s\n",
                   "dapi_auth__identify", url.c_str());
    auth->trust_source = DAPI_AUTH_TRUST_UNKNOWN;
    if (start_transfer(auth, request_for(auth, "/dapi"), on_identified) == 0) {
        return AUD_ERR_NOMEMORY;
    }
    auth->state = DAPI_AUTH_IDENTIFYING;
    return AUD_SUCCESS;
}

aud_error dapi_auth__login(dapi_auth* auth, const char* user, const char* password) {
    if (auth == nullptr || user == nullptr || password == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Drops a finished or running login back to IDENTIFIED, so that logging in again passes the
    // state check below. From IDLE or IDENTIFYING it does nothing and the call is refused.
    dapi_auth_drop_token(auth);
    if (auth->state != DAPI_AUTH_IDENTIFIED) return AUD_ERR_INVALIDSTATE;
    const char* path = auth->api_version == 1   ? "/api/login"
                       : auth->api_version == 2 ? "/dapi/v2/login"
                                                : nullptr;
    if (path == nullptr) return AUD_ERR_FAULT;
    HttpRequest request = request_for(auth, path);
    aud_log_printf(aud_env_get_log(auth->env), AUD_LOG_ERROR, "%s: Attempting to login on: %s\n",
                   "dapi_auth__login", request.url.c_str());
    request.pinnedPublicKey = auth->fingerprint;
    request.post = true;
    // Percent-encoding keeps characters such as "&" and "=" in the credentials from breaking the
    // form body; length 0 makes curl measure the text itself.
    char* escaped_user = curl_easy_escape(nullptr, user, 0);
    char* escaped_password = curl_easy_escape(nullptr, password, 0);
    if (escaped_user == nullptr || escaped_password == nullptr) {
        curl_free(escaped_user);
        // Unlike curl_free, strlen does not accept null, hence the test.
        if (escaped_password != nullptr)
            OPENSSL_cleanse(escaped_password, std::strlen(escaped_password));
        curl_free(escaped_password);
        return AUD_ERR_NOBUFS;
    }
    try {
        // The 19 is 9 characters for "username=" plus 10 for "&password=". With the full size
        // reserved, the appends never reallocate and so leave no stray copy of the password in
        // freed memory.
        request.body.reserve(std::strlen(escaped_user) + std::strlen(escaped_password) + 19);
        request.body.append("username=").append(escaped_user);
        request.body.append("&password=").append(escaped_password);
    } catch (const std::bad_alloc&) {
        // Leaves the body empty, which the check after the clean-up turns into NOBUFS; the escaped
        // copies are thus released on this path too.
        wipe(&request.body);
    }
    curl_free(escaped_user);
    OPENSSL_cleanse(escaped_password, std::strlen(escaped_password));
    curl_free(escaped_password);
    if (request.body.empty()) return AUD_ERR_NOBUFS;
    if (start_transfer(auth, std::move(request), on_logged_in) == 0) return AUD_ERR_NOBUFS;
    auth->state = DAPI_AUTH_ACQUIRING_TOKEN;
    return AUD_SUCCESS;
}

// The token has to be dropped before the state is set, because dapi_auth_drop_token does nothing
// in the earlier states. The second stop covers a running identification. Host, port, trust
// settings and callback are kept.
void dapi_auth_reset(dapi_auth* auth) {
    if (auth == nullptr) return;
    dapi_auth_drop_token(auth);
    stop_transfer(auth);
    auth->base_url.clear();
    auth->fingerprint.clear();
    auth->api_version = 0;
    auth->state = DAPI_AUTH_IDLE;
}

void dapi_auth_drop_token(dapi_auth* auth) {
    // Below ACQUIRING_TOKEN there is no login to undo, and a running identification must not be
    // disturbed.
    if (auth == nullptr || auth->state < DAPI_AUTH_ACQUIRING_TOKEN) return;
    stop_transfer(auth);
    wipe(&auth->token);
    auth->service_port = 0;
    auth->service_protocol_version = 0;
    auth->state = DAPI_AUTH_IDENTIFIED;
}

aud_error dapi_auth_get_api_version(const dapi_auth* auth, uint32_t* version) {
    if (auth == nullptr || version == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Once identified, the version stays readable during and after a login, until a reset.
    if (auth->state < DAPI_AUTH_IDENTIFIED) return AUD_ERR_INVALIDSTATE;
    *version = auth->api_version;
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_fingerprint(const dapi_auth* auth, const char** fingerprint) {
    if (auth == nullptr || fingerprint == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The returned pointer refers to the object's own string, which a reset empties.
    if (auth->state < DAPI_AUTH_IDENTIFIED) return AUD_ERR_INVALIDSTATE;
    *fingerprint = auth->fingerprint.c_str();
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_trust_source(const dapi_auth* auth, dapi_auth_trust_source* source) {
    if (auth == nullptr || source == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (auth->state < DAPI_AUTH_IDENTIFIED) return AUD_ERR_INVALIDSTATE;
    *source = auth->trust_source;
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_token(const dapi_auth* auth, const char** token, size_t* length) {
    if (auth == nullptr || token == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The pointer is good only while the token is held: a new login, a reset or deletion wipes the
    // text behind it.
    if (auth->state != DAPI_AUTH_TOKEN_ACQUIRED) return AUD_ERR_INVALIDSTATE;
    *token = auth->token.c_str();
    if (length != nullptr) *length = auth->token.size();
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_service_port(const dapi_auth* auth, uint16_t* port) {
    if (auth == nullptr || port == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (auth->state != DAPI_AUTH_TOKEN_ACQUIRED) return AUD_ERR_INVALIDSTATE;
    *port = auth->service_port;
    return AUD_SUCCESS;
}

aud_error dapi_auth_get_service_protocol_version(const dapi_auth* auth, uint32_t* version) {
    if (auth == nullptr || version == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // The value is 1 after a version 1 login, and 1 or 2 after a version 2 login.
    if (auth->state != DAPI_AUTH_TOKEN_ACQUIRED) return AUD_ERR_INVALIDSTATE;
    *version = auth->service_protocol_version;
    return AUD_SUCCESS;
}
