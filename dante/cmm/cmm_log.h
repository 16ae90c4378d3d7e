// Log dumps of the configuration manager's records, one line per item, each line begun
// with the indent (a nested list gets the indent and two blanks more).
#pragma once

#include <cstdint>

#include "dante/cmm/cmm_types.h"

struct aud_log;

void cmm_interface_list_log(aud_log* log, uint32_t level, const char* indent,
                            const cmm_interface_list* list);
void cmm_state_log(aud_log* log, uint32_t level, const char* indent, const cmm_state* state);
void cmm_set_config_request_log(aud_log* log, uint32_t level, const char* indent,
                                const cmm_set_config_request* request);
