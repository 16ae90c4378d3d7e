/*
 * Turns result codes into names, messages and one-line texts for people to read. One constant
 * table holds a row for each code and ends with a row whose name is null; a linear search over it
 * serves both getters, and aud_error_to_string uses the getters for ordinary codes. Success and
 * system errors take their own branches, the latter fetching the underlying error number and its
 * text. The formatted text goes into the caller's buffer, so calls with separate buffers do not
 * overwrite each other's result.
 */
#include "dante/runtime/aud_error.h"

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_system_error.h"

// clang-format off
const aud_error_row aud_error_table[] = {
    {AUD_SUCCESS,                "SUCCESS",            "success"},
    {AUD_ERR_DONE,               "DONE",               "operation done"},
    {AUD_ERR_SYSTEM,             "SYSTEM",             "system-specific error"},
    {AUD_ERR_INVALIDPARAMETER,   "INVALIDPARAMETER",   "invalid parameter"},
    {AUD_ERR_INVALIDDATA,        "INVALIDDATA",        "invalid data"},
    {AUD_ERR_INVALIDSTATE,       "INVALIDSTATE",       "invalid state"},
    {AUD_ERR_NOMEMORY,           "NOMEMORY",           "out of memory"},
    {AUD_ERR_INTERRUPTED,        "INTERRUPTED",        "interrupted"},
    {AUD_ERR_TRUNCATED,          "TRUNCATED",          "message truncated"},
    {AUD_ERR_NOTSUPPORTED,       "NOTSUPPORTED",       "operation not supported"},
    {AUD_ERR_TIMEDOUT,           "TIMEDOUT",           "operation timed out"},
    {AUD_ERR_NOTFOUND,           "NOTFOUND",           "object or item not found"},
    {AUD_ERR_DNSSDFAIL,          "DNSSDFAIL",          "DNS-SD system failed"},
    {AUD_ERR_RANGE,              "RANGE",              "data out of range"},
    {AUD_ERR_POLICY,             "POLICY",             "administrative policy violation"},
    {AUD_ERR_VERSION,            "VERSION",            "unsupported version"},
    {AUD_ERR_CANCELLED,          "CANCELLED",          "operation was cancelled"},
    {AUD_ERR_CLOSING,            "CLOSING",            "resource is closing"},
    {AUD_ERR_ACCES,              "ACCES",              "access"},
    {AUD_ERR_ADDRINUSE,          "ADDRINUSE",          "address in use"},
    {AUD_ERR_ADDRNOTAVAIL,       "ADDRNOTAVAIL",       "address not available"},
    {AUD_ERR_AFNOSUPPORT,        "AFNOSUPPORT",        "address family not supported"},
    {AUD_ERR_ALREADY,            "ALREADY",            "operation already in progress"},
    {AUD_ERR_BADF,               "BADF",               "bad file"},
    {AUD_ERR_CONNABORTED,        "CONNABORTED",        "connection aborted"},
    {AUD_ERR_CONNREFUSED,        "CONNREFUSED",        "connection refused"},
    {AUD_ERR_CONNRESET,          "CONNRESET",          "connection reset"},
    {AUD_ERR_DESTADDRREQ,        "DESTADDRREQ",        "destination address required"},
    {AUD_ERR_FAULT,              "FAULT",              "fault"},
    {AUD_ERR_HOSTUNREACH,        "HOSTUNREACH",        "host unreachable"},
    {AUD_ERR_INPROGRESS,         "INPROGRESS",         "operation in progress"},
    {AUD_ERR_ISCONN,             "ISCONN",             "socket already connected"},
    {AUD_ERR_MFILE,              "MFILE",              "too many open files"},
    {AUD_ERR_MSGSIZE,            "MSGSIZE",            "message too long"},
    {AUD_ERR_NETDOWN,            "NETDOWN",            "network down"},
    {AUD_ERR_NETRESET,           "NETRESET",           "network reset"},
    {AUD_ERR_NETUNREACH,         "NETUNREACH",         "network unreachable"},
    {AUD_ERR_NOBUFS,             "NOBUFS",             "no buffers"},
    {AUD_ERR_NODATA,             "NODATA",             "no data"},
    {AUD_ERR_NODEV,              "NODEV",              "no such device"},
    {AUD_ERR_NOPROTOOPT,         "NOPROTOOPT",         "protocol not available"},
    {AUD_ERR_NORECOVERY,         "NORECOVERY",         "non-recoverable error"},
    {AUD_ERR_NOTCONN,            "NOTCONN",            "not connected"},
    {AUD_ERR_NOTINITIALISED,     "NOTINITIALISED",     "not initialised"},
    {AUD_ERR_NOTSOCK,            "NOTSOCK",            "not a socket"},
    {AUD_ERR_PROTONOSUPPORT,     "PROTONOSUPPORT",     "unsupported protocol"},
    {AUD_ERR_PROTOTYPE,          "PROTOTYPE",          "wrong protocol type for socket"},
    {AUD_ERR_SHUTDOWN,           "SHUTDOWN",           "socket has shut down"},
    {AUD_ERR_SOCKTNOSUPPORT,     "SOCKTNOSUPPORT",     "socket type not supported"},
    {AUD_ERR_TRYAGAIN,           "TRYAGAIN",           "try again"},
    {AUD_ERR_NOTRUNNING,         "NOTRUNNING",         "not running"},
    {AUD_ERR_BANDWIDTH_EXCEEDED, "BANDWIDTH_EXCEEDED", "bandwidth exceeded"},
    {AUD_ERR_NOT_READY,          "NOT_READY",          "not ready"},
    {AUD_ERR_DATATOOLONG,        "DATATOOLONG",        "data too long"},
    {static_cast<aud_error>(AUD_ERROR_COUNT), nullptr, nullptr},
};
// clang-format on

