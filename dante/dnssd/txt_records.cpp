/*
 * Parses DNS-SD TXT data into typed values. One walker splits the data into key and value strings
 * and hands them to a visitor. For the arc and cmc records the visitor is table driven: a row
 * gives the form of the value, the field's offset and the present bit to set. The via record
 * instead collects its four texts first and then validates them in a fixed order, stopping at the
 * first bad one. The value parsers are shared by both ways.
 */
#include "dante/dnssd/txt_records.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_string.h"

namespace {

// strtoul with the rules of the numeric keys: a zero counts only without a conversion error;
// a value above `limit` or with a conversion error does not count.
bool parseUnsigned(const char* value, int base, unsigned long limit, unsigned long* out) {
    if (value == nullptr) return false;
    // strtoul sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, base);
    // An unmoved end pointer means that no digits were read, as for an empty value. Text after the
    // digits is not looked at.
    const bool failed = errno != 0 || end == value;
    // With the limit 0xFFFF, "65535" passes and "65536" fails; the output stays untouched on
    // failure.
    if (failed || number > limit) return false;
    *out = number;
    return true;
}

// Turns a key without a value into an empty text. A TXT string has at most 255 bytes, and "id="
// already takes 3 of them, so such a value has at most 252 characters and fits the buffer.
void copyText(char* out, const char* value) {
    aud_strlcpy(out, value != nullptr ? value : "", TXT_RECORD_TEXT_SIZE);
}

// How a key's value is read into its field.
enum class Form { Version, Id64, DeviceId, Ipv4, DecimalU16, HexU32, Text };

// One known key and where its value goes. The form must agree with the type of the field at the
// offset, because parseValue casts the field's address by the form alone.
struct KeyRow {
    const char* key;
    Form form;
    size_t offset;  // of the field in the record
    // Set in the record's present word once the value has parsed.
    uint32_t bit;
};

const KeyRow kArcKeys[] = {
    {"arcp_vers", Form::Version, offsetof(arc_txt_record, arcp_vers), ARC_TXT_ARCP_VERS},
    {"arcp_min", Form::Version, offsetof(arc_txt_record, arcp_min), ARC_TXT_ARCP_MIN},
    {"router_vers", Form::Version, offsetof(arc_txt_record, router_vers), ARC_TXT_ROUTER_VERS},
    {"router_info", Form::Text, offsetof(arc_txt_record, router_info), ARC_TXT_ROUTER_INFO},
    {"mf", Form::Id64, offsetof(arc_txt_record, manufacturer_id), ARC_TXT_MF},
    {"model", Form::Id64, offsetof(arc_txt_record, model_id), ARC_TXT_MODEL},
    {"router_debug", Form::Text, offsetof(arc_txt_record, router_debug), ARC_TXT_ROUTER_DEBUG},
};

const KeyRow kCmcKeys[] = {
    {"cmcp_vers", Form::Version, offsetof(cmc_txt_record, cmcp_vers), CMC_TXT_CMCP_VERS},
    {"cmcp_min", Form::Version, offsetof(cmc_txt_record, cmcp_min), CMC_TXT_CMCP_MIN},
    {"id", Form::DeviceId, offsetof(cmc_txt_record, device_id), CMC_TXT_ID},
    {"process", Form::DecimalU16, offsetof(cmc_txt_record, process_id), CMC_TXT_PROCESS},
    {"vid", Form::Id64, offsetof(cmc_txt_record, vid), CMC_TXT_VID},
    {"vba", Form::Ipv4, offsetof(cmc_txt_record, vba), CMC_TXT_VBA},
    {"mf", Form::Id64, offsetof(cmc_txt_record, manufacturer_id), CMC_TXT_MF},
    {"model", Form::Id64, offsetof(cmc_txt_record, model_id), CMC_TXT_MODEL},
    {"server_vers", Form::Version, offsetof(cmc_txt_record, server_vers), CMC_TXT_SERVER_VERS},
    {"channels", Form::HexU32, offsetof(cmc_txt_record, channels), CMC_TXT_CHANNELS},
};

// Passes the value to the parser of its form. The field pointer is raw bytes, so a row with the
// wrong form would write the wrong number of bytes into the record.
bool parseValue(Form form, const char* value, uint8_t* field) {
    switch (form) {
        case Form::Version:
            return txt_parse_version(value, reinterpret_cast<db_version*>(field));
        case Form::Id64:
            return txt_parse_id64(value, reinterpret_cast<aud_id64*>(field));
        case Form::DeviceId:
            return txt_parse_device_id(value, reinterpret_cast<aud_id64*>(field));
        case Form::Ipv4:
            return txt_parse_ipv4(value, field);
        case Form::DecimalU16:
            return txt_parse_u16_decimal(value, reinterpret_cast<uint16_t*>(field));
        case Form::HexU32:
            return txt_parse_u32_hex(value, reinterpret_cast<uint32_t*>(field));
        // Text cannot fail: a key without a value still counts as present, with an empty string.
        case Form::Text:
            copyText(reinterpret_cast<char*>(field), value);
            return true;
    }
    return false;
}

// A record being parsed: its key table, the record's bytes and its present bits.
struct Parse {
    const KeyRow* rows;
    size_t count;
    uint8_t* record;
    uint32_t* present;
};

// Looks the key up in the table and parses the value straight into the record. A key that occurs
// again is parsed again over the earlier value, and a present bit is set here but not cleared.
void visitKeys(const char* key, const char* value, void* context) {
    const auto* parse = static_cast<const Parse*>(context);
    for (size_t i = 0; i < parse->count; ++i) {
        const KeyRow& row = parse->rows[i];
        if (std::strcmp(key, row.key) != 0) continue;
        if (parseValue(row.form, value, parse->record + row.offset)) *parse->present |= row.bit;
        return;
    }
}

// Collects the via texts during the walk. The found flags start false because the caller
// zero-initialises the struct.
struct ViaKeys {
    bool id_found, process_found, min_found, current_found;
    char id[TXT_RECORD_TEXT_SIZE], process[TXT_RECORD_TEXT_SIZE];
    char min[TXT_RECORD_TEXT_SIZE], current[TXT_RECORD_TEXT_SIZE];
};

void visitVia(const char* key, const char* value, void* context) {
    auto* keys = static_cast<ViaKeys*>(context);
    // The text must be copied here, since the walker reuses its buffer for the next string. A
    // repeated key replaces the earlier text.
    const auto take = [&](bool& found, char* out) {
        found = true;
        copyText(out, value);
    };
    if (std::strcmp(key, "id") == 0) take(keys->id_found, keys->id);
    if (std::strcmp(key, "process") == 0) take(keys->process_found, keys->process);
    if (std::strcmp(key, "vers_min") == 0) take(keys->min_found, keys->min);
    if (std::strcmp(key, "vers_curr") == 0) take(keys->current_found, keys->current);
}

bool isHexDigits(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

}  // namespace

// Steps through the strings by their length bytes. For the bytes 4, "id=7" at offset 0 the size is
// 4, the visitor gets "id" and "7", and the next string starts at offset 5. Key and value point
// into a local buffer, so a visitor must copy what it wants to keep.
void txt_record_walk(const uint8_t* txt, size_t length, txt_record_visitor visit, void* context) {
    size_t offset = 0;
    // Holds the longest string a length byte can announce, 255 bytes, plus the terminator.
    char text[256];
    while (offset < length) {
        const size_t size = txt[offset];
        // The subtraction cannot wrap because the offset is below the length here. A string that
        // claims more bytes than remain ends the walk before anything is copied.
        if (size == 0 || length - offset < size + 1) return;
        std::memcpy(text, txt + offset + 1, size);
        text[size] = '\0';
        // Splits at the first "=", so a value may itself contain that character: "a=b=c" gives the
        // key "a" and the value "b=c".
        char* equals = std::strchr(text, '=');
        const char* value = nullptr;
        if (equals != nullptr) {
            *equals = '\0';
            value = equals + 1;
        }
        visit(text, value, context);
        offset += size + 1;
    }
}

// Reads up to three numbers and leaves the missing ones zero, so "4.2" becomes major 4, minor 2,
// build 0.
bool txt_parse_version(const char* value, db_version* version) {
    *version = {};
    // A missing or empty value counts as parsed and gives version 0.0.0. Callers that need a real
    // value must test for emptiness themselves.
    if (value == nullptr || value[0] == '\0') return true;
    unsigned parts[3] = {0, 0, 0};
    // One number is enough; text that does not begin with a number gives 0 or EOF and is refused.
    if (std::sscanf(value, "%u.%u.%u", &parts[0], &parts[1], &parts[2]) < 1) return false;
    *version = {static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                static_cast<uint16_t>(parts[2])};
    return true;
}

// Like the version parser, accepts a missing or empty value and gives the all-zero id. The id is
// zeroed first.
bool txt_parse_id64(const char* value, aud_id64* id) {
    *id = {};
    if (value == nullptr || value[0] == '\0') return true;
    return aud_id64_from_text(id, value) == 1;
}

// Unlike the other id form, a key without a value is a failure here.
bool txt_parse_device_id(const char* value, aud_id64* id) {
    return value != nullptr && aud_id64_from_hex(id, value) == AUD_SUCCESS;
}

bool txt_parse_ipv4(const char* value, uint8_t out[4]) {
    unsigned parts[4];
    // All four numbers must have been read before any is used, because sscanf leaves the remaining
    // ones uninitialised when it stops early.
    if (value == nullptr ||
        std::sscanf(value, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
        return false;
    }
    for (const unsigned part : parts) {
        if (part > 255) return false;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(parts[i]);
    return true;
}

bool txt_parse_u16_decimal(const char* value, uint16_t* out) {
    unsigned long number = 0;
    if (!parseUnsigned(value, 10, 0xFFFF, &number)) return false;
    *out = static_cast<uint16_t>(number);
    return true;
}

// "1f" gives 31; strtoul in base 16 also takes a leading "0x".
bool txt_parse_u32_hex(const char* value, uint32_t* out) {
    unsigned long number = 0;
    if (!parseUnsigned(value, 16, 0xFFFFFFFFul, &number)) return false;
    *out = static_cast<uint32_t>(number);
    return true;
}

aud_error parse_arc_txt_record(arc_txt_record* record, const uint8_t* txt, size_t length) {
    if (record == nullptr || txt == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *record = {};
    // The table's offsets are relative to the record's first byte, and the visitor sets bits in
    // the record's own present word, which was zeroed just above.
    Parse parse{kArcKeys, std::size(kArcKeys), reinterpret_cast<uint8_t*>(record),
                &record->present};
    txt_record_walk(txt, length, visitKeys, &parse);
    return AUD_SUCCESS;
}

aud_error parse_cmc_txt_record(cmc_txt_record* record, const uint8_t* txt, size_t length) {
    if (record == nullptr || txt == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *record = {};
    Parse parse{kCmcKeys, std::size(kCmcKeys), reinterpret_cast<uint8_t*>(record),
                &record->present};
    txt_record_walk(txt, length, visitKeys, &parse);
    return AUD_SUCCESS;
}

// Writes each output as soon as its key has passed, so after INVALIDDATA the earlier outputs may
// already hold new values. The checks run in the order id, process, minimum version, current
// version, and this order decides which reason is logged.
aud_error parse_via_txt_record(aud_env* env, const char* instance_name, const uint8_t* txt,
                               size_t length, aud_id64* id, uint16_t* process, db_version* min,
                               db_version* current) {
    static const char kOperation[] = "parse_via_txt_record";
    aud_log* log = env != nullptr ? env->log : nullptr;
    const char* name = instance_name != nullptr ? instance_name : "";
    // The formats passed here must take exactly two strings, the operation and the instance name.
    const auto fail = [&](const char* format) {
        if (log != nullptr) aud_log_printf(log, AUD_LOG_ERROR, format, kOperation, name);
        return AUD_ERR_INVALIDDATA;
    };
    if (txt == nullptr || id == nullptr || process == nullptr || min == nullptr ||
        current == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // Zero-initialised, so a key that the walk does not meet reads as not found and empty.
    ViaKeys keys{};
    txt_record_walk(txt, length, visitVia, &keys);

    // The id is 16 hexadecimal digits: 8 bytes, as in the other services' adverts.
    if (!keys.id_found || std::strlen(keys.id) != 16) {
        return fail(
            "%s: Resolve Error: txt record 'id' field missing or empty for via device \"%s\"\n");
    }
    // The length test above guarantees the 16 characters that are examined here; two digits make
    // one of the 8 bytes.
    if (!isHexDigits(keys.id, 16) || aud_hex_to_bytes(keys.id, id->data, 8) != 8) {
        return fail(
            "%s: Resolve Error: txt record 'id' field has insufficient data for via device "
            "\"%s\"\n");
    }
    if (!keys.process_found || keys.process[0] == '\0') {
        return fail(
            "%s: Resolve Error: txt record 'process' field missing or empty for via device "
            "\"%s\"\n");
    }
    *process = static_cast<uint16_t>(std::strtoul(keys.process, nullptr, 10));
    // The versions are read from their first 63 characters.
    const auto version = [](const char* text, db_version* out) {
        char head[64];
        aud_strlcpy(head, text, sizeof head);
        return txt_parse_version(head, out);
    };
    // The empty text has to be refused here, because txt_parse_version would accept it as version
    // 0.0.0.
    if (!keys.min_found || keys.min[0] == '\0') {
        return fail(
            "%s: Resolve Error: txt record 'vers_min' field missing or empty for via device "
            "\"%s\"\n");
    }
    if (!version(keys.min, min)) {
        return fail(
            "%s: Resolve Error: txt record 'vers_min' has invalid data for via device \"%s\"\n");
    }
    if (!keys.current_found || keys.current[0] == '\0') {
        return fail(
            "%s: Resolve Error: txt record 'vcp_curr' field missing or empty for via device "
            "\"%s\"\n");
    }
    if (!version(keys.current, current)) {
        return fail(
            "%s: Resolve Error: txt record 'vcp_curr' has invalid data for via device \"%s\"\n");
    }
    return AUD_SUCCESS;
}
