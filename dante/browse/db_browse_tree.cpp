/*
 * Holds the discovered devices with their channels and labels, and the SDP entries, and reports
 * changes to the owner through a callback. An update finds or creates its node, sets the kind's
 * bit in the slot of the network it was seen on, stores the data and reports. A removal clears
 * bits and deletes a node once it has neither kinds nor children, working upwards from label to
 * channel to device. Devices, channels and labels sit in sorted vectors, so their sort keys must
 * not change after insertion. The tree owns its nodes, and a pointer to one is good only until its
 * removal.
 */
#include "dante/browse/db_browse_tree.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "dante/runtime/aud_string.h"

namespace {

bool isZero(const aud_id64& id) {
    return std::all_of(id.data, id.data + 8, [](uint8_t b) { return b == 0; });
}

// Networks at or past num_networks share the slot "other". With one network configured, 0 maps to
// slot 0 and 1 maps to DB_BROWSE_SLOT_OTHER. A tree without a configuration counts as having one
// network.
unsigned slotOf(const db_browse_tree* tree, unsigned network) {
    const uint32_t count = tree->config != nullptr ? tree->config->num_networks : 1;
    return network < count && network < DB_BROWSE_SLOT_OTHER ? network : DB_BROWSE_SLOT_OTHER;
}

// Sets a kind in a node's slot; true when it was not there.
template <typename Node>
bool addKind(Node* node, unsigned slot, uint32_t kind) {
    // The channel and label updates take this false as a repeated advert and stop without a
    // report.
    if (node->network_kinds[slot] & kind) return false;
    node->network_kinds[slot] |= kind;
    // kinds is the union of the three slots, so a kind stays in it for as long as one network
    // still has it.
    node->kinds = node->network_kinds[0] | node->network_kinds[1] | node->network_kinds[2];
    return true;
}

// Rebuilds the union instead of clearing bits in it, because another slot may still hold the kind:
// media present in slots 0 and 1 and cleared in 0 remains in kinds.
template <typename Node>
void clearKinds(Node* node, unsigned slot, uint32_t kinds) {
    node->network_kinds[slot] &= ~kinds;
    node->kinds = node->network_kinds[0] | node->network_kinds[1] | node->network_kinds[2];
}

// The callback runs synchronously, in the middle of the update. For a removal the node is already
// out of its array but not yet freed, so a listener may read it during the call and must drop its
// pointer before returning.
void report(db_browse_tree* tree, uint32_t nodeKind, void* node, uint32_t code) {
    if (tree->node_changed == nullptr) return;
    const db_browse_node_change change{nodeKind, node};
    tree->node_changed(tree->owner, &change, code);
}

void freeChannel(db_browse_channel* channel) {
    for (db_browse_label* label : channel->labels)
        delete label;
    delete channel;
}

// The channels and labels below the device are freed without reports of their own.
void freeDevice(db_browse_device* device) {
    for (db_browse_channel* channel : device->channels)
        freeChannel(channel);
    delete device;
}

// Takes a node out of its array keeping the order, reports it removed and frees it.
template <typename Node, typename Free>
void removeNode(db_browse_tree* tree, std::vector<Node*>& nodes, Node* node, uint32_t nodeKind,
                Free free) {
    // The node must be in this array, since erase needs a valid position. Erasing before the
    // report means a listener that walks the tree no longer meets the node.
    nodes.erase(std::find(nodes.begin(), nodes.end(), node));
    report(tree, nodeKind, node, DB_NODE_REMOVED);
    free(node);
}

// An entry owns its description from the moment db_browse_tree_add_sdp has accepted it.
void db_browse_sdp_free(db_browse_sdp* entry) {
    sdp_delete(entry->description);
    delete entry;
}

uint32_t originAddress(const sdp* description) {
    return sdp_get_session(description)->origin.unicast_address;
}

// The entry of the same session (origin session id and address) from the same source.
std::vector<db_browse_sdp*>::iterator findSession(db_browse_tree* tree, uint32_t source,
                                                  const sdp_origin& origin) {
    return std::find_if(tree->sdps.begin(), tree->sdps.end(), [&](const db_browse_sdp* entry) {
        const sdp_origin& stored = sdp_get_session(entry->description)->origin;
        return entry->source == source && stored.session_id == origin.session_id &&
               stored.unicast_address == origin.unicast_address;
    });
}

void removeDevice(db_browse_tree* tree, db_browse_device* device) {
    removeNode(tree, tree->devices, device, DB_NODE_DEVICE, freeDevice);
}

// Refuses a name that leaves no room for the terminator instead of cutting it, as a cut name could
// collide with another. The callers have already checked the length, so they do not look at the
// result.
bool copyName(char* out, const char* text) {
    if (std::strlen(text) >= DB_BROWSE_NAME_SIZE) return false;
    aud_strlcpy(out, text, DB_BROWSE_NAME_SIZE);
    return true;
}

// Where a name sorts among the devices, which are ordered by name without case.
template <typename Devices>
auto deviceSlot(Devices& devices, const char* name) {
    // Lookup and insertion share this one comparison, which is what keeps the vector sorted and
    // one device per name.
    return std::lower_bound(
        devices.begin(), devices.end(), name,
        [](const db_browse_device* d, const char* n) { return strcasecmp(d->name, n) < 0; });
}

// The device named `name` (without case), created when new.
int findOrCreateDevice(db_browse_tree* tree, const char* name, db_browse_device** out,
                       bool* created) {
    *created = false;
    auto& devices = tree->devices;
    const auto at = deviceSlot(devices, name);
    // A device keeps the spelling it was created with: an advert for "Amp-1" updates an existing
    // "amp-1" without renaming it.
    if (at != devices.end() && strcasecmp((*at)->name, name) == 0) {
        *out = *at;
        return AUD_SUCCESS;
    }
    if (std::strlen(name) >= DB_BROWSE_NAME_SIZE) return AUD_ERR_INVALIDPARAMETER;
    auto* device = new (std::nothrow) db_browse_device{};
    if (device == nullptr) return AUD_ERR_NOMEMORY;
    device->tree = tree;
    copyName(device->name, name);
    // Settled once, from the requested types: it decides whether channelOf may add channels to
    // this device.
    device->has_channel_array = (tree->browse_types & DB_BROWSE_TYPE_MEDIA_CHANNEL) != 0;
    try {
        // The position found above is still right, as nothing has touched the vector since.
        // Growing it may throw, and the device is not in the tree at that point, so it is freed
        // here.
        devices.insert(at, device);
    } catch (const std::bad_alloc&) {
        delete device;
        return AUD_ERR_NOMEMORY;
    }
    *out = device;
    *created = true;
    return AUD_SUCCESS;
}

// The device with exactly this name: one device per name without case, so the one place to
// look is where the name sorts.
db_browse_device* findExact(const db_browse_tree* tree, const char* name) {
    // The place is found without case but the final test is exact: with a device "amp" stored, a
    // search for "Amp" arrives at it and still returns null.
    const auto& devices = tree->devices;
    const auto at = deviceSlot(devices, name);
    return at != devices.end() && std::strcmp((*at)->name, name) == 0 ? *at : nullptr;
}

// The host name's first label becomes the default name; the whole name is kept.
bool setHost(db_browse_device* device, const char* host) {
    bool changed = false;
    const std::string whole = host != nullptr ? host : "";
    char first[DB_BROWSE_NAME_SIZE] = {};
    // "amp-1.local" gives "amp-1", and a host without a dot is used whole. A null host clears both
    // names. A label too long for the buffer is cut here, while host_name keeps all of it.
    aud_strlcpy(first, whole.substr(0, whole.find('.')).c_str(), sizeof first);
    if (std::strcmp(first, device->default_name) != 0) {
        std::memcpy(device->default_name, first, sizeof first);
        changed = true;
    }
    if (device->host_name != whole) {
        device->host_name = whole;
        changed = true;
    }
    return changed;
}

template <typename T>
bool store(T& field, const T& value) {
    // The comparison is on raw bytes, so the value passed in should have its unused bytes set the
    // same way each time.
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return false;
    field = value;
    return true;
}

// The steps every device update shares around the kind's own data.
template <typename SetData>
int updateDevice(db_browse_tree* tree, unsigned network, const char* name, uint32_t kind,
                 const char* host, const uint32_t* address, bool* changedOut, SetData setData) {
    if (tree == nullptr || name == nullptr || changedOut == nullptr)
        return AUD_ERR_INVALIDPARAMETER;
    db_browse_device* device = nullptr;
    bool created = false;
    const int error = findOrCreateDevice(tree, name, &device, &created);
    if (error != AUD_SUCCESS) return error;
    bool changed = addKind(device, slotOf(tree, network), kind);
    // The steps are joined with |= so that each one runs even after an earlier one has found a
    // change; a short-circuiting || would skip storing the later data.
    changed |= setHost(device, host);
    // A null address counts as two zero words, and is compared and stored like a real one.
    uint32_t words[2] = {address != nullptr ? address[0] : 0u,
                         address != nullptr ? address[1] : 0u};
    if (words[0] != device->address[0] || words[1] != device->address[1]) {
        device->address[0] = words[0];
        device->address[1] = words[1];
        changed = true;
    }
    changed |= setData(device);
    // Tells the listener which kind the report is about. It holds only during the callback and is
    // reset right after it.
    device->changed_kinds = kind;
    // The flag is raised but never lowered, so a caller can collect several updates in one flag
    // and has to clear it beforehand.
    if (changed) *changedOut = true;
    // A repeated advert is still reported, as unchanged. A created device always arrives here with
    // changed set, because addKind has just put in its first bit, so it is reported as added.
    report(tree, DB_NODE_DEVICE, device,
           changed ? (created ? DB_NODE_ADDED : DB_NODE_CHANGED) : DB_NODE_UNCHANGED);
    device->changed_kinds = 0;
    return AUD_SUCCESS;
}

// Clears device kinds on one network and reports or removes the device once.
int removeDeviceKinds(db_browse_tree* tree, unsigned network, const char* name, uint32_t kinds,
                      bool* changed) {
    if (tree == nullptr || name == nullptr || changed == nullptr) return AUD_ERR_INVALIDPARAMETER;
    db_browse_device* device = findExact(tree, name);
    if (device == nullptr) return DB_BROWSE_TREE_NO_DEVICE;
    const unsigned slot = slotOf(tree, network);
    // Only kinds held in this slot count. When there are none the call succeeds without a report
    // and leaves *changed alone.
    const uint32_t present = device->network_kinds[slot] & kinds;
    if (present == 0) return AUD_SUCCESS;
    clearKinds(device, slot, present);
    // The data of a kind is shared by all networks, so it is reset only when the last one loses
    // it. With media in slots 0 and 1, removing it from slot 0 leaves it in kinds and gone is 0;
    // removing it from slot 1 as well makes gone the media bit and clears the data.
    const uint32_t gone = present & ~device->kinds;
    if (gone & DB_BROWSE_TYPE_MEDIA_DEVICE) device->media = {};
    if (gone & DB_BROWSE_TYPE_CONMON_DEVICE) device->conmon = {};
    if (gone & DB_BROWSE_TYPE_VIA_DEVICE) device->via = {};
    // The device may live on for its channels, but without a device advert there is no longer a
    // host to name.
    if (device->kinds == 0) {
        device->default_name[0] = '\0';
        std::string().swap(device->host_name);
    }
    // When all device kinds are withdrawn at once the report carries the kinds still left on other
    // networks; for a narrower removal it carries the kinds just removed.
    device->changed_kinds = kinds == DB_BROWSE_DEVICE_KINDS ? device->kinds : present;
    *changed = true;
    // A device with channels outlives its last kind; dropChannelIfEmpty removes it once the last
    // channel has gone. In the other branch the device is freed, so changed_kinds is not reset
    // there.
    if (device->kinds != 0 || !device->channels.empty()) {
        report(tree, DB_NODE_DEVICE, device, DB_NODE_CHANGED);
        device->changed_kinds = 0;
    } else {
        removeDevice(tree, device);
    }
    return AUD_SUCCESS;
}

// A device left with neither kinds nor channels goes.
void dropDeviceIfEmpty(db_browse_tree* tree, db_browse_device* device) {
    if (device->kinds == 0 && device->channels.empty()) removeDevice(tree, device);
}

// Works its way up: a channel with neither kinds nor labels goes, then its device if that leaves
// it empty. Either may be freed on return, so a caller must not touch them afterwards.
void dropChannelIfEmpty(db_browse_tree* tree, db_browse_channel* channel) {
    if (channel->kinds != 0 || !channel->labels.empty()) return;
    db_browse_device* device = channel->device;
    removeNode(tree, device->channels, channel, DB_NODE_CHANNEL, freeChannel);
    dropDeviceIfEmpty(tree, device);
}

// The device of a channel advert (a new one is reported) and the channel with the id (a new
// one takes the advert's rate and encodings).
int channelOf(db_browse_tree* tree, const char* deviceName, uint16_t id, uint32_t rate,
              const db_encoding_set* encodings, bool* changed, db_browse_channel** out,
              bool* created) {
    db_browse_device* device = nullptr;
    bool deviceCreated = false;
    const int error = findOrCreateDevice(tree, deviceName, &device, &deviceCreated);
    if (error != AUD_SUCCESS) return error;
    // Reported before the channel is made, so a listener hears of the device before anything below
    // it.
    if (deviceCreated) {
        *changed = true;
        report(tree, DB_NODE_DEVICE, device, DB_NODE_ADDED);
    }
    auto& channels = device->channels;
    const auto at =
        std::lower_bound(channels.begin(), channels.end(), id,
                         [](const db_browse_channel* c, uint16_t i) { return c->id < i; });
    *created = false;
    // The rate and encodings passed in are ignored for a channel that exists; it keeps those of
    // the advert that created it.
    if (at != channels.end() && (*at)->id == id) {
        *out = *at;
        return AUD_SUCCESS;
    }
    auto* channel = device->has_channel_array ? new (std::nothrow) db_browse_channel{} : nullptr;
    if (channel != nullptr) {
        try {
            channels.insert(at, channel);
        } catch (const std::bad_alloc&) {
            delete channel;
            channel = nullptr;
        }
    }
    if (channel == nullptr) {
        dropDeviceIfEmpty(tree, device);
        return device->has_channel_array ? AUD_ERR_NOMEMORY : AUD_ERR_NOTSUPPORTED;
    }
    channel->device = device;
    channel->id = id;
    channel->sample_rate = rate;
    if (encodings != nullptr) channel->encodings = *encodings;
    // The list is derived from the set, so this has to follow the copy above. When no encodings
    // are given it is derived from the empty set.
    db_encoding_set_to_list(&channel->encodings, &channel->encoding_list);
    *out = channel;
    *created = true;
    return AUD_SUCCESS;
}

}  // namespace

