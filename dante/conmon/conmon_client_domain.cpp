// The managed-domain path: DDP requests to the Domain Manager, device lookups and the
// queue of control messages that wait for them.
#include "dante/conmon/conmon_client_domain.h"

#include <cstring>
#include <new>

#include "dante/conmon/conmon_client_domain_internal.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/aud_timer.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_records.h"

namespace {

// Used by queue_message when the caller passes no timeout or one of zero seconds and zero
// microseconds.
constexpr aud_timeval DEFAULT_DEADLINE{2, 0};
// Handed to aud_timer_start as its relative argument, unlike the processing timer, which gets an
// absolute expiry.
constexpr aud_timeval ANNOUNCE_DELAY{2, 0};
// The value the subscription record carries in its first field: the table size.
constexpr uint16_t SUBSCRIPTION_VALUE = CONMON_RX_TABLE_SIZE;

aud_log* log_of(const conmon_client_domain* domain) {
    return conmon_client_log(domain->client);
}

// The format needs exactly one %s, which receives the name of the error.
void log_error(const conmon_client_domain* domain, const char* format, aud_error result) {
    aud_log_printf(log_of(domain), AUD_LOG_ERROR, format, aud_error_get_name(result));
}

dapi_ddp_component* ddp_of(const conmon_client_domain* domain) {
    return dapi_component_get_ddp_component(domain->client->component);
}

// Returns the present value and advances the counter, stepping over 0 when it wraps: at 65535 the
// call returns 65535 and leaves 1 behind. Zero must stay out of the sequence because a request
// slot with number 0 stands for a message that has not been sent.
uint16_t next_counter(uint16_t* counter) {
    uint16_t value = *counter;
    *counter = static_cast<uint16_t>(value + 1);
    if (*counter == 0) *counter = 1;
    return value;
}

// The client's current domain id, zeros while it is ad-hoc.
void announced_domain_id(const conmon_client_domain* domain, uint8_t* id) {
    if (conmon_client_get_domain_state(domain->client) == CONMON_DOMAIN_AD_HOC) {
        std::memset(id, 0, CONMON_DOMAIN_ID_SIZE);
    } else {
        dapi_component_get_domain_id(domain->client->component, id);
    }
}

conmon_domain_lookup* lookup_of(const aud_list_node* node) {
    return static_cast<conmon_domain_lookup*>(node->item);
}

conmon_queued_message* queued_of(const aud_list_node* node) {
    return static_cast<conmon_queued_message*>(node->item);
}

// A node address of 0 means the device has not been found yet, so messages for it have to wait in
// the queue.
bool is_resolved(const conmon_domain_lookup* lookup) {
    return lookup->node_address != 0;
}

ddp_address address_of(const conmon_domain_lookup* lookup) {
    return ddp_address_make(lookup->node_address, lookup->component);
}

// Names match without regard to case, so "Mixer" and "mixer" share one lookup and one address.
// Returns null when no lookup has the name.
conmon_domain_lookup* find_lookup(const conmon_client_domain* domain, const char* name) {
    for (aud_list_node* node = domain->lookups.head; node != nullptr; node = node->next) {
        if (aud_strcasecmp(lookup_of(node)->name, name) == 0) return lookup_of(node);
    }
    return nullptr;
}

// Ends queued messages: each is taken off the queue first, then its slot's callback runs
// with its result and it is freed. Callbacks may queue or end further messages.
void end_queued(conmon_client_domain* domain, aud_list* ending) {
    while (ending->head != nullptr) {
        conmon_queued_message* message = queued_of(ending->head);
        aud_list_remove(&message->node);
        // The slot and the result are copied out because the message is deleted before the
        // callback gets a chance to run.
        conmon_request_slot* slot = message->slot;
        aud_error result = message->result;
        delete message;
        // A message queued with neither a callback nor a request id has no slot, so its result is
        // dropped here.
        if (slot != nullptr) conmon_request_end(domain->client, slot, result);
    }
}

// Moves a queued message to the list of those to end, with its result.
void take_for_ending(aud_list* ending, conmon_queued_message* message, aud_error result) {
    message->result = result;
    aud_list_push_back(ending, &message->node);
}

// Takes the queued messages of a lookup (of every lookup for null) for ending.
void take_queued_of(conmon_client_domain* domain, const conmon_domain_lookup* lookup,
                    aud_error result, aud_list* ending) {
    aud_list_node* node = domain->queue.head;
    while (node != nullptr) {
        // The successor is read first, since moving the message to the other list rewrites the
        // links of its node.
        aud_list_node* next = node->next;
        if (lookup == nullptr || queued_of(node)->lookup == lookup) {
            take_for_ending(ending, queued_of(node), result);
        }
        node = next;
    }
}

// Queued messages point at their lookup without owning it, so a caller must first take them off
// the queue; otherwise the next pass would follow a dangling pointer.
void free_lookup(conmon_domain_lookup* lookup) {
    aud_list_remove(&lookup->node);
    delete lookup;
}

// Forgets a lookup; its queued messages end with the result once it is gone.
void retire_lookup(conmon_client_domain* domain, conmon_domain_lookup* lookup, aud_error result) {
    // The order matters: messages leave the queue while the lookup pointer can still be compared,
    // then the lookup goes, and callbacks run last. A callback that sends to the same device again
    // therefore finds no old entry and starts a new lookup.
    aud_list ending{};
    take_queued_of(domain, lookup, result, &ending);
    free_lookup(lookup);
    end_queued(domain, &ending);
}

// Sends a request built in the demultiplexer's buffer on a new request slot of the domain
// kind holding the callback and the request id.
aud_error send_with_slot(conmon_client_domain* domain, ddp_builder* builder,
                         conmon_client_response_fn callback, conmon_client_request_id* request_id,
                         uint16_t ddp_request_id) {
    // The slot is reserved before sending, so when none is available the request does not go out
    // at all, rather than going out with nowhere to deliver its response.
    conmon_request_slot* slot = conmon_request_alloc(
        &domain->client->requests, CONMON_REQUEST_DOMAIN, conmon_client_run_time(domain->client));
    if (slot == nullptr) return AUD_ERR_NOBUFS;
    // The response is matched to the slot by this number, so it has to be the same id that was
    // written into the request record.
    slot->number = ddp_request_id;
    slot->callback = callback;
    aud_error result = ddp_component_send(ddp_of(domain), builder);
    if (result != AUD_SUCCESS) {
        log_error(domain, "Error sending packet (%s)\n", result);
        // The slot is freed without running its callback: the caller learns of the failure from
        // the return value, and reporting it both ways would end the request twice.
        conmon_request_free(slot);
        return result;
    }
    // The handle is written on success alone, so after an error the caller's variable keeps its
    // earlier content.
    if (request_id != nullptr) *request_id = slot;
    return AUD_SUCCESS;
}

// Starts a request record of the opcode to the Domain Manager with the next DDP request id.
aud_error start_request(conmon_client_domain* domain, ddp_builder* builder,
                        ddp_record_builder* record, uint16_t opcode, uint16_t* id) {
    *id = next_counter(&domain->ddp_request_id);
    // The id has already been taken from the counter at this point, so a request that fails to
    // build leaves a gap in the numbering, which does no harm.
    aud_error result = ddp_component_start_request(ddp_of(domain), builder);
    if (result == AUD_SUCCESS) result = ddp_message_add_request_id(builder, record, opcode, *id);
    return result;
}

// Builds a 0x2002 request carrying the ConMon message to the lookup's address.
aud_error build_control(conmon_client_domain* domain, const conmon_domain_lookup* lookup,
                        const uint8_t* message, uint16_t length, uint16_t ddp_request_id,
                        ddp_builder* builder) {
    // Unlike start_request, this addresses the device's own node and component, and it takes the
    // DDP request id from the caller, which also needs it for the slot.
    ddp_record_builder record{};
    aud_error result = ddp_component_start_request_to(ddp_of(domain), builder, address_of(lookup));
    if (result == AUD_SUCCESS) {
        result =
            ddp_message_add_request_id(builder, &record, DDP_OPCODE_CONMON_CONTROL, ddp_request_id);
    }
    if (result == AUD_SUCCESS) {
        result = ddp_control_message_body_add(&record, 0, message, length, nullptr, 0);
    }
    return result;
}

// Writes the ConMon head and body of a control message into out.
uint16_t write_message(conmon_client_domain* domain, uint8_t* out, uint16_t message_type,
                       const void* vendor_id, const void* body, size_t body_length) {
    conmon_client* client = domain->client;
    // The head is cleared first so that fields which are not filled in below do not carry leftover
    // bytes from the caller's buffer.
    std::memset(out, 0, CONMON_MESSAGE_HEAD_SIZE);
    conmon_message_init(out, message_type, vendor_id, body, body_length);
    // The ConMon sequence is a counter of its own, separate from the DDP request ids, and advances
    // once for each message written, whether or not that message is later sent.
    ddp_put_u16(out + CONMON_MESSAGE_SEQUENCE_OFFSET, next_counter(&domain->conmon_sequence));
    // The process id and device id are filled in only while the client is connected.
    if (conmon_client_get_connection_state(client) == CONMON_CLIENT_CONNECTED) {
        ddp_put_u16(out + CONMON_MESSAGE_PROCESS_ID_OFFSET, client->process_id);
        std::memcpy(out + CONMON_MESSAGE_DEVICE_ID_OFFSET, client->device_id.data, 8);
    }
    // The length covers head and body together, which is what build_control needs to carry the
    // message.
    return static_cast<uint16_t>(body_length + CONMON_MESSAGE_HEAD_SIZE);
}

void schedule_pass(conmon_client_domain* domain);

// The context supplies just the domain. The result is applied to the lookup found by the reported
// device name, which need not be the one that was passed as context, and a result for a name no
// longer listed is ignored.
void on_lookup_update(void* context, const db_domain_device_lookup_result* result) {
    auto* reporter = static_cast<conmon_domain_lookup*>(context);
    conmon_client_domain* domain = reporter->domain;
    if (result == nullptr || result->device_name == nullptr) return;
    conmon_domain_lookup* lookup = find_lookup(domain, result->device_name);
    if (lookup == nullptr) return;
    uint32_t node = conmon_domain_lookup_node_address(result);
    // Component 0 is stored with each update, so a lookup that held another component counts as
    // changed even if the node is the same. A repeat of the same node with component 0 changes
    // nothing and causes no pass.
    bool changed = node != lookup->node_address || lookup->component != 0;
    lookup->node_address = node;
    lookup->component = 0;
    // A nonzero deferred handle means a pass is already waiting in the event loop. Several updates
    // arriving before it runs are thus served by that one pass.
    if (changed && domain->deferred == 0) schedule_pass(domain);
}

// The status counts only when the lookup was refused: a refusal with status 6 gives AUD_ERR_POLICY
// and one with status 4 falls through to AUD_ERR_SYSTEM. For other reasons the status is ignored
// and the device is reported as not found.
aud_error lookup_error(uint32_t reason, uint16_t status) {
    if (reason != DB_DOMAIN_LOOKUP_DONE_REFUSED) return AUD_ERR_NOTFOUND;
    switch (status) {
        case 2:
        case 3:
            return AUD_ERR_INVALIDPARAMETER;
        case 5:
            return AUD_ERR_INVALIDDATA;
        case 6:
            return AUD_ERR_POLICY;
        default:
            return AUD_ERR_SYSTEM;
    }
}

void on_lookup_done(void* context, uint32_t reason, uint16_t status) {
    auto* lookup = static_cast<conmon_domain_lookup*>(context);
    // This must come before any use of the lookup. Whoever cancels deals with the entry itself,
    // and drop_all frees its lookups before it tells the service to remove them, so the context
    // may no longer point to a live object.
    if (reason == DB_DOMAIN_LOOKUP_DONE_CANCELLED) return;
    if (reason == DB_DOMAIN_LOOKUP_DONE_FINISHED && is_resolved(lookup)) {
        // Ended normally after its final update: the address stays known and the messages
        // queued on it leave in the next processing pass.
        lookup->lookup_id = 0;
        return;
    }
    // Reached for a refusal and also for a lookup that finished without an address, which
    // lookup_error turns into AUD_ERR_NOTFOUND. The queued messages fail now instead of waiting
    // for their deadlines.
    retire_lookup(lookup->domain, lookup, lookup_error(reason, status));
}

// Starts a lookup of the device in the lookup service.
aud_error start_lookup(conmon_client_domain* domain, conmon_domain_lookup* lookup) {
    db_domain_device_lookup_request request{};
    dapi_component_get_domain_id(domain->client->component, request.domain_id);
    request.flags = DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME;
    request.device_name = lookup->name;
    aud_error result = db_domain_device_lookup_add(domain->lookup_service, lookup, on_lookup_update,
                                                   on_lookup_done, &request);
    // Id 0 records that the service holds no running lookup for this entry; end_lookup and the
    // connection handler both depend on that.
    lookup->lookup_id = result == AUD_SUCCESS ? request.lookup_id : 0;
    return result;
}

// Ends a lookup of this path: its messages fail with NOTFOUND, the lookup service forgets it.
void end_lookup(conmon_client_domain* domain, conmon_domain_lookup* lookup) {
    // The service has to let go of the lookup while it still exists, because it was given the
    // entry as callback context. With id 0 there is nothing to remove.
    if (lookup->lookup_id != 0)
        db_domain_device_lookup_remove(domain->lookup_service, lookup->lookup_id);
    retire_lookup(domain, lookup, AUD_ERR_NOTFOUND);
}

// Makes the processing timer expire at the deadline at the latest: started when idle,
// moved earlier when it is later.
// The deadline is in run time: a hold of the loop meanwhile moves it later, and the pass that
// the timer brings early arms the timer again.
void arm_processing_timer(conmon_client_domain* domain, const aud_timeval& deadline) {
    const aud_timeval at = conmon_client_timer_time(domain->client, deadline);
    const aud_timeval* expiry = aud_timer_get_expiry(domain->processing_timer);
    // No expiry means the timer is idle. If it is set for second 10 and a deadline at 12 arrives,
    // it is left alone, and the pass at 10 arms it for 12; a deadline at 8 moves it forward.
    if (expiry == nullptr || aud_timeval_compare(at, *expiry) < 0) {
        aud_timer_start(domain->processing_timer, &at, nullptr);
    }
}

aud_error queue_message(conmon_client_domain* domain, conmon_domain_lookup* lookup,
                        conmon_client_response_fn callback, conmon_client_request_id* request_id,
                        uint16_t message_type, const void* vendor_id, const void* body,
                        size_t body_length, const aud_timeval* timeout) {
    auto* message = new (std::nothrow) conmon_queued_message{};
    if (message == nullptr) return AUD_ERR_NOMEMORY;
    // A slot is used up only when somebody wants to hear the outcome or hold a handle to the
    // request.
    if (callback != nullptr || request_id != nullptr) {
        message->slot = conmon_request_alloc(&domain->client->requests, CONMON_REQUEST_DOMAIN,
                                             conmon_client_run_time(domain->client));
        if (message->slot == nullptr) {
            delete message;
            return AUD_ERR_NOBUFS;
        }
        // Number 0 marks a slot whose message has not left yet: no response matches it.
        message->slot->number = 0;
        message->slot->callback = callback;
    }
    message->lookup = lookup;
    // The message is written in full when it is queued, so its sequence number and sender identity
    // are those of this moment. Its DDP request id is drawn later, when a pass sends it.
    message->length =
        write_message(domain, message->message, message_type, vendor_id, body, body_length);
    message->deadline = conmon_client_run_time(domain->client);
    // A null timeout and a zero timeout mean the same. With either, a message queued at run time
    // 100.5 s gets the deadline 102.5 s.
    bool has_timeout = timeout != nullptr && (timeout->tv_sec != 0 || timeout->tv_usec != 0);
    message->deadline =
        aud_timeval_add(message->deadline, has_timeout ? *timeout : DEFAULT_DEADLINE);
    message->node.item = message;
    aud_list_push_back(&domain->queue, &message->node);
    // A pass looks at the message by its deadline even when its lookup never answers.
    arm_processing_timer(domain, message->deadline);
    // Nothing can fail from here on, so the caller gets a handle to a request that really is
    // queued. It is null-checked because a callback alone is enough to allocate a slot.
    if (request_id != nullptr) *request_id = message->slot;
    return AUD_SUCCESS;
}

// Goes through the whole queue once: messages with a known address are sent, overdue ones fail,
// and the rest stay with the timer armed for the nearest deadline. Callbacks wait until the walk
// is over, because they may change the queue.
void processing_pass(conmon_client_domain* domain) {
    // Cleared at the start so that an address update arriving during this pass can schedule
    // another one.
    domain->deferred = 0;
    const aud_timeval now = conmon_client_run_time(domain->client);
    aud_list ending{};
    aud_list_node* node = domain->queue.head;
    while (node != nullptr) {
        aud_list_node* next = node->next;
        conmon_queued_message* message = queued_of(node);
        // The address is tested before the deadline, so a message that is already overdue is still
        // sent if its device has been found by now.
        if (is_resolved(message->lookup)) {
            uint16_t id = next_counter(&domain->ddp_request_id);
            ddp_builder builder{};
            aud_error result = build_control(domain, message->lookup, message->message,
                                             message->length, id, &builder);
            if (result == AUD_SUCCESS) result = ddp_component_send(ddp_of(domain), &builder);
            if (result == AUD_SUCCESS) {
                // The slot stays in use until the response to this request, or its time-out.
                if (message->slot != nullptr) {
                    message->slot->number = id;
                    // The slot's time starts afresh at sending, so the time spent waiting for the
                    // address is not counted against the response.
                    message->slot->since = now;
                }
                // Only the queue entry goes away; the slot lives on under its new number.
                aud_list_remove(&message->node);
                delete message;
            } else {
                // A message that cannot be built or sent ends with that error and is not tried
                // again in a later pass.
                take_for_ending(&ending, message, result);
            }
        } else if (aud_timeval_compare(message->deadline, now) <= 0) {
            // A deadline equal to the present time counts as passed, so a timer that expires
            // exactly on it does not leave the message for another round.
            take_for_ending(&ending, message, AUD_ERR_NOTFOUND);
        }
        node = next;
    }
    end_queued(domain, &ending);
    // Checked after the callbacks, which may have queued messages or brought about another pass. A
    // pass already waiting arms the timer itself when it ends, and an empty queue needs no timer.
    if (domain->deferred != 0 || domain->queue.head == nullptr) return;
    // The queue is in order of arrival, not of deadline: a message with a 10 s timeout may stand
    // before one with 1 s. Hence the search through all of it.
    aud_timeval earliest = queued_of(domain->queue.head)->deadline;
    for (aud_list_node* it = domain->queue.head; it != nullptr; it = it->next) {
        if (aud_timeval_compare(queued_of(it)->deadline, earliest) < 0) {
            earliest = queued_of(it)->deadline;
        }
    }
    arm_processing_timer(domain, earliest);
}

// Entry from the event loop. Any cause other than firing is ignored without touching the domain.
void deferred_pass(int cause, aud_event_loop*, uint32_t, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    processing_pass(static_cast<conmon_client_domain*>(context));
}

void timer_pass(int cause, aud_timer* timer) {
    if (cause != AUD_CAUSE_FIRED) return;
    processing_pass(static_cast<conmon_client_domain*>(aud_timer_get_context(timer)));
}

// The pass is deferred to the event loop so that sending and user callbacks do not run inside the
// lookup service's update callback. The timer is cancelled only if deferring worked; otherwise it
// stays armed and still brings a pass by the earliest deadline.
void schedule_pass(conmon_client_domain* domain) {
    aud_event_loop* loop = aud_env_get_event_loop(domain->env);
    if (aud_event_loop_defer(loop, &domain->deferred, deferred_pass, domain) == AUD_SUCCESS) {
        aud_timer_cancel(domain->processing_timer);
    }
}

// Stops both ways in which a pass can be pending. The deferred handle is reset by hand, since a
// stale nonzero value would keep on_lookup_update from scheduling again.
void cancel_pass(conmon_client_domain* domain) {
    if (domain->deferred != 0) {
        aud_event_loop_cancel_deferred(aud_env_get_event_loop(domain->env), domain->deferred,
                                       deferred_pass, domain);
        domain->deferred = 0;
    }
    aud_timer_cancel(domain->processing_timer);
}

// Drops every lookup and ends every queued message, with NOTFOUND to its callback or
// (run_callbacks false) silently. The lookups are gone before any callback runs, so a
// callback that sends again starts afresh.
void drop_all(conmon_client_domain* domain, bool run_callbacks) {
    aud_list ending{};
    while (domain->queue.head != nullptr) {
        conmon_queued_message* message = queued_of(domain->queue.head);
        if (run_callbacks) {
            take_for_ending(&ending, message, AUD_ERR_NOTFOUND);
        } else {
            // The slot is released directly instead of being ended, which is what keeps the
            // callback from running.
            if (message->slot != nullptr) conmon_request_free(message->slot);
            aud_list_remove(&message->node);
            delete message;
        }
    }
    // The queue is empty by now, so no message is left pointing at a lookup that is freed here.
    while (domain->lookups.head != nullptr)
        free_lookup(lookup_of(domain->lookups.head));
    db_domain_device_lookup_remove_all(domain->lookup_service);
    cancel_pass(domain);
    // Callbacks come after cancel_pass so that a message queued by one of them keeps the timer it
    // arms.
    end_queued(domain, &ending);
}

}  // namespace

