// The readers of the Domain Manager's HTTPS replies, apart from the transfers, so that the fuzz
// target and the tests can feed them any reply.
#pragma once

#include <cstdint>
#include <string>

#include "dante/domain/dapi_auth.h"

// The identify reply ("GET /dapi"): the API version its array offers ("v2" or "v1", the first
// of them; 1 for a pinned server that offers none). MALFORMED when it offers no text and the
// server is not pinned, NO_VERSION when no version fits.
dapi_auth_result dapi_auth__read_identify_reply(const dapi_auth* auth, const std::string& body,
                                                bool pinned, uint32_t* version);

// The login reply of API version 1 or 2 with its HTTP status, read as a finished login is: on
// success the client keeps the token, the service port and the service protocol version.
dapi_auth_result dapi_auth__read_login_reply(dapi_auth* auth, uint32_t api_version, long status,
                                             const std::string& body);
