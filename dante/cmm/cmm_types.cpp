/*
 * Fills, searches and compares the plain structs that hold the configuration manager's records. A
 * config is built by cmm_config_clear and then the two add calls, whose order decides which entry
 * is primary and which is secondary; interfaces are copied in from an options list by MAC. The
 * pointer getters point into the record passed in, so their results last only as long as it does,
 * and the config getters look at the system status first. Names are compared as text, so bytes
 * behind a terminator do not count.
 */
#include "dante/cmm/cmm_types.h"

#include <cstring>
#include <iterator>

namespace {

// Indexed by the cmm_system_status values 0 to 4, so the order must follow that enum.
constexpr const char* kSystemStatusTexts[] = {
    "Unknown", "Ready", "Changing", "Invalid Config", "Options Changed",
};

// Stops at the end of a, or after 64 units, and a shorter a then needs b to end there too: "eth"
// against "eth0" leaves the loop at i = 3, where b still has '0', so they differ. A shorter b
// fails inside the loop at its terminator and is not read beyond it.
bool name_equal(const char16_t* a, const char16_t* b) {
    size_t i = 0;
    for (; i < CMM_NAME_SIZE && a[i] != 0; ++i) {
        if (a[i] != b[i]) return false;
    }
    return i == CMM_NAME_SIZE || b[i] == 0;
}

bool interface_equal(const cmm_interface& a, const cmm_interface& b) {
    return std::memcmp(a.mac, b.mac, CMM_MAC_SIZE) == 0 && name_equal(a.name, b.name);
}

bool process_equal(const cmm_process& a, const cmm_process& b) {
    return a.id == b.id && a.locked == b.locked && std::strncmp(a.name, b.name, CMM_NAME_SIZE) == 0;
}

bool config_is_full(const cmm_interface_list* config) {
    return config->count >= CMM_CONFIG_MAX;
}

}  // namespace

const char* cmm_system_status_to_string(uint16_t status) {
    return status < std::size(kSystemStatusTexts) ? kSystemStatusTexts[status] : "???";
}

