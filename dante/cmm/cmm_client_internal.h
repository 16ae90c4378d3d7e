// The configuration-manager client record, shared by the client's source files (and read
// by its tests).
#pragma once

#include "dante/cmm/cmm_client.h"
#include "dante/cmm/dgcp2_client.h"
#include "dante/runtime/aud_socket.h"

struct dapi_component;

struct cmm_client {
    aud_env* env;
    dapi_component* component;  // on the environment's registry, when it has one
    uint16_t server_port;       // 0: CMM_DEFAULT_SERVER_PORT
    aud_socket socket;
    dgcp2_client* dgcp2;
    void* context;
    cmm_client_event_callback callback;

    dgcp2_request* active;  // the one request under way
    uint32_t connection_state;
    cmm_process process;  // this process

    bool info_known;
    bool options_known;
    bool state_known;
    cmm_info info;
    cmm_interface_list options;
    cmm_state state;

    cmm_interface_list edit_config;  // scratch config for a SET_CONFIG request
};

// The dgcp2 event callback of the client.
void cmm_client_on_event(dgcp2_client* dgcp2, const dgcp2_client_event* event, void* context);
