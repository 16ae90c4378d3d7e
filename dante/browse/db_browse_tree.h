// The browse tree: the one store of what the Dante browse has found. Devices (sorted by name
// without regard to case), each with the data of every kind of advert seen for it and, per
// network, which adverts are present; the media channels of each device (sorted by id) with
// their labels (sorted by name). Updates and removals report each node they add, change or
// remove through the node-changed callback; the tree does no I/O and is used on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dante/browse/db_browse_config.h"
#include "dante/browse/sdp.h"
#include "dante/dnssd/txt_records.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"

// Kinds of advert: the browse-types mask and the kind bits of a node.
enum : uint32_t {
    DB_BROWSE_TYPE_MEDIA_DEVICE = 0x01,   // "_netaudio-arc"
    DB_BROWSE_TYPE_MEDIA_CHANNEL = 0x02,  // "_netaudio-chan"
    DB_BROWSE_TYPE_CONMON_DEVICE = 0x04,  // "_netaudio-cmc"
    DB_BROWSE_TYPE_SAFE_MODE = 0x08,      // "_dante-safe"
    DB_BROWSE_TYPE_UPGRADE_MODE = 0x10,   // "_dante-upgr"
    DB_BROWSE_TYPE_VIA_DEVICE = 0x20,     // "_netaudio-via"
    DB_BROWSE_TYPE_SAP = 0x40,
    DB_BROWSE_TYPE_DOMAIN_SDP = 0x80,
};

inline constexpr uint32_t DB_BROWSE_DEVICE_KINDS = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;
inline constexpr size_t DB_BROWSE_NAME_SIZE = 32;  // at most 31 characters
inline constexpr unsigned DB_BROWSE_SLOT_OTHER = 2;
inline constexpr size_t DB_ENCODING_MAX = 8;

// Result codes of the tree beyond aud_error.
enum : int {
    DB_BROWSE_TREE_NO_DEVICE = 512,
    DB_BROWSE_TREE_NO_CHANNEL = 513,
    DB_BROWSE_TREE_NO_SDP = 514,
};

// Node kinds and change codes of the node-changed callback.
enum : uint32_t {
    DB_NODE_DEVICE = 0,
    DB_NODE_CHANNEL = 1,
    DB_NODE_LABEL = 2,
    DB_NODE_SDP = 3,
};
enum : uint32_t {
    DB_NODE_ADDED = 0,
    DB_NODE_CHANGED = 1,
    DB_NODE_REMOVED = 2,
    DB_NODE_UNCHANGED = 3,
};

struct db_browse;
struct db_browse_tree;
struct db_browse_device;

struct db_encoding_set {
    uint16_t first;
    uint16_t count;
    uint16_t capacity;  // 8
    uint16_t first_pcm;
    uint16_t pcm_width_mask;
    uint16_t ids[DB_ENCODING_MAX];
};

struct db_encoding_list {
    uint16_t count;
    uint16_t ids[DB_ENCODING_MAX];
};

struct db_browse_label {
    db_browse_device* device;
    uint32_t kinds;
    uint32_t network_kinds[3];
    uint32_t changed_kinds;
    char name[DB_BROWSE_NAME_SIZE];
};

struct db_browse_channel {
    db_browse_device* device;
    uint32_t kinds;
    uint32_t network_kinds[3];
    uint32_t changed_kinds;
    char name[DB_BROWSE_NAME_SIZE];
    uint16_t id;
    uint32_t sample_rate;
    db_encoding_set encodings;
    db_encoding_list encoding_list;
    std::vector<db_browse_label*> labels;  // by name, byte-wise
};

struct db_browse_media_data {
    uint16_t port;
    db_version arcp_vers, arcp_min, router_vers;
    char router_info[64];
    aud_id64 manufacturer_id, model_id;
};

struct db_browse_conmon_data {
    uint16_t port;
    aud_id64 device_id;
    uint16_t process_id;
    aud_id64 vid;
    uint32_t vba;
    aud_id64 manufacturer_id, model_id;
    uint32_t channels;
};

struct db_browse_via_data {
    uint16_t port;
    aud_id64 device_id;
    uint16_t process_id;
    db_version min_version, current_version;
};

struct db_browse_mode_data {  // safe mode and upgrade mode
    aud_id64 device_id;
    uint16_t process_id;
    uint16_t value;  // TXT "safe" or "upgr"
};

struct db_browse_device {
    db_browse_tree* tree;
    uint32_t kinds;
    uint32_t network_kinds[3];
    uint32_t changed_kinds;
    char name[DB_BROWSE_NAME_SIZE];
    char default_name[DB_BROWSE_NAME_SIZE];
    std::string host_name;  // the whole advertised target host name
    uint32_t address[2];
    db_browse_conmon_data conmon;
    db_browse_via_data via;
    db_browse_media_data media;
    bool has_channel_array;                    // the browse types include media channels
    std::vector<db_browse_channel*> channels;  // by id
    db_browse_mode_data safe_mode;
    db_browse_mode_data upgrade_mode;
};

// A session description found by SAP (source 0x40) or through the Domain Manager (0x80).
struct db_browse_sdp {
    uint32_t source;
    std::string name;
    sdp* description;  // owned
};

struct db_browse_node_change {
    uint32_t node_kind;  // DB_NODE_...
    void* node;
};

typedef void (*db_browse_node_changed_fn)(db_browse* owner, const db_browse_node_change* change,
                                          uint32_t code);
typedef void (*db_browse_network_changed_fn)(db_browse* owner);

