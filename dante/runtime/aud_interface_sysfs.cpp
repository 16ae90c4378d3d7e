/*
 * Gathers facts about one network interface from the small text files in its sysfs folder, and
 * parses resolver and route table texts. File access goes through aud_read_text_file, which
 * returns a terminated text or sets errno. The resolver and route parsers open no files; they walk
 * a text the caller has already read, line by line and word by word, using views into that text.
 */
#include "dante/runtime/aud_interface_sysfs.h"

#include <fcntl.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "dante/runtime/aud_format.h"
#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_sockaddr.h"
#include "dante/runtime/aud_string.h"
#include "dante/runtime/aud_system_error.h"

namespace {

constexpr size_t kPathSize = 512;
constexpr unsigned kArphrdIeee1394 = 24;
constexpr unsigned kRouteFlagGateway = 0x2;

bool entry_exists(const char* folder, const char* entry) {
    char path[kPathSize];
    aud_format(path, sizeof path, "%s/%s", folder, entry);
    // lstat does not follow links, so a symbolic link such as "device" counts by its own presence.
    struct stat info {};
    return lstat(path, &info) == 0;
}

// The first line of a file in the folder, without its line end; empty when unreadable.
bool read_entry(const char* folder, const char* entry, char* out, size_t size) {
    char path[kPathSize];
    aud_format(path, sizeof path, "%s/%s", folder, entry);
    if (aud_read_text_file(path, out, size) < 0) {
        if (size > 0) out[0] = '\0';
        return false;
    }
    // Without a line end strcspn gives the full length, and the terminator is simply written over
    // itself.
    out[std::strcspn(out, "\r\n")] = '\0';
    return true;
}

// Calls visit(line) for each line of a text.
template <typename Visit>
void for_each_line(const char* text, Visit visit) {
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
        // A last line without a newline is still visited, since substr then takes all that is
        // left. "a\n\nb" gives "a", an empty line and "b"; a newline at the very end adds no extra
        // line.
        const size_t end = rest.find('\n');
        visit(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

// Splits a line into blank-separated words.
size_t split_words(std::string_view line, std::string_view* words, size_t max_words) {
    size_t count = 0;
    size_t i = 0;
    // Words beyond max_words are ignored, so a result below max_words means that the line was too
    // short. The words point into the line and are not terminated.
    while (count < max_words) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        words[count++] = line.substr(i, j - i);
        i = j;
    }
    return count;
}

bool parse_hex32(std::string_view text, uint32_t* value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
    // The whole word must be consumed: "0003" gives 3, while "3x", an empty word or a value above
    // 32 bits fails.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

void copy_word(std::string_view word, char* out, size_t size) {
    if (size == 0) return;
    // A word that does not fit is cut to leave room for the terminator: with size 64 at most 63
    // characters are copied.
    const size_t n = word.size() < size ? word.size() : size - 1;
    std::memcpy(out, word.data(), n);
    out[n] = '\0';
}

}  // namespace

long aud_read_text_file(const char* path, char* out, size_t size) {
    if (path == nullptr || out == nullptr || size == 0) {
        errno = EINVAL;
        return -1;
    }
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    // A failed open leaves out untouched, whereas a failed read empties it, so callers that go on
    // after an error must terminate the buffer themselves.
    if (file < 0) return -1;
    size_t used = 0;
    // A read may return less than requested, so reading goes on until the end of the file or until
    // one byte is left for the terminator. A longer file is cut without an error.
    while (used + 1 < size) {
        const ssize_t n = read(file, out + used, size - 1 - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may change errno, and callers turn errno into their own error code.
            const int error = errno;
            close(file);
            out[0] = '\0';
            errno = error;
            return -1;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    close(file);
    out[used] = '\0';
    return static_cast<long>(used);
}

// The order of the tests decides the kind. Wireless, FireWire and Bluetooth are checked before the
// "device" entry, so such an interface keeps its specific kind even without one.
uint32_t aud_sysfs_interface_kind(const char* folder, unsigned interface_flags) {
    if (interface_flags & IFF_LOOPBACK) return AUD_INTERFACE_KIND_LOOPBACK;
    if (entry_exists(folder, "wireless") || entry_exists(folder, "phy80211")) {
        return AUD_INTERFACE_KIND_WIRELESS;
    }
    char text[512];
    unsigned type = 0;
    if (read_entry(folder, "type", text, sizeof text)) {
        // If no number can be read, type stays 0 and the check below does not match.
        std::from_chars(text, text + std::strlen(text), type);
        if (type == kArphrdIeee1394) return AUD_INTERFACE_KIND_FIREWIRE;
    }
    char uevent[2048];
    char path[kPathSize];
    aud_format(path, sizeof path, "%s/uevent", folder);
    bool bluetooth = false;
    if (aud_read_text_file(path, uevent, sizeof uevent) >= 0) {
        for_each_line(uevent, [&](std::string_view line) {
            if (line == "DEVTYPE=bluetooth") bluetooth = true;
        });
    }
    if (bluetooth) return AUD_INTERFACE_KIND_BLUETOOTH;
    if (!entry_exists(folder, "device")) return AUD_INTERFACE_KIND_VIRTUAL;
    return AUD_INTERFACE_KIND_OTHER;
}

bool aud_sysfs_interface_up(const char* folder, unsigned interface_flags) {
    char state[64];
    // The result can be ignored because a failed read leaves state empty, which matches neither
    // "up" nor "unknown" and so counts as down.
    read_entry(folder, "operstate", state, sizeof state);
    if (std::strcmp(state, "up") == 0) return true;
    // "unknown" means that the driver does not report its state, as is usual for loopback; then
    // both interface flags must be set.
    return std::strcmp(state, "unknown") == 0 && (interface_flags & IFF_UP) &&
           (interface_flags & IFF_RUNNING);
}

aud_error aud_sysfs_interface_speed(const char* folder, uint32_t* mbits) {
    if (mbits == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *mbits = 0;
    char text[64];
    char path[kPathSize];
    aud_format(path, sizeof path, "%s/speed", folder);
    if (aud_read_text_file(path, text, sizeof text) < 0) return aud_error_from_system_call(errno);
    // Starting at -1 makes text without a number end in NODATA, just like a negative speed in the
    // file. For "1000\n" parsing stops at the newline and gives 1000.
    long long value = -1;
    // std::from_chars does not skip leading white space itself.
    const char* start = aud_str_skip_blanks(text);
    std::from_chars(start, start + std::strlen(start), value);
    if (value < 0) return AUD_ERR_NODATA;
    *mbits = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
    return AUD_SUCCESS;
}

// Without a readable alias out becomes an empty text, which the caller can test for.
void aud_sysfs_interface_alias(const char* folder, char* out, size_t size) {
    read_entry(folder, "ifalias", out, size);
}

void aud_resolver_parse(const char* text, uint32_t* server, char* suffix, size_t suffix_size) {
    if (server != nullptr) *server = 0;
    if (suffix != nullptr && suffix_size > 0) suffix[0] = '\0';
    // The first "domain" line wins over any "search" line, wherever it stands: "search a.example"
    // followed by "domain b.example" gives b.example. Among "search" lines the first one counts.
    bool have_domain = false;
    bool have_search = false;
    for_each_line(text, [&](std::string_view line) {
        std::string_view words[2];
        if (split_words(line, words, 2) < 2) return;
        // A server of 0 means that none has been accepted yet, so after an address that
        // aud_inet_addr rejects the next "nameserver" line is tried.
        if (words[0] == "nameserver" && server != nullptr && *server == 0) {
            char address[64];
            copy_word(words[1], address, sizeof address);
            uint32_t parsed = 0;
            if (aud_inet_addr(address, &parsed) == AUD_SUCCESS) *server = parsed;
        } else if (words[0] == "domain" && suffix != nullptr && !have_domain) {
            copy_word(words[1], suffix, suffix_size);
            have_domain = true;
        } else if (words[0] == "search" && suffix != nullptr && !have_domain && !have_search) {
            copy_word(words[1], suffix, suffix_size);
            have_search = true;
        }
    });
}

bool aud_route_default_gateway(const char* text, const char* interface_name, uint32_t* gateway) {
    if (interface_name == nullptr || gateway == nullptr) return false;
    bool found = false;
    for_each_line(text, [&](std::string_view line) {
        // for_each_line cannot be stopped early, so once a route is found the remaining lines are
        // skipped here and the first match stands.
        if (found) return;
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        std::string_view words[8];
        // The mask is the eighth column, so shorter lines are useless. The title line drops out
        // because its first word is not the interface name.
        if (split_words(line, words, 8) < 8 || words[0] != interface_name) return;
        uint32_t destination = 0;
        uint32_t via = 0;
        uint32_t flags = 0;
        uint32_t mask = 0;
        if (!parse_hex32(words[1], &destination) || !parse_hex32(words[2], &via) ||
            !parse_hex32(words[3], &flags) || !parse_hex32(words[7], &mask)) {
            return;
        }
        if (destination == 0 && mask == 0 && (flags & kRouteFlagGateway) && via != 0) {
            *gateway = via;
            found = true;
        }
    });
    return found;
}