namespace {

// Walks the rows in order and compares the code field, so the result does not depend on a row's
// position matching its code. AUD_ERR_NOTFOUND, value 11, is found in the twelfth row. No match
// gives null, which both getters pass on as null.
const aud_error_row* find_row(aud_error code) {
    // The null name stops the loop before the end row's code is compared, so looking up 54 finds
    // nothing rather than a row with null texts.
    for (const aud_error_row* row = aud_error_table; row->name != nullptr; ++row) {
        if (row->code == code) return row;
    }
    return nullptr;
}

}  // namespace

const char* aud_error_get_name(aud_error code) {
    const aud_error_row* row = find_row(code);
    return row != nullptr ? row->name : nullptr;
}

const char* aud_error_get_message(aud_error code) {
    const aud_error_row* row = find_row(code);
    return row != nullptr ? row->message : nullptr;
}

const char* aud_error_to_string(aud_error code, aud_errbuf buffer) {
    if (buffer == nullptr) return "";
    // Without its own branch, success would print as "success: (0x0000=SUCCESS)".
    if (code == AUD_SUCCESS) {
        // The size constant is passed because an array parameter is really a pointer, so
        // sizeof(buffer) would give the pointer's size, not 513.
        aud_format(buffer, AUD_ERRBUF_SIZE, "success");
    } else if (code == AUD_ERR_SYSTEM) {
        // AUD_ERR_SYSTEM says only that the system failed, so the number comes from state outside
        // the argument: first the recorded code, then, when that is 0, aud_get_last_error. Convert
        // the code soon after the failure, before another system error replaces that state.
        int system_code = aud_last_system_error_code();
        if (system_code == 0) system_code = aud_get_last_error();
        aud_format(buffer, AUD_ERRBUF_SIZE, "System error: %s: (0x%04x)",
                   aud_system_error_text(system_code), system_code);
    } else {
        // Puts the code in at least four hex digits before its name: AUD_ERR_TIMEDOUT, value 10,
        // gives "operation timed out: (0x000a=TIMEDOUT)". The cast matches the %x conversion,
        // which expects an unsigned int.
        aud_format(buffer, AUD_ERRBUF_SIZE, "%s: (0x%04x=%s)", aud_error_get_message(code),
                   static_cast<unsigned>(code), aud_error_get_name(code));
    }
    return buffer;
}
