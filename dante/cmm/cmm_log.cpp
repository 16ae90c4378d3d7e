/*
 * Writes interface lists, manager states and set-config requests to the log as indented text. The
 * state and request dumps print their own lines and pass a deeper indent to the interface list
 * dump for the lists inside them. Each dump first checks its pointers and the log's threshold, so
 * a suppressed level costs no formatting.
 */
#include "dante/cmm/cmm_log.h"

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_utf16.h"

namespace {

// Size of each buffer that nested writes to; callers must supply at least this much.
constexpr size_t kIndentSize = 64;

const char* nested(const char* indent, char* out) {
    // Two blanks become four, for example. The buffer is returned so that the call can stand
    // directly as an argument.
    aud_format(out, kIndentSize, "%s  ", indent);
    return out;
}

const char* true_false(bool value) {
    return value ? "true" : "false";
}

}  // namespace

void cmm_interface_list_log(aud_log* log, uint32_t level, const char* indent,
                            const cmm_interface_list* list) {
    // The null test has to precede the read of the threshold. A higher level is more detailed:
    // with threshold 3, level 4 is dropped and level 3 is printed.
    if (log == nullptr || list == nullptr || level > log->threshold) return;
    // Bounded by the array as well as by the count, so a count that is too large cannot read past
    // the entries.
    for (uint16_t i = 0; i < list->count && i < CMM_OPTIONS_MAX; ++i) {
        const cmm_interface& entry = list->entries[i];
        // Four bytes for each 16-bit unit of the name, as one unit can become several bytes.
        char name[4 * CMM_NAME_SIZE];
        aud_wide_to_multibyte(name, entry.name, sizeof name);
        aud_log_printf(log, level, "%sInterface %d: %s (%02x:%02x:%02x:%02x:%02x:%02x)\n", indent,
                       int{i}, name, entry.mac[0], entry.mac[1], entry.mac[2], entry.mac[3],
                       entry.mac[4], entry.mac[5]);
    }
}

void cmm_state_log(aud_log* log, uint32_t level, const char* indent, const cmm_state* state) {
    if (log == nullptr || state == nullptr || level > log->threshold) return;
    char inner[kIndentSize];
    nested(indent, inner);
    aud_log_printf(log, level, "%sSystem status: %s\n", indent,
                   cmm_system_status_to_string(state->system_status));
    aud_log_printf(log, level, "%sDevice Name: %s\n", indent, state->device_name);
    aud_log_printf(log, level, "%sCurrent config:\n", indent);
    cmm_interface_list_log(log, level, inner, &state->current_config);
    aud_log_printf(log, level, "%sPending config:\n", indent);
    cmm_interface_list_log(log, level, inner, &state->pending_config);
    aud_log_printf(log, level, "%sProcesses:\n", indent);
    for (uint16_t i = 0; i < state->process_count && i < CMM_PROCESSES_MAX; ++i) {
        const cmm_process& process = state->processes[i];
        // The two blanks in the format match what nested adds, so processes line up with the
        // interfaces above them.
        aud_log_printf(log, level, "%s  %d: %s %d %s\n", indent, int{i}, process.name,
                       static_cast<int>(process.id), true_false(process.locked));
    }
}

void cmm_set_config_request_log(aud_log* log, uint32_t level, const char* indent,
                                const cmm_set_config_request* request) {
    if (log == nullptr || request == nullptr || level > log->threshold) return;
    // Prints just the parts whose flags are set, the same parts that cmm_set_config_request_write
    // puts in the message.
    if (request->flags & CMM_SET_CONFIG_FLAG_CONFIG) {
        char inner[kIndentSize];
        aud_log_printf(log, level, "%sConfig:\n", indent);
        cmm_interface_list_log(log, level, nested(indent, inner), &request->config);
    }
    if (request->flags & CMM_SET_CONFIG_FLAG_LOCK) {
        aud_log_printf(log, level, "%sLock: %s\n", indent, true_false(request->lock != 0));
    }
}