// Only the pointer to config is kept, so the structure must outlive the tree, and slotOf follows
// later changes to num_networks.
db_browse_tree* db_browse_tree_new(const db_browse_network_config* config, uint32_t browse_types) {
    auto* tree = new (std::nothrow) db_browse_tree{};
    if (tree == nullptr) return nullptr;
    tree->config = config;
    tree->browse_types = browse_types;
    return tree;
}

// Frees everything without reports; a caller that wants its listener told clears the tree with
// notify first.
void db_browse_tree_delete(db_browse_tree* tree) {
    if (tree == nullptr) return;
    for (db_browse_device* device : tree->devices)
        freeDevice(device);
    for (db_browse_sdp* entry : tree->sdps)
        db_browse_sdp_free(entry);
    delete tree;
}

void db_browse_tree_set_owner(db_browse_tree* tree, db_browse* owner) {
    if (tree != nullptr) tree->owner = owner;
}

// Replaces both callbacks at once, and a null switches that kind of notice off.
void db_browse_tree_set_callbacks(db_browse_tree* tree, db_browse_node_changed_fn node_changed,
                                  db_browse_network_changed_fn network_changed) {
    if (tree == nullptr) return;
    tree->node_changed = node_changed;
    tree->network_changed = network_changed;
}

void db_browse_tree_clear(db_browse_tree* tree, bool notify) {
    if (tree == nullptr) return;
    // Each device leaves the vector before its report, so a listener that walks the tree sees only
    // what is still there. Its channels and labels go with it and are not reported one by one.
    // Devices go first, then the SDP entries.
    while (!tree->devices.empty()) {
        db_browse_device* device = tree->devices.front();
        tree->devices.erase(tree->devices.begin());
        if (notify) report(tree, DB_NODE_DEVICE, device, DB_NODE_REMOVED);
        freeDevice(device);
    }
    while (!tree->sdps.empty()) {
        db_browse_sdp* entry = tree->sdps.front();
        tree->sdps.erase(tree->sdps.begin());
        if (notify) report(tree, DB_NODE_SDP, entry, DB_NODE_REMOVED);
        db_browse_sdp_free(entry);
    }
}

