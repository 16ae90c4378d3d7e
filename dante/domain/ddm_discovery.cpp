/*
 * Finds a host and port by DNS, trying the unicast resolver first and multicast DNS next, and
 * repeats that cycle on a timer. A start builds the names and enters lookup_dns; from there
 * nslookup answers, dnssd answers and the single timer drive the work, each given the
 * ddm_discovery as its context. The state field tells the timer handler what an expiry means,
 * while mdns_state tracks the multicast query separately, so either source can report through the
 * callback. ddm_client_url_discovery wraps this for one fixed service name and passes on one
 * usable result per start. Settings, interface and callback belong before the start, because the
 * lookup reads them as it runs.
 */
#include "dante/domain/ddm_discovery.h"

#include <cstring>
#include <new>
#include <string>

#include "dante/dnssd/dt_dnssd.h"
#include "dante/domain/nslookup.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_timer.h"

namespace {

constexpr const char* DDM_SERVICE_NAME = "default._dante-ddm-c._tcp";
constexpr uint16_t DNS_PORT = 53;
constexpr size_t NAME_LIMIT = 255;
constexpr uint16_t TYPE_SRV = 33;
constexpr uint16_t TYPE_A = 1;

// Starts IDLE, becomes QUERYING once a query exists and ANSWERED after the first usable answer.
// STOPPED is set when the query is freed, and the next ddm_discovery_start turns it back to IDLE.
enum MdnsState : uint32_t {
    MDNS_IDLE = 0,
    MDNS_QUERYING = 1,
    MDNS_ANSWERED = 2,
    MDNS_STOPPED = 3,
};

// One name to look up. The text gets a final dot in ddm_discovery_start unless the name is fully
// qualified, so that a domain can be appended directly.
struct NameSlot {
    std::string given;
    int query = -1;  // nslookup slot while added
};

bool ends_with(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Removes one final dot, so "host.corp." becomes "host.corp". Null and "." both give an empty
// text, which the answer handlers treat as no host.
std::string without_final_dot(const char* host) {
    std::string text = host != nullptr ? host : "";
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// The timer, the nslookup queries and the dnssd query all hold a pointer to this object, so they
// have to be stopped before it is freed.
struct ddm_discovery {
    aud_env* env = nullptr;
    uint32_t interface_index = 0;
    nslookup* lookup = nullptr;
    NameSlot names[2];
    uint16_t type = TYPE_SRV;
    // Set for an A lookup whose name contains a dot. Such a name is searched as given, without a
    // domain, and gets no wait and retry cycle.
    bool fully_qualified = false;
    // Set for a fully qualified name ending in "local"; the unicast resolver is then skipped.
    bool local = false;
    // Covers the unicast attempt and the wait. A multicast answer does not change it, so the cycle
    // goes on after one.
    ddm_discovery_state state = DDM_DISCOVERY_IDLE;
    aud_timer* timer = nullptr;
    ddm_discovery_settings settings;
    ddm_discovery_callback callback = nullptr;
    void* context = nullptr;
    // The multicast part.
    dt_dnssd* dnssd = nullptr;
    // Kept after an answer too; stop_mdns frees it.
    dt_dnssd_query* mdns_query = nullptr;
    MdnsState mdns_state = MDNS_IDLE;
};

// Owns its ddm_discovery and is that object's callback context.
struct ddm_client_url_discovery {
    aud_env* env = nullptr;
    ddm_discovery* discovery = nullptr;
    ddm_client_url_found found = nullptr;
    void* context = nullptr;
    // Blocks further reports after the first result, after a stop and during deletion; a start
    // clears it.
    bool done = false;
};

namespace {

aud_log* log_of(const ddm_discovery* discovery) {
    return aud_env_get_log(discovery->env);
}

// The failure text is a printf format that must take exactly two strings: the function name and
// the error text. A timer that cannot be started is only logged, and the caller carries on.
void start_timer(ddm_discovery* discovery, uint32_t milliseconds, const char* failure) {
    const aud_timeval delay = aud_timeval_from_ms(milliseconds);
    aud_timeval now{};
    // With a clock of its own the timer gets that clock's time as its start; without one it gets
    // null.
    if (discovery->settings.clock != nullptr) now = discovery->settings.clock();
    const aud_error result = aud_timer_start(
        discovery->timer, discovery->settings.clock != nullptr ? &now : nullptr, &delay);
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log_of(discovery), AUD_LOG_WARNING, failure, "start_wait_timer",
                       aud_error_to_string(result, text));
    }
}

// Begins the pause between two rounds. The log shows whole seconds, so a wait of 2500 ms appears
// as 2s.
void start_wait_timer(ddm_discovery* discovery) {
    discovery->state = DDM_DISCOVERY_WAITING;
    aud_log_printf(log_of(discovery), AUD_LOG_DEBUG, "%s: DDM discovery DNS lookup wait for %us\n",
                   "start_wait_timer", discovery->settings.wait_ms / 1000);
    start_timer(discovery, discovery->settings.wait_ms,
                "%s: Unable to set DDM discovery DNS lookup timeout: %s\n");
}

void remove_queries(ddm_discovery* discovery) {
    for (NameSlot& slot : discovery->names) {
        nslookup_remove_query(discovery->lookup, slot.query);
        // Forget the slot number, so that a later call does not name a query that is already gone.
        slot.query = -1;
    }
}

// Reports the first usable SRV answer. An answer without a host or with port 0 leaves the state at
// QUERYING, so a later one can still count.
void handle_mdns_answer(dt_dnssd_query* query, void* context, uint32_t flags) {
    auto* discovery = static_cast<ddm_discovery*>(context);
    dt_dnssd_srv srv{};
    if (discovery->mdns_state != MDNS_QUERYING ||
        dt_dnssd_query_get_srv(query, flags, &srv) != AUD_SUCCESS) {
        return;
    }
    const std::string host = without_final_dot(srv.target);
    if (host.empty() || srv.port == 0) return;
    // Changed before the callback runs, so further answers to this query are dropped.
    discovery->mdns_state = MDNS_ANSWERED;
    if (discovery->callback != nullptr) {
        discovery->callback(discovery->context, 0, host.c_str(), srv.port);
    }
}

aud_error run_mdns(ddm_discovery* discovery) {
    // The cycle comes here on each round, but one multicast query serves them all until
    // ddm_discovery_stop frees it.
    if (discovery->mdns_state == MDNS_QUERYING || discovery->mdns_state == MDNS_ANSWERED) {
        aud_log_printf(log_of(discovery), AUD_LOG_DEBUG,
                       "%s: mDNS lookup in progress not restarting\n", "ddm_discovery_mdns_run");
        return AUD_SUCCESS;
    }
    std::string name = discovery->names[0].given;
    // Only the first name is searched by multicast. "default._dante-ddm-c._tcp." becomes
    // "default._dante-ddm-c._tcp.local.", while a fully qualified name stays as it is.
    if (!(discovery->type == TYPE_A && discovery->fully_qualified)) name += "local.";
    aud_log_printf(log_of(discovery), AUD_LOG_INFO, "%s: Searching for mDNS record %s\n",
                   "ddm_discovery_mdns_run", name.c_str());
    discovery->mdns_query =
        dt_dnssd_query_service(discovery->dnssd, name.c_str(), handle_mdns_answer, discovery);
    if (discovery->mdns_query == nullptr) {
        aud_log_printf(log_of(discovery), AUD_LOG_WARNING, "%s: Failed to initialise dnssd query",
                       "ddm_discovery_mdns_run");
        return AUD_ERR_NOMEMORY;
    }
    discovery->mdns_state = MDNS_QUERYING;
    return AUD_SUCCESS;
}

// Starts the multicast search and, for names that are not fully qualified, the wait that leads to
// the next unicast attempt. A multicast failure is only logged, so the wait still starts and the
// cycle survives it.
void search_multicast(ddm_discovery* discovery) {
    const aud_error result = run_mdns(discovery);
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log_of(discovery), AUD_LOG_WARNING,
                       "%s: Unable to start mDNS SRV lookup: %s\n", "lookup_dns",
                       aud_error_to_string(result, text));
    }
    if (!discovery->fully_qualified && !discovery->local) start_wait_timer(discovery);
}

