/*
 * Copies the devices or SDP sessions reported by a Domain Manager lookup into a browse tree, and
 * takes them out again when the lookup ends. A browse goes from STOPPED to WAITING and, once
 * is_active holds, to RUNNING through start_lookup. Results arrive in device_updated or
 * sdp_updated, which change the tree and record the names they added. lookup_done clears those
 * entries and arms the restart timer, whose handler calls start_lookup again. Code that ends a
 * browse sets the state before it cancels the lookup, because lookup_done reads the state to
 * decide on a restart.
 */
#include "dante/browse/db_domain_browse.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "dante/browse/db_browse.h"
#include "dante/browse/sdp.h"
#include "dante/dnssd/txt_records.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_timer.h"
#include "dante/runtime/dapi_registry.h"

namespace {

// Domain entries go to the tree's first network.
constexpr unsigned NETWORK = 0;
// Tree source of SDP entries found through the Domain Manager.
constexpr uint32_t SDP_SOURCE_DOMAIN = DB_BROWSE_TYPE_DOMAIN_SDP;

// Both flags start true and each byte can only clear them, so one byte that breaks the pattern is
// enough: an ID of zeros ending in 0x01 clears both flags and counts as managed.
bool is_managed(const uint8_t* domain_id) {
    bool zero = true;
    bool ones = true;
    for (size_t i = 0; i < DAPI_DOMAIN_ID_SIZE; ++i) {
        zero = zero && domain_id[i] == 0x00;
        ones = ones && domain_id[i] == 0xFF;
    }
    return !zero && !ones;
}

}  // namespace

// One struct serves both browses, with sdp choosing the lookup and the kind of tree entry. The
// owner, tree and service are borrowed: deleting the browse frees only the restart timer and the
// struct, and stopping still uses all three.
struct db_domain_browse {
    db_browse* owner = nullptr;
    bool sdp = false;
    // Only device_updated reads the mask, to skip device kinds that were not asked for.
    uint32_t types = 0;
    db_domain_lookup_service* service = nullptr;
    db_browse_tree* tree = nullptr;
    db_domain_browse_state state = DB_DOMAIN_BROWSE_STOPPED;
    uint32_t lookup_id = 0;
    // Separate from state: while a restart is pending the state is still RUNNING but this is
    // false.
    bool lookup_running = false;
    aud_timer* restart = nullptr;
    std::set<std::string> names;  // the tree entries this browse made
};

