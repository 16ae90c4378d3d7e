#pragma once

// The ad-hoc browse with the program's types (media and conmon devices) and sockets limit (19)
// on a Dante event loop of its own, on the first interface of the querier's loopback settings,
// for the discovery benchmarks. The querier is configured by the caller.

#include <algorithm>
#include <chrono>
#include <memory>

#include "dante/browse/db_adhoc_browse.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/mdns/mdns_loopback.h"

class AdhocBrowseOnLoop {
public:
    AdhocBrowseOnLoop() {
        aud_env_new(0, &env_);
        dapi_runtime_new(env_, &runtime_);
        db_browse_network_config_init(&config_);
        config_.interface_indexes[0] = kLoopbackInterfaceA;
        tree_ = db_browse_tree_new(&config_, kTypes);
        db_adhoc_browse_new(env_, kTypes, tree_, &browse_);
        db_adhoc_browse_set_max_sockets(browse_, 19);
    }
    ~AdhocBrowseOnLoop() {
        db_adhoc_browse_delete(browse_);
        db_browse_tree_delete(tree_);
        dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }
    AdhocBrowseOnLoop(const AdhocBrowseOnLoop&) = delete;
    AdhocBrowseOnLoop& operator=(const AdhocBrowseOnLoop&) = delete;

    void start() { db_adhoc_browse_start_config(browse_, &config_, 0); }

    // One step of the event loop, waiting at most 20 ms for a socket; whether one was ready.
    // Keeps the longest time the loop's processing took.
    bool step() {
        *sockets_ = {};
        aud_timeval timeout{};
        dapi_runtime_prepare(runtime_, sockets_.get(), &timeout);
        const aud_timeval wait{0, 20000};
        dapi_runtime_select(sockets_.get(), &wait);
        const auto start = std::chrono::steady_clock::now();
        dapi_runtime_process(runtime_, sockets_.get());
        longestStep_ = std::max(
            longestStep_,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return sockets_->count != 0;
    }

    const db_browse_tree* tree() const { return tree_; }
    double longestStepSeconds() const { return longestStep_; }

private:
    static constexpr uint32_t kTypes = 0x05;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    db_browse_network_config config_{};
    db_browse_tree* tree_ = nullptr;
    db_adhoc_browse* browse_ = nullptr;
    std::unique_ptr<dapi_runtime_sockets> sockets_ = std::make_unique<dapi_runtime_sockets>();
    double longestStep_ = 0;
};
