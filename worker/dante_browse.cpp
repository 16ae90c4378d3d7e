/*
 * Turns the Dante worker's start, stop and remove calls into operations on one db_browse handle,
 * created lazily. Change reports travel the other way, from the library's callbacks through the
 * stored context pointer to the worker. The hooks capture this object, so it must stay alive while
 * they can be called.
 */
#include "worker/dante_browse.h"

#include "dante/root/dapi_handle.h"

DanteBrowse::DanteBrowse(DanteWorker& worker, std::uint32_t types)
    : worker_(worker), types_(types) {}

DanteBrowse::~DanteBrowse() {
    remove();
}

BrowseHooks DanteBrowse::hooks() {
    BrowseHooks made;
    made.start = [this](dapi_handle* root, const BrowseNetworks& networks) {
        return start(root, networks);
    };
    made.stop = [this] { db_browse_stop(browse_); };
    made.remove = [this] { remove(); };
    return made;
}

aud_error DanteBrowse::start(dapi_handle* root, const BrowseNetworks& networks) {
    if (root == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse_ == nullptr) {
        const aud_error made = db_browse_new(dapi_get_env(root), types_, &browse_);
        if (made != AUD_SUCCESS) return made;
        db_browse_set_max_sockets(browse_, kMaxSockets);
        db_browse_set_context(browse_, this);
        db_browse_set_node_changed_callback(browse_, [](db_browse* owner,
                                                        const db_browse_node_change*, uint32_t) {
            static_cast<DanteBrowse*>(db_browse_get_context(owner))->worker_.onBrowseNodeChanged();
        });
        db_browse_set_network_changed_callback(browse_, [](db_browse* owner) {
            static_cast<DanteBrowse*>(db_browse_get_context(owner))
                ->worker_.onBrowseNetworkChanged();
        });
    }
    // A restart may find the handle still running on the earlier networks.
    db_browse_stop(browse_);
    // Without selected networks the browse keeps its defaults (interfaces learnt from adverts).
    db_browse_network_config config{};
    db_browse_network_config_init(&config);
    // At most two are used: three selected indexes give 2, one gives 1, none leaves num_networks
    // as initialised.
    const std::size_t count =
        networks.interfaceIndexes.size() < 2 ? networks.interfaceIndexes.size() : 2;
    if (count > 0) config.num_networks = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        config.interface_indexes[i] = networks.interfaceIndexes[i];
    return db_browse_start(browse_, &config);
}

void DanteBrowse::remove() {
    db_browse_delete(browse_);
    // Null makes the next start build a new handle, and keeps the destructor's later call from
    // deleting the old one twice.
    browse_ = nullptr;
}
