// Device and SDP lookups through the Domain Manager: a lookup service keeps the pending
// lookups of one component, sends their start and cancel requests as DDP messages through that
// component, and applies the Domain Manager's answers and updates, which it receives from
// the component's DDP record handler.
//
// Requests reach the Domain Manager only while the root handle's Domain Manager client is
// connected; otherwise adding a lookup fails with the send's error (INVALIDSTATE) and keeps
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"
#include "dante/runtime/dapi_component.h"
#include "dante/runtime/ddp_demux.h"

struct db_domain_lookup_service;

// Opcodes of the device lookup records.
enum : uint16_t {
    DB_DOMAIN_OPCODE_DEVICE_LOOKUP = 0x2009,
    DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL = 0x200A,
    DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE = 0x200B,
    DB_DOMAIN_OPCODE_SDP_LOOKUP = 0x200C,
    DB_DOMAIN_OPCODE_SDP_LOOKUP_CANCEL = 0x200D,
    DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE = 0x200E,
};

// How often a start request is sent while the channel answers TIMEDOUT (10 ms apart).
inline constexpr uint32_t DB_DOMAIN_LOOKUP_START_ATTEMPTS = 50;

// Size of a device name with its terminator; names have at most 31 characters.
inline constexpr size_t DB_DOMAIN_DEVICE_NAME_SIZE = 32;

// What a device lookup asks for.
enum : uint16_t {
    DB_DOMAIN_DEVICE_LOOKUP_FLAG_ID = 0x1,     // the 8-byte id is sent
    DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME = 0x2,   // the device name is sent
    DB_DOMAIN_DEVICE_LOOKUP_FLAG_VALUE = 0x4,  // the value is sent
};

// The key of a device lookup.
struct db_domain_device_lookup_request {
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];  // the current domain's uuid
    uint32_t lookup_id;                     // written by db_domain_device_lookup_add
    uint16_t flags;                         // DB_DOMAIN_DEVICE_LOOKUP_FLAG_...
    const char* device_name;                // with FLAG_NAME
    aud_id64 id;                            // with FLAG_ID
    uint16_t value;                         // with FLAG_VALUE
};

// Why a lookup ended (the done callback's reason).
enum : uint32_t {
    DB_DOMAIN_LOOKUP_DONE_FINISHED = 1,   // the Domain Manager ended it after a final update
    DB_DOMAIN_LOOKUP_DONE_CANCELLED = 3,  // cancelled by db_domain_device_lookup_remove
    DB_DOMAIN_LOOKUP_DONE_REFUSED = 4,    // the Domain Manager answered with an error status
};

// Flags of a lookup result.
enum : uint16_t {
    DB_DOMAIN_DEVICE_RESULT_FINISHED = 0x1,
    DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE = 0x2,
};

// Flags of a result's device record and of its information record.
enum : uint16_t {
    DB_DOMAIN_DEVICE_HAS_INFO = 0x1,
    DB_DOMAIN_DEVICE_HAS_SERVICES = 0x2,

    DB_DOMAIN_INFO_DEFAULT_NAME = 0x1,
    DB_DOMAIN_INFO_ID_A = 0x2,
    DB_DOMAIN_INFO_ID_B = 0x4,
    DB_DOMAIN_INFO_ADDRESS = 0x8,
    DB_DOMAIN_INFO_VALUE4 = 0x10,
    DB_DOMAIN_INFO_VALUE_12 = 0x20,
    DB_DOMAIN_INFO_VALUE_16 = 0x40,
};

// The 4-bit information value when it is above 2.
inline constexpr uint8_t DB_DOMAIN_INFO_VALUE4_OTHER = 255;

// One service a device advertises (the first of its type); the TXT data points into the
// received message.
struct db_domain_device_service {
    bool present;
    uint16_t flags;  // 0x1 type, 0x2 TXT data, 0x4 port
    const uint8_t* txt;
    uint16_t txt_length;
    uint16_t port;
};

// One update of a device lookup. Texts and TXT data point into the received message and
// are valid during the update callback only.
struct db_domain_device_lookup_result {
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint32_t lookup_id;
    uint16_t flags;  // DB_DOMAIN_DEVICE_RESULT_...
    // The device record (flag HAS_DEVICE):
    const char* device_name;
    uint16_t device_flags;  // DB_DOMAIN_DEVICE_HAS_...
    // The information record (device flag HAS_INFO), each value present by its flag:
    uint16_t info_flags;       // DB_DOMAIN_INFO_...
    const char* default_name;  // the device's default name
    aud_id64 info_id_a;
    aud_id64 info_id_b;
    uint32_t address;  // IPv4 address, host order
    uint16_t port;
    uint8_t info_value4;  // 0 to 2, or DB_DOMAIN_INFO_VALUE4_OTHER
    uint32_t info_value_12;
    uint32_t info_value_16;
    // The service table (device flag HAS_SERVICES):
    db_domain_device_service media;   // "_netaudio-arc._udp"
    db_domain_device_service conmon;  // "_netaudio-cmc._udp"
    db_domain_device_service via;     // "_netaudio-via._tcp"
};