aud_error conmon_client_domain_new(conmon_client* client, conmon_client_domain** out) {
    // Value initialization leaves the service and timer pointers null, which lets the delete
    // function tell how far construction got.
    auto* domain = new (std::nothrow) conmon_client_domain{};
    if (domain == nullptr) return AUD_ERR_NOMEMORY;
    domain->env = client->env;
    domain->client = client;
    // Both counters begin at 1, in keeping with next_counter, which does not hand out 0.
    domain->ddp_request_id = 1;
    domain->conmon_sequence = 1;
    aud_event_loop* loop = aud_env_get_event_loop(client->env);
    aud_error result =
        db_domain_lookup_service_new(client->env, client->component, &domain->lookup_service);
    if (result == AUD_SUCCESS) {
        result = aud_timer_new(loop, timer_pass, domain, &domain->processing_timer);
    }
    if (result == AUD_SUCCESS)
        result = aud_timer_new(loop, timer_pass, domain, &domain->announce_timer);
    if (result != AUD_SUCCESS) {
        // A partly built domain goes through the normal delete, and out is left unwritten.
        conmon_client_domain_delete(domain);
        return result;
    }
    *out = domain;
    return AUD_SUCCESS;
}

// Accepts null. Requests still in the queue vanish without their callbacks being run, so a caller
// that needs to be told of them has to use the reset first.
void conmon_client_domain_delete(conmon_client_domain* domain) {
    if (domain == nullptr) return;
    if (domain->lookup_service != nullptr) drop_all(domain, false);
    db_domain_device_lookup_delete(domain->lookup_service);
    if (domain->processing_timer != nullptr) aud_timer_delete(domain->processing_timer);
    if (domain->announce_timer != nullptr) aud_timer_delete(domain->announce_timer);
    delete domain;
}