void db_browse_tree_notify_network_changed(db_browse_tree* tree) {
    if (tree != nullptr && tree->network_changed != nullptr) tree->network_changed(tree->owner);
}

uint32_t db_browse_tree_get_device_count(const db_browse_tree* tree) {
    return tree == nullptr ? 0 : static_cast<uint32_t>(tree->devices.size());
}

// The index is a position in name order, which shifts whenever a device is added or removed, so it
// should not be kept across updates. Past the end the result is null.
db_browse_device* db_browse_tree_get_device(const db_browse_tree* tree, uint32_t index) {
    return tree == nullptr || index >= tree->devices.size() ? nullptr : tree->devices[index];
}

db_browse_device* db_browse_tree_find_device(const db_browse_tree* tree, const char* name) {
    return tree == nullptr || name == nullptr ? nullptr : findExact(tree, name);
}

const char* db_browse_device_get_name(const db_browse_device* device) {
    return device == nullptr ? nullptr : device->name;
}

const char* db_browse_device_get_default_name(const db_browse_device* device) {
    return device == nullptr ? nullptr : device->default_name;
}

uint32_t db_browse_device_get_types(const db_browse_device* device) {
    return device == nullptr ? 0 : device->kinds;
}

// Conmon data wins over media data, and an all-zero id counts as not given, so a conmon advert
// with a zero id falls through to the media one. The result points into the device and must not
// outlive it.
const aud_id64* db_browse_device_get_manufacturer_id(const db_browse_device* device) {
    if (device == nullptr) return nullptr;
    if ((device->kinds & DB_BROWSE_TYPE_CONMON_DEVICE) && !isZero(device->conmon.manufacturer_id)) {
        return &device->conmon.manufacturer_id;
    }
    if ((device->kinds & DB_BROWSE_TYPE_MEDIA_DEVICE) && !isZero(device->media.manufacturer_id)) {
        return &device->media.manufacturer_id;
    }
    return nullptr;
}

