#pragma once
// DanteBrowse: the worker's Dante browse: the browse object (db_browse) on the root handle's
// environment behind the worker's BrowseHooks. It is made on the first start and started on
// the networks the worker selected, stopped and started again when they change, and deleted
// when the worker removes it; its change reports reach the worker (onBrowseNodeChanged,
// onBrowseNetworkChanged). Inside a managed domain the same object browses through the
// Domain Manager. Everything runs on the worker thread; the object outlives the worker (the
// worker deletes the browse on its way out).
#include <cstdint>

#include "dante/browse/db_browse.h"
#include "worker/dante_worker.h"

class DanteBrowse {
public:
    // The program browses media and ConMon devices.
    static constexpr std::uint32_t kTypes =
        DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE;
    // DNS-SD sockets at once: one per browsed type, the rest for resolves (17 with kTypes).
    static constexpr std::uint32_t kMaxSockets = 19;

    explicit DanteBrowse(DanteWorker& worker, std::uint32_t types = kTypes);
    ~DanteBrowse();
    DanteBrowse(const DanteBrowse&) = delete;
    DanteBrowse& operator=(const DanteBrowse&) = delete;

    // The hooks to give the worker before it starts.
    BrowseHooks hooks();
    // The browse object while it exists (worker thread only; null otherwise).
    db_browse* browse() const { return browse_; }

private:
    aud_error start(dapi_handle* root, const BrowseNetworks& networks);
    void remove();

    DanteWorker& worker_;
    std::uint32_t types_;
    db_browse* browse_ = nullptr;
};