// Sends at once when the device's address is known; otherwise the message waits in the queue of a
// new or existing lookup. The timeout limits only that wait for the address and is not used on the
// direct path. Success therefore means sent or queued, and a later failure arrives through the
// callback.
aud_error conmon_client_domain_send_control_message(
    conmon_client_domain* domain, conmon_client_response_fn callback,
    conmon_client_request_id* request_id, const char* device_name, uint16_t message_type,
    const void* vendor_id, const void* body, size_t body_length, const aud_timeval* timeout) {
    if (domain == nullptr) return AUD_ERR_INVALIDSTATE;
    conmon_domain_lookup* lookup = find_lookup(domain, device_name);
    // A lookup that finished, or was stopped by a lost connection, still counts as resolved while
    // it holds an address.
    if (lookup != nullptr && is_resolved(lookup)) {
        uint8_t message[CONMON_MESSAGE_SIZE_MAX];
        uint16_t length =
            write_message(domain, message, message_type, vendor_id, body, body_length);
        uint16_t id = next_counter(&domain->ddp_request_id);
        ddp_builder builder{};
        aud_error result = build_control(domain, lookup, message, length, id, &builder);
        if (result != AUD_SUCCESS) {
            log_error(domain, "Error writing control message (%s)\n", result);
            return result;
        }
        return send_with_slot(domain, &builder, callback, request_id, id);
    }
    if (lookup == nullptr) {
        lookup = new (std::nothrow) conmon_domain_lookup{};
        if (lookup == nullptr) {
            log_error(domain, "Error adding lookup (%s)\n", AUD_ERR_NOMEMORY);
            return AUD_ERR_NOMEMORY;
        }
        // The domain and the name are set before the lookup starts, because the update callback
        // reads the domain and the request points at the name.
        lookup->domain = domain;
        aud_strlcpy(lookup->name, device_name, sizeof lookup->name);
        lookup->node.item = lookup;
        aud_error result = start_lookup(domain, lookup);
        if (result != AUD_SUCCESS) {
            log_error(domain, "Error adding lookup (%s)\n", result);
            // The entry has not joined the list of lookups yet, so a plain delete is enough.
            delete lookup;
            return result;
        }
        aud_list_push_back(&domain->lookups, &lookup->node);
        result = queue_message(domain, lookup, callback, request_id, message_type, vendor_id, body,
                               body_length, timeout);
        if (result != AUD_SUCCESS) {
            log_error(domain, "Error adding control message (%s)\n", result);
            // This lookup was created for this one message, so it is ended with it. When queueing
            // on an existing lookup fails further down, that lookup stays, as other messages may
            // depend on it.
            end_lookup(domain, lookup);
        }
        return result;
    }
    return queue_message(domain, lookup, callback, request_id, message_type, vendor_id, body,
                         body_length, timeout);
}

