// The environment every runtime object is made on (its logger, its event loop and one
// attached object), and the process-wide shared library environment.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_error.h"

struct aud_log;
struct aud_event_loop;

enum : uint32_t {
    AUD_ENV_FLAG_OWNED = 1,      // owned by its creator, freed with aud_env_delete
    AUD_ENV_FLAG_OWNS_LOG = 2,   // the logger belongs to the environment
    AUD_ENV_FLAG_OWNS_LOOP = 4,  // the event loop belongs to the environment
    AUD_ENV_FLAG_NEW = 8,        // made by aud_env_new
};

struct aud_env {
    void* attached_object;  // the component registry of the root handle
    void* attached_data;
    aud_log* log;
    aud_event_loop* loop;
    uint32_t refcount;
    uint32_t flags;
};

// Takes a reference to the shared library environment and stores it in *shared_env (the
// root handle's field for it). The first reference starts the platform layer and creates
// the global logger; a failure of either is returned and leaves the count at 0.
aud_error aud_library_init(aud_env** shared_env);

// Gives back a reference to the shared environment; the last one frees the global logger
// and shuts the platform layer down. An environment made by aud_env_new is refused with a
// message on standard error and left intact. Null is ignored.
void aud_env_release(aud_env* env);

// A new environment (flags OWNED | NEW, count 1); flag AUD_ENV_FLAG_OWNS_LOG in flags
// creates a logger, AUD_ENV_FLAG_OWNS_LOOP an event loop. NOMEMORY frees whatever was made.
aud_error aud_env_new(uint32_t flags, aud_env** env);

// Frees an owned environment with the logger and event loop it owns; nothing for null or a
// not-owned environment. The attached object is not touched.
void aud_env_delete(aud_env* env);

aud_error aud_env_attach(aud_env* env, void* object, void* data);
void* aud_env_get_registry(const aud_env* env);
aud_log* aud_env_get_log(const aud_env* env);
aud_event_loop* aud_env_get_event_loop(const aud_env* env);