typedef void (*db_domain_device_lookup_update_callback)(
    void* context, const db_domain_device_lookup_result* result);
// reason: DB_DOMAIN_LOOKUP_DONE_...; status: the Domain Manager's status with reason 4.
typedef void (*db_domain_device_lookup_done_callback)(void* context, uint32_t reason,
                                                      uint16_t status);

// The key of an SDP lookup.
struct db_domain_sdp_lookup_request {
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint32_t lookup_id;  // written by db_domain_sdp_lookup_add
};

enum : uint16_t {
    DB_DOMAIN_SDP_RESULT_FINISHED = 0x1,
    DB_DOMAIN_SDP_RESULT_HAS_SDP = 0x4,
};

// One update of an SDP lookup; texts point into the received message (valid during the
// update callback only). The name and text are null when their flags are clear.
struct db_domain_sdp_lookup_result {
    uint8_t domain_id[DDP_DOMAIN_ID_SIZE];
    uint32_t lookup_id;
    uint16_t flags;      // DB_DOMAIN_SDP_RESULT_...
    uint16_t sdp_flags;  // 0x1 name, 0x2 text
    const char* session_name;
    const char* sdp_text;
};

typedef void (*db_domain_sdp_lookup_update_callback)(void* context,
                                                     const db_domain_sdp_lookup_result* result);
typedef void (*db_domain_sdp_lookup_done_callback)(void* context, uint32_t reason);

// A lookup service sending through the component's DDP component, with no pending lookup.
// INVALIDPARAMETER for a null component or out (set to null first); NOMEMORY.
aud_error db_domain_lookup_service_new(aud_env* env, dapi_component* component,
                                       db_domain_lookup_service** service);

// Registers a lookup with the id (component id << 16) | next counter value, writes that id
// into the request and sends the start request to the Domain Manager, again every 10 ms for
// as long as the send gives TIMEDOUT, at most DB_DOMAIN_LOOKUP_START_ATTEMPTS times. A send
// error (TIMEDOUT after the last attempt) unregisters the lookup and is returned. INVALIDPARAMETER
// for a null service or request, or FLAG_NAME without a name; INVALIDDATA for a name over 31
// characters; NOMEMORY.
aud_error db_domain_device_lookup_add(db_domain_lookup_service* service, void* context,
                                      db_domain_device_lookup_update_callback update,
                                      db_domain_device_lookup_done_callback done,
                                      db_domain_device_lookup_request* request);

// The same for an SDP lookup (request flag 0x1 with the value 0 is always sent).
aud_error db_domain_sdp_lookup_add(db_domain_lookup_service* service, void* context,
                                   db_domain_sdp_lookup_update_callback update,
                                   db_domain_sdp_lookup_done_callback done,
                                   db_domain_sdp_lookup_request* request);

// Sends the cancel request (of a device or SDP lookup), unregisters the lookup and runs its
// done callback with reason 3; returns the cancel's send result. NOTFOUND when no lookup has the
// id.
aud_error db_domain_device_lookup_remove(db_domain_lookup_service* service, uint32_t lookup_id);

// Sends a cancel request for every lookup and unregisters it without running any callback;
// returns the last send error (SUCCESS when none failed).
aud_error db_domain_device_lookup_remove_all(db_domain_lookup_service* service);

// db_domain_device_lookup_remove_all, then frees the service; null is ignored.
void db_domain_device_lookup_delete(db_domain_lookup_service* service);

// Handles one received record of opcode 0x2009 to 0x200E (called from the component's DDP
// record handler); the SDP opcodes 0x200C to 0x200E the same way as their device ones. A request
// from the Domain Manager is answered: an update (0x200B) is applied and answered with status 0, or
// 5 when it is malformed or names no lookup, or 1 on another failure; other opcodes are answered
// with status 2; the answer's send result is returned. A 0x2009 response with status 0 is applied
// as an update (its result is returned); with another status the lookup started by that request
// ends with reason 4 and the status (NOTFOUND when none matches). Other responses are ignored.
// INVALIDPARAMETER for nulls; INVALIDDATA for a message of another class.
aud_error db_domain_device_lookup_handle_message(db_domain_lookup_service* service,
                                                 const ddp_event* event);