aud_error cmm_config_clear(cmm_interface_list* config) {
    if (config == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(config, 0, sizeof *config);
    return AUD_SUCCESS;
}

// The zeroed entry holds a place: on an empty config it becomes entry 0, so the next interface
// added lands in entry 1, the secondary.
aud_error cmm_config_add_none(cmm_interface_list* config) {
    if (config == nullptr || config_is_full(config)) return AUD_ERR_INVALIDPARAMETER;
    std::memset(&config->entries[config->count], 0, sizeof config->entries[0]);
    ++config->count;
    return AUD_SUCCESS;
}

aud_error cmm_config_add_interface(cmm_interface_list* config, const cmm_interface_list* options,
                                   const uint8_t* mac) {
    if (config == nullptr || options == nullptr || mac == nullptr || config_is_full(config)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // Capped at the array size, so a count of 20 still searches only 16 entries.
    const uint16_t count = options->count < CMM_OPTIONS_MAX ? options->count : CMM_OPTIONS_MAX;
    for (uint16_t i = 0; i < count; ++i) {
        if (std::memcmp(options->entries[i].mac, mac, CMM_MAC_SIZE) != 0) continue;
        // Duplicates are not looked for: adding the same MAC twice gives two equal entries.
        config->entries[config->count++] = options->entries[i];
        return AUD_SUCCESS;
    }
    return AUD_ERR_INVALIDDATA;
}

uint16_t cmm_interface_list_get_count(const cmm_interface_list* list) {
    return list != nullptr ? list->count : 0;
}

const cmm_interface* cmm_interface_list_get_entry(const cmm_interface_list* list, uint16_t index) {
    if (list == nullptr || index >= list->count || index >= CMM_OPTIONS_MAX) return nullptr;
    return &list->entries[index];
}

// An empty name matches the first entry without a name, such as one made by cmm_config_add_none.
const cmm_interface* cmm_interface_list_find_by_name(const cmm_interface_list* list,
                                                     const char16_t* name) {
    if (list == nullptr || name == nullptr) return nullptr;
    for (uint16_t i = 0; i < list->count && i < CMM_OPTIONS_MAX; ++i) {
        if (name_equal(list->entries[i].name, name)) return &list->entries[i];
    }
    return nullptr;
}

const char16_t* cmm_interface_get_name(const cmm_interface* entry) {
    return entry != nullptr ? entry->name : nullptr;
}

const uint8_t* cmm_interface_get_mac(const cmm_interface* entry) {
    return entry != nullptr ? entry->mac : nullptr;
}

bool cmm_interface_is_set(const cmm_interface* entry) {
    if (entry == nullptr) return true;
    static constexpr uint8_t kNoMac[CMM_MAC_SIZE] = {};
    // Either a name or a MAC is enough; an entry from cmm_config_add_none has neither and gives
    // false.
    return entry->name[0] != 0 || std::memcmp(entry->mac, kNoMac, CMM_MAC_SIZE) != 0;
}

aud_error cmm_info_get_version(const cmm_info* info, cmm_version* version) {
    if (info == nullptr || version == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *version = info->version;
    return AUD_SUCCESS;
}

uint16_t cmm_info_get_max_networks(const cmm_info* info) {
    return info != nullptr ? info->max_networks : 0;
}

const char* cmm_process_get_name(const cmm_process* process) {
    return process != nullptr ? process->name : nullptr;
}

uint32_t cmm_process_get_id(const cmm_process* process) {
    return process != nullptr ? process->id : 0;
}

bool cmm_process_is_locked(const cmm_process* process) {
    return process != nullptr && process->locked;
}

uint16_t cmm_state_get_system_status(const cmm_state* state) {
    return state != nullptr ? state->system_status : uint16_t{CMM_SYSTEM_STATUS_UNKNOWN};
}

const char* cmm_state_get_device_name(const cmm_state* state) {
    return state != nullptr ? state->device_name : nullptr;
}

const cmm_interface_list* cmm_state_get_current_config(const cmm_state* state) {
    // Only "Unknown" hides the config; a status value beyond the enum still gives it.
    if (state == nullptr || state->system_status == CMM_SYSTEM_STATUS_UNKNOWN) return nullptr;
    return &state->current_config;
}

const cmm_interface_list* cmm_state_get_pending_config(const cmm_state* state) {
    if (state == nullptr || state->system_status != CMM_SYSTEM_STATUS_CHANGING) return nullptr;
    return &state->pending_config;
}

uint16_t cmm_state_get_process_count(const cmm_state* state) {
    return state != nullptr ? state->process_count : 0;
}

const cmm_process* cmm_state_get_process(const cmm_state* state, uint16_t index) {
    if (state == nullptr || index >= state->process_count || index >= CMM_PROCESSES_MAX) {
        return nullptr;
    }
    return &state->processes[index];
}

// Entries are compared position by position, so a config with primary and secondary swapped is a
// different one. Two null lists are equal; a null and a real one are not.
bool cmm_interface_list_equal(const cmm_interface_list* a, const cmm_interface_list* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a->count != b->count) return false;
    for (uint16_t i = 0; i < a->count && i < CMM_OPTIONS_MAX; ++i) {
        if (!interface_equal(a->entries[i], b->entries[i])) return false;
    }
    return true;
}

bool cmm_state_equal(const cmm_state* a, const cmm_state* b) {
    if (a == nullptr || b == nullptr) return a == b;
    // The pending config is compared whatever the status, even when cmm_state_get_pending_config
    // would hide it. Equal process counts are settled here, so the loop below can go by the count
    // of a alone.
    if (a->system_status != b->system_status || a->process_count != b->process_count ||
        std::strncmp(a->device_name, b->device_name, CMM_DEVICE_NAME_SIZE) != 0 ||
        !cmm_interface_list_equal(&a->current_config, &b->current_config) ||
        !cmm_interface_list_equal(&a->pending_config, &b->pending_config)) {
        return false;
    }
    for (uint16_t i = 0; i < a->process_count && i < CMM_PROCESSES_MAX; ++i) {
        if (!process_equal(a->processes[i], b->processes[i])) return false;
    }
    return true;
}
