// What the Domain Manager sends to the client's DDP component: responses to the path's
// requests, received ConMon messages, subscription status pushes and lookup traffic.
#include <cstring>

#include "dante/conmon/conmon_client_domain_internal.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/ddp_records.h"

namespace {

// Answers a received request with an empty response record of the same opcode and id.
void answer(const ddp_event* event, uint16_t opcode, uint16_t request_id) {
    // A failed step below returns without sending, so the request then stays unanswered and nobody
    // is told.
    ddp_builder builder{};
    ddp_record_builder record{};
    if (ddp_event_start_reply(event, &builder) != AUD_SUCCESS) return;
    if (ddp_message_add_response_id(&builder, &record, opcode, request_id) != AUD_SUCCESS) return;
    ddp_component_send(ddp_event_get_component(event), &builder);
}

// A ConMon message received for the client (0x2003): delivered to the handler of its
// channel type for messages from other devices, with the sender's name.
void deliver(conmon_client* client, const ddp_rx_message& message) {
    // A record can be read successfully and still carry no message. The check has to stand here
    // because conmon_client_deliver takes the body from the message before it looks for a handler.
    if (message.message == nullptr) return;
    conmon_client_deliver(client, message.channel_type, CONMON_DIRECTION_OTHER_DEVICES,
                          message.sender_name, message.message);
}

void on_rx_message(conmon_client_domain* domain, const ddp_event* event, uint8_t message_class) {
    const ddp_record_reader* record = ddp_event_get_record(event);
    uint16_t opcode = record->opcode;
    uint16_t request_id = ddp_record_get_request_id(record);
    // Only this opcode is parsed. A record with the UNREAD opcode is still answered below, but its
    // contents are dropped.
    bool readable = opcode == DDP_OPCODE_CONMON_RX_MESSAGE;
    // A response that names a request only ends that request and delivers nothing. A response with
    // id 0 matches no request and goes on to the reading below.
    if (message_class == DDP_CLASS_RESPONSE && request_id != 0) {
        conmon_client_domain_end_request(domain, request_id, ddp_record_get_status(record));
        return;
    }
    ddp_rx_message message{};
    uint16_t id = 0;
    bool read = readable && ddp_rx_message_read(record, &id, &message) == AUD_SUCCESS;
    // The answer goes out before the handler runs, so the handler's running time cannot delay it,
    // and it is sent even when the record could not be read. A request with id 0 gets no answer,
    // yet its message is still delivered.
    if (message_class == DDP_CLASS_REQUEST && request_id != 0) answer(event, opcode, request_id);
    if (read) deliver(domain->client, message);
}

// Writes a pushed subscription state into the subscription table and reports that entry.
// The push numbers the table's entries from 1.
aud_error update_subscription(conmon_client* client, const ddp_subscription_status& status) {
    // Index 1 is stored in entries[0]. Index 0 would land before the array, so both bounds are
    // tested before anything is written.
    if (status.rx_entry_index == 0 || status.rx_entry_index > CONMON_RX_TABLE_SIZE) {
        return AUD_ERR_INVALIDDATA;
    }
    // Built from zeros and assigned as a whole, so nothing of the slot's earlier state survives. A
    // push without a device name leaves an empty name in the table, with the name's bit still set
    // in the mask.
    conmon_rx_entry entry{};
    entry.field_mask = CONMON_RX_FIELD_CHANNEL_TYPE | CONMON_RX_FIELD_DEVICE_NAME |
                       CONMON_RX_FIELD_PORT | CONMON_RX_FIELD_IDS | CONMON_RX_FIELD_STATUS;
    entry.channel_type = status.channel_type;
    if (status.device_name != nullptr) {
        aud_strlcpy(entry.device_name, status.device_name, sizeof entry.device_name);
    }
    entry.port = status.port;
    entry.status = status.rx_status;
    entry.device_id = status.device_id;
    entry.process_id = status.process_id;
    entry.connections_available = status.connections_available;
    entry.connections_active = status.connections_active;
    conmon_rx_entry* slot = &client->subscriptions->entries[status.rx_entry_index - 1];
    *slot = entry;
    // The change list holds a pointer into the table, not a copy, so the slot must be written
    // before the callback is notified.
    conmon_rx_changes changes{};
    changes.entries[changes.count++] = slot;
    conmon_client_notify_rx_status(client, &changes);
    return AUD_SUCCESS;
}

}  // namespace

