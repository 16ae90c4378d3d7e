/*
 * Translates operating-system error numbers into aud_error codes and supplies message texts for
 * them. Two ordered tables, one of Windows numbers and one of errno values, are searched from the
 * top, and a number found in neither becomes AUD_ERR_SYSTEM. Failed system calls go through
 * aud_error_from_system_call, which also keeps an untranslatable number for the calling thread.
 * That number and the message buffer are thread-local, so threads do not disturb each other's
 * results.
 */
#include "dante/runtime/aud_system_error.h"

#include <cerrno>
#include <cstring>

// clang-format off
const aud_system_error_pair aud_system_error_map[] = {
    {AUD_SUCCESS,              0},
    {AUD_ERR_INVALIDPARAMETER, 87},
    {AUD_ERR_INVALIDPARAMETER, 10022},
    {AUD_ERR_INVALIDPARAMETER, 123},
    {AUD_ERR_NOMEMORY,         14},
    {AUD_ERR_NOMEMORY,         8},
    {AUD_ERR_INTERRUPTED,      192},
    {AUD_ERR_INTERRUPTED,      10004},
    {AUD_ERR_NOTSUPPORTED,     10045},
    {AUD_ERR_TIMEDOUT,         10060},
    {AUD_ERR_TIMEDOUT,         10035},
    {AUD_ERR_NOTFOUND,         2},
    {AUD_ERR_NOTFOUND,         3},
    {AUD_ERR_ACCES,            5},
    {AUD_ERR_ACCES,            10013},
    {AUD_ERR_ADDRINUSE,        10048},
    {AUD_ERR_ADDRNOTAVAIL,     10049},
    {AUD_ERR_AFNOSUPPORT,      10047},
    {AUD_ERR_ALREADY,          10037},
    {AUD_ERR_CONNABORTED,      10053},
    {AUD_ERR_CONNREFUSED,      10061},
    {AUD_ERR_CONNRESET,        10054},
    {AUD_ERR_DESTADDRREQ,      10039},
    {AUD_ERR_FAULT,            10014},
    {AUD_ERR_HOSTUNREACH,      10065},
    {AUD_ERR_INPROGRESS,       10036},
    {AUD_ERR_ISCONN,           10056},
    {AUD_ERR_MFILE,            10024},
    {AUD_ERR_MSGSIZE,          10040},
    {AUD_ERR_NETDOWN,          10050},
    {AUD_ERR_NETRESET,         10052},
    {AUD_ERR_NETUNREACH,       10051},
    {AUD_ERR_NETUNREACH,       67},
    {AUD_ERR_NETUNREACH,       1232},
    {AUD_ERR_NETUNREACH,       1231},
    {AUD_ERR_NETUNREACH,       31},
    {AUD_ERR_NOBUFS,           10055},
    {AUD_ERR_NODATA,           11004},
    {AUD_ERR_NOPROTOOPT,       10042},
    {AUD_ERR_NORECOVERY,       11003},
    {AUD_ERR_NOTCONN,          10057},
    {AUD_ERR_NOTINITIALISED,   10093},
    {AUD_ERR_NOTSOCK,          10038},
    {AUD_ERR_PROTONOSUPPORT,   10043},
    {AUD_ERR_PROTOTYPE,        10041},
    {AUD_ERR_SHUTDOWN,         10058},
    {AUD_ERR_SOCKTNOSUPPORT,   10044},
    {AUD_ERR_TRYAGAIN,         11002},
    {AUD_ERR_ALREADY,          5010},
    {AUD_ERR_NOTFOUND,         1060},
    {AUD_ERR_NOTRUNNING,       0x800706D9},
    {AUD_ERR_NOTFOUND,         0xE000020B},
    {AUD_ERROR_COUNT,          0},
};