// Handles answers for both names without telling them apart: the first SRV record with a host ends
// the unicast lookup, and one error code ends the attempt for both names.
void handle_unicast(void* context, int rcode, const nslookup_record* record) {
    auto* discovery = static_cast<ddm_discovery*>(context);
    // The queries are not removed on success, so late answers still arrive and are dropped here.
    if (discovery->state == DDM_DISCOVERY_STOPPED) return;
    if (rcode != 0) {
        // Cancel before search_multicast, which may start the same timer again for the wait.
        aud_timer_cancel(discovery->timer);
        remove_queries(discovery);
        search_multicast(discovery);
        // The error is reported with a null host and port 0, after the multicast search has begun;
        // it does not mean that the discovery has ended.
        if (discovery->callback != nullptr)
            discovery->callback(discovery->context, rcode, nullptr, 0);
        return;
    }
    if (record == nullptr || record->type != TYPE_SRV || record->target == nullptr) return;
    const std::string host = without_final_dot(record->target);
    if (host.empty()) return;
    aud_timer_cancel(discovery->timer);
    // Set before the callback, so that a new start made inside it is not overwritten. A multicast
    // query that is already running stays active and may still report.
    discovery->state = DDM_DISCOVERY_STOPPED;
    if (discovery->callback != nullptr) {
        discovery->callback(discovery->context, 0, host.c_str(), record->port);
    }
}

