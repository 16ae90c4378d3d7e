// The Domain Manager's HTTPS replies: the identify reply ("GET /dapi") of a pinned or unpinned
// server and the login reply of API version 1 or 2, with the HTTP status they came with.
//
// Input: byte 0 chooses the reply (0 identify, 1 identify of a pinned server, 2 login of
// version 1, 3 login of version 2), byte 1 the status (200, 201, 401, 403, 404, 500); the rest
// is the body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dante/domain/dapi_auth_internal.h"
#include "dante/runtime/aud_env.h"

namespace {

constexpr std::array<long, 6> kStatuses = {200, 201, 401, 403, 404, 500};

struct Client {
    aud_env* env = nullptr;
    dapi_auth* auth = nullptr;
    Client() {
        if (aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env) == AUD_SUCCESS)
            dapi_auth_new(env, &auth);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client client;
    if (client.auth == nullptr || size < 2) return 0;
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const long status = kStatuses[data[1] % kStatuses.size()];
    uint32_t version = 0;
    switch (data[0] % 4) {
        case 0:
        case 1:
            dapi_auth__read_identify_reply(client.auth, body, data[0] % 4 == 1, &version);
            break;
        default:
            dapi_auth__read_login_reply(client.auth, data[0] % 4 == 2 ? 1 : 2, status, body);
            break;
    }
    return 0;
}
