/*
 * Converts the manager's records between C structs and dgcp2 message bodies. A record is an array
 * of 16-bit elements that hold either a small value or the offset of a further item, such as a
 * text, a block or another array. Writers add an array, then its parts, and link the parts by
 * storing their offsets; readers follow the offsets back from the root and take 0 as an absent
 * part. The first failing step ends a conversion, so a message whose write failed is incomplete
 * and must not be sent.
 */
#include "dante/cmm/cmm_records.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs the steps in order and stops at the first error.
#define CMM_TRY(expression)                                     \
    do {                                                        \
        const aud_error cmm_try_error = (expression);           \
        if (cmm_try_error != AUD_SUCCESS) return cmm_try_error; \
    } while (0)

// Reads the root array of a record of at least `required` elements.
aud_error read_root(const dgcp2_body_view* body, uint16_t required, dgcp2_array* root) {
    // The root sits at offset 0, which is why 0 is free to mean "absent" in the elements of a
    // record. A root with more elements than required is accepted and the extra ones are not
    // looked at; one with fewer gives AUD_ERR_NODATA.
    const aud_error error = dgcp2_body_read_array(body, 0, root);
    if (error != AUD_SUCCESS) return error;
    return root->count < required ? AUD_ERR_NODATA : AUD_SUCCESS;
}

aud_error read_interface(const dgcp2_body_view* body, uint16_t offset, cmm_interface* entry) {
    dgcp2_array array{};
    CMM_TRY(dgcp2_body_read_array(body, offset, &array));
    const uint16_t name = dgcp2_array_get(body, &array, 0);
    const uint16_t mac = dgcp2_array_get(body, &array, 1);
    // An absent name or address leaves the entry's bytes as they were, so the caller must pass a
    // zeroed entry.
    if (name != 0) {
        CMM_TRY(dgcp2_body_read_wide_text(body, name, entry->name, CMM_NAME_SIZE));
    }
    if (mac != 0) CMM_TRY(dgcp2_body_read_block(body, mac, entry->mac, CMM_MAC_SIZE));
    return AUD_SUCCESS;
}

aud_error write_interface(dgcp2_message* message, const cmm_interface& entry, uint16_t* offset) {
    char16_t name[CMM_NAME_SIZE];
    // Copied so that the last unit can be forced to 0; the text then ends inside the buffer even
    // when the caller's name fills it completely.
    std::memcpy(name, entry.name, sizeof name);
    name[CMM_NAME_SIZE - 1] = 0;
    uint16_t array = 0;
    uint16_t name_offset = 0;
    uint16_t mac_offset = 0;
    CMM_TRY(dgcp2_body_add_array(message, 2, &array));
    CMM_TRY(dgcp2_body_add_wide_text(message, name, &name_offset));
    CMM_TRY(dgcp2_body_add_block(message, entry.mac, CMM_MAC_SIZE, &mac_offset));
    CMM_TRY(dgcp2_body_set_element(message, array, 0, name_offset));
    CMM_TRY(dgcp2_body_set_element(message, array, 1, mac_offset));
    *offset = array;
    return AUD_SUCCESS;
}

// For writers whose caller may not need the offset, as with a process record that is the root of
// its message.
void give(uint16_t* out, uint16_t offset) {
    if (out != nullptr) *out = offset;
}

}  // namespace

aud_error cmm_process_write(dgcp2_message* message, const cmm_process* process, uint16_t* offset) {
    if (message == nullptr || process == nullptr) return AUD_ERR_INVALIDPARAMETER;
    char name[CMM_NAME_SIZE];
    // Same guard as in write_interface: the name is cut at the last byte if it has no end of its
    // own.
    std::memcpy(name, process->name, sizeof name);
    name[CMM_NAME_SIZE - 1] = 0;
    uint16_t array = 0;
    uint16_t name_offset = 0;
    uint16_t id_offset = 0;
    CMM_TRY(dgcp2_body_add_array(message, CMM_PROCESS_RECORD_SIZE, &array));
    CMM_TRY(dgcp2_body_add_text(message, name, &name_offset));
    // The id has 32 bits and does not fit a 16-bit element (70000 is above 65535), so it is stored
    // apart and linked by offset. The lock flag is small enough to be the element itself.
    CMM_TRY(dgcp2_body_add_u32(message, process->id, &id_offset));
    CMM_TRY(dgcp2_body_set_element(message, array, 0, name_offset));
    CMM_TRY(dgcp2_body_set_element(message, array, 1, id_offset));
    CMM_TRY(dgcp2_body_set_element(message, array, 2, process->locked ? 1 : 0));
    give(offset, array);
    return AUD_SUCCESS;
}