aud_error conmon_client_domain_status_to_error(uint16_t status) {
    switch (status) {
        case 0:
            return AUD_SUCCESS;
        case 2:
            return AUD_ERR_NOTSUPPORTED;
        case 3:
            return AUD_ERR_VERSION;
        case 4:
        case 5:
            return AUD_ERR_INVALIDDATA;
        case 6:
            return AUD_ERR_POLICY;
        // Status 1 has no case of its own and ends here as FAULT, just like 7 and above.
        default:
            return AUD_ERR_FAULT;
    }
}

void conmon_client_domain_end_request(conmon_client_domain* domain, uint16_t request_id,
                                      uint16_t status) {
    // The announcement holds no request slot, so it is matched before the slots are searched. Its
    // status is not looked at: any response settles it and stops the timer. The test for 0 matters
    // because an announcement of 0 means that none is outstanding.
    if (request_id != 0 && request_id == domain->announcement) {
        aud_timer_cancel(domain->announce_timer);
        domain->announcement = 0;
        return;
    }
    // Number 0 belongs to queued messages that have not left yet.
    if (request_id == 0) return;
    conmon_request_slot* slot =
        conmon_request_find(&domain->client->requests, CONMON_REQUEST_DOMAIN, request_id);
    // A response whose slot is already gone, for example because it came late, finds nothing and
    // is ignored.
    if (slot != nullptr) {
        conmon_request_end(domain->client, slot, conmon_client_domain_status_to_error(status));
    }
}

uint32_t conmon_domain_lookup_node_address(const db_domain_device_lookup_result* result) {
    // The flags are nested: a device must be present, then its information record, then the value
    // itself. With any one of them missing the value is not read and the device counts as
    // unresolved.
    if (!(result->flags & DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE) ||
        !(result->device_flags & DB_DOMAIN_DEVICE_HAS_INFO) ||
        !(result->info_flags & DB_DOMAIN_INFO_VALUE_12)) {
        return 0;
    }
    return result->info_value_12;
}

void conmon_client_domain_handle_ddp(const ddp_event* event, void* context) {
    auto* client = static_cast<conmon_client*>(context);
    // The context is the client and not its domain path, which is null for a client without a core
    // component.
    if (client == nullptr || client->domain == nullptr || event == nullptr) return;
    conmon_client_domain* domain = client->domain;
    const ddp_record_reader* record = ddp_event_get_record(event);
    const ddp_message_addresses* addresses = ddp_event_get_addresses(event);
    if (record == nullptr || addresses == nullptr) return;
    uint8_t message_class = addresses->message_class;
    bool is_request = message_class == DDP_CLASS_REQUEST;
    bool is_response = message_class == DDP_CLASS_RESPONSE;
    if (!is_request && !is_response) return;
    uint16_t request_id = ddp_record_get_request_id(record);
    switch (record->opcode) {
        case DDP_OPCODE_CONMON_CONTROL:
        case DDP_OPCODE_CONMON_MONITORING_REGISTRATION:
        case DDP_OPCODE_CONMON_DOMAIN_ANNOUNCEMENT:
            // A request with one of these opcodes is dropped without an answer.
            if (is_response) {
                conmon_client_domain_end_request(domain, request_id, ddp_record_get_status(record));
            }
            break;
        case DDP_OPCODE_CONMON_RX_MESSAGE:
        case DDP_OPCODE_CONMON_RX_MESSAGE_UNREAD:
            on_rx_message(domain, event, message_class);
            break;
        case DDP_OPCODE_DEVICE_LOOKUP:
        case DDP_OPCODE_DEVICE_LOOKUP_CANCEL:
        case DDP_OPCODE_DEVICE_LOOKUP_UPDATE:
            db_domain_device_lookup_handle_message(domain->lookup_service, event);
            break;
        case DDP_OPCODE_CONMON_SUBSCRIPTION:
            if (is_response) {
                ddp_subscription_status status{};
                uint16_t id = 0;
                // The table is updated before the request is ended, so it already holds the new
                // state at that point. A refused or unreadable response leaves the table alone but
                // still ends the request, which would otherwise keep its slot.
                if (ddp_record_get_status(record) == 0 &&
                    ddp_subscription_response_read(record, &id, &status) == AUD_SUCCESS) {
                    update_subscription(client, status);
                }
                conmon_client_domain_end_request(domain, request_id, ddp_record_get_status(record));
            }
            break;
        case DDP_OPCODE_CONMON_SUBSCRIPTION_STATUS:
            if (is_request) {
                ddp_subscription_status status{};
                uint16_t id = 0;
                if (ddp_subscription_status_read(record, &id, &status) == AUD_SUCCESS) {
                    update_subscription(client, status);
                }
                // Sent whether or not the push could be read or its index was in range; the answer
                // carries no sign of either.
                answer(event, record->opcode, request_id);
            }
            break;
        default:
            break;
    }
}
