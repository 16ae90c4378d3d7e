// The manager's side of the records: it reads set-config records and writes info, options
// and state records.
#include <cstring>

#include "dante/cmm/cmm_records.h"
#include "dante/cmm/dgcp2_body.h"
#include "peers/cmm/cmm_stand_in.h"

namespace {

// Leaves the enclosing function with the first error. The expression is evaluated once, and the
// do-while makes the macro a single statement that takes a semicolon, even in an unbraced if.
#define STAND_IN_TRY(expression)                                  \
    do {                                                          \
        const aud_error stand_in_error = (expression);            \
        if (stand_in_error != AUD_SUCCESS) return stand_in_error; \
    } while (0)

}  // namespace

// The request is cleared first, so a part whose flag is not set reads as zero rather than as a
// leftover from an earlier request.
aud_error cmmStandInReadSetConfig(const uint8_t* body, uint16_t length,
                                  cmm_set_config_request* request) {
    *request = cmm_set_config_request{};
    const dgcp2_body_view view{body, length};
    dgcp2_array root{};
    STAND_IN_TRY(dgcp2_body_read_array(&view, 0, &root));
    // A root array with fewer elements than the record needs is rejected before any element is
    // read.
    if (root.count < CMM_SET_CONFIG_RECORD_SIZE) return AUD_ERR_NODATA;
    request->flags = dgcp2_array_get(&view, &root, 0);
    // Element 1 tells where the config record lies in the body, and it is followed only when the
    // flag says that a config was sent.
    if (request->flags & CMM_SET_CONFIG_FLAG_CONFIG) {
        STAND_IN_TRY(cmm_config_read(&view, dgcp2_array_get(&view, &root, 1), &request->config));
    }
    if (request->flags & CMM_SET_CONFIG_FLAG_LOCK) {
        // Any non-zero element becomes 1, so a received 5 is stored as 1.
        request->lock = dgcp2_array_get(&view, &root, 2) != 0 ? 1 : 0;
    }
    return AUD_SUCCESS;
}

// An error can leave a half-written body behind. The caller has to drop the message then, as
// respond() does when its writer returns false.
aud_error cmmStandInWriteInfo(dgcp2_message* message, const cmm_info& info) {
    uint16_t root = 0;
    STAND_IN_TRY(dgcp2_body_add_array(message, CMM_INFO_RECORD_SIZE, &root));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 0, info.version.major));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 1, info.version.minor));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 2, info.version.build));
    return dgcp2_body_set_element(message, root, 3, info.max_networks);
}

aud_error cmmStandInWriteOptions(dgcp2_message* message, const cmm_interface_list& options) {
    uint16_t root = 0;
    uint16_t list = 0;
    STAND_IN_TRY(dgcp2_body_add_array(message, CMM_OPTIONS_RECORD_SIZE, &root));
    // The list is written after the root array and reports its position, which then goes into the
    // root's single used element.
    STAND_IN_TRY(cmm_interface_list_write(message, &options, CMM_OPTIONS_MAX, &list));
    return dgcp2_body_set_element(message, root, 0, list);
}

aud_error cmmStandInWriteState(dgcp2_message* message, const cmm_state& state) {
    uint16_t root = 0;
    uint16_t name = 0;
    uint16_t current = 0;
    uint16_t processes = 0;
    STAND_IN_TRY(dgcp2_body_add_array(message, CMM_STATE_RECORD_SIZE, &root));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 0, state.system_status));
    STAND_IN_TRY(dgcp2_body_add_text(message, state.device_name, &name));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 1, name));
    STAND_IN_TRY(cmm_config_write(message, &state.current_config, &current));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 2, current));
    // An empty pending config gets no record, and root element 3 stays as dgcp2_body_add_array()
    // left it.
    if (state.pending_config.count > 0) {
        uint16_t pending = 0;
        STAND_IN_TRY(cmm_config_write(message, &state.pending_config, &pending));
        STAND_IN_TRY(dgcp2_body_set_element(message, root, 3, pending));
    }
    // state() lets a test set process_count freely, so it is capped before the loop indexes
    // processes: a count of CMM_PROCESSES_MAX + 3 writes CMM_PROCESSES_MAX entries.
    const uint16_t count =
        state.process_count < CMM_PROCESSES_MAX ? state.process_count : CMM_PROCESSES_MAX;
    // The array is reserved at its full length first; the loop then writes the process records
    // behind it and enters their positions.
    STAND_IN_TRY(dgcp2_body_add_array(message, count, &processes));
    STAND_IN_TRY(dgcp2_body_set_element(message, root, 4, processes));
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t process = 0;
        STAND_IN_TRY(cmm_process_write(message, &state.processes[i], &process));
        STAND_IN_TRY(dgcp2_body_set_element(message, processes, i, process));
    }
    return AUD_SUCCESS;
}
