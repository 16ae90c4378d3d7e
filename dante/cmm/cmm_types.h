// The records of the configuration manager: network interfaces and lists of them, the
// processes that use Dante, the manager's state and information, and a set-config
// request, with their accessors. Every accessor accepts null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

inline constexpr size_t CMM_NAME_SIZE = 64;         // 63 characters and a terminator
inline constexpr size_t CMM_DEVICE_NAME_SIZE = 32;  // 31 characters and a terminator
inline constexpr size_t CMM_MAC_SIZE = 6;
inline constexpr uint16_t CMM_OPTIONS_MAX = 16;  // interfaces offered
inline constexpr uint16_t CMM_CONFIG_MAX = 2;    // primary and secondary interface
inline constexpr uint16_t CMM_PROCESSES_MAX = 16;

// One network interface. It "is set" unless its MAC is all zero and its name empty.
struct cmm_interface {
    char16_t name[CMM_NAME_SIZE];
    uint8_t mac[CMM_MAC_SIZE];
};

// The interfaces offered (options, at most 16) or a config (at most 2: entry 0 the
// primary interface, entry 1 the secondary).
struct cmm_interface_list {
    uint16_t count;
    cmm_interface entries[CMM_OPTIONS_MAX];
};

// A process that uses Dante.
struct cmm_process {
    char name[CMM_NAME_SIZE];
    uint32_t id;
    bool locked;
};

enum cmm_system_status : uint16_t {
    CMM_SYSTEM_STATUS_UNKNOWN = 0,
    CMM_SYSTEM_STATUS_READY = 1,
    CMM_SYSTEM_STATUS_CHANGING = 2,
    CMM_SYSTEM_STATUS_INVALID_CONFIG = 3,
    CMM_SYSTEM_STATUS_OPTIONS_CHANGED = 4,
};

struct cmm_state {
    uint16_t system_status;
    char device_name[CMM_DEVICE_NAME_SIZE];
    cmm_interface_list current_config;
    cmm_interface_list pending_config;
    uint16_t process_count;
    cmm_process processes[CMM_PROCESSES_MAX];
};

struct cmm_version {
    uint8_t major;
    uint8_t minor;
    uint16_t build;
};

struct cmm_info {
    cmm_version version;
    uint16_t max_networks;  // 1: no redundancy
};

// Flags of a set-config request.
enum : uint32_t {
    CMM_SET_CONFIG_FLAG_CONFIG = 0x1,
    CMM_SET_CONFIG_FLAG_LOCK = 0x2,
};

struct cmm_set_config_request {
    uint32_t flags;
    cmm_interface_list config;
    uint8_t lock;  // 0 or 1
};

// "Unknown", "Ready", "Changing", "Invalid Config", "Options Changed"; "???" otherwise.
const char* cmm_system_status_to_string(uint16_t status);

// ---- Config editing (a config holds at most 2 entries).

// Empties the config. INVALIDPARAMETER for null.
aud_error cmm_config_clear(cmm_interface_list* config);
// Appends an empty entry. INVALIDPARAMETER for null or a full config.
aud_error cmm_config_add_none(cmm_interface_list* config);
// Appends a copy of the options entry with that MAC. INVALIDPARAMETER for a null argument
// or a full config; INVALIDDATA (config unchanged) when no options entry has the MAC.
aud_error cmm_config_add_interface(cmm_interface_list* config, const cmm_interface_list* options,
                                   const uint8_t* mac);

// ---- Lists and entries.

uint16_t cmm_interface_list_get_count(const cmm_interface_list* list);
// Null out of range.
const cmm_interface* cmm_interface_list_get_entry(const cmm_interface_list* list, uint16_t index);
// The first entry whose name equals name exactly; null when none.
const cmm_interface* cmm_interface_list_find_by_name(const cmm_interface_list* list,
                                                     const char16_t* name);
const char16_t* cmm_interface_get_name(const cmm_interface* entry);
const uint8_t* cmm_interface_get_mac(const cmm_interface* entry);
// A null entry counts as set.
bool cmm_interface_is_set(const cmm_interface* entry);

// ---- Info, process, state.

// Copies the version. INVALIDPARAMETER for a null argument.
aud_error cmm_info_get_version(const cmm_info* info, cmm_version* version);
uint16_t cmm_info_get_max_networks(const cmm_info* info);
const char* cmm_process_get_name(const cmm_process* process);
uint32_t cmm_process_get_id(const cmm_process* process);
bool cmm_process_is_locked(const cmm_process* process);
uint16_t cmm_state_get_system_status(const cmm_state* state);
const char* cmm_state_get_device_name(const cmm_state* state);
// Null while the status is "Unknown".
const cmm_interface_list* cmm_state_get_current_config(const cmm_state* state);
// Only while the status is "Changing"; null otherwise.
const cmm_interface_list* cmm_state_get_pending_config(const cmm_state* state);
uint16_t cmm_state_get_process_count(const cmm_state* state);
// Null out of range.
const cmm_process* cmm_state_get_process(const cmm_state* state, uint16_t index);

// ---- Comparison, for telling whether a received record changed anything.
bool cmm_interface_list_equal(const cmm_interface_list* a, const cmm_interface_list* b);
bool cmm_state_equal(const cmm_state* a, const cmm_state* b);
