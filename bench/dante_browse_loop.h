#pragma once

// The ad-hoc browse with the program's types (media and conmon devices) and sockets limit (19)
// on a Dante event loop of its own, on the first interface of the querier's loopback settings,
// for the discovery benchmarks. The querier is configured by the caller.

#include <memory>

#include "dante/browse/db_adhoc_browse.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"

class AdhocBrowseOnLoop {
public:
    AdhocBrowseOnLoop();
    ~AdhocBrowseOnLoop();
    AdhocBrowseOnLoop(const AdhocBrowseOnLoop&) = delete;
    AdhocBrowseOnLoop& operator=(const AdhocBrowseOnLoop&) = delete;

    void start();
    // Stops the browse and starts it again, as the worker does when its ConMon link is lost
    // and comes back (the tree is emptied).
    void restart();
    // One step of the event loop, waiting at most 20 ms for a socket; whether one was ready.
    // Keeps the longest time the loop's processing took.
    bool step();

    const db_browse_tree* tree() const { return tree_; }
    const db_adhoc_browse* browse() const { return browse_; }
    double longestStepSeconds() const { return longestStep_; }

private:
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    db_browse_network_config config_{};
    db_browse_tree* tree_ = nullptr;
    db_adhoc_browse* browse_ = nullptr;
    std::unique_ptr<dapi_runtime_sockets> sockets_;
    double longestStep_ = 0;
};