namespace {

aud_log* log_of(const db_domain_browse* browse) {
    return aud_env_get_log(db_browse_get_env(browse->owner));
}

// Evaluated afresh at each call, so a change of domain or connection has no effect until
// db_domain_browse_reconsider or the restart timer asks again.
bool is_active(const db_domain_browse* browse) {
    uint8_t domain_id[DAPI_DOMAIN_ID_SIZE];
    db_browse_get_domain_id(browse->owner, domain_id);
    return is_managed(domain_id) &&
           db_browse_get_ddm_state(browse->owner) == DAPI_DDM_STATE_CONNECTED;
}

// Removes every entry this browse made; reported when notify is set.
void remove_entries(db_domain_browse* browse, bool notify) {
    // Collects whether any removal changed the tree, so that the network change is reported once
    // after the loop and not per name.
    bool changed = false;
    const db_browse_node_changed_fn node_changed = browse->tree->node_changed;
    const db_browse_network_changed_fn network_changed = browse->tree->network_changed;
    // The tree reports through its own callbacks, so a silent removal takes them out for the
    // length of the loop. They are saved above and must be put back before returning, or the tree
    // would stay mute for its other users.
    if (!notify) db_browse_tree_set_callbacks(browse->tree, nullptr, nullptr);
    for (const std::string& name : browse->names) {
        if (browse->sdp) {
            db_browse_tree_remove_sdp(browse->tree, SDP_SOURCE_DOMAIN, name.c_str(), nullptr,
                                      &changed);
        } else {
            db_browse_tree_remove_device_adverts(browse->tree, NETWORK, name.c_str(), &changed);
        }
    }
    if (!notify) db_browse_tree_set_callbacks(browse->tree, node_changed, network_changed);
    // Cleared only after the loop, which walks this set. A second call then finds nothing to
    // remove and reports nothing, which db_domain_browse_stop relies on.
    browse->names.clear();
    if (changed && notify) db_browse_tree_notify_network_changed(browse->tree);
}

// The format must hold exactly two %s: the first takes the fixed function name, the second the
// device name.
void log_device(const db_domain_browse* browse, const char* format, const char* name) {
    aud_log_printf(log_of(browse), AUD_LOG_ERROR, format, "db_domain_browse_device_updated", name);
}

// The media and ConMon kinds: an empty TXT record removes the kind, any other is parsed
// into its record and added or updated.
template <typename Record, typename Parse, typename Update, typename Remove>
void apply_service(db_domain_browse* browse, const db_domain_device_lookup_result* result,
                   const db_domain_device_service& service, const char* kind, Parse parse,
                   Update update, Remove remove, bool* changed) {
    const char* name = result->device_name;
    if (service.txt_length == 0) {
        // The name stays in names, because other kinds of the same device may still be in the tree
        // under it.
        remove(browse->tree, NETWORK, name, changed);
        return;
    }
    Record record{};
    char line[96];
    if (parse(&record, service.txt, service.txt_length) != AUD_SUCCESS) {
        // The format is built in two passes: here %s takes the kind while %%s shrinks to %s for
        // log_device to fill. With "media" the line becomes "%s: Error parsing txt_record for
        // media device \"%s\"".
        std::snprintf(line, sizeof line, "%%s: Error parsing txt_record for %s device \"%%s\"\n",
                      kind);
        log_device(browse, line, name);
        return;
    }
    const uint32_t address[2] = {htonl(result->address), 0};
    const db_browse_advert advert{result->default_name,
                                  (result->info_flags & DB_DOMAIN_INFO_ADDRESS) ? address : nullptr,
                                  service.port};
    if (update(browse->tree, NETWORK, name, &advert, &record, changed) != AUD_SUCCESS) {
        std::snprintf(line, sizeof line, "%%s: Error adding %s device \"%%s\" to tree\n", kind);
        log_device(browse, line, name);
        return;
    }
    // Reached only after a successful update, so a device whose record fails to parse or to be
    // added is not newly recorded, and what the tree held for it is left alone.
    browse->names.insert(name);
}

// Follows the same steps as apply_service but stands apart because a via record parses into four
// separate values and its advert carries no address.
void apply_via(db_domain_browse* browse, const db_domain_device_lookup_result* result,
               bool* changed) {
    const char* name = result->device_name;
    const db_domain_device_service& service = result->via;
    if (service.txt_length == 0) {
        db_browse_tree_remove_via_device(browse->tree, NETWORK, name, changed);
        return;
    }
    aud_id64 id{};
    uint16_t process = 0;
    db_version min{};
    db_version current{};
    if (parse_via_txt_record(db_browse_get_env(browse->owner), name, service.txt,
                             service.txt_length, &id, &process, &min, &current) != AUD_SUCCESS) {
        log_device(browse, "%s: Error parsing txt_record for via device \"%s\"\n", name);
        return;
    }
    const db_browse_advert advert{result->default_name, nullptr, service.port};
    if (db_browse_tree_update_via_device(browse->tree, NETWORK, name, &advert, &id, process, &min,
                                         &current, changed) != AUD_SUCCESS) {
        log_device(browse, "%s: Error adding via device \"%s\" to tree\n", name);
        return;
    }
    browse->names.insert(name);
}

// Three cases per device. With neither info nor any service, the device is gone and all its
// adverts are removed. A service that is present is applied, and an empty TXT record removes just
// that kind. A service that is not present is left as it was in the tree.
void device_updated(void* context, const db_domain_device_lookup_result* result) {
    auto* browse = static_cast<db_domain_browse*>(context);
    if (result->device_name == nullptr) return;
    bool changed = false;
    const bool has_service = result->media.present || result->conmon.present || result->via.present;
    if (!(result->device_flags & DB_DOMAIN_DEVICE_HAS_INFO) && !has_service) {
        db_browse_tree_remove_device_adverts(browse->tree, NETWORK, result->device_name, &changed);
        browse->names.erase(result->device_name);
    } else {
        // With a types mask of 0x21, media and via results are applied and ConMon results are
        // passed over.
        if ((browse->types & DB_BROWSE_TYPE_MEDIA_DEVICE) && result->media.present) {
            apply_service<arc_txt_record>(browse, result, result->media, "media",
                                          parse_arc_txt_record, db_browse_tree_update_media_device,
                                          db_browse_tree_remove_media_device, &changed);
        }
        if ((browse->types & DB_BROWSE_TYPE_CONMON_DEVICE) && result->conmon.present) {
            apply_service<cmc_txt_record>(browse, result, result->conmon, "conmon",
                                          parse_cmc_txt_record, db_browse_tree_update_conmon_device,
                                          db_browse_tree_remove_conmon_device, &changed);
        }
        if ((browse->types & DB_BROWSE_TYPE_VIA_DEVICE) && result->via.present) {
            apply_via(browse, result, &changed);
        }
    }
    // Up to three kinds may have set changed, yet the network change is reported once per result.
    if (changed) db_browse_tree_notify_network_changed(browse->tree);
}

// A null or empty text means that the session ended. The length check also keeps length - 1 below
// from wrapping round to a huge size.
void sdp_updated(void* context, const db_domain_sdp_lookup_result* result) {
    auto* browse = static_cast<db_domain_browse*>(context);
    const char* name = result->session_name;
    if (name == nullptr) return;
    bool changed = false;
    const size_t length = result->sdp_text != nullptr ? std::strlen(result->sdp_text) : 0;
    if (length == 0) {
        db_browse_tree_remove_sdp(browse->tree, SDP_SOURCE_DOMAIN, name, nullptr, &changed);
        browse->names.erase(name);
    } else {
        sdp* description = nullptr;
        // The text's last character is the final line feed of its last CR LF line.
        if (sdp_from_text(result->sdp_text, length - 1, &description) != AUD_SUCCESS) {
            aud_log_printf(log_of(browse), AUD_LOG_ERROR, "%s: Error parsing sdp \"%s\"\n",
                           "db_domain_sdp_browse_sdp_updated", name);
            return;
        }
        if (db_browse_tree_add_sdp(browse->tree, SDP_SOURCE_DOMAIN, name, description, &changed) !=
            AUD_SUCCESS) {
            aud_log_printf(log_of(browse), AUD_LOG_ERROR, "%s: Error adding sdp \"%s\" to tree\n",
                           "db_domain_sdp_browse_sdp_updated", name);
            // The tree did not take the description, so it is still owned here and must be freed;
            // after a successful add it must not be.
            sdp_delete(description);
            return;
        }
        browse->names.insert(name);
    }
    if (changed) db_browse_tree_notify_network_changed(browse->tree);
}

// The lookup ended (finished or refused by the Domain Manager, or cancelled here): the
// browse's entries go; a lookup the Domain Manager ended starts again shortly.
void lookup_done(db_domain_browse* browse, uint32_t reason) {
    // Cleared first, since handle_restart does nothing while a lookup counts as running.
    browse->lookup_running = false;
    remove_entries(browse, true);
    // A stop or a loss of the domain has already moved the state away from RUNNING, so neither
    // arms the timer even if the reason is not the cancelled one. The state stays RUNNING through
    // the delay.
    if (reason != DB_DOMAIN_LOOKUP_DONE_CANCELLED && browse->state == DB_DOMAIN_BROWSE_RUNNING &&
        browse->restart != nullptr) {
        const aud_timeval delay = aud_timeval_from_ms(DB_DOMAIN_BROWSE_RESTART_MS);
        aud_timer_start(browse->restart, nullptr, &delay);
    }
}

void device_done(void* context, uint32_t reason, uint16_t) {
    lookup_done(static_cast<db_domain_browse*>(context), reason);
}

void sdp_done(void* context, uint32_t reason) {
    lookup_done(static_cast<db_domain_browse*>(context), reason);
}

// Sends the request for the current domain. On failure the state, lookup_running and the entries
// are untouched, so each caller decides which state follows.
aud_error start_lookup(db_domain_browse* browse) {
    aud_error result = AUD_SUCCESS;
    if (browse->sdp) {
        db_domain_sdp_lookup_request request{};
        db_browse_get_domain_id(browse->owner, request.domain_id);
        result = db_domain_sdp_lookup_add(browse->service, browse, sdp_updated, sdp_done, &request);
        // The ID is read back from the request after the add call; cancel_lookup needs it to name
        // the lookup.
        browse->lookup_id = request.lookup_id;
    } else {
        db_domain_device_lookup_request request{};
        db_browse_get_domain_id(browse->owner, request.domain_id);
        result = db_domain_device_lookup_add(browse->service, browse, device_updated, device_done,
                                             &request);
        browse->lookup_id = request.lookup_id;
    }
    if (result != AUD_SUCCESS) return result;
    // Drops entries left from an earlier lookup without reports, and only once the new request was
    // accepted.
    remove_entries(browse, false);
    browse->lookup_running = true;
    browse->state = DB_DOMAIN_BROWSE_RUNNING;
    return AUD_SUCCESS;
}

void cancel_lookup(db_domain_browse* browse) {
    // Cancelled even when no lookup is running, because that is just when a restart may be
    // pending.
    if (browse->restart != nullptr) aud_timer_cancel(browse->restart);
    if (!browse->lookup_running) return;
    // The done callback (reason 3) removes the entries with reports.
    db_domain_device_lookup_remove(browse->service, browse->lookup_id);
    browse->lookup_running = false;
}

// The checks are repeated here since the browse may have changed during the delay. If the domain
// is no longer active or the request fails, the browse falls back to WAITING, where only
// db_domain_browse_reconsider starts it again.
void handle_restart(int, aud_timer* timer) {
    auto* browse = static_cast<db_domain_browse*>(aud_timer_get_context(timer));
    if (browse->state != DB_DOMAIN_BROWSE_RUNNING || browse->lookup_running) return;
    if (!is_active(browse) || start_lookup(browse) != AUD_SUCCESS) {
        browse->state = DB_DOMAIN_BROWSE_WAITING;
    }
}

aud_error make(db_browse* owner, bool sdp, uint32_t types, db_browse_tree* tree,
               db_domain_lookup_service* service, db_domain_browse** out) {
    if (out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *out = nullptr;
    if (owner == nullptr || tree == nullptr || service == nullptr) return AUD_ERR_INVALIDPARAMETER;
    auto* made = new (std::nothrow) db_domain_browse;
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->owner = owner;
    made->sdp = sdp;
    made->types = types;
    made->tree = tree;
    made->service = service;
    const aud_error result = aud_timer_new(aud_env_get_event_loop(db_browse_get_env(owner)),
                                           handle_restart, made, &made->restart);
    // The struct is not yet shared with anyone at this point, so it can simply be deleted; no
    // timer exists to release.
    if (result != AUD_SUCCESS) {
        delete made;
        return result;
    }
    *out = made;
    return AUD_SUCCESS;
}

}  // namespace

aud_error db_domain_browse_device_new(db_browse* owner, uint32_t types, db_browse_tree* tree,
                                      db_domain_lookup_service* service, db_domain_browse** out) {
    return make(owner, false, types, tree, service, out);
}

aud_error db_domain_browse_sdp_new(db_browse* owner, db_browse_tree* tree,
                                   db_domain_lookup_service* service, db_domain_browse** out) {
    return make(owner, true, DB_BROWSE_TYPE_DOMAIN_SDP, tree, service, out);
}

void db_domain_browse_delete(db_domain_browse* browse) {
    if (browse == nullptr) return;
    // The stop must come before the timer is deleted, because it cancels that timer. It runs
    // without reports, and is skipped for a stopped browse, which has nothing to undo.
    if (browse->state != DB_DOMAIN_BROWSE_STOPPED) db_domain_browse_stop(browse, false);
    aud_timer_delete(browse->restart);
    delete browse;
}

aud_error db_domain_browse_start(db_domain_browse* browse) {
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->state != DB_DOMAIN_BROWSE_STOPPED) return AUD_ERR_INVALIDSTATE;
    browse->state = DB_DOMAIN_BROWSE_WAITING;
    // An inactive browse is a success, not an error: it stays WAITING until
    // db_domain_browse_reconsider finds it active.
    if (!is_active(browse)) return AUD_SUCCESS;
    const aud_error result = start_lookup(browse);
    // Back to STOPPED so that the caller may call start again, which any other state would refuse.
    if (result != AUD_SUCCESS) browse->state = DB_DOMAIN_BROWSE_STOPPED;
    return result;
}

