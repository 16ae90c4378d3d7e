// Result codes of every Dante runtime operation, with their names and messages.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 is success; every other value names one failure. Codes 18 to 49 mirror the socket
// errors of the same names.
enum aud_error : uint16_t {
    AUD_SUCCESS = 0,
    AUD_ERR_DONE = 1,
    AUD_ERR_SYSTEM = 2,
    AUD_ERR_INVALIDPARAMETER = 3,
    AUD_ERR_INVALIDDATA = 4,
    AUD_ERR_INVALIDSTATE = 5,
    AUD_ERR_NOMEMORY = 6,
    AUD_ERR_INTERRUPTED = 7,
    AUD_ERR_TRUNCATED = 8,
    AUD_ERR_NOTSUPPORTED = 9,
    AUD_ERR_TIMEDOUT = 10,
    AUD_ERR_NOTFOUND = 11,
    AUD_ERR_DNSSDFAIL = 12,
    AUD_ERR_RANGE = 13,
    AUD_ERR_POLICY = 14,
    AUD_ERR_VERSION = 15,
    AUD_ERR_CANCELLED = 16,
    AUD_ERR_CLOSING = 17,
    AUD_ERR_ACCES = 18,
    AUD_ERR_ADDRINUSE = 19,
    AUD_ERR_ADDRNOTAVAIL = 20,
    AUD_ERR_AFNOSUPPORT = 21,
    AUD_ERR_ALREADY = 22,
    AUD_ERR_BADF = 23,
    AUD_ERR_CONNABORTED = 24,
    AUD_ERR_CONNREFUSED = 25,
    AUD_ERR_CONNRESET = 26,
    AUD_ERR_DESTADDRREQ = 27,
    AUD_ERR_FAULT = 28,
    AUD_ERR_HOSTUNREACH = 29,
    AUD_ERR_INPROGRESS = 30,
    AUD_ERR_ISCONN = 31,
    AUD_ERR_MFILE = 32,
    AUD_ERR_MSGSIZE = 33,
    AUD_ERR_NETDOWN = 34,
    AUD_ERR_NETRESET = 35,
    AUD_ERR_NETUNREACH = 36,
    AUD_ERR_NOBUFS = 37,
    AUD_ERR_NODATA = 38,
    AUD_ERR_NODEV = 39,
    AUD_ERR_NOPROTOOPT = 40,
    AUD_ERR_NORECOVERY = 41,
    AUD_ERR_NOTCONN = 42,
    AUD_ERR_NOTINITIALISED = 43,
    AUD_ERR_NOTSOCK = 44,
    AUD_ERR_PROTONOSUPPORT = 45,
    AUD_ERR_PROTOTYPE = 46,
    AUD_ERR_SHUTDOWN = 47,
    AUD_ERR_SOCKTNOSUPPORT = 48,
    AUD_ERR_TRYAGAIN = 49,
    AUD_ERR_NOTRUNNING = 50,
    AUD_ERR_BANDWIDTH_EXCEEDED = 51,
    AUD_ERR_NOT_READY = 52,
    AUD_ERR_DATATOOLONG = 53,
};

// Number of codes; the first value without a row in the error table.
inline constexpr uint16_t AUD_ERROR_COUNT = 54;

// One row of the error table. The table lists the codes in ascending order and ends with
// a row whose name is null.
struct aud_error_row {
    aud_error code;
    const char* name;
    const char* message;
};
extern const aud_error_row aud_error_table[];

// The name ("SUCCESS", "DONE", ...) or message ("success", ...) of a code; null for a
// code without a row.
const char* aud_error_get_name(aud_error code);
const char* aud_error_get_message(aud_error code);

// Buffer of aud_error_to_string: 512 characters and the terminator.
inline constexpr size_t AUD_ERRBUF_SIZE = 513;
typedef char aud_errbuf[AUD_ERRBUF_SIZE];

// One-line text of a code, written into the caller's buffer (which is returned):
// "success" for SUCCESS; "System error: <system text>: (0x<number>)" for SYSTEM, naming the
// system error that produced the last SYSTEM code on the calling thread; otherwise
// "<message>: (0x<code>=<name>)". A null buffer gives an empty text.
const char* aud_error_to_string(aud_error code, aud_errbuf buffer);