aud_error cmm_interface_list_write(dgcp2_message* message, const cmm_interface_list* list,
                                   uint16_t max, uint16_t* offset) {
    if (message == nullptr || list == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Cut to the caller's limit and then to the size of the entries array. With 5 entries and a
    // max of 2, the first two are written and no error is returned.
    uint16_t count = list->count < max ? list->count : max;
    if (count > CMM_OPTIONS_MAX) count = CMM_OPTIONS_MAX;
    uint16_t array = 0;
    CMM_TRY(dgcp2_body_add_array(message, count, &array));
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t entry = 0;
        CMM_TRY(write_interface(message, list->entries[i], &entry));
        // Linked only after the entry is complete, since its offset is not known before.
        CMM_TRY(dgcp2_body_set_element(message, array, i, entry));
    }
    give(offset, array);
    return AUD_SUCCESS;
}

aud_error cmm_config_write(dgcp2_message* message, const cmm_interface_list* config,
                           uint16_t* offset) {
    if (message == nullptr || config == nullptr) return AUD_ERR_INVALIDPARAMETER;
    uint16_t array = 0;
    uint16_t list = 0;
    // A config is an array of one element that leads to the interface list; cmm_config_read undoes
    // this extra level.
    CMM_TRY(dgcp2_body_add_array(message, 1, &array));
    CMM_TRY(cmm_interface_list_write(message, config, CMM_CONFIG_MAX, &list));
    CMM_TRY(dgcp2_body_set_element(message, array, 0, list));
    give(offset, array);
    return AUD_SUCCESS;
}