// The server and search domain of the unicast lookup: given, or the interface's resolver.
aud_error resolver_of(ddm_discovery* discovery, aud_sockaddr* server, std::string* domain) {
    // A given server is used with its own port and domain, and the interface is not looked at.
    if (discovery->settings.server.len != 0) {
        *server = discovery->settings.server;
        *domain = discovery->settings.domain;
        return AUD_SUCCESS;
    }
    aud_interface entry{};
    const aud_error result = aud_interface_find_by_index(&entry, discovery->interface_index);
    if (result != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_printf(log_of(discovery), AUD_LOG_WARNING, "%s: Unable to get interface: %s\n",
                       "lookup_dns", aud_error_to_string(result, text));
        return result;
    }
    *server = entry.dns_server;
    // A zero length means the interface has no resolver; lookup_dns then goes straight to
    // multicast.
    if (server->len != 0) aud_sockaddr_set_port(server, DNS_PORT);
    *domain = entry.dns_suffix;
    return AUD_SUCCESS;
}

// Runs one round: removes the old queries, sets the resolver, adds a query per name and starts the
// lookup timer. Without a resolver, or when a query cannot be added, it falls back to multicast
// and still returns success. Errors come back only when the interface cannot be read or the first
// server cannot be set.
aud_error lookup_dns(ddm_discovery* discovery) {
    aud_log* log = log_of(discovery);
    if (discovery->state == DDM_DISCOVERY_UNICAST || discovery->state == DDM_DISCOVERY_WAITING) {
        aud_log_printf(log, AUD_LOG_NOTICE,
                       "%s: DDM lookup query in progress (state %u), restarting", "lookup_dns",
                       discovery->state);
        aud_timer_cancel(discovery->timer);
    }
    remove_queries(discovery);
    if (discovery->local) {
        search_multicast(discovery);
        return AUD_SUCCESS;
    }
    aud_sockaddr server{};
    std::string domain;
    const aud_error found = resolver_of(discovery, &server, &domain);
    if (found != AUD_SUCCESS) return found;

    // Leaves STOPPED before any query is added, since handle_unicast drops answers in that state.
    discovery->state = DDM_DISCOVERY_IDLE;
    bool added = server.len != 0;
    if (added) {
        const uint32_t address = ntohl(server.sin.sin_addr.s_addr);
        aud_errbuf text;
        aud_error result = AUD_SUCCESS;
        // With a socket already open, a failed change of server is logged and the round continues;
        // without one there is nothing to send through, so the round ends with the error.
        if (nslookup_has_socket(discovery->lookup)) {
            aud_log_printf(log, AUD_LOG_INFO, "%s: Updating DNS address to %x\n", "lookup_dns",
                           address);
            result = nslookup_set_server(discovery->lookup, &server);
            if (result != AUD_SUCCESS) {
                aud_log_printf(log, AUD_LOG_WARNING, "%s: Unable to set DNS server address: %s\n",
                               "lookup_dns", aud_error_to_string(result, text));
            }
        } else {
            aud_log_printf(log, AUD_LOG_INFO, "%s: Setting DNS address to %x\n", "lookup_dns",
                           address);
            result = nslookup_set_server(discovery->lookup, &server);
            if (result != AUD_SUCCESS) {
                aud_log_printf(log, AUD_LOG_WARNING, "%s: Unable to initialize nslookup: %s\n",
                               "lookup_dns", aud_error_to_string(result, text));
                return result;
            }
        }
        nslookup_set_resend_ms(discovery->lookup, discovery->settings.resend_ms);
        nslookup_set_clock(discovery->lookup, discovery->settings.clock);
        // Replies that nslookup cannot match to a query reach the same handler, which needs no
        // slot to use them.
        nslookup_set_unmatched_callback(discovery->lookup, handle_unicast, discovery,
                                        discovery->type == TYPE_SRV);
        for (NameSlot& slot : discovery->names) {
            if (slot.given.empty()) continue;
            std::string full = slot.given;
            // The given text already ends in a dot: "default._dante-ddm-c._tcp." with the domain
            // "corp" gives "default._dante-ddm-c._tcp.corp".
            if (!discovery->fully_qualified) full += domain;
            aud_log_printf(log, AUD_LOG_DEBUG, "%s: Searching for DNS %s %s\n", "lookup_dns",
                           nslookup_type_name(discovery->type), full.c_str());
            result = nslookup_add_query(discovery->lookup, full.c_str(), discovery->type,
                                        handle_unicast, discovery, &slot.query);
            if (result != AUD_SUCCESS) {
                aud_log_printf(log, result == AUD_ERR_ADDRNOTAVAIL ? AUD_LOG_INFO : AUD_LOG_WARNING,
                               "%s: Unable to add DNS query: %s\n", "lookup_dns",
                               aud_error_to_string(result, text));
                slot.query = -1;
                // One name that cannot be added sends the whole round to multicast. A query added
                // before it stays until the next remove_queries.
                added = false;
                break;
            }
        }
    }
    if (added) {
        start_timer(discovery, discovery->settings.lookup_ms,
                    "%s: Unable to set DNS lookup timeout: %s\n");
        // Tells retry_dns_lookup that the next expiry means the resolver did not answer in time.
        discovery->state = DDM_DISCOVERY_UNICAST;
        return AUD_SUCCESS;
    }
    search_multicast(discovery);
    return AUD_SUCCESS;
}