// The errno counterpart of each Windows number above, plus the POSIX numbers that have no
// Windows twin. EAGAIN (a non-blocking call with nothing to do) is TIMEDOUT like the
// Windows "would block"; EBADF (a closed descriptor) is NOTSOCK like the Windows answer for
// an invalid socket handle; EPIPE (send after shutdown) is SHUTDOWN.
const aud_system_error_pair aud_errno_error_map[] = {
    {AUD_SUCCESS,              0},
    {AUD_ERR_INVALIDPARAMETER, EINVAL},
    {AUD_ERR_NOMEMORY,         ENOMEM},
    {AUD_ERR_INTERRUPTED,      EINTR},
    {AUD_ERR_NOTSUPPORTED,     EOPNOTSUPP},
    {AUD_ERR_NOTSUPPORTED,     ENOSYS},
    {AUD_ERR_TIMEDOUT,         ETIMEDOUT},
    {AUD_ERR_TIMEDOUT,         EAGAIN},
    {AUD_ERR_TIMEDOUT,         EWOULDBLOCK},
    {AUD_ERR_NOTFOUND,         ENOENT},
    {AUD_ERR_ACCES,            EACCES},
    {AUD_ERR_ACCES,            EPERM},
    {AUD_ERR_ADDRINUSE,        EADDRINUSE},
    {AUD_ERR_ADDRNOTAVAIL,     EADDRNOTAVAIL},
    {AUD_ERR_AFNOSUPPORT,      EAFNOSUPPORT},
    {AUD_ERR_ALREADY,          EALREADY},
    {AUD_ERR_CONNABORTED,      ECONNABORTED},
    {AUD_ERR_CONNREFUSED,      ECONNREFUSED},
    {AUD_ERR_CONNRESET,        ECONNRESET},
    {AUD_ERR_DESTADDRREQ,      EDESTADDRREQ},
    {AUD_ERR_FAULT,            EFAULT},
    {AUD_ERR_HOSTUNREACH,      EHOSTUNREACH},
    {AUD_ERR_HOSTUNREACH,      EHOSTDOWN},
    {AUD_ERR_INPROGRESS,       EINPROGRESS},
    {AUD_ERR_ISCONN,           EISCONN},
    {AUD_ERR_MFILE,            EMFILE},
    {AUD_ERR_MFILE,            ENFILE},
    {AUD_ERR_MSGSIZE,          EMSGSIZE},
    {AUD_ERR_NETDOWN,          ENETDOWN},
    {AUD_ERR_NETRESET,         ENETRESET},
    {AUD_ERR_NETUNREACH,       ENETUNREACH},
    {AUD_ERR_NOBUFS,           ENOBUFS},
    {AUD_ERR_NODATA,           ENODATA},
    {AUD_ERR_NODEV,            ENODEV},
    {AUD_ERR_NOPROTOOPT,       ENOPROTOOPT},
    {AUD_ERR_NOTCONN,          ENOTCONN},
    {AUD_ERR_NOTSOCK,          ENOTSOCK},
    {AUD_ERR_NOTSOCK,          EBADF},
    {AUD_ERR_PROTONOSUPPORT,   EPROTONOSUPPORT},
    {AUD_ERR_PROTOTYPE,        EPROTOTYPE},
    {AUD_ERR_SHUTDOWN,         ESHUTDOWN},
    {AUD_ERR_SHUTDOWN,         EPIPE},
    {AUD_ERR_SOCKTNOSUPPORT,   ESOCKTNOSUPPORT},
    {AUD_ERROR_COUNT,          0},
};
// clang-format on

namespace {

// Written only by aud_error_from_system_call, and only for a number without a row; later calls
// that do translate leave the older number in place.
thread_local int t_last_system_error = 0;
thread_local char t_system_error_text[1024];

// Copies the message whichever strerror_r the C library declares: the GNU one returns a
// text (which may not be the buffer), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* strerror_result(const char* text, char*) {
    return text;
}
// Overload resolution on the return type of strerror_r picks one of the two forms at compile time,
// which leaves the other unused. A nonzero result means the POSIX call failed, and the text is
// then empty.
[[maybe_unused]] const char* strerror_result(int result, char* buffer) {
    return result == 0 ? buffer : "";
}

}  // namespace

aud_error aud_error_from_system(uint32_t system_code) {
    // The loop tests error before any number is compared, so the 0 in the closing row is never
    // taken for a match. A table without that row would be read past its end.
    for (const aud_system_error_pair* pair = aud_system_error_map; pair->error < AUD_ERROR_COUNT;
         ++pair) {
        // Small rows look at the low half only, so a number wrapped in a larger code is still
        // found: 0x80070005 has the low half 5 and gives AUD_ERR_ACCES. Large rows need the whole
        // number; 0x800706D9 reaches its row because no small row holds its low half, 0x06D9. A
        // new small row with the low half of a large one would win if placed before it.
        const bool match = pair->system_code <= 0xFFFF ? pair->system_code == (system_code & 0xFFFF)
                                                       : pair->system_code == system_code;
        if (match) return static_cast<aud_error>(pair->error);
    }
    return AUD_ERR_SYSTEM;
}

aud_error aud_error_from_errno(int errno_value) {
    // Order decides between rows with the same number. Where EAGAIN and EWOULDBLOCK are equal, the
    // first row answers for both, which is harmless as they share a code.
    for (const aud_system_error_pair* pair = aud_errno_error_map; pair->error < AUD_ERROR_COUNT;
         ++pair) {
        if (static_cast<int>(pair->system_code) == errno_value) {
            return static_cast<aud_error>(pair->error);
        }
    }
    return AUD_ERR_SYSTEM;
}

// Pass errno as it stood right after the failed call, since later library calls may change it. A
// value of 0 matches the first row and comes back as AUD_SUCCESS.
aud_error aud_error_from_system_call(int errno_value) {
    const aud_error error = aud_error_from_errno(errno_value);
    if (error == AUD_ERR_SYSTEM) t_last_system_error = errno_value;
    return error;
}

int aud_last_system_error_code() {
    return t_last_system_error;
}

int aud_get_last_error() {
    return errno;
}

const char* aud_system_error_text(int system_code) {
    if (system_code == 0) {
        t_system_error_text[0] = '\0';
        return t_system_error_text;
    }
    // The message is built here first and then copied, so both forms of strerror_r end in the same
    // thread-local buffer, even when the GNU form returns a text of its own.
    char scratch[sizeof t_system_error_text];
    scratch[0] = '\0';
    const char* text = strerror_result(strerror_r(system_code, scratch, sizeof scratch), scratch);
    if (text != t_system_error_text) {
        std::strncpy(t_system_error_text, text, sizeof t_system_error_text - 1);
        // strncpy adds no terminator when the message fills the space it was given, so the last
        // byte is set by hand; longer messages are cut at 1023 characters.
        t_system_error_text[sizeof t_system_error_text - 1] = '\0';
    }
    return t_system_error_text;
}
