// The HTTPS client with which the Domain Manager client identifies a Domain Manager server
// (its API version and the public key it presents) and logs in to obtain an authentication
// token, the channel's port and the channel's protocol version. It runs on the Dante event
// loop of its environment; it also finds out how the later TLS channel must check the
// server (the trust source and the fingerprint).
//
// Secrets: the password is escaped into a request body that is wiped when the transfer
// ends; the token is wiped when it is dropped; neither is ever logged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "platform/tls/tls_trust_settings.h"

struct dapi_auth;

enum dapi_auth_state : uint32_t {
    DAPI_AUTH_IDLE = 0,
    DAPI_AUTH_IDENTIFYING = 1,
    DAPI_AUTH_IDENTIFIED = 2,
    DAPI_AUTH_ACQUIRING_TOKEN = 3,
    DAPI_AUTH_TOKEN_ACQUIRED = 4,
};

// The result kinds handed to the completion callback.
enum dapi_auth_result : uint32_t {
    DAPI_AUTH_RESULT_OK = 0,
    DAPI_AUTH_RESULT_UNAUTHORISED = 1,
    DAPI_AUTH_RESULT_CONNECT = 2,   // could not connect, or HTTP status refused
    DAPI_AUTH_RESULT_TRANSFER = 3,  // other transfer failure (time-out), or pin mismatch
    DAPI_AUTH_RESULT_TLS_HANDSHAKE = 4,
    DAPI_AUTH_RESULT_PEER_CERTIFICATE = 5,
    DAPI_AUTH_RESULT_MALFORMED = 6,  // malformed or oversized reply
    DAPI_AUTH_RESULT_NO_VERSION = 7,
    DAPI_AUTH_RESULT_NO_RESULT = 8,
};

// Where the server's chain was accepted during identification.
enum dapi_auth_trust_source : uint32_t {
    DAPI_AUTH_TRUST_UNKNOWN = 0,
    DAPI_AUTH_TRUST_SYSTEM_STORE = 1,
    DAPI_AUTH_TRUST_BUILT_IN_CA = 2,
};

typedef void (*dapi_auth_callback)(void* context, dapi_auth_result result);

// The time a transfer may take, connection included, and the largest reply read. The time is the
// event loop's run time, judged after the loop has read what came (run_time_deadline.h): a hold
// of the loop's owner is no time of the server's, and an answer that came during it is taken.
inline constexpr long DAPI_AUTH_DEFAULT_TIMEOUT_MS = 15000;
inline constexpr size_t DAPI_AUTH_MAX_REPLY_BYTES = 64 * 1024;

// Idle, with the shipped trust settings. INVALIDPARAMETER for a null environment or out;
// NOMEMORY.
aud_error dapi_auth_new(aud_env* env, dapi_auth** auth);
// Resets to idle and frees; null is ignored. Not from within the completion callback.
void dapi_auth_delete(dapi_auth* auth);

aud_error dapi_auth_set_context(dapi_auth* auth, void* context);
aud_error dapi_auth_set_completion_callback(dapi_auth* auth, dapi_auth_callback callback);
// Trust material and the transfer time-out for the next transfers.
aud_error dapi_auth_set_trust_settings(dapi_auth* auth, const TlsTrustSettings& settings);
aud_error dapi_auth_set_timeout_ms(dapi_auth* auth, long timeout_ms);

// Only when idle (INVALIDSTATE); INVALIDPARAMETER for a null host.
aud_error dapi_auth_set_server(dapi_auth* auth, const char* host, uint16_t port);
// Either output may be null, not both (INVALIDPARAMETER); NOTSUPPORTED without a host.
aud_error dapi_auth_get_server(const dapi_auth* auth, const char** host, uint16_t* port);
dapi_auth_state dapi_auth_get_state(const dapi_auth* auth);

// Resets to idle and starts identifying the server: GET /dapi. State IDENTIFYING.
// NOTSUPPORTED without a server; NOMEMORY when the transfer cannot be started.
aud_error dapi_auth__identify(dapi_auth* auth);
// Drops any token and starts the login of the identified server. INVALIDSTATE unless
// identified; INVALIDPARAMETER for a null user name or password; NOBUFS when the body
// cannot be made. State ACQUIRING_TOKEN.
aud_error dapi_auth__login(dapi_auth* auth, const char* user, const char* password);

// Drops the token, stops a running transfer, forgets the server's key; state IDLE.
void dapi_auth_reset(dapi_auth* auth);
// From ACQUIRING_TOKEN or TOKEN_ACQUIRED: stops the login and wipes the token; IDENTIFIED.
void dapi_auth_drop_token(dapi_auth* auth);

// From IDENTIFIED on (INVALIDSTATE before): the API version (1 or 2), the server's
// fingerprint ("sha256//..."), the trust source.
aud_error dapi_auth_get_api_version(const dapi_auth* auth, uint32_t* version);
aud_error dapi_auth_get_fingerprint(const dapi_auth* auth, const char** fingerprint);
aud_error dapi_auth_get_trust_source(const dapi_auth* auth, dapi_auth_trust_source* source);
// In TOKEN_ACQUIRED only (INVALIDSTATE elsewhere): the token and its length, the channel's
// port and protocol version (1 or 2).
aud_error dapi_auth_get_token(const dapi_auth* auth, const char** token, size_t* length);
aud_error dapi_auth_get_service_port(const dapi_auth* auth, uint16_t* port);
aud_error dapi_auth_get_service_protocol_version(const dapi_auth* auth, uint32_t* version);
