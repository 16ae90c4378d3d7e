#include "dante/dnssd/txt_records.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_log.h"
#include "dante/runtime/aud_string.h"

namespace {

// strtoul with the rules of the numeric keys: a zero counts only without a conversion error;
// a value above `limit` or with a conversion error does not count.
bool parseUnsigned(const char* value, int base, unsigned long limit, unsigned long* out) {
    if (value == nullptr) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, base);
    const bool failed = errno != 0 || end == value;
    if (failed || number > limit) return false;
    *out = number;
    return true;
}

void copyText(char* out, const char* value) {
    aud_strlcpy(out, value != nullptr ? value : "", TXT_RECORD_TEXT_SIZE);
}

void visitArc(const char* key, const char* value, void* context) {
    auto* record = static_cast<arc_txt_record*>(context);
    uint32_t bit = 0;
    if (std::strcmp(key, "arcp_vers") == 0) {
        if (txt_parse_version(value, &record->arcp_vers)) bit = ARC_TXT_ARCP_VERS;
    } else if (std::strcmp(key, "arcp_min") == 0) {
        if (txt_parse_version(value, &record->arcp_min)) bit = ARC_TXT_ARCP_MIN;
    } else if (std::strcmp(key, "router_vers") == 0) {
        if (txt_parse_version(value, &record->router_vers)) bit = ARC_TXT_ROUTER_VERS;
    } else if (std::strcmp(key, "router_info") == 0) {
        copyText(record->router_info, value);
        bit = ARC_TXT_ROUTER_INFO;
    } else if (std::strcmp(key, "mf") == 0) {
        if (txt_parse_id64(value, &record->manufacturer_id)) bit = ARC_TXT_MF;
    } else if (std::strcmp(key, "model") == 0) {
        if (txt_parse_id64(value, &record->model_id)) bit = ARC_TXT_MODEL;
    } else if (std::strcmp(key, "router_debug") == 0) {
        copyText(record->router_debug, value);
        bit = ARC_TXT_ROUTER_DEBUG;
    }
    record->present |= bit;
}

void visitCmc(const char* key, const char* value, void* context) {
    auto* record = static_cast<cmc_txt_record*>(context);
    uint32_t bit = 0;
    if (std::strcmp(key, "cmcp_vers") == 0) {
        if (txt_parse_version(value, &record->cmcp_vers)) bit = CMC_TXT_CMCP_VERS;
    } else if (std::strcmp(key, "cmcp_min") == 0) {
        if (txt_parse_version(value, &record->cmcp_min)) bit = CMC_TXT_CMCP_MIN;
    } else if (std::strcmp(key, "id") == 0) {
        if (txt_parse_device_id(value, &record->device_id)) bit = CMC_TXT_ID;
    } else if (std::strcmp(key, "process") == 0) {
        if (txt_parse_u16_decimal(value, &record->process_id)) bit = CMC_TXT_PROCESS;
    } else if (std::strcmp(key, "vid") == 0) {
        if (txt_parse_id64(value, &record->vid)) bit = CMC_TXT_VID;
    } else if (std::strcmp(key, "vba") == 0) {
        if (txt_parse_ipv4(value, record->vba)) bit = CMC_TXT_VBA;
    } else if (std::strcmp(key, "mf") == 0) {
        if (txt_parse_id64(value, &record->manufacturer_id)) bit = CMC_TXT_MF;
    } else if (std::strcmp(key, "model") == 0) {
        if (txt_parse_id64(value, &record->model_id)) bit = CMC_TXT_MODEL;
    } else if (std::strcmp(key, "server_vers") == 0) {
        if (txt_parse_version(value, &record->server_vers)) bit = CMC_TXT_SERVER_VERS;
    } else if (std::strcmp(key, "channels") == 0) {
        if (txt_parse_u32_hex(value, &record->channels)) bit = CMC_TXT_CHANNELS;
    }
    record->present |= bit;
}

struct ViaKeys {
    bool id_found, process_found, min_found, current_found;
    char id[TXT_RECORD_TEXT_SIZE], process[TXT_RECORD_TEXT_SIZE];
    char min[TXT_RECORD_TEXT_SIZE], current[TXT_RECORD_TEXT_SIZE];
};

void visitVia(const char* key, const char* value, void* context) {
    auto* keys = static_cast<ViaKeys*>(context);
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

void txt_record_walk(const uint8_t* txt, size_t length, txt_record_visitor visit, void* context) {
    size_t offset = 0;
    char text[256];
    while (offset < length) {
        const size_t size = txt[offset];
        if (size == 0 || length - offset < size + 1) return;
        std::memcpy(text, txt + offset + 1, size);
        text[size] = '\0';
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

bool txt_parse_version(const char* value, db_version* version) {
    *version = {};
    if (value == nullptr || value[0] == '\0') return true;
    unsigned parts[3] = {0, 0, 0};
    if (std::sscanf(value, "%u.%u.%u", &parts[0], &parts[1], &parts[2]) < 1) return false;
    *version = {static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                static_cast<uint16_t>(parts[2])};
    return true;
}

bool txt_parse_id64(const char* value, aud_id64* id) {
    *id = {};
    if (value == nullptr || value[0] == '\0') return true;
    return aud_id64_from_text(id, value) == 1;
}

bool txt_parse_device_id(const char* value, aud_id64* id) {
    return value != nullptr && aud_id64_from_hex(id, value) == AUD_SUCCESS;
}

bool txt_parse_ipv4(const char* value, uint8_t out[4]) {
    unsigned parts[4];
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

bool txt_parse_u32_hex(const char* value, uint32_t* out) {
    unsigned long number = 0;
    if (!parseUnsigned(value, 16, 0xFFFFFFFFul, &number)) return false;
    *out = static_cast<uint32_t>(number);
    return true;
}

aud_error parse_arc_txt_record(arc_txt_record* record, const uint8_t* txt, size_t length) {
    if (record == nullptr || txt == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *record = {};
    txt_record_walk(txt, length, visitArc, record);
    return AUD_SUCCESS;
}

aud_error parse_cmc_txt_record(cmc_txt_record* record, const uint8_t* txt, size_t length) {
    if (record == nullptr || txt == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *record = {};
    txt_record_walk(txt, length, visitCmc, record);
    return AUD_SUCCESS;
}

aud_error parse_via_txt_record(aud_env* env, const char* instance_name, const uint8_t* txt,
                               size_t length, aud_id64* id, uint16_t* process, db_version* min,
                               db_version* current) {
    static const char kOperation[] = "parse_via_txt_record";
    aud_log* log = env != nullptr ? env->log : nullptr;
    const char* name = instance_name != nullptr ? instance_name : "";
    const auto fail = [&](const char* format) {
        if (log != nullptr) aud_log_printf(log, AUD_LOG_ERROR, format, kOperation, name);
        return AUD_ERR_INVALIDDATA;
    };
    if (txt == nullptr || id == nullptr || process == nullptr || min == nullptr ||
        current == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    ViaKeys keys{};
    txt_record_walk(txt, length, visitVia, &keys);

    // The id is 16 hexadecimal digits: 8 bytes, as in the other services' adverts.
    if (!keys.id_found || std::strlen(keys.id) != 16) {
        return fail(
            "%s: Resolve Error: txt record 'id' field missing or empty for via device \"%s\"\n");
    }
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
