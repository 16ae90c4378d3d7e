#pragma once

// The floor of the release benchmark: a bare ConMon client of the library, driven on the
// calling thread, that subscribes or unsubscribes a list of devices' keep-alive and status
// channels itself, as many requests at a time as the library has request slots and the next
// ones as responses free them. It does the work of a release without the program: no queue in
// front of the library, no worker thread, no hand-over between threads.

#include <arpa/inet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "comm/conmon/dapi_step.h"
#include "dante/conmon/conmon_client.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/conmon/conmon_stand_in.h"

class ConMonReleaseFloor {
public:
    explicit ConMonReleaseFloor(ConMonStandIn& service) : service_(service) {
        aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env_);
        dapi_runtime_new(env_, &runtime_);
        conmon_client_config config{};
        conmon_client_config_init(&config, "release_floor");
        config.server_address.sin.sin_port = htons(service.port());
        ok_ = conmon_client_new_with_env(env_, &config, &client_) == AUD_SUCCESS;
        if (!ok_) return;
        conmon_client_set_context(client_, this);
        ok_ = conmon_client_connect(client_, nullptr, nullptr) == AUD_SUCCESS &&
              stepUntil([this] { return conmon_client_is_local_ready(client_); });
        slots_ = conmon_client_get_free_request_slots(client_);
    }
    ~ConMonReleaseFloor() {
        if (client_ != nullptr) conmon_client_delete(client_);
        dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }
    ConMonReleaseFloor(const ConMonReleaseFloor&) = delete;
    ConMonReleaseFloor& operator=(const ConMonReleaseFloor&) = delete;

    bool ok() const { return ok_; }

    // Subscribes both channels of every device and waits for every response (the answers to
    // an earlier release first).
    bool subscribe(const std::vector<std::string>& names) {
        const std::size_t total = 2 * names.size();
        return stepUntil([&] { return conmon_client_get_free_request_slots(client_) == slots_; }) &&
               send(names, true) && stepUntil([&] { return responses_ == total; });
    }

    // Unsubscribes both channels of every device, until the service has read every request.
    bool unsubscribe(const std::vector<std::string>& names) {
        const std::size_t target = service_.count(CONMON_IPC_OPCODE_UNSUBSCRIBE) + 2 * names.size();
        return send(names, false) &&
               service_.waitForCount(CONMON_IPC_OPCODE_UNSUBSCRIBE, target, kBound);
    }

private:
    static constexpr std::chrono::milliseconds kBound{10000};
    static constexpr std::chrono::milliseconds kStepWait{100};

    static void onResponse(conmon_client* client, conmon_client_request_id, aud_error) {
        ++static_cast<ConMonReleaseFloor*>(conmon_client_get_context(client))->responses_;
    }

    // Sends the requests, each as soon as the library has a slot for it.
    bool send(const std::vector<std::string>& names, bool subscribe) {
        responses_ = 0;
        std::vector<std::pair<std::uint16_t, const char*>> requests;
        for (const std::string& name : names) {
            requests.emplace_back(CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str());
            requests.emplace_back(CONMON_CHANNEL_TYPE_STATUS, name.c_str());
        }
        std::size_t next = 0;
        bool refused = false;
        const bool sent = stepUntil([&] {
            while (!refused && next < requests.size() &&
                   conmon_client_get_free_request_slots(client_) > 0) {
                const auto [type, name] = requests[next++];
                conmon_client_request_id id = nullptr;
                refused = (subscribe ? conmon_client_subscribe(client_, onResponse, &id, type, name)
                                     : conmon_client_unsubscribe(client_, onResponse, &id, type,
                                                                 name)) != AUD_SUCCESS;
            }
            return refused || next == requests.size();
        });
        return sent && !refused;
    }

    // Runs the client's loop (waiting for its socket) until the condition holds; bounded.
    template <typename Done>
    bool stepUntil(Done done) {
        const auto bound = std::chrono::steady_clock::now() + kBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            DapiStep(runtime_, kStepWait);
        }
        return true;
    }

    ConMonStandIn& service_;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    conmon_client* client_ = nullptr;
    std::size_t responses_ = 0;
    unsigned slots_ = 0;  // the request slots of an idle client
    bool ok_ = false;
};