struct db_browse_tree {
    db_browse* owner;
    const db_browse_network_config* config;
    uint32_t browse_types;
    db_browse_node_changed_fn node_changed;
    db_browse_network_changed_fn network_changed;
    std::vector<db_browse_device*> devices;  // by name, without case
    std::vector<db_browse_sdp*> sdps;        // in arrival order
};

// What an update carries beside the device name: the host name, the address (null: 0, 0)
// and the port.
struct db_browse_advert {
    const char* host_name;
    const uint32_t* address;  // two words, or null
    uint16_t port;
};

db_browse_tree* db_browse_tree_new(const db_browse_network_config* config, uint32_t browse_types);
void db_browse_tree_delete(db_browse_tree* tree);
void db_browse_tree_set_owner(db_browse_tree* tree, db_browse* owner);
void db_browse_tree_set_callbacks(db_browse_tree* tree, db_browse_node_changed_fn node_changed,
                                  db_browse_network_changed_fn network_changed);
void db_browse_tree_clear(db_browse_tree* tree, bool notify);
void db_browse_tree_notify_network_changed(db_browse_tree* tree);

uint32_t db_browse_tree_get_device_count(const db_browse_tree* tree);
db_browse_device* db_browse_tree_get_device(const db_browse_tree* tree, uint32_t index);
// Exact, case-sensitive name.
db_browse_device* db_browse_tree_find_device(const db_browse_tree* tree, const char* name);

const char* db_browse_device_get_name(const db_browse_device* device);
const char* db_browse_device_get_default_name(const db_browse_device* device);
uint32_t db_browse_device_get_types(const db_browse_device* device);
// The conmon value when the device has a conmon advert and it is not all zero, else the
// media value likewise, else null.
const aud_id64* db_browse_device_get_manufacturer_id(const db_browse_device* device);
const aud_id64* db_browse_device_get_model_id(const db_browse_device* device);

// Updates: create the device by name when new; *changed is set when anything changed.
int db_browse_tree_update_media_device(db_browse_tree* tree, unsigned network, const char* name,
                                       const db_browse_advert* advert, const arc_txt_record* record,
                                       bool* changed);
int db_browse_tree_update_conmon_device(db_browse_tree* tree, unsigned network, const char* name,
                                        const db_browse_advert* advert,
                                        const cmc_txt_record* record, bool* changed);
int db_browse_tree_update_via_device(db_browse_tree* tree, unsigned network, const char* name,
                                     const db_browse_advert* advert, const aud_id64* device_id,
                                     uint16_t process_id, const db_version* min_version,
                                     const db_version* current_version, bool* changed);
int db_browse_tree_update_safe_mode_device(db_browse_tree* tree, unsigned network, const char* name,
                                           const char* host_name, const aud_id64* device_id,
                                           uint16_t process_id, uint16_t safe, bool* changed);
int db_browse_tree_update_upgrade_mode_device(db_browse_tree* tree, unsigned network,
                                              const char* name, const char* host_name,
                                              const aud_id64* device_id, uint16_t process_id,
                                              uint16_t upgrade, bool* changed);
int db_browse_tree_update_channel(db_browse_tree* tree, unsigned network, const char* device_name,
                                  const char* channel_name, uint16_t channel_id,
                                  uint32_t sample_rate, const db_encoding_set* encodings,
                                  bool* changed);
int db_browse_tree_update_channel_label(db_browse_tree* tree, unsigned network,
                                        const char* device_name, const char* label_name,
                                        uint16_t channel_id, uint32_t sample_rate,
                                        const db_encoding_set* encodings, bool* changed);

// Removals of one kind on one network (exact device name).
int db_browse_tree_remove_media_device(db_browse_tree* tree, unsigned network, const char* name,
                                       bool* changed);
int db_browse_tree_remove_conmon_device(db_browse_tree* tree, unsigned network, const char* name,
                                        bool* changed);
int db_browse_tree_remove_safe_mode_device(db_browse_tree* tree, unsigned network, const char* name,
                                           bool* changed);
int db_browse_tree_remove_upgrade_mode_device(db_browse_tree* tree, unsigned network,
                                              const char* name, bool* changed);
int db_browse_tree_remove_via_device(db_browse_tree* tree, unsigned network, const char* name,
                                     bool* changed);
int db_browse_tree_remove_device_adverts(db_browse_tree* tree, unsigned network, const char* name,
                                         bool* changed);
int db_browse_tree_remove_channel_name(db_browse_tree* tree, unsigned network,
                                       const char* device_name, const char* name, bool* changed);

// SDP entries. Adding takes the description on success (0); 1 when an entry of the same
// source, name and origin address exists, or one of the same session from the same origin
// has a higher version (the caller keeps the description). A newer or equal version of a
// session replaces its entry in place, reported as changed only when the text differs.
int db_browse_tree_add_sdp(db_browse_tree* tree, uint32_t source, const char* name,
                           sdp* description, bool* changed);
// Without a description: the entry of that source and name; with one: the entry of that
// source, name and origin address, else that session from that origin at a version not above
// the given one. DB_BROWSE_TREE_NO_SDP when none.
int db_browse_tree_remove_sdp(db_browse_tree* tree, uint32_t source, const char* name,
                              const sdp* description, bool* changed);

// 0, or TRUNCATED when 8 ids are listed already.
aud_error db_encoding_set_add(db_encoding_set* set, uint16_t encoding);
void db_encoding_set_to_list(const db_encoding_set* set, db_encoding_list* list);
