// The TXT records of the Dante adverts: the keys of the media-device ("_netaudio-arc"),
// conmon-device ("_netaudio-cmc") and via-device ("_netaudio-via") services, parsed into
// records. A TXT record is a sequence of strings, each a length byte and that many bytes; a
// string is a key, "=" and a value (a string without "=" is a key without value); a zero
// length byte ends it. Keys compare exactly; unknown keys are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_error.h"
#include "dante/runtime/aud_id64.h"

struct db_version {
    uint8_t major;
    uint8_t minor;
    uint16_t build;
};

inline constexpr size_t TXT_RECORD_TEXT_SIZE = 255;  // with the terminator

enum : uint32_t {
    ARC_TXT_ARCP_VERS = 0x01,
    ARC_TXT_ARCP_MIN = 0x02,
    ARC_TXT_ROUTER_VERS = 0x04,
    ARC_TXT_ROUTER_INFO = 0x08,
    ARC_TXT_MF = 0x10,
    ARC_TXT_MODEL = 0x20,
    ARC_TXT_ROUTER_DEBUG = 0x40,
};

struct arc_txt_record {
    uint32_t present;  // ARC_TXT_... of the keys found and parsed
    db_version arcp_vers;
    db_version arcp_min;
    db_version router_vers;
    char router_info[TXT_RECORD_TEXT_SIZE];
    aud_id64 manufacturer_id;
    aud_id64 model_id;
    char router_debug[TXT_RECORD_TEXT_SIZE];
};

enum : uint32_t {
    CMC_TXT_CMCP_VERS = 0x001,
    CMC_TXT_CMCP_MIN = 0x002,
    CMC_TXT_ID = 0x004,
    CMC_TXT_PROCESS = 0x008,
    CMC_TXT_VID = 0x010,
    CMC_TXT_VBA = 0x020,
    CMC_TXT_MF = 0x040,
    CMC_TXT_MODEL = 0x080,
    CMC_TXT_SERVER_VERS = 0x100,
    CMC_TXT_CHANNELS = 0x200,
};

struct cmc_txt_record {
    uint32_t present;  // CMC_TXT_... of the keys found and parsed
    db_version cmcp_vers;
    db_version cmcp_min;
    aud_id64 device_id;  // "id": 16 hexadecimal digits
    uint16_t process_id;
    aud_id64 vid;
    uint8_t vba[4];  // IPv4 address in text order
    aud_id64 manufacturer_id;
    aud_id64 model_id;
    db_version server_vers;
    uint32_t channels;  // hexadecimal in the record
};

// Zero the record, then parse every known key. INVALIDPARAMETER for a null record or data;
// otherwise SUCCESS: a value that does not parse only leaves its present bit clear.
aud_error parse_arc_txt_record(arc_txt_record* record, const uint8_t* txt, size_t length);
aud_error parse_cmc_txt_record(cmc_txt_record* record, const uint8_t* txt, size_t length);

// The via-device values: "id" (16 hexadecimal digits giving 8 bytes), "process" (decimal),
// "vers_min" and "vers_curr". INVALIDDATA on the first bad key, with its reason logged at
// Error through the environment's logger (none without an environment).
aud_error parse_via_txt_record(aud_env* env, const char* instance_name, const uint8_t* txt,
                               size_t length, aud_id64* id, uint16_t* process, db_version* min,
                               db_version* current);

// Calls visit(key, value or null without "=", context) for each string of a TXT record
// until a zero length byte, the end of the data, or a string longer than the data left.
typedef void (*txt_record_visitor)(const char* key, const char* value, void* context);
void txt_record_walk(const uint8_t* txt, size_t length, txt_record_visitor visit, void* context);

// The value parsers (true when parsed).
bool txt_parse_version(const char* value, db_version* version);
bool txt_parse_id64(const char* value, aud_id64* id);
bool txt_parse_device_id(const char* value, aud_id64* id);
bool txt_parse_ipv4(const char* value, uint8_t out[4]);
bool txt_parse_u16_decimal(const char* value, uint16_t* out);
bool txt_parse_u32_hex(const char* value, uint32_t* out);