// Registers or, with register_flag false, unregisters a monitoring channel at the Domain Manager;
// the callback belongs to the response. Errors found before sending are returned directly.
aud_error conmon_client_domain_register_monitoring(conmon_client_domain* domain,
                                                   conmon_client_response_fn callback,
                                                   conmon_client_request_id* request_id,
                                                   uint16_t channel_type, uint16_t direction,
                                                   uint16_t port, bool register_flag) {
    if (domain == nullptr) return AUD_ERR_INVALIDSTATE;
    ddp_monitoring_registration registration{};
    registration.register_flag = register_flag;
    registration.channel_type = channel_type;
    registration.direction = direction;
    registration.port = port;
    dapi_component_get_domain_id(domain->client->component, registration.domain_id);
    if (channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST) {
        registration.multicast_group = domain->client->config.vendor_broadcast_group;
        // Vendor broadcast needs a multicast group from the configuration. The test comes before
        // start_request, so no request id is used up.
        if (registration.multicast_group == 0) return AUD_ERR_NOTSUPPORTED;
    }
    uint16_t id = 0;
    ddp_builder builder{};
    ddp_record_builder record{};
    aud_error result =
        start_request(domain, &builder, &record, DDP_OPCODE_CONMON_MONITORING_REGISTRATION, &id);
    if (result == AUD_SUCCESS) {
        result = ddp_monitoring_registration_body_add(&record, &registration);
    }
    if (result != AUD_SUCCESS) return result;
    return send_with_slot(domain, &builder, callback, request_id, id);
}

