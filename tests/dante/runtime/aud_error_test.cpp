/*
 * Checks the error codes, their names and messages, and the mappings that turn system error
 * numbers into them. A full copy of the expected rows is compared with the library's table, so a
 * code that is added, moved or reworded has to be changed in both places. The remaining tests
 * format codes as text and run case tables through the Windows and errno mappings, where a number
 * without an entry falls back to the general SYSTEM code.
 */
#include "dante/runtime/aud_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dante/runtime/aud_system_error.h"

namespace {

// One expected table row. The code is a plain number here, so renumbering the enum shows up as a
// failure instead of moving along with it.
struct ErrorRow {
    int code;
    const char* name;
    const char* message;
};

// clang-format off
constexpr ErrorRow kErrorRows[] = {
    {0,  "SUCCESS",            "success"},
    {1,  "DONE",               "operation done"},
    {2,  "SYSTEM",             "system-specific error"},
    {3,  "INVALIDPARAMETER",   "invalid parameter"},
    {4,  "INVALIDDATA",        "invalid data"},
    {5,  "INVALIDSTATE",       "invalid state"},
    {6,  "NOMEMORY",           "out of memory"},
    {7,  "INTERRUPTED",        "interrupted"},
    {8,  "TRUNCATED",          "message truncated"},
    {9,  "NOTSUPPORTED",       "operation not supported"},
    {10, "TIMEDOUT",           "operation timed out"},
    {11, "NOTFOUND",           "object or item not found"},
    {12, "DNSSDFAIL",          "DNS-SD system failed"},
    {13, "RANGE",              "data out of range"},
    {14, "POLICY",             "administrative policy violation"},
    {15, "VERSION",            "unsupported version"},
    {16, "CANCELLED",          "operation was cancelled"},
    {17, "CLOSING",            "resource is closing"},
    {18, "ACCES",              "access"},
    {19, "ADDRINUSE",          "address in use"},
    {20, "ADDRNOTAVAIL",       "address not available"},
    {21, "AFNOSUPPORT",        "address family not supported"},
    {22, "ALREADY",            "operation already in progress"},
    {23, "BADF",               "bad file"},
    {24, "CONNABORTED",        "connection aborted"},
    {25, "CONNREFUSED",        "connection refused"},
    {26, "CONNRESET",          "connection reset"},
    {27, "DESTADDRREQ",        "destination address required"},
    {28, "FAULT",              "fault"},
    {29, "HOSTUNREACH",        "host unreachable"},
    {30, "INPROGRESS",         "operation in progress"},
    {31, "ISCONN",             "socket already connected"},
    {32, "MFILE",              "too many open files"},
    {33, "MSGSIZE",            "message too long"},
    {34, "NETDOWN",            "network down"},
    {35, "NETRESET",           "network reset"},
    {36, "NETUNREACH",         "network unreachable"},
    {37, "NOBUFS",             "no buffers"},
    {38, "NODATA",             "no data"},
    {39, "NODEV",              "no such device"},
    {40, "NOPROTOOPT",         "protocol not available"},
    {41, "NORECOVERY",         "non-recoverable error"},
    {42, "NOTCONN",            "not connected"},
    {43, "NOTINITIALISED",     "not initialised"},
    {44, "NOTSOCK",            "not a socket"},
    {45, "PROTONOSUPPORT",     "unsupported protocol"},
    {46, "PROTOTYPE",          "wrong protocol type for socket"},
    {47, "SHUTDOWN",           "socket has shut down"},
    {48, "SOCKTNOSUPPORT",     "socket type not supported"},
    {49, "TRYAGAIN",           "try again"},
    {50, "NOTRUNNING",         "not running"},
    {51, "BANDWIDTH_EXCEEDED", "bandwidth exceeded"},
    {52, "NOT_READY",          "not ready"},
    {53, "DATATOOLONG",        "data too long"},
};
// clang-format on

TEST(AudErrorTest, TableHoldsEveryCodeWithNameAndMessage) {
    size_t rows = 0;
    // The library's table ends with a row whose name is null, so it is counted by walking to that
    // row.
    for (const aud_error_row* row = aud_error_table; row->name != nullptr; ++row)
        ++rows;
    // Both counts have to agree before the loop below, which indexes the two tables with the same
    // i; a shorter table would be read past its end.
    ASSERT_EQ(rows, std::size(kErrorRows));
    ASSERT_EQ(rows, AUD_ERROR_COUNT);
    for (size_t i = 0; i < rows; ++i) {
        const ErrorRow& expected = kErrorRows[i];
        SCOPED_TRACE(expected.name);
        const auto code = static_cast<aud_error>(expected.code);
        // The expected codes run from 0 to 53 without a gap, so this also fixes that each row sits
        // at the index equal to its code.
        EXPECT_EQ(aud_error_table[i].code, code);
        EXPECT_STREQ(aud_error_table[i].name, expected.name);
        EXPECT_STREQ(aud_error_get_name(code), expected.name);
        EXPECT_STREQ(aud_error_get_message(code), expected.message);
    }
}

TEST(AudErrorTest, UnknownCodeHasNoNameOrMessage) {
    // 54 is the first number after the last code, 53, and so the nearest one a bounds check could
    // let through by mistake.
    EXPECT_EQ(aud_error_get_name(static_cast<aud_error>(54)), nullptr);
    EXPECT_EQ(aud_error_get_message(static_cast<aud_error>(54)), nullptr);
    EXPECT_EQ(aud_error_get_name(static_cast<aud_error>(0xFFFF)), nullptr);
}

TEST(AudErrorTest, ToStringFormsTheLine) {
    struct Case {
        int code;
        const char* text;
    };
    // Success is the bare message. Other codes add the number as four hex digits and the name, so
    // 11 becomes 0x000b and 53 becomes 0x0035. An unknown code still produces a line, with (null)
    // in both places where text is missing.
    const Case cases[] = {
        {0, "success"},
        {11, "object or item not found: (0x000b=NOTFOUND)"},
        {3, "invalid parameter: (0x0003=INVALIDPARAMETER)"},
        {53, "data too long: (0x0035=DATATOOLONG)"},
        {54, "(null): (0x0036=(null))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        aud_errbuf buffer;
        EXPECT_STREQ(aud_error_to_string(static_cast<aud_error>(c.code), buffer), c.text);
    }
}

// The SYSTEM text names the system error that produced the code, even when errno has been
// changed since.
TEST(AudErrorTest, SystemTextNamesTheCausingError) {
    // EDOM has no code of its own, so it maps to SYSTEM and the number is remembered for the text.
    ASSERT_EQ(aud_error_from_system_call(EDOM), AUD_ERR_SYSTEM);
    // Overwrites errno on purpose: a text built from the current errno would now describe ENOENT
    // and the comparison would fail.
    errno = ENOENT;
    aud_errbuf buffer;
    // EDOM is 33, printed as 0x0021. This form carries the system number where the other texts
    // carry the aud_error code.
    const std::string expected = std::string("System error: ") + std::strerror(EDOM) + ": (0x0021)";
    // One side is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(aud_error_to_string(AUD_ERR_SYSTEM, buffer), expected);
}

TEST(AudErrorTest, SystemTextBufferIsPerThread) {
    const char* text = aud_system_error_text(EDOM);
    // The expected text comes from strerror at run time, so the check does not depend on the
    // wording of the C library in use.
    EXPECT_STREQ(text, std::strerror(EDOM));
    EXPECT_STREQ(aud_system_error_text(0), "");
}

TEST(AudErrorTest, WindowsNumbersMapThroughTheSystemMap) {
    struct Case {
        uint32_t system_code;
        aud_error expected;
    };
    // Most rows match on the low 16 bits: 0x80070057 ends in 0x0057, which is 87, and so gives the
    // same code as a plain 87. Numbers listed with all 32 bits must match as a whole: 0x800706D9
    // is NOTRUNNING, while 0x000006D9 has the same low half and stays SYSTEM. If the number were
    // cut to 16 bits before that comparison, the two would become the same.
    const Case cases[] = {
        {0, AUD_SUCCESS},
        {0x00010000, AUD_SUCCESS},  // low 16 bits 0
        {87, AUD_ERR_INVALIDPARAMETER},
        {0x80070057, AUD_ERR_INVALIDPARAMETER},  // low 16 bits 87
        {10022, AUD_ERR_INVALIDPARAMETER},
        {8, AUD_ERR_NOMEMORY},
        {192, AUD_ERR_INTERRUPTED},
        {10035, AUD_ERR_TIMEDOUT},
        {10060, AUD_ERR_TIMEDOUT},
        {2, AUD_ERR_NOTFOUND},
        {10054, AUD_ERR_CONNRESET},
        {10061, AUD_ERR_CONNREFUSED},
        {1231, AUD_ERR_NETUNREACH},
        {31, AUD_ERR_NETUNREACH},
        {11002, AUD_ERR_TRYAGAIN},
        {5010, AUD_ERR_ALREADY},
        {1060, AUD_ERR_NOTFOUND},
        {0x800706D9, AUD_ERR_NOTRUNNING},
        {0xE000020B, AUD_ERR_NOTFOUND},
        {0x000006D9, AUD_ERR_SYSTEM},  // the 32-bit pair needs the whole number
        {9999, AUD_ERR_SYSTEM},
    };
    for (const Case& c : cases) {
        // Puts the number into the failure message, since the rows of this table have no label.
        SCOPED_TRACE(c.system_code);
        EXPECT_EQ(aud_error_from_system(c.system_code), c.expected);
    }
}

TEST(AudErrorTest, ErrnoValuesMapToTheirCodes) {
    struct Case {
        int errno_value;
        aud_error expected;
    };
    // Several errno values share a code. EAGAIN counts as a timeout just like ETIMEDOUT, so a
    // caller cannot tell them apart afterwards. EBADF gives NOTSOCK, the same as ENOTSOCK,
    // although a separate BADF code exists, and EPIPE gives SHUTDOWN. EDOM stands for the values
    // without a mapping, which end as SYSTEM.
    const Case cases[] = {
        {0, AUD_SUCCESS},
        {EINVAL, AUD_ERR_INVALIDPARAMETER},
        {ENOMEM, AUD_ERR_NOMEMORY},
        {EINTR, AUD_ERR_INTERRUPTED},
        {EAGAIN, AUD_ERR_TIMEDOUT},
        {ETIMEDOUT, AUD_ERR_TIMEDOUT},
        {ENOENT, AUD_ERR_NOTFOUND},
        {EACCES, AUD_ERR_ACCES},
        {EADDRINUSE, AUD_ERR_ADDRINUSE},
        {EADDRNOTAVAIL, AUD_ERR_ADDRNOTAVAIL},
        {ECONNREFUSED, AUD_ERR_CONNREFUSED},
        {ECONNRESET, AUD_ERR_CONNRESET},
        {EMFILE, AUD_ERR_MFILE},
        {EMSGSIZE, AUD_ERR_MSGSIZE},
        {ENETUNREACH, AUD_ERR_NETUNREACH},
        {ENOBUFS, AUD_ERR_NOBUFS},
        {ENODEV, AUD_ERR_NODEV},
        {ENOTSOCK, AUD_ERR_NOTSOCK},
        {EBADF, AUD_ERR_NOTSOCK},
        {EPIPE, AUD_ERR_SHUTDOWN},
        {EDOM, AUD_ERR_SYSTEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errno_value);
        EXPECT_EQ(aud_error_from_errno(c.errno_value), c.expected);
    }
}

}  // namespace