// Chosen independently of the manufacturer id, so the two can come from different adverts: if
// conmon gives a manufacturer but a zero model, the model is taken from the media data.
const aud_id64* db_browse_device_get_model_id(const db_browse_device* device) {
    if (device == nullptr) return nullptr;
    if ((device->kinds & DB_BROWSE_TYPE_CONMON_DEVICE) && !isZero(device->conmon.model_id)) {
        return &device->conmon.model_id;
    }
    if ((device->kinds & DB_BROWSE_TYPE_MEDIA_DEVICE) && !isZero(device->media.model_id)) {
        return &device->media.model_id;
    }
    return nullptr;
}

// The advert and record are checked here because the arguments below read the advert before
// updateDevice makes its own checks.
int db_browse_tree_update_media_device(db_browse_tree* tree, unsigned network, const char* name,
                                       const db_browse_advert* advert, const arc_txt_record* record,
                                       bool* changed) {
    if (advert == nullptr || record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return updateDevice(tree, network, name, DB_BROWSE_TYPE_MEDIA_DEVICE, advert->host_name,
                        advert->address, changed, [&](db_browse_device* device) {
                            // Zero-filled first because store compares the whole structure: stray
                            // bytes behind the end of router_info would make a repeated advert
                            // look changed.
                            db_browse_media_data data{};
                            data.port = advert->port;
                            data.arcp_vers = record->arcp_vers;
                            data.arcp_min = record->arcp_min;
                            data.router_vers = record->router_vers;
                            aud_strlcpy(data.router_info, record->router_info,
                                        sizeof data.router_info);
                            data.manufacturer_id = record->manufacturer_id;
                            data.model_id = record->model_id;
                            return store(device->media, data);
                        });
}

int db_browse_tree_update_conmon_device(db_browse_tree* tree, unsigned network, const char* name,
                                        const db_browse_advert* advert,
                                        const cmc_txt_record* record, bool* changed) {
    if (advert == nullptr || record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return updateDevice(tree, network, name, DB_BROWSE_TYPE_CONMON_DEVICE, advert->host_name,
                        advert->address, changed, [&](db_browse_device* device) {
                            db_browse_conmon_data data{};
                            data.port = advert->port;
                            data.device_id = record->device_id;
                            data.process_id = record->process_id;
                            data.vid = record->vid;
                            // Copied as four raw bytes, so they keep the order they have in the
                            // record and are not converted.
                            std::memcpy(&data.vba, record->vba, 4);
                            data.manufacturer_id = record->manufacturer_id;
                            data.model_id = record->model_id;
                            data.channels = record->channels;
                            return store(device->conmon, data);
                        });
}

int db_browse_tree_update_via_device(db_browse_tree* tree, unsigned network, const char* name,
                                     const db_browse_advert* advert, const aud_id64* device_id,
                                     uint16_t process_id, const db_version* min_version,
                                     const db_version* current_version, bool* changed) {
    if (advert == nullptr || device_id == nullptr || min_version == nullptr ||
        current_version == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    return updateDevice(tree, network, name, DB_BROWSE_TYPE_VIA_DEVICE, advert->host_name,
                        advert->address, changed, [&](db_browse_device* device) {
                            // The values are given by position, so they must stay in the order of
                            // the structure's fields.
                            const db_browse_via_data data{advert->port, *device_id, process_id,
                                                          *min_version, *current_version};
                            return store(device->via, data);
                        });
}

int db_browse_tree_update_safe_mode_device(db_browse_tree* tree, unsigned network, const char* name,
                                           const char* host_name, const aud_id64* device_id,
                                           uint16_t process_id, uint16_t safe, bool* changed) {
    if (device_id == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return updateDevice(
        tree, network, name, DB_BROWSE_TYPE_SAFE_MODE, host_name, nullptr, changed,
        [&](db_browse_device* device) {
            return store(device->safe_mode, db_browse_mode_data{*device_id, process_id, safe});
        });
}

// Follows the same path as the safe-mode update; db_browse_mode_data serves both, its last field
// holding the value of the mode in question.
int db_browse_tree_update_upgrade_mode_device(db_browse_tree* tree, unsigned network,
                                              const char* name, const char* host_name,
                                              const aud_id64* device_id, uint16_t process_id,
                                              uint16_t upgrade, bool* changed) {
    if (device_id == nullptr) return AUD_ERR_INVALIDPARAMETER;
    return updateDevice(tree, network, name, DB_BROWSE_TYPE_UPGRADE_MODE, host_name, nullptr,
                        changed, [&](db_browse_device* device) {
                            return store(device->upgrade_mode,
                                         db_browse_mode_data{*device_id, process_id, upgrade});
                        });
}

// Handles a channel's own name, as opposed to its labels. If a label advert came first the channel
// already exists without a name or kind; this call then fills in both and reports it as changed,
// not added.
int db_browse_tree_update_channel(db_browse_tree* tree, unsigned network, const char* device_name,
                                  const char* channel_name, uint16_t channel_id,
                                  uint32_t sample_rate, const db_encoding_set* encodings,
                                  bool* changed) {
    if (tree == nullptr || device_name == nullptr || channel_name == nullptr ||
        changed == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    db_browse_channel* channel = nullptr;
    bool created = false;
    const int error = channelOf(tree, device_name, channel_id, sample_rate, encodings, changed,
                                &channel, &created);
    if (error != AUD_SUCCESS) return error;
    // A repeat on the same network ends here with no report, and the stored name is left as it is.
    // A newly created channel has no bits yet and gets past.
    if (!addKind(channel, slotOf(tree, network), DB_BROWSE_TYPE_MEDIA_CHANNEL)) return AUD_SUCCESS;
    aud_strlcpy(channel->name, channel_name, sizeof channel->name);
    *changed = true;
    channel->changed_kinds = DB_BROWSE_TYPE_MEDIA_CHANNEL;
    report(tree, DB_NODE_CHANNEL, channel, created ? DB_NODE_ADDED : DB_NODE_CHANGED);
    channel->changed_kinds = 0;
    return AUD_SUCCESS;
}

int db_browse_tree_update_channel_label(db_browse_tree* tree, unsigned network,
                                        const char* device_name, const char* label_name,
                                        uint16_t channel_id, uint32_t sample_rate,
                                        const db_encoding_set* encodings, bool* changed) {
    if (tree == nullptr || device_name == nullptr || label_name == nullptr || changed == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    db_browse_channel* channel = nullptr;
    bool created = false;
    int error = channelOf(tree, device_name, channel_id, sample_rate, encodings, changed, &channel,
                          &created);
    if (error != AUD_SUCCESS) return error;
    // The channel is reported before its label. It has no kind of its own at this point and exists
    // only for the sake of the label.
    if (created) {
        *changed = true;
        report(tree, DB_NODE_CHANNEL, channel, DB_NODE_ADDED);
    }
    auto& labels = channel->labels;
    // Labels are ordered and matched by exact bytes, unlike devices: "Mic" and "mic" are two
    // labels of one channel.
    const auto at = std::lower_bound(
        labels.begin(), labels.end(), label_name,
        [](const db_browse_label* l, const char* n) { return std::strcmp(l->name, n) < 0; });
    db_browse_label* label = nullptr;
    bool labelCreated = false;
    if (at != labels.end() && std::strcmp((*at)->name, label_name) == 0) {
        label = *at;
    } else {
        // Checked before the allocation, so copyName further down cannot refuse the name and leave
        // a label in the vector without one.
        error =
            std::strlen(label_name) >= DB_BROWSE_NAME_SIZE ? AUD_ERR_INVALIDPARAMETER : AUD_SUCCESS;
        if (error == AUD_SUCCESS) {
            label = new (std::nothrow) db_browse_label{};
            if (label != nullptr) {
                try {
                    labels.insert(at, label);
                } catch (const std::bad_alloc&) {
                    delete label;
                    label = nullptr;
                }
            }
            if (label == nullptr) error = AUD_ERR_NOMEMORY;
        }
        // A channel made only for this label would be left empty, so it is taken out again, along
        // with its device if that has nothing else. A channel with a kind or other labels is left
        // alone.
        if (error != AUD_SUCCESS) {
            dropChannelIfEmpty(tree, channel);
            return error;
        }
        label->device = channel->device;
        copyName(label->name, label_name);
        labelCreated = true;
    }
    // A new label has no bits and gets past this; a repeat on the same network returns without a
    // report.
    if (!addKind(label, slotOf(tree, network), DB_BROWSE_TYPE_MEDIA_CHANNEL)) return AUD_SUCCESS;
    *changed = true;
    label->changed_kinds = DB_BROWSE_TYPE_MEDIA_CHANNEL;
    report(tree, DB_NODE_LABEL, label, labelCreated ? DB_NODE_ADDED : DB_NODE_CHANGED);
    label->changed_kinds = 0;
    return AUD_SUCCESS;
}

int db_browse_tree_remove_media_device(db_browse_tree* tree, unsigned network, const char* name,
                                       bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_TYPE_MEDIA_DEVICE, changed);
}

int db_browse_tree_remove_conmon_device(db_browse_tree* tree, unsigned network, const char* name,
                                        bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_TYPE_CONMON_DEVICE, changed);
}

int db_browse_tree_remove_safe_mode_device(db_browse_tree* tree, unsigned network, const char* name,
                                           bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_TYPE_SAFE_MODE, changed);
}

int db_browse_tree_remove_upgrade_mode_device(db_browse_tree* tree, unsigned network,
                                              const char* name, bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_TYPE_UPGRADE_MODE, changed);
}

int db_browse_tree_remove_via_device(db_browse_tree* tree, unsigned network, const char* name,
                                     bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_TYPE_VIA_DEVICE, changed);
}

// Withdraws all device kinds of one network in a single step, so the listener gets one report
// instead of one per kind. Channels and labels are not touched.
int db_browse_tree_remove_device_adverts(db_browse_tree* tree, unsigned network, const char* name,
                                         bool* changed) {
    return removeDeviceKinds(tree, network, name, DB_BROWSE_DEVICE_KINDS, changed);
}

int db_browse_tree_remove_channel_name(db_browse_tree* tree, unsigned network,
                                       const char* device_name, const char* name, bool* changed) {
    if (tree == nullptr || device_name == nullptr || name == nullptr || changed == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    db_browse_device* device = findExact(tree, device_name);
    if (device == nullptr) return DB_BROWSE_TREE_NO_DEVICE;
    const unsigned slot = slotOf(tree, network);
    // The caller need not know whether the name belongs to a channel or a label. Channels are
    // tried in id order, each by its own name first and then by its labels, and the first match
    // ends the search.
    for (db_browse_channel* channel : device->channels) {
        if (std::strcmp(channel->name, name) == 0) {
            clearKinds(channel, slot, DB_BROWSE_TYPE_MEDIA_CHANNEL);
            *changed = true;
            if (channel->kinds != 0 || !channel->labels.empty()) {
                report(tree, DB_NODE_CHANNEL, channel, DB_NODE_CHANGED);
            } else {
                // This may free the channel and even the device whose channels are being looped
                // over, so the function returns without taking another step in the loop.
                dropChannelIfEmpty(tree, channel);
            }
            return AUD_SUCCESS;
        }
        for (db_browse_label* label : channel->labels) {
            if (std::strcmp(label->name, name) != 0) continue;
            clearKinds(label, slot, DB_BROWSE_TYPE_MEDIA_CHANNEL);
            // A label still seen on another network stays, and no report is made.
            if (label->kinds != 0) return AUD_SUCCESS;
            *changed = true;
            // The label has to be out of the vector before dropChannelIfEmpty looks, since a
            // channel that still has labels is kept.
            removeNode(tree, channel->labels, label, DB_NODE_LABEL,
                       [](db_browse_label* l) { delete l; });
            dropChannelIfEmpty(tree, channel);
            return AUD_SUCCESS;
        }
    }
    return DB_BROWSE_TREE_NO_CHANNEL;
}

// The description passes to the tree only on AUD_SUCCESS; after any other result it still belongs
// to the caller. A result of 1 means the entry is already held or is older than the one held.
int db_browse_tree_add_sdp(db_browse_tree* tree, uint32_t source, const char* name,
                           sdp* description, bool* changed) {
    if (tree == nullptr || name == nullptr || description == nullptr || changed == nullptr)
        return AUD_ERR_INVALIDPARAMETER;
    const sdp_origin& origin = sdp_get_session(description)->origin;
    // The same source, name and origin address mean an announcement that is already held, so the
    // texts are not compared.
    for (const db_browse_sdp* entry : tree->sdps)
        if (entry->source == source && entry->name == name &&
            originAddress(entry->description) == origin.unicast_address)
            return 1;
    const auto same = findSession(tree, source, origin);
    // Reached with a name not yet held. For the same session only an older version is refused:
    // with version 5 stored, 4 is turned away, while 5 or 6 under the new name replaces the entry.
    if (same != tree->sdps.end() &&
        sdp_get_session((*same)->description)->origin.session_version > origin.session_version)
        return 1;
    auto* entry = new (std::nothrow) db_browse_sdp{source, name, description};
    if (entry == nullptr) return AUD_ERR_NOMEMORY;
    if (same == tree->sdps.end()) {
        tree->sdps.push_back(entry);
        report(tree, DB_NODE_SDP, entry, DB_NODE_ADDED);
    } else {
        db_browse_sdp* old = *same;
        *same = entry;
        // Must be worked out before the old entry is freed, because that frees its description
        // too. A replacement with equal text is made without a report, though *changed is still
        // set.
        const bool differs = !sdp_compare_text(old->description, description);
        db_browse_sdp_free(old);
        if (differs) report(tree, DB_NODE_SDP, entry, DB_NODE_CHANGED);
    }
    *changed = true;
    return AUD_SUCCESS;
}

int db_browse_tree_remove_sdp(db_browse_tree* tree, uint32_t source, const char* name,
                              const sdp* description, bool* changed) {
    if (tree == nullptr || name == nullptr || changed == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // With a null description the source and name alone decide; otherwise the origin address has
    // to match as well.
    auto found = std::find_if(tree->sdps.begin(), tree->sdps.end(), [&](const db_browse_sdp* e) {
        return e->source == source && e->name == name &&
               (description == nullptr ||
                originAddress(e->description) == originAddress(description));
    });
    // The session may be held under a name other than the withdrawn one, so it is looked up again
    // by its origin.
    if (found == tree->sdps.end() && description != nullptr) {
        const sdp_origin& origin = sdp_get_session(description)->origin;
        found = findSession(tree, source, origin);
        // A withdrawal does not remove a later version than its own: with version 5 stored,
        // withdrawing 4 leaves it in place and gives DB_BROWSE_TREE_NO_SDP.
        if (found != tree->sdps.end() &&
            sdp_get_session((*found)->description)->origin.session_version > origin.session_version)
            found = tree->sdps.end();
    }
    if (found == tree->sdps.end()) return DB_BROWSE_TREE_NO_SDP;
    // The node pointer is passed by value, so it stays usable after removeNode has erased its
    // place in the vector.
    removeNode(tree, tree->sdps, *found, DB_NODE_SDP, db_browse_sdp_free);
    *changed = true;
    return AUD_SUCCESS;
}
