/*
 * Keeps the pending device and SDP lookups of one component, sends their requests to the Domain
 * Manager and passes the results to the callers' callbacks. An add call registers a lookup,
 * numbers and sends its start request, and frees the lookup again if sending fails. Results come
 * in through db_domain_device_lookup_handle_message, as responses to the start request or as
 * update requests, which are answered with a status. They are matched by lookup id, while refusals
 * are matched by request sequence. A lookup lives on the service's list until it is finished,
 * refused or removed, and requests share one buffer, so each is sent before the next is built.
 */
#include "dante/domain/db_domain_lookup_service.h"

#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_list.h"
#include "dante/runtime/aud_time.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_reader.h"

namespace {

// Size of the buffer the service builds its requests in.
constexpr uint16_t MESSAGE_BUFFER_SIZE = 1424;

// Pause before a start request that the channel could not take yet is sent again, and how
// often it is tried: a channel that stays busy ends the lookup instead of holding the event
// loop for ever.
constexpr uint32_t RETRY_DELAY_MS = 10;

// Device lookup request body.
constexpr size_t REQUEST_BODY_SIZE = 32;
// Offsets within the request body. The name and id fields hold references to data added behind the
// body, and the value is stored in place in its last two bytes, 30 and 31.
constexpr size_t REQUEST_LOOKUP_ID = 16;
constexpr size_t REQUEST_FLAGS = 22;
constexpr size_t REQUEST_NAME_OFFSET = 24;
constexpr size_t REQUEST_ID_OFFSET = 26;
constexpr size_t REQUEST_VALUE = 30;

// SDP lookup request body; its flag 0x1 announces the value at 24 (sent as 0).
constexpr size_t SDP_REQUEST_BODY_SIZE = 28;
constexpr size_t SDP_REQUEST_FLAGS = 22;
constexpr uint16_t SDP_REQUEST_FLAG_VALUE = 0x1;

// SDP lookup result: the SDP record's offset; the record: flags, name and text offsets.
constexpr size_t SDP_RESULT_RECORD_OFFSET = 22;
// Flags, name offset and text offset take two bytes each, at 0, 2 and 4. The two flag bits below
// say which of the offsets are read.
constexpr size_t SDP_RECORD_SIZE = 6;
constexpr uint16_t SDP_RECORD_HAS_NAME = 0x1;
constexpr uint16_t SDP_RECORD_HAS_TEXT = 0x2;

// Cancel request body: the lookup id.
constexpr size_t CANCEL_BODY_SIZE = 4;

// Lookup result body.
constexpr size_t RESULT_BODY_SIZE = 24;
// Device and SDP results share this layout: both have the lookup id at 16, the flags at 20 and, in
// the last two bytes, the offset of their own record.
constexpr size_t RESULT_LOOKUP_ID = 16;
constexpr size_t RESULT_FLAGS = 20;
constexpr size_t RESULT_DEVICE_OFFSET = 22;

// Device record: name offset, flags, information record offset, service table offset.
constexpr size_t DEVICE_RECORD_SIZE = 8;

// Information record: its smallest size, and the size each optional value needs.
constexpr size_t INFO_RECORD_SIZE = 8;
// Bytes 0 to 7 are in any information record: flags, default name offset and the offsets of two
// ids. The fields from here on exist only when their flag is set, so a record may end before them.
constexpr size_t INFO_ADDRESS_FIELD = 8;
constexpr size_t INFO_VALUE4_AT = 11;
constexpr size_t INFO_VALUE_12_AT = 12;
constexpr size_t INFO_VALUE_16_AT = 16;
constexpr size_t INFO_ADDRESS_SIZE = 6;  // IPv4 address and port
constexpr uint8_t INFO_VALUE4_MASK = 0x0F;
constexpr uint8_t INFO_VALUE4_MAX = 2;

// Service table: count, reserved, then the offsets of the service records.
constexpr size_t SERVICE_TABLE_HEAD = 4;
constexpr size_t SERVICE_RECORD_SIZE = 12;
// These bits say which fields of a service record are read: the type offset at 2, the TXT offset
// and length at 4 and 6, the port at 8. The record has its full 12 bytes whichever bits are set.
constexpr uint16_t SERVICE_HAS_TYPE = 0x1;
constexpr uint16_t SERVICE_HAS_TXT = 0x2;
constexpr uint16_t SERVICE_HAS_PORT = 0x4;

// Types are compared as whole strings and with case, so a type with a domain suffix or other
// spelling matches none of them.
constexpr const char* SERVICE_TYPE_MEDIA = "_netaudio-arc._udp";
constexpr const char* SERVICE_TYPE_CONMON = "_netaudio-cmc._udp";
constexpr const char* SERVICE_TYPE_VIA = "_netaudio-via._tcp";

// Statuses this side answers the Domain Manager's requests with.
constexpr uint16_t STATUS_ACCEPTED = 0;
constexpr uint16_t STATUS_FAILED = 1;
constexpr uint16_t STATUS_NOT_HANDLED = 2;
constexpr uint16_t STATUS_MALFORMED = 5;

// The opcodes of one kind of lookup.
struct LookupKind {
    uint16_t start;
    uint16_t cancel;
    uint16_t update;
};
// A response carries the opcode of its request, so the start opcode also marks the response to a
// start. The update opcode marks requests that the Domain Manager sends.
constexpr LookupKind DEVICE_KIND = {DB_DOMAIN_OPCODE_DEVICE_LOOKUP,
                                    DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL,
                                    DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE};
constexpr LookupKind SDP_KIND = {DB_DOMAIN_OPCODE_SDP_LOOKUP, DB_DOMAIN_OPCODE_SDP_LOOKUP_CANCEL,
                                 DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE};

// One pending lookup, owned by the service's list and freed by end_lookup. It is made zeroed, so
// callbacks that do not belong to its kind stay null.
struct db_domain_lookup {
    // Embedded in the lookup, with its item pointing back to the lookup, so listing a lookup needs
    // no second allocation and the node must leave the list before the lookup is freed.
    aud_list_node node;
    // Carried in the start request and in each result, it is what callers use to remove the
    // lookup.
    uint32_t id;
    // Chooses the callback pair and the cancel opcode, and keeps a result of one kind from
    // reaching a lookup of the other.
    bool sdp;
    void* context;
    db_domain_device_lookup_update_callback update;
    db_domain_device_lookup_done_callback done;
    db_domain_sdp_lookup_update_callback sdp_update;
    db_domain_sdp_lookup_done_callback sdp_done;
    uint16_t status;    // of a refused lookup
    uint16_t sequence;  // of the request that started it
};

}  // namespace

