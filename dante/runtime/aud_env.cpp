/*
 * Manages the reference-counted shared environment, held in one static object, and separate heap
 * environments made on request. The two end differently, aud_env_release for the shared one and
 * aud_env_delete for the others, and the flags tell them apart. Ownership flags are set only once
 * the logger or loop exists, and cleanup frees just what they name. The remaining functions attach
 * an object or read fields, giving null for a null environment.
 */
#include "dante/runtime/aud_env.h"

#include <cstdio>
#include <cstdlib>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_platform.h"

namespace {

// The shared library environment. Its count is not locked: root handles are made and
// deleted on the one thread that drives the runtime.
aud_env g_shared_env{};

}  // namespace

aud_error aud_library_init(aud_env** shared_env) {
    if (shared_env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Only the first reference starts anything. The count becomes 1 after both steps succeed, so a
    // call after a failure tries again.
    if (g_shared_env.refcount == 0) {
        const aud_error error = aud_platform_init();
        if (error != AUD_SUCCESS) return error;
        g_shared_env.log = aud_log_new();
        if (g_shared_env.log == nullptr) return AUD_ERR_NOMEMORY;
        g_shared_env.flags |= AUD_ENV_FLAG_OWNS_LOG;
        g_shared_env.refcount = 1;
    } else {
        ++g_shared_env.refcount;
    }
    *shared_env = &g_shared_env;
    return AUD_SUCCESS;
}

void aud_env_release(aud_env* env) {
    if (env == nullptr) return;
    if (env->flags & AUD_ENV_FLAG_NEW) {
        std::fputs("Error: This env cannot be cleaned up using aud_env_release!\n", stderr);
        return;
    }
    if (env != &g_shared_env) return;
    if (g_shared_env.refcount == 0) return;  // more releases than references
    if (--g_shared_env.refcount > 0) return;
    if (g_shared_env.flags & AUD_ENV_FLAG_OWNS_LOG) {
        aud_log_delete(g_shared_env.log);
        // Clearing the pointer and the flag lets a later aud_library_init start afresh.
        g_shared_env.log = nullptr;
        g_shared_env.flags &= ~AUD_ENV_FLAG_OWNS_LOG;
    }
    aud_platform_deinit();
}

aud_error aud_env_new(uint32_t flags, aud_env** env) {
    if (env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *env = nullptr;
    auto* made = static_cast<aud_env*>(std::calloc(1, sizeof(aud_env)));
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    // OWNED is set before anything else is made, because aud_env_delete ignores an environment
    // without it and the failure paths below rely on that call.
    made->flags = AUD_ENV_FLAG_OWNED | AUD_ENV_FLAG_NEW;
    made->refcount = 1;
    if (flags & AUD_ENV_FLAG_OWNS_LOG) {
        made->log = aud_log_new();
        if (made->log == nullptr) {
            aud_env_delete(made);
            return AUD_ERR_NOMEMORY;
        }
        made->flags |= AUD_ENV_FLAG_OWNS_LOG;
    }
    if (flags & AUD_ENV_FLAG_OWNS_LOOP) {
        // Any event loop error is reported as NOMEMORY, whatever its own code.
        if (aud_event_loop_new(&made->loop) != AUD_SUCCESS) {
            aud_env_delete(made);
            return AUD_ERR_NOMEMORY;
        }
        made->flags |= AUD_ENV_FLAG_OWNS_LOOP;
    }
    *env = made;
    return AUD_SUCCESS;
}

void aud_env_delete(aud_env* env) {
    // The shared environment never gets OWNED, so passing it here does nothing.
    if (env == nullptr || !(env->flags & AUD_ENV_FLAG_OWNED)) return;
    if (env->flags & AUD_ENV_FLAG_OWNS_LOG) aud_log_delete(env->log);
    if (env->flags & AUD_ENV_FLAG_OWNS_LOOP) aud_event_loop_delete(env->loop);
    std::free(env);
}

aud_error aud_env_attach(aud_env* env, void* object, void* data) {
    if (env == nullptr) return AUD_ERR_INVALIDPARAMETER;
    env->attached_object = object;
    env->attached_data = data;
    return AUD_SUCCESS;
}

void* aud_env_get_registry(const aud_env* env) {
    return env != nullptr ? env->attached_object : nullptr;
}

aud_log* aud_env_get_log(const aud_env* env) {
    return env != nullptr ? env->log : nullptr;
}

aud_event_loop* aud_env_get_event_loop(const aud_env* env) {
    return env != nullptr ? env->loop : nullptr;
}