aud_error cmm_set_config_request_write(dgcp2_message* message,
                                       const cmm_set_config_request* request) {
    if (message == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    uint16_t root = 0;
    CMM_TRY(dgcp2_body_add_array(message, CMM_SET_CONFIG_RECORD_SIZE, &root));
    // The flags tell the receiver which of the other elements count. Element 1 is set only with
    // the config flag and element 2 only with the lock flag; otherwise they stay as
    // dgcp2_body_add_array made them.
    CMM_TRY(dgcp2_body_set_element(message, root, 0, static_cast<uint16_t>(request->flags)));
    if (request->flags & CMM_SET_CONFIG_FLAG_CONFIG) {
        uint16_t config = 0;
        CMM_TRY(cmm_config_write(message, &request->config, &config));
        CMM_TRY(dgcp2_body_set_element(message, root, 1, config));
    }
    if (request->flags & CMM_SET_CONFIG_FLAG_LOCK) {
        // Any nonzero lock is sent as 1, so a lock of 7 goes out as 1.
        const int lock = request->lock != 0 ? 1 : 0;
        std::fprintf(stderr, "writing lock value %d\n", lock);
        CMM_TRY(dgcp2_body_set_element(message, root, 2, static_cast<uint16_t>(lock)));
    }
    return AUD_SUCCESS;
}

aud_error cmm_process_read(const dgcp2_body_view* body, uint16_t offset, cmm_process* process) {
    if (body == nullptr || process == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(process, 0, sizeof *process);
    dgcp2_array array{};
    CMM_TRY(dgcp2_body_read_array(body, offset, &array));
    // The three elements must all be there before they are read; a longer record passes.
    if (array.count < CMM_PROCESS_RECORD_SIZE) return AUD_ERR_NODATA;
    const uint16_t name = dgcp2_array_get(body, &array, 0);
    const uint16_t id = dgcp2_array_get(body, &array, 1);
    // A missing name or id is no error and stays empty or 0 from the clearing above. On a failure
    // the record may be partly filled, which cmm_state_read hides by reading into a local.
    if (name != 0) CMM_TRY(dgcp2_body_read_text(body, name, process->name, CMM_NAME_SIZE));
    if (id != 0) CMM_TRY(dgcp2_body_read_u32(body, id, &process->id));
    process->locked = dgcp2_array_get(body, &array, 2) != 0;
    return AUD_SUCCESS;
}

aud_error cmm_interface_list_read(const dgcp2_body_view* body, uint16_t offset, uint16_t max,
                                  cmm_interface_list* list) {
    if (body == nullptr || list == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(list, 0, sizeof *list);
    // An absent list is a valid empty one: success with a count of 0.
    if (offset == 0) return AUD_SUCCESS;
    dgcp2_array array{};
    CMM_TRY(dgcp2_body_read_array(body, offset, &array));
    // The limit is capped at the size of the entries array, whatever the caller asks for, and
    // surplus elements in the message are ignored.
    if (max > CMM_OPTIONS_MAX) max = CMM_OPTIONS_MAX;
    const uint16_t count = array.count < max ? array.count : max;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t entry = dgcp2_array_get(body, &array, i);
        // An absent entry keeps its place as a zeroed interface, so positions match the message:
        // elements 40, 0, 60 give a count of 3 with a blank entry at index 1.
        if (entry != 0) {
            const aud_error error = read_interface(body, entry, &list->entries[i]);
            if (error != AUD_SUCCESS) {
                // Clears the entries already read, so after an error the caller holds an empty
                // list and not a part of one.
                std::memset(list, 0, sizeof *list);
                return error;
            }
        }
    }
    // Set last, once all entries have been read.
    list->count = count;
    return AUD_SUCCESS;
}

aud_error cmm_config_read(const dgcp2_body_view* body, uint16_t offset,
                          cmm_interface_list* config) {
    if (body == nullptr || config == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(config, 0, sizeof *config);
    if (offset == 0) return AUD_SUCCESS;
    dgcp2_array array{};
    CMM_TRY(dgcp2_body_read_array(body, offset, &array));
    // If element 0 is 0, the list reader turns it into an empty list, so a config without a list
    // reads the same as no config at all.
    return cmm_interface_list_read(body, dgcp2_array_get(body, &array, 0), CMM_CONFIG_MAX, config);
}

aud_error cmm_info_read(const dgcp2_body_view* body, cmm_info* info) {
    if (body == nullptr || info == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(info, 0, sizeof *info);
    dgcp2_array root{};
    CMM_TRY(read_root(body, CMM_INFO_RECORD_SIZE, &root));
    // Major and minor keep only the low 8 bits of their elements (0x0102 would become 2), while
    // build keeps all 16.
    info->version.major = static_cast<uint8_t>(dgcp2_array_get(body, &root, 0));
    info->version.minor = static_cast<uint8_t>(dgcp2_array_get(body, &root, 1));
    info->version.build = dgcp2_array_get(body, &root, 2);
    info->max_networks = dgcp2_array_get(body, &root, 3);
    return AUD_SUCCESS;
}

aud_error cmm_options_read(const dgcp2_body_view* body, cmm_interface_list* options) {
    if (body == nullptr || options == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(options, 0, sizeof *options);
    dgcp2_array root{};
    CMM_TRY(read_root(body, CMM_OPTIONS_RECORD_SIZE, &root));
    // The root's first element leads straight to the list, without the extra level that a config
    // has.
    return cmm_interface_list_read(body, dgcp2_array_get(body, &root, 0), CMM_OPTIONS_MAX, options);
}

aud_error cmm_state_read(const dgcp2_body_view* body, cmm_state* state) {
    if (body == nullptr || state == nullptr) return AUD_ERR_INVALIDPARAMETER;
    std::memset(state, 0, sizeof *state);
    // Everything is read into this local and copied out at the end, so after any error the
    // caller's state is all zero and never half filled.
    cmm_state read{};
    dgcp2_array root{};
    CMM_TRY(read_root(body, CMM_STATE_RECORD_SIZE, &root));
    read.system_status = dgcp2_array_get(body, &root, 0);
    const uint16_t name = dgcp2_array_get(body, &root, 1);
    if (name != 0) {
        CMM_TRY(dgcp2_body_read_text(body, name, read.device_name, CMM_DEVICE_NAME_SIZE));
    }
    // The current and the pending config are read separately, and either may be absent, which
    // gives an empty list.
    CMM_TRY(cmm_config_read(body, dgcp2_array_get(body, &root, 2), &read.current_config));
    CMM_TRY(cmm_config_read(body, dgcp2_array_get(body, &root, 3), &read.pending_config));
    const uint16_t processes = dgcp2_array_get(body, &root, 4);
    if (processes != 0) {
        dgcp2_array list{};
        CMM_TRY(dgcp2_body_read_array(body, processes, &list));
        const uint16_t count = list.count < CMM_PROCESSES_MAX ? list.count : CMM_PROCESSES_MAX;
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t process = dgcp2_array_get(body, &list, i);
            // As with interfaces, an absent process keeps its slot as a zeroed record and still
            // counts.
            if (process != 0) CMM_TRY(cmm_process_read(body, process, &read.processes[i]));
        }
        read.process_count = count;
    }
    *state = read;
    return AUD_SUCCESS;
}