aud_error conmon_client_domain_subscribe(conmon_client_domain* domain,
                                         conmon_client_response_fn callback,
                                         conmon_client_request_id* request_id,
                                         uint16_t channel_type, const char* device_name,
                                         uint16_t port, bool subscribe) {
    if (domain == nullptr) return AUD_ERR_INVALIDSTATE;
    ddp_subscription subscription{};
    subscription.subscribe = subscribe;
    subscription.channel_type = channel_type;
    subscription.port = port;
    subscription.device_name = device_name;
    dapi_component_get_domain_id(domain->client->component, subscription.domain_id);
    aud_sockaddr local{};
    aud_error result = dapi_component_get_ddm_endpoint(domain->client->component, 0, &local);
    if (result == AUD_SUCCESS) {
        subscription.local_address = local.sin.sin_addr.s_addr;
    } else if (channel_type == CONMON_CHANNEL_TYPE_METERING) {
        return result;
    }
    uint16_t id = 0;
    ddp_builder builder{};
    ddp_record_builder record{};
    result = start_request(domain, &builder, &record, DDP_OPCODE_CONMON_SUBSCRIPTION, &id);
    if (result == AUD_SUCCESS) {
        result = ddp_subscription_body_add(&record, SUBSCRIPTION_VALUE, &subscription);
    }
    if (result != AUD_SUCCESS) return result;
    // The slot is allocated in this last step, so the earlier returns have none to release.
    return send_with_slot(domain, &builder, callback, request_id, id);
}