void db_domain_browse_reconsider(db_domain_browse* browse) {
    if (browse == nullptr) return;
    if (browse->state == DB_DOMAIN_BROWSE_WAITING) {
        // The result can be ignored: start_lookup sets RUNNING only on success, so a failure
        // leaves the browse WAITING for the next call.
        if (is_active(browse)) start_lookup(browse);
    } else if (browse->state == DB_DOMAIN_BROWSE_RUNNING && !is_active(browse)) {
        // Set before the cancel so that lookup_done sees a state other than RUNNING and arms no
        // restart.
        browse->state = DB_DOMAIN_BROWSE_WAITING;
        cancel_lookup(browse);
        remove_entries(browse, true);
    }
}

aud_error db_domain_browse_stop(db_domain_browse* browse, bool notify) {
    if (browse == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (browse->state == DB_DOMAIN_BROWSE_STOPPED) return AUD_ERR_INVALIDSTATE;
    browse->state = DB_DOMAIN_BROWSE_STOPPED;
    // Entries go before the lookup is cancelled so that notify is respected: the done callback
    // removes with reports, but by then names is empty and it has nothing to report.
    remove_entries(browse, notify);
    cancel_lookup(browse);
    return AUD_SUCCESS;
}

db_domain_browse_state db_domain_browse_get_state(const db_domain_browse* browse) {
    return browse != nullptr ? browse->state : DB_DOMAIN_BROWSE_STOPPED;
}
