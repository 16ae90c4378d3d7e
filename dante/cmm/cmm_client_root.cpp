// The configuration-manager client made on the root handle of the Dante runtime.
#include "dante/cmm/cmm_client.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/dapi_registry.h"

cmm_client* cmm_client_new(dapi_handle* handle) {
    aud_env* env = dapi_get_env(handle);
    if (env == nullptr) return nullptr;
    const dapi_registry* registry = dapi_registry_from_env(env);
    if (registry == nullptr) return nullptr;
    uint32_t mode = 0;
    if (dapi_registry_get_mode(registry, &mode) != AUD_SUCCESS) return nullptr;
    if (mode != 1 && mode != 2) return nullptr;
    return cmm_client_new_with_env(env);
}