// Moves the cycle on: an expiry in WAITING starts a new unicast round, one in UNICAST adds the
// multicast search.
void retry_dns_lookup(int, aud_timer* timer) {
    auto* discovery = static_cast<ddm_discovery*>(aud_timer_get_context(timer));
    aud_log_printf(log_of(discovery), AUD_LOG_DEBUG, "%s: DDM discovery DNS lookup timer expired\n",
                   "retry_dns_lookup");
    if (discovery->state == DDM_DISCOVERY_WAITING) {
        // Without this, lookup_dns would take the round for one still in progress and log a
        // restart.
        discovery->state = DDM_DISCOVERY_IDLE;
        const aud_error result = lookup_dns(discovery);
        if (result != AUD_SUCCESS) {
            aud_errbuf text;
            aud_log_printf(log_of(discovery), AUD_LOG_WARNING,
                           "%s: Unable to re-start DDM discovery DNS SRV lookup: %s\n",
                           "retry_dns_lookup", aud_error_to_string(result, text));
            // The cycle goes on: try again after the next wait.
            start_wait_timer(discovery);
        }
    } else if (discovery->state == DDM_DISCOVERY_UNICAST) {
        // The unicast queries stay: they are sent again every few seconds while the wait
        // runs, and the next unicast attempt replaces them.
        search_multicast(discovery);
    }
}

// Any state but QUERYING makes handle_mdns_answer ignore its call, so STOPPED also silences a late
// answer.
void stop_mdns(ddm_discovery* discovery) {
    dt_dnssd_query_free(discovery->mdns_query);
    discovery->mdns_query = nullptr;
    discovery->mdns_state = MDNS_STOPPED;
}

