// The Domain Manager's answers to the lookups of a managed domain's browse: one DDP packet
// from the Domain Manager (opcodes 0x2009 to 0x200E), read by a lookup service that has one
// device lookup (id 0x00020001) and one SDP lookup (id 0x00020002) pending. Every text and
// TXT byte an update hands on is read, so a pointer outside the packet is found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/domain/db_domain_lookup_service.h"
#include "dante/root/dapi_handle.h"

namespace {

db_domain_lookup_service* g_service = nullptr;
volatile size_t g_sink = 0;

void readText(const char* text) {
    if (text != nullptr) g_sink = g_sink + std::strlen(text);
}

void readService(const db_domain_device_service& service) {
    if (!service.present) return;
    for (uint16_t i = 0; i < service.txt_length; ++i)
        g_sink = g_sink + service.txt[i];
}

void onDevice(void*, const db_domain_device_lookup_result* result) {
    readText(result->device_name);
    readText(result->default_name);
    readService(result->media);
    readService(result->conmon);
    readService(result->via);
}

void onSdp(void*, const db_domain_sdp_lookup_result* result) {
    readText(result->session_name);
    readText(result->sdp_text);
}

struct Client {
    dapi_handle* handle = nullptr;
    dapi_core_component* component = nullptr;

    Client() {
        dapi_new(&handle);
        component =
            dapi_core_component_new(dapi_registry_from_env(dapi_get_env(handle)), nullptr, nullptr,
                                    [](const ddp_event* event, void*) {
                                        db_domain_device_lookup_handle_message(g_service, event);
                                    });
        // Requests and answers to the Domain Manager go nowhere.
        ddp_demux_set_send_hook(
            handle->demux, [](void*, const uint8_t*, size_t) { return AUD_SUCCESS; }, nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client client;
    if (client.component == nullptr) return 0;
    // A service per input, so the lookups have the same ids every time.
    if (db_domain_lookup_service_new(dapi_get_env(client.handle), client.component, &g_service) !=
        AUD_SUCCESS) {
        return 0;
    }
    db_domain_device_lookup_request device{};
    std::memset(device.domain_id, 0x11, sizeof device.domain_id);
    db_domain_device_lookup_add(g_service, nullptr, onDevice, nullptr, &device);
    db_domain_sdp_lookup_request sdp{};
    std::memset(sdp.domain_id, 0x11, sizeof sdp.domain_id);
    db_domain_sdp_lookup_add(g_service, nullptr, onSdp, nullptr, &sdp);
    dapi_on_ddp_packet(client.handle, data, size);
    db_domain_device_lookup_delete(g_service);
    g_service = nullptr;
    return 0;
}
