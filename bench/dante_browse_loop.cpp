/*
 * Runs the ad-hoc browse on an event loop that the caller turns by hand, so a benchmark decides
 * when it gets to work. The constructor builds everything but leaves the browse idle until
 * start(); step() then does the processing.
 */
#include "bench/dante_browse_loop.h"

#include <algorithm>
#include <chrono>

#include "peers/mdns/mdns_loopback.h"

namespace {

constexpr uint32_t kTypes = 0x05;  // media and conmon devices

}  // namespace

AdhocBrowseOnLoop::AdhocBrowseOnLoop() : sockets_(std::make_unique<dapi_runtime_sockets>()) {
    aud_env_new(0, &env_);
    dapi_runtime_new(env_, &runtime_);
    db_browse_network_config_init(&config_);
    config_.interface_indexes[0] = kLoopbackInterfaceA;
    tree_ = db_browse_tree_new(&config_, kTypes);
    db_adhoc_browse_new(env_, kTypes, tree_, &browse_);
    db_adhoc_browse_set_max_sockets(browse_, 19);
}

// Reverse order of creation: the browse was given the tree and the environment, so it goes before
// both.
AdhocBrowseOnLoop::~AdhocBrowseOnLoop() {
    db_adhoc_browse_delete(browse_);
    db_browse_tree_delete(tree_);
    dapi_runtime_delete(runtime_);
    aud_env_delete(env_);
}

void AdhocBrowseOnLoop::start() {
    db_adhoc_browse_start_config(browse_, &config_, 0);
}

void AdhocBrowseOnLoop::restart() {
    db_adhoc_browse_stop(browse_, true);
    start();
}

bool AdhocBrowseOnLoop::step() {
    *sockets_ = {};
    aud_timeval timeout{};
    dapi_runtime_prepare(runtime_, sockets_.get(), &timeout);
    // This fixed wait replaces the time-out from prepare, so processing follows within about 20 ms
    // even without traffic.
    const aud_timeval wait{0, 20000};
    dapi_runtime_select(sockets_.get(), &wait);
    // The clock starts after the wait, which keeps idle time out of the longest step.
    const auto start = std::chrono::steady_clock::now();
    dapi_runtime_process(runtime_, sockets_.get());
    longestStep_ =
        std::max(longestStep_,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return sockets_->count != 0;
}