// Skips error reports, because the discovery goes on with multicast after them, and results
// without a host or port; these leave done clear for a later answer.
void handle_found(void* context, int rcode, const char* host, uint16_t port) {
    auto* wrapper = static_cast<ddm_client_url_discovery*>(context);
    if (wrapper->done || rcode != 0 || host == nullptr || host[0] == '\0' || port == 0) return;
    // Set before the call, so that a start made inside found keeps the cleared flag.
    wrapper->done = true;
    if (wrapper->found != nullptr) wrapper->found(wrapper->context, host, port);
}

}  // namespace

aud_error ddm_discovery_new(aud_env* env, ddm_discovery** discovery) {
    if (env == nullptr || discovery == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *discovery = nullptr;
    auto* made = new (std::nothrow) ddm_discovery;
    if (made == nullptr) {
        aud_log_printf(aud_env_get_log(env), AUD_LOG_ERROR, "%s: Error creating proxy lookup\n",
                       "ddm_discovery_new");
        return AUD_ERR_NOMEMORY;
    }
    // Needed before the first step that can fail, because ddm_discovery_delete logs through env.
    made->env = env;
    aud_errbuf text;
    aud_error result = nslookup_new(env, &made->lookup);
    if (result != AUD_SUCCESS) {
        aud_log_printf(aud_env_get_log(env), AUD_LOG_ERROR, "%s: failed to allocate nslookup\n",
                       "ddm_discovery_new");
    } else {
        result = aud_timer_new(aud_env_get_event_loop(env), retry_dns_lookup, made, &made->timer);
        if (result != AUD_SUCCESS) {
            aud_log_printf(aud_env_get_log(env), AUD_LOG_ERROR,
                           "%s: failed to allocate DNS lookup timer: %s\n", "ddm_discovery_new",
                           aud_error_to_string(result, text));
        }
    }
    if (result == AUD_SUCCESS &&
        dnssd_init_shared(aud_env_get_event_loop(env), &made->dnssd, 0) != 0) {
        result = AUD_ERR_NOMEMORY;
        aud_log_printf(aud_env_get_log(env), AUD_LOG_ERROR,
                       "%s: failed to allocate mDNS discovery: %s\n", "ddm_discovery_new",
                       aud_error_to_string(result, text));
    }
    if (result != AUD_SUCCESS) {
        // Also takes a partly built object, whose missing parts are still null.
        ddm_discovery_delete(made);
        return result;
    }
    *discovery = made;
    return AUD_SUCCESS;
}

void ddm_discovery_delete(ddm_discovery* discovery) {
    if (discovery == nullptr) return;
    // Cancels the timer and removes the queries while the nslookup and dnssd objects they belong
    // to still exist.
    ddm_discovery_stop(discovery);
    nslookup_delete(discovery->lookup);
    if (discovery->dnssd != nullptr) dt_dnssd_deinit(discovery->dnssd);
    if (discovery->timer != nullptr) aud_timer_delete(discovery->timer);
    delete discovery;
}

// Takes effect at the next round, and only when the settings give no server.
void ddm_discovery_set_interface(ddm_discovery* discovery, uint32_t interface_index) {
    if (discovery != nullptr) discovery->interface_index = interface_index;
}

// A running round keeps its server and timer; the new values are read as the next timer or round
// starts.
void ddm_discovery_set_settings(ddm_discovery* discovery, const ddm_discovery_settings& settings) {
    if (discovery != nullptr) discovery->settings = settings;
}

void ddm_discovery_set_callback(ddm_discovery* discovery, ddm_discovery_callback callback,
                                void* context) {
    if (discovery == nullptr) return;
    discovery->callback = callback;
    discovery->context = context;
}

// Cuts both names to 255 characters and begins the first round. The domain argument is a second
// name queried beside the first, not a suffix for it. A multicast failure is only logged, so
// success does not prove that a search is running.
aud_error ddm_discovery_start(ddm_discovery* discovery, const char* name, const char* domain,
                              uint16_t type) {
    if (discovery == nullptr || name == nullptr) return AUD_ERR_INVALIDPARAMETER;
    discovery->type = type;
    discovery->names[0].given.assign(name, strnlen(name, NAME_LIMIT));
    discovery->names[1].given.assign(domain != nullptr ? domain : "",
                                     domain != nullptr ? strnlen(domain, NAME_LIMIT) : 0);
    // Looks only at A lookups: "ddm" gets a domain appended and "ddm.corp" does not, while an SRV
    // name always gets one despite its dots.
    discovery->fully_qualified =
        type == TYPE_A && discovery->names[0].given.find('.') != std::string::npos;
    discovery->local = discovery->fully_qualified && ends_with(discovery->names[0].given, "local");
    if (!discovery->fully_qualified) {
        for (NameSlot& slot : discovery->names) {
            if (!slot.given.empty()) slot.given += '.';
        }
    }
    // After a start without a stop, a running or answered multicast query is kept and not
    // repeated.
    if (discovery->mdns_state == MDNS_STOPPED) discovery->mdns_state = MDNS_IDLE;
    return lookup_dns(discovery);
}

aud_error ddm_discovery_stop(ddm_discovery* discovery) {
    if (discovery == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_log_printf(log_of(discovery), AUD_LOG_INFO, "%s: Stopping discovery\n",
                   "ddm_discovery_stop");
    if (discovery->timer != nullptr) aud_timer_cancel(discovery->timer);
    // Set before the queries go, so that an answer arriving during the removal is ignored.
    discovery->state = DDM_DISCOVERY_STOPPED;
    remove_queries(discovery);
    stop_mdns(discovery);
    return AUD_SUCCESS;
}

ddm_discovery_state ddm_discovery_get_state(const ddm_discovery* discovery) {
    return discovery != nullptr ? discovery->state : DDM_DISCOVERY_STOPPED;
}

aud_error ddm_client_url_discovery_new(aud_env* env, ddm_client_url_discovery** discovery,
                                       ddm_client_url_found found, void* context) {
    if (env == nullptr || discovery == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *discovery = nullptr;
    auto* made = new (std::nothrow) ddm_client_url_discovery;
    if (made == nullptr) {
        aud_log_printf(aud_env_get_log(env), AUD_LOG_ERROR,
                       "%s: Unable to create DDM path discovery\n", "ddm_client_url_discovery_new");
        return AUD_ERR_NOMEMORY;
    }
    made->env = env;
    made->found = found;
    made->context = context;
    const aud_error result = ddm_discovery_new(env, &made->discovery);
    if (result != AUD_SUCCESS) {
        delete made;
        return result;
    }
    // Set only after ddm_discovery_new has succeeded; on failure nothing refers to the wrapper and
    // it can be freed directly.
    ddm_discovery_set_callback(made->discovery, handle_found, made);
    *discovery = made;
    return AUD_SUCCESS;
}

void ddm_client_url_discovery_delete(ddm_client_url_discovery* discovery) {
    if (discovery == nullptr) return;
    // Keeps found from being called while the inner discovery is torn down.
    discovery->done = true;
    ddm_discovery_delete(discovery->discovery);
    delete discovery;
}

void ddm_client_url_discovery_set_interface(ddm_client_url_discovery* discovery,
                                            uint32_t interface_index) {
    if (discovery != nullptr) ddm_discovery_set_interface(discovery->discovery, interface_index);
}

void ddm_client_url_discovery_set_settings(ddm_client_url_discovery* discovery,
                                           const ddm_discovery_settings& settings) {
    if (discovery != nullptr) ddm_discovery_set_settings(discovery->discovery, settings);
}

aud_error ddm_client_url_discovery_start(ddm_client_url_discovery* discovery) {
    if (discovery == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Cleared before the start, so that a result arriving during it is not lost.
    discovery->done = false;
    return ddm_discovery_start(discovery->discovery, DDM_SERVICE_NAME, nullptr, TYPE_SRV);
}

aud_error ddm_client_url_discovery_stop(ddm_client_url_discovery* discovery) {
    if (discovery == nullptr) return AUD_ERR_INVALIDPARAMETER;
    discovery->done = true;
    return ddm_discovery_stop(discovery->discovery);
}