void conmon_client_domain_announce(conmon_client_domain* domain) {
    if (domain == nullptr) return;
    aud_timer_cancel(domain->announce_timer);
    // The previous announcement is forgotten before the new one is built, so if building or
    // sending fails, no id is left recorded as outstanding.
    domain->announcement = 0;
    uint8_t domain_id[CONMON_DOMAIN_ID_SIZE];
    announced_domain_id(domain, domain_id);
    uint16_t id = 0;
    ddp_builder builder{};
    ddp_record_builder record{};
    aud_error result =
        start_request(domain, &builder, &record, DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT, &id);
    if (result == AUD_SUCCESS) result = ddp_domain_announcement_body_add(&record, domain_id);
    // Sent without a request slot: there is no callback to serve, and the id is kept in the domain
    // instead.
    if (result == AUD_SUCCESS) result = ddp_component_send(ddp_of(domain), &builder);
    if (result != AUD_SUCCESS) return;
    aud_timer_start(domain->announce_timer, nullptr, &ANNOUNCE_DELAY);
    domain->announcement = id;
}

// When the connection comes up, lookups without a running service request are started again,
// including finished ones, whose address may be out of date. When it goes down, running ones are
// stopped but kept, and their queued messages go on waiting until their own deadlines.
void conmon_client_domain_on_ddm_connection(conmon_client_domain* domain, bool up) {
    if (domain == nullptr) return;
    aud_list ending{};
    aud_list_node* node = domain->lookups.head;
    while (node != nullptr) {
        // Read before the body, which may free the current lookup together with its node.
        aud_list_node* next = node->next;
        conmon_domain_lookup* lookup = lookup_of(node);
        if (up) {
            if (lookup->lookup_id == 0 && start_lookup(domain, lookup) != AUD_SUCCESS) {
                // The messages are collected and ended after the loop, because a callback that
                // sends may add or remove lookups while the list is being walked.
                take_queued_of(domain, lookup, AUD_ERR_NOTFOUND, &ending);
                free_lookup(lookup);
            }
        } else if (lookup->lookup_id != 0) {
            // The lookup keeps its name and address; without an id it starts again when the
            // connection returns.
            db_domain_device_lookup_remove(domain->lookup_service, lookup->lookup_id);
            lookup->lookup_id = 0;
        }
        node = next;
    }
    end_queued(domain, &ending);
}

// Ends the queued messages with AUD_ERR_NOTFOUND and forgets the known addresses. The domain
// itself stays usable, and the next send looks its device up again.
void conmon_client_domain_reset(conmon_client_domain* domain) {
    if (domain != nullptr) drop_all(domain, true);
}
