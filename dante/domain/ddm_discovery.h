// Finding a Domain Manager server on one network interface by its DNS service record
// "default._dante-ddm-c._tcp": by unicast DNS through the interface's DNS server (from the
// system resolver, /etc/resolv.conf) and, in turn, by multicast DNS. The search runs on the
// Dante event loop until a server is found or the search is stopped: unicast for 5 s, then
// multicast with a 10-s wait, then unicast again. The unicast query is sent again every 3 s
// until a new unicast attempt replaces it, also during the wait: 0, 3, 6, 9, 12, 15 s ...
//
// ddm_discovery does the search; ddm_client_url_discovery reports the first server found
// (host and port) once to the domain handler.
#pragma once

#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_time.h"

struct ddm_discovery;
struct ddm_client_url_discovery;

// The DNS server and times of the search. A server of length 0 means the interface's
// resolver (port 53); with a server given, its search domain is `domain` (may be empty).
struct ddm_discovery_settings {
    aud_sockaddr server{};
    char domain[64]{};
    uint32_t lookup_ms = 5000;  // unicast lookup without an answer
    uint32_t wait_ms = 10000;   // the wait while the multicast search runs
    uint32_t resend_ms = 3000;  // a unicast query without a reply is sent again
    // The clock the search's timers count from (null: the runtime's clock); a test seam for
    // driving the timers on a clock of the test's own.
    aud_timeval (*clock)() = nullptr;
};

// The states of the search.
enum ddm_discovery_state : uint32_t {
    DDM_DISCOVERY_IDLE = 0,
    DDM_DISCOVERY_UNICAST = 1,
    DDM_DISCOVERY_WAITING = 2,
    DDM_DISCOVERY_STOPPED = 3,
};

// A found server: host without a final dot, port. rcode is the unicast reply's response
// code when not 0 (host null then).
typedef void (*ddm_discovery_callback)(void* context, int rcode, const char* host, uint16_t port);

aud_error ddm_discovery_new(aud_env* env, ddm_discovery** discovery);
void ddm_discovery_delete(ddm_discovery* discovery);
void ddm_discovery_set_interface(ddm_discovery* discovery, uint32_t interface_index);
void ddm_discovery_set_settings(ddm_discovery* discovery, const ddm_discovery_settings& settings);
void ddm_discovery_set_callback(ddm_discovery* discovery, ddm_discovery_callback callback,
                                void* context);
// Searches for the name (and domain, may be null) of the DNS type (33 SRV, 1 A).
aud_error ddm_discovery_start(ddm_discovery* discovery, const char* name, const char* domain,
                              uint16_t type);
// Stops every lookup; nothing is reported afterwards. Safe inside the callback.
aud_error ddm_discovery_stop(ddm_discovery* discovery);
ddm_discovery_state ddm_discovery_get_state(const ddm_discovery* discovery);

typedef void (*ddm_client_url_found)(void* context, const char* host, uint16_t port);

// NOMEMORY ("Unable to create DDM path discovery" logged).
aud_error ddm_client_url_discovery_new(aud_env* env, ddm_client_url_discovery** discovery,
                                       ddm_client_url_found found, void* context);
void ddm_client_url_discovery_delete(ddm_client_url_discovery* discovery);
void ddm_client_url_discovery_set_interface(ddm_client_url_discovery* discovery,
                                            uint32_t interface_index);
void ddm_client_url_discovery_set_settings(ddm_client_url_discovery* discovery,
                                           const ddm_discovery_settings& settings);
// Looks for "default._dante-ddm-c._tcp" (SRV); reports the first server once.
aud_error ddm_client_url_discovery_start(ddm_client_url_discovery* discovery);
// Stops the search; later results are ignored. Safe inside the found-callback.
aud_error ddm_client_url_discovery_stop(ddm_client_url_discovery* discovery);