// The state of one component's lookups. It owns the lookups on the list but not the component,
// which must outlive it because deleting the service still sends cancel requests through it.
struct db_domain_lookup_service {
    aud_env* env;
    dapi_component* component;
    uint8_t buffer[MESSAGE_BUFFER_SIZE];
    // Start and cancel requests both draw from this sequence, so the sequences of successive
    // lookups need not be adjacent.
    uint16_t sequence;  // of the last request sent
    uint16_t counter;   // of the last lookup made
    aud_list lookups;
};

namespace {

// Valid only for nodes that register_lookup put on the list, since it sets the item this relies
// on.
db_domain_lookup* lookup_of(const aud_list_node* node) {
    return static_cast<db_domain_lookup*>(node->item);
}

// Searches lookups of both kinds, as they share one list and one id counter. Callers that need a
// certain kind must check the sdp field themselves.
db_domain_lookup* find_lookup(const db_domain_lookup_service* service, uint32_t id) {
    for (aud_list_node* node = service->lookups.head; node != nullptr; node = node->next) {
        if (lookup_of(node)->id == id) return lookup_of(node);
    }
    return nullptr;
}

// Used for refusals, which are matched by the request they answer instead of by a lookup id in a
// result body.
db_domain_lookup* find_lookup_by_sequence(const db_domain_lookup_service* service,
                                          uint16_t sequence) {
    for (aud_list_node* node = service->lookups.head; node != nullptr; node = node->next) {
        if (lookup_of(node)->sequence == sequence) return lookup_of(node);
    }
    return nullptr;
}

// Request sequences run from 1 to 0xFFFF and then start at 1 again.
uint16_t next_sequence(db_domain_lookup_service* service) {
    // The 16-bit increment turns 0xFFFF into 0, which is then replaced by 1. Skipping 0 keeps real
    // sequences apart from the zero a new lookup holds until its request is numbered.
    if (++service->sequence == 0) service->sequence = 1;
    return service->sequence;
}

// Starts a request record to the Domain Manager in the service's buffer.
aud_error start_request(db_domain_lookup_service* service, ddp_builder* builder,
                        ddp_record_builder* record, uint16_t opcode, uint16_t sequence) {
    // Building starts over at the front of the shared buffer and overwrites the previous request,
    // so only one request can be under construction at a time.
    aud_error result = ddp_builder_init_with_options(builder, service->buffer, MESSAGE_BUFFER_SIZE,
                                                     DDP_OPTION_AREA_SIZE);
    if (result != AUD_SUCCESS) return result;
    result = ddp_message_add_addresses(builder, DDP_DOMAIN_MANAGER_ADDRESS, ddp_address_make(0, 0));
    if (result != AUD_SUCCESS) return result;
    return ddp_message_add_request_id(builder, record, opcode, sequence);
}

aud_error send(db_domain_lookup_service* service, ddp_builder* builder) {
    return ddp_component_send(dapi_component_get_ddp_component(service->component), builder);
}

// Sends a built start request, again after a short pause while the channel answers TIMEDOUT,
// at most DB_DOMAIN_LOOKUP_START_ATTEMPTS times.
aud_error send_with_retries(db_domain_lookup_service* service, ddp_builder* builder) {
    aud_error result = AUD_ERR_TIMEDOUT;
    for (uint32_t attempt = 0; attempt < DB_DOMAIN_LOOKUP_START_ATTEMPTS; ++attempt) {
        // The pause comes before a repeat only, so the first attempt goes out at once and a failed
        // last attempt returns without waiting. The sleep blocks the calling thread, for 10 ms per
        // repeat.
        if (attempt > 0) aud_sleep_ms(RETRY_DELAY_MS);
        result = send(service, builder);
        // Only TIMEDOUT is worth another attempt; success and any other error end the loop at
        // once.
        if (result != AUD_ERR_TIMEDOUT) return result;
    }
    return result;
}

// Writes the sequence to the caller's lookup before building anything, so a later refusal can be
// matched to it. The sequence is used up even when building or sending fails.
aud_error send_sdp_start(db_domain_lookup_service* service,
                         const db_domain_sdp_lookup_request* request, uint16_t* sequence) {
    ddp_builder builder{};
    ddp_record_builder record{};
    *sequence = next_sequence(service);
    aud_error result =
        start_request(service, &builder, &record, DB_DOMAIN_OPCODE_SDP_LOOKUP, *sequence);
    if (result == AUD_SUCCESS) result = ddp_record_add_body(&record, SDP_REQUEST_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    std::memcpy(record.body, request->domain_id, DDP_DOMAIN_ID_SIZE);
    ddp_put_u32(record.body + REQUEST_LOOKUP_ID, request->lookup_id);
    ddp_put_u16(record.body + SDP_REQUEST_FLAGS, SDP_REQUEST_FLAG_VALUE);
    return send_with_retries(service, &builder);
}

// Builds the device lookup request and sends it. The fixed body comes first, then the optional
// name and id are added to the record, each only when its flag is set. The caller must have
// checked the name, as it is used here without a test for null or length.
aud_error send_start(db_domain_lookup_service* service,
                     const db_domain_device_lookup_request* request, uint16_t* sequence) {
    ddp_builder builder{};
    ddp_record_builder record{};
    *sequence = next_sequence(service);
    aud_error result =
        start_request(service, &builder, &record, DB_DOMAIN_OPCODE_DEVICE_LOOKUP, *sequence);
    if (result == AUD_SUCCESS) result = ddp_record_add_body(&record, REQUEST_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    uint8_t* body = record.body;
    std::memcpy(body, request->domain_id, DDP_DOMAIN_ID_SIZE);
    ddp_put_u32(body + REQUEST_LOOKUP_ID, request->lookup_id);
    // The caller's flags go out unchanged, and the same bits decide below which optional fields
    // are filled in, so the request announces what it carries.
    ddp_put_u16(body + REQUEST_FLAGS, request->flags);
    if ((request->flags & DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME) &&
        ddp_record_add_string(&record, body + REQUEST_NAME_OFFSET, request->device_name) ==
            nullptr) {
        // Nothing has been sent at this point, so the half-built request is simply dropped and the
        // caller frees the lookup.
        return AUD_ERR_NOMEMORY;
    }
    if ((request->flags & DB_DOMAIN_DEVICE_LOOKUP_FLAG_ID) &&
        ddp_record_add_block(&record, body + REQUEST_ID_OFFSET, sizeof request->id.data,
                             request->id.data) == nullptr) {
        return AUD_ERR_NOMEMORY;
    }
    if (request->flags & DB_DOMAIN_DEVICE_LOOKUP_FLAG_VALUE) {
        ddp_put_u16(body + REQUEST_VALUE, request->value);
    }
    return send_with_retries(service, &builder);
}

// Sent once, without retries, unlike a start request. The lookup is only read here, and the
// callers end it whatever the outcome.
aud_error send_cancel(db_domain_lookup_service* service, const db_domain_lookup* lookup) {
    ddp_builder builder{};
    ddp_record_builder record{};
    const uint16_t opcode = lookup->sdp ? SDP_KIND.cancel : DEVICE_KIND.cancel;
    aud_error result = start_request(service, &builder, &record, opcode, next_sequence(service));
    if (result == AUD_SUCCESS) result = ddp_record_add_body(&record, CANCEL_BODY_SIZE);
    if (result != AUD_SUCCESS) return result;
    ddp_put_u32(record.body, lookup->id);
    return send(service, &builder);
}

// Unregisters the lookup, runs its done callback (when given a reason) and frees it.
void end_lookup(db_domain_lookup* lookup, uint32_t reason, uint16_t status) {
    // Leaving the list comes first, so a done callback that removes the same id gets NOTFOUND
    // instead of ending the lookup a second time. The lookup is freed only after the callback,
    // which still needs its context.
    aud_list_remove(&lookup->node);
    // Reason 0 means a silent end, used when a start fails or the whole list is cleared. The SDP
    // callback receives the reason only, since its signature has no status.
    if (reason != 0 && lookup->sdp && lookup->sdp_done != nullptr) {
        lookup->sdp_done(lookup->context, reason);
    } else if (reason != 0 && !lookup->sdp && lookup->done != nullptr) {
        lookup->done(lookup->context, reason, status);
    }
    std::free(lookup);
}

// A name of fewer than 32 characters at the offset, or null.
const char* read_name(const ddp_record_reader* record, uint16_t offset) {
    const char* name = ddp_packet_get_string(record, offset);
    // An over-long name is treated like a missing one and makes the whole result invalid; it is
    // not cut short.
    if (name == nullptr || std::strlen(name) >= DB_DOMAIN_DEVICE_NAME_SIZE) return nullptr;
    return name;
}

// Reads the record in two steps: the 8 bytes that are always there give the flags, and the flags
// give the size that must be present before any optional field is touched.
aud_error read_info(const ddp_record_reader* record, uint16_t offset,
                    db_domain_device_lookup_result* result) {
    const uint8_t* info = ddp_packet_get_data(record, offset, INFO_RECORD_SIZE);
    if (info == nullptr) return AUD_ERR_INVALIDDATA;
    const uint16_t flags = ddp_get_u16(info);
    // The tests run in order of rising offset, so the last one that applies gives the largest
    // size. With the address and VALUE_16 flags set, needed goes from 8 to 10 and then to 16 + 4 =
    // 20.
    size_t needed = INFO_RECORD_SIZE;
    if (flags & DB_DOMAIN_INFO_ADDRESS) needed = INFO_ADDRESS_FIELD + 2;
    if (flags & DB_DOMAIN_INFO_VALUE4) needed = INFO_VALUE4_AT + 1;
    if (flags & DB_DOMAIN_INFO_VALUE_12) needed = INFO_VALUE_12_AT + 4;
    if (flags & DB_DOMAIN_INFO_VALUE_16) needed = INFO_VALUE_16_AT + 4;
    info = ddp_packet_get_data(record, offset, needed);
    if (info == nullptr) return AUD_ERR_INVALIDDATA;

    result->info_flags = flags;
    if (flags & DB_DOMAIN_INFO_DEFAULT_NAME) {
        result->default_name = read_name(record, ddp_get_u16(info + 2));
        if (result->default_name == nullptr) return AUD_ERR_INVALIDDATA;
    }
    // Both ids are read alike: a two-byte field at 4 or 6 leads to the id's bytes elsewhere in the
    // record. The fields lie within the smallest record, so they add nothing to the needed size.
    const struct {
        uint16_t flag;
        size_t field;
        aud_id64* out;
    } ids[] = {
        {DB_DOMAIN_INFO_ID_A, 4, &result->info_id_a},
        {DB_DOMAIN_INFO_ID_B, 6, &result->info_id_b},
    };
    for (const auto& id : ids) {
        if (!(flags & id.flag)) continue;
        const uint8_t* data = ddp_record_get_data_at(record, info + id.field, sizeof id.out->data);
        if (data == nullptr) return AUD_ERR_INVALIDDATA;
        std::memcpy(id.out->data, data, sizeof id.out->data);
    }
    if (flags & DB_DOMAIN_INFO_ADDRESS) {
        // The field at 8 is itself an offset; the six bytes of address and port lie where it
        // points.
        const uint8_t* data =
            ddp_record_get_data_at(record, info + INFO_ADDRESS_FIELD, INFO_ADDRESS_SIZE);
        if (data == nullptr) return AUD_ERR_INVALIDDATA;
        const ddp_address_port endpoint = ddp_read_address_port(data);
        result->address = endpoint.address;
        result->port = endpoint.port;
    }
    if (flags & DB_DOMAIN_INFO_VALUE4) {
        // Only the low four bits count, and values above 2 become OTHER. A byte of 0x32 gives 2
        // and is kept, while 0x13 gives 3 and is reported as OTHER.
        const uint8_t value = info[INFO_VALUE4_AT] & INFO_VALUE4_MASK;
        result->info_value4 = value <= INFO_VALUE4_MAX ? value : DB_DOMAIN_INFO_VALUE4_OTHER;
    }
    if (flags & DB_DOMAIN_INFO_VALUE_12)
        result->info_value_12 = ddp_get_u32(info + INFO_VALUE_12_AT);
    if (flags & DB_DOMAIN_INFO_VALUE_16)
        result->info_value_16 = ddp_get_u32(info + INFO_VALUE_16_AT);
    return AUD_SUCCESS;
}

// Reads one service record into a local entry and copies it to the matching slot at the end. A
// broken record fails the whole result even if its type would not have been kept.
aud_error read_service(const ddp_record_reader* record, uint16_t offset,
                       db_domain_device_lookup_result* result) {
    const uint8_t* service = ddp_packet_get_data(record, offset, SERVICE_RECORD_SIZE);
    if (service == nullptr) return AUD_ERR_INVALIDDATA;
    db_domain_device_service entry{};
    entry.present = true;
    entry.flags = ddp_get_u16(service);
    const char* type = nullptr;
    if (entry.flags & SERVICE_HAS_TYPE) {
        type = ddp_packet_get_string(record, ddp_get_u16(service + 2));
        if (type == nullptr) return AUD_ERR_INVALIDDATA;
    }
    if (entry.flags & SERVICE_HAS_TXT) {
        entry.txt_length = ddp_get_u16(service + 6);
        // An empty TXT is valid: its offset is not followed and the pointer stays null with length
        // 0.
        if (entry.txt_length > 0) {
            entry.txt = ddp_record_get_data_at(record, service + 4, entry.txt_length);
            if (entry.txt == nullptr) return AUD_ERR_INVALIDDATA;
        }
    }
    if (entry.flags & SERVICE_HAS_PORT) entry.port = ddp_get_u16(service + 8);
    // A service without a type cannot be assigned to a slot, so it is skipped without an error.
    if (type == nullptr) return AUD_SUCCESS;

    const struct {
        const char* type;
        db_domain_device_service* slot;
    } kinds[] = {
        {SERVICE_TYPE_MEDIA, &result->media},
        {SERVICE_TYPE_CONMON, &result->conmon},
        {SERVICE_TYPE_VIA, &result->via},
    };
    for (const auto& kind : kinds) {
        // The first service of a type wins; later ones of the same type are checked but not
        // stored. An unknown type matches no slot and is ignored.
        if (std::strcmp(type, kind.type) == 0 && !kind.slot->present) *kind.slot = entry;
    }
    return AUD_SUCCESS;
}

aud_error read_services(const ddp_record_reader* record, uint16_t offset,
                        db_domain_device_lookup_result* result) {
    // The four-byte head is fetched alone to learn the count, then the table is fetched again at
    // its full size, so no offset is read before it is known to be inside. Three services need 4 +
    // 3 * 2 = 10 bytes; a count of 0 is valid.
    const uint8_t* table = ddp_packet_get_data(record, offset, SERVICE_TABLE_HEAD);
    if (table == nullptr) return AUD_ERR_INVALIDDATA;
    const uint16_t count = ddp_get_u16(table);
    table = ddp_packet_get_data(record, offset, SERVICE_TABLE_HEAD + size_t{count} * 2);
    if (table == nullptr) return AUD_ERR_INVALIDDATA;
    for (uint16_t i = 0; i < count; ++i) {
        const aud_error error =
            read_service(record, ddp_get_u16(table + SERVICE_TABLE_HEAD + size_t{i} * 2), result);
        if (error != AUD_SUCCESS) return error;
    }
    return AUD_SUCCESS;
}

// Reads a lookup result (the body of a 0x2009 response or a 0x200B update); INVALIDDATA
// for anything that does not lie wholly inside the record.
aud_error read_result(const ddp_record_reader* record, db_domain_device_lookup_result* result) {
    *result = db_domain_device_lookup_result{};
    const uint8_t* body = record->body;
    if (body == nullptr || record->body_length < RESULT_BODY_SIZE) return AUD_ERR_INVALIDDATA;
    std::memcpy(result->domain_id, body, DDP_DOMAIN_ID_SIZE);
    result->lookup_id = ddp_get_u32(body + RESULT_LOOKUP_ID);
    result->flags = ddp_get_u16(body + RESULT_FLAGS);
    // A result without a device is complete here; it may still carry the finished flag that ends
    // the lookup.
    if (!(result->flags & DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE)) return AUD_SUCCESS;

    const uint8_t* device =
        ddp_record_get_data_at(record, body + RESULT_DEVICE_OFFSET, DEVICE_RECORD_SIZE);
    if (device == nullptr) return AUD_ERR_INVALIDDATA;
    // A device record must have a readable name, while its information and services are optional.
    // The result keeps the pointer and makes no copy of the name.
    result->device_name = read_name(record, ddp_get_u16(device));
    if (result->device_name == nullptr) return AUD_ERR_INVALIDDATA;
    result->device_flags = ddp_get_u16(device + 2);
    if (result->device_flags & DB_DOMAIN_DEVICE_HAS_INFO) {
        const aud_error error = read_info(record, ddp_get_u16(device + 4), result);
        if (error != AUD_SUCCESS) return error;
    }
    if (result->device_flags & DB_DOMAIN_DEVICE_HAS_SERVICES) {
        return read_services(record, ddp_get_u16(device + 6), result);
    }
    return AUD_SUCCESS;
}

// Hands a result to its lookup: an update with a device record, the end with the finished
// flag. NOTFOUND when no lookup has the result's id.
aud_error apply_result(db_domain_lookup_service* service,
                       const db_domain_device_lookup_result* result) {
    db_domain_lookup* lookup = find_lookup(service, result->lookup_id);
    // An id that belongs to an SDP lookup counts as not found, because its device callbacks are
    // null and it must not be ended by a device result.
    if (lookup == nullptr || lookup->sdp) return AUD_ERR_NOTFOUND;
    if ((result->flags & DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE) && lookup->update != nullptr) {
        lookup->update(lookup->context, result);
    }
    // Tested separately from the device flag, so one result can deliver a last device and end the
    // lookup. The update callback must not delete the service, which is searched again here.
    if (result->flags & DB_DOMAIN_DEVICE_RESULT_FINISHED) {
        // The update callback may have removed the lookup already.
        lookup = find_lookup(service, result->lookup_id);
        if (lookup != nullptr) end_lookup(lookup, DB_DOMAIN_LOOKUP_DONE_FINISHED, 0);
    }
    return AUD_SUCCESS;
}

// Reads an SDP lookup result; INVALIDDATA for anything outside the record.
aud_error read_sdp_result(const ddp_record_reader* record, db_domain_sdp_lookup_result* result) {
    *result = db_domain_sdp_lookup_result{};
    const uint8_t* body = record->body;
    if (body == nullptr || record->body_length < RESULT_BODY_SIZE) return AUD_ERR_INVALIDDATA;
    std::memcpy(result->domain_id, body, DDP_DOMAIN_ID_SIZE);
    result->lookup_id = ddp_get_u32(body + RESULT_LOOKUP_ID);
    result->flags = ddp_get_u16(body + RESULT_FLAGS);
    // Without an SDP record the result is already complete, as for a device result without a
    // device.
    if (!(result->flags & DB_DOMAIN_SDP_RESULT_HAS_SDP)) return AUD_SUCCESS;
    const uint8_t* sdp =
        ddp_record_get_data_at(record, body + SDP_RESULT_RECORD_OFFSET, SDP_RECORD_SIZE);
    if (sdp == nullptr) return AUD_ERR_INVALIDDATA;
    result->sdp_flags = ddp_get_u16(sdp);
    // Name and text are each optional and stay null when not announced, but one that is announced
    // and cannot be read makes the result invalid.
    if (result->sdp_flags & SDP_RECORD_HAS_NAME) {
        result->session_name = ddp_packet_get_string(record, ddp_get_u16(sdp + 2));
        if (result->session_name == nullptr) return AUD_ERR_INVALIDDATA;
    }
    if (result->sdp_flags & SDP_RECORD_HAS_TEXT) {
        result->sdp_text = ddp_packet_get_string(record, ddp_get_u16(sdp + 4));
        if (result->sdp_text == nullptr) return AUD_ERR_INVALIDDATA;
    }
    return AUD_SUCCESS;
}

// The SDP counterpart of apply_result, with the same order: deliver the record first, then end the
// lookup on the finished flag.
aud_error apply_sdp_result(db_domain_lookup_service* service,
                           const db_domain_sdp_lookup_result* result) {
    db_domain_lookup* lookup = find_lookup(service, result->lookup_id);
    if (lookup == nullptr || !lookup->sdp) return AUD_ERR_NOTFOUND;
    if ((result->flags & DB_DOMAIN_SDP_RESULT_HAS_SDP) && lookup->sdp_update != nullptr) {
        lookup->sdp_update(lookup->context, result);
    }
    if (result->flags & DB_DOMAIN_SDP_RESULT_FINISHED) {
        // Searched again because the update callback may have removed the lookup, which would
        // leave the old pointer dangling.
        lookup = find_lookup(service, result->lookup_id);
        if (lookup != nullptr) end_lookup(lookup, DB_DOMAIN_LOOKUP_DONE_FINISHED, 0);
    }
    return AUD_SUCCESS;
}

aud_error read_and_apply(db_domain_lookup_service* service, const ddp_record_reader* record) {
    // The opcode alone chooses the reader, so anything other than the two SDP opcodes is read as a
    // device result; the caller lets only start and update opcodes through.
    if (record->opcode == SDP_KIND.start || record->opcode == SDP_KIND.update) {
        // The result lives on this stack frame, so an update callback must copy what it wants to
        // keep before it returns.
        db_domain_sdp_lookup_result result{};
        const aud_error error = read_sdp_result(record, &result);
        if (error != AUD_SUCCESS) return error;
        return apply_sdp_result(service, &result);
    }
    db_domain_device_lookup_result result{};
    const aud_error error = read_result(record, &result);
    if (error != AUD_SUCCESS) return error;
    return apply_result(service, &result);
}

// The status an update is answered with.
uint16_t update_status(aud_error result) {
    if (result == AUD_SUCCESS) return STATUS_ACCEPTED;
    // An update for an unknown lookup, for example one cancelled while the update was on its way,
    // is answered with the same status as unreadable data.
    if (result == AUD_ERR_INVALIDDATA || result == AUD_ERR_NOTFOUND) return STATUS_MALFORMED;
    return STATUS_FAILED;
}

// Repeats the opcode and request id of the request, so the sender can match the answer. It is
// built from the event and leaves the service's request buffer alone.
aud_error answer_request(const ddp_event* event, const ddp_record_reader* record, uint16_t status) {
    ddp_builder builder{};
    ddp_record_builder answer{};
    aud_error result = ddp_event_start_reply(event, &builder);
    if (result == AUD_SUCCESS) {
        result = ddp_message_add_response_id(&builder, &answer, record->opcode,
                                             ddp_record_get_request_id(record));
    }
    if (result == AUD_SUCCESS) result = ddp_record_set_status(&answer, status);
    if (result != AUD_SUCCESS) return result;
    return ddp_component_send(ddp_event_get_component(event), &builder);
}

// A new pending lookup with the next id, (component id << 16) | counter.
db_domain_lookup* register_lookup(db_domain_lookup_service* service, void* context) {
    auto* lookup = static_cast<db_domain_lookup*>(std::calloc(1, sizeof(db_domain_lookup)));
    if (lookup == nullptr) return nullptr;
    // The counter is raised before use and starts at 0, so the first lookup of component 5 gets
    // 0x00050001 and the second 0x00050002.
    lookup->id = (uint32_t{dapi_component_get_id(service->component)} << 16) | ++service->counter;
    lookup->context = context;
    lookup->node.item = lookup;
    aud_list_push_back(&service->lookups, &lookup->node);
    return lookup;
}

}  // namespace

aud_error db_domain_lookup_service_new(aud_env* env, dapi_component* component,
                                       db_domain_lookup_service** service) {
    if (service == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *service = nullptr;
    if (component == nullptr) return AUD_ERR_INVALIDPARAMETER;
    // Zeroed memory is the starting state: an empty list, and sequence and counter at 0 so that
    // the first of each is 1.
    auto* made =
        static_cast<db_domain_lookup_service*>(std::calloc(1, sizeof(db_domain_lookup_service)));
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->env = env;
    made->component = component;
    *service = made;
    return AUD_SUCCESS;
}

// Either callback may be null. On success the request's lookup_id holds the id to remove the
// lookup with; on failure the lookup is already gone and done has not run, so the return value is
// the only notice.
aud_error db_domain_device_lookup_add(db_domain_lookup_service* service, void* context,
                                      db_domain_device_lookup_update_callback update,
                                      db_domain_device_lookup_done_callback done,
                                      db_domain_device_lookup_request* request) {
    if (service == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (request->flags & DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME) {
        if (request->device_name == nullptr) return AUD_ERR_INVALIDPARAMETER;
        // Checked before anything is registered or sent, with the same limit that read_name
        // applies to received names.
        if (std::strlen(request->device_name) >= DB_DOMAIN_DEVICE_NAME_SIZE) {
            return AUD_ERR_INVALIDDATA;
        }
    }
    // Registration comes before sending because the id it creates is part of the request body.
    db_domain_lookup* lookup = register_lookup(service, context);
    if (lookup == nullptr) return AUD_ERR_NOMEMORY;
    lookup->update = update;
    lookup->done = done;
    request->lookup_id = lookup->id;
    const aud_error result = send_start(service, request, &lookup->sequence);
    if (result != AUD_SUCCESS) end_lookup(lookup, 0, 0);
    return result;
}

aud_error db_domain_sdp_lookup_add(db_domain_lookup_service* service, void* context,
                                   db_domain_sdp_lookup_update_callback update,
                                   db_domain_sdp_lookup_done_callback done,
                                   db_domain_sdp_lookup_request* request) {
    if (service == nullptr || request == nullptr) return AUD_ERR_INVALIDPARAMETER;
    db_domain_lookup* lookup = register_lookup(service, context);
    if (lookup == nullptr) return AUD_ERR_NOMEMORY;
    // Set before the request goes out, since results are accepted and callbacks chosen by this
    // flag.
    lookup->sdp = true;
    lookup->sdp_update = update;
    lookup->sdp_done = done;
    request->lookup_id = lookup->id;
    const aud_error result = send_sdp_start(service, request, &lookup->sequence);
    if (result != AUD_SUCCESS) end_lookup(lookup, 0, 0);
    return result;
}

// Removes a lookup of either kind, as the id and the stored kind are enough. The done callback
// runs with the cancelled reason before this returns.
aud_error db_domain_device_lookup_remove(db_domain_lookup_service* service, uint32_t lookup_id) {
    if (service == nullptr) return AUD_ERR_INVALIDPARAMETER;
    db_domain_lookup* lookup = find_lookup(service, lookup_id);
    if (lookup == nullptr) return AUD_ERR_NOTFOUND;
    const aud_error result = send_cancel(service, lookup);
    // The lookup ends even when the cancel could not be sent; the caller still gets the send
    // error. Results that arrive later find no lookup and give NOTFOUND.
    end_lookup(lookup, DB_DOMAIN_LOOKUP_DONE_CANCELLED, 0);
    return result;
}

aud_error db_domain_device_lookup_remove_all(db_domain_lookup_service* service) {
    if (service == nullptr) return AUD_ERR_INVALIDPARAMETER;
    aud_error last = AUD_SUCCESS;
    // Each pass ends the head lookup whether or not its cancel was sent, so the loop finishes even
    // when every send fails. No done callbacks run, and the error returned is that of the last
    // failed send.
    while (service->lookups.head != nullptr) {
        db_domain_lookup* lookup = lookup_of(service->lookups.head);
        const aud_error result = send_cancel(service, lookup);
        if (result != AUD_SUCCESS) last = result;
        end_lookup(lookup, 0, 0);
    }
    return last;
}

// Cancels and frees the remaining lookups without calling their done callbacks, and ignores send
// errors because the service is going away in any case.
void db_domain_device_lookup_delete(db_domain_lookup_service* service) {
    if (service == nullptr) return;
    db_domain_device_lookup_remove_all(service);
    std::free(service);
}

aud_error db_domain_device_lookup_handle_message(db_domain_lookup_service* service,
                                                 const ddp_event* event) {
    const ddp_record_reader* record = ddp_event_get_record(event);
    if (service == nullptr || record == nullptr) return AUD_ERR_INVALIDPARAMETER;
    const ddp_message_class message_class = ddp_packet_get_class(ddp_event_get_packet(event));

    if (message_class == DDP_CLASS_REQUEST) {
        // Requests with other opcodes are answered too, with the not-handled status, so the sender
        // is not left without a reply.
        uint16_t status = STATUS_NOT_HANDLED;
        if (record->opcode == DEVICE_KIND.update || record->opcode == SDP_KIND.update) {
            // The callbacks run before the answer is sent, because the status reports how applying
            // the update went.
            const aud_error result = read_and_apply(service, record);
            status = update_status(result);
        }
        return answer_request(event, record, status);
    }
    if (message_class != DDP_CLASS_RESPONSE) return AUD_ERR_INVALIDDATA;
    // Responses to other requests, such as cancels, need no action: the lookup was ended when its
    // cancel was sent.
    if (record->opcode != DEVICE_KIND.start && record->opcode != SDP_KIND.start) return AUD_SUCCESS;

    const uint16_t status = ddp_record_get_status(record);
    // An accepted start may already bring a first result in its body, which is read just like an
    // update.
    if (status == STATUS_ACCEPTED) return read_and_apply(service, record);
    // Any other status refuses the lookup. The body is not read, and the request id leads back to
    // the lookup whose start request used that sequence.
    db_domain_lookup* lookup = find_lookup_by_sequence(service, ddp_record_get_request_id(record));
    if (lookup == nullptr) return AUD_ERR_NOTFOUND;
    lookup->status = status;
    end_lookup(lookup, DB_DOMAIN_LOOKUP_DONE_REFUSED, status);
    return AUD_SUCCESS;
}
