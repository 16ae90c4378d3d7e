// The session description parser: lines are cut, then walked along the order RFC 4566 gives
// them; each understood line fills the session or its current media section.

#include "dante/browse/sdp.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

using std::string_view;

// Marks of a row: it may not be passed over, may take several lines, opens a group that can start
// again, or belongs to the group opened above it.
enum : uint8_t { REQUIRED = 1, REPEATS = 2, GROUP_START = 4, GROUP_MEMBER = 8 };

enum Handler : uint8_t {
    IGNORED,
    VERSION,
    ORIGIN,
    CONNECTION,
    SESSION_NAME,
    SESSION_INFO,
    TIMING,
    ATTRIBUTE,
    MEDIA,
    MEDIA_TITLE,
};

// One step of the expected order. A letter such as c or a stands in several rows, and the position
// of the walk decides which of them takes the line.
struct Row {
    const char* letters;
    uint8_t marks;
    Handler handler;
};

// The order of the lines of a description; rows of one letter set may hold another handler
// (the i= of a session is its information, of a media section its title).
constexpr Row kRows[] = {
    {"v", REQUIRED, VERSION},
    {"o", REQUIRED, ORIGIN},
    {"c", 0, CONNECTION},
    {"s", REQUIRED, SESSION_NAME},
    {"i", 0, SESSION_INFO},
    {"uep", 0, IGNORED},
    {"c", REPEATS, CONNECTION},
    {"b", REPEATS, IGNORED},
    {"t", REQUIRED | REPEATS | GROUP_START, TIMING},
    {"r", REPEATS | GROUP_MEMBER, IGNORED},
    {"zk", 0, IGNORED},
    {"a", REPEATS, ATTRIBUTE},
    {"m", REPEATS | GROUP_START, MEDIA},
    {"i", GROUP_MEMBER, MEDIA_TITLE},
    {"cb", REPEATS | GROUP_MEMBER, CONNECTION},
    {"k", GROUP_MEMBER, IGNORED},
    {"a", REPEATS | GROUP_MEMBER, ATTRIBUTE},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// Cuts the next word off the front of text. Leading separators are dropped but the one behind the
// word stays, so a caller can see a trailing one: "5004/" gives "5004", then fails with "/" left
// over. On failure neither text nor word is changed, which callers rely on.
bool takeWord(string_view& text, string_view* word, char separator = ' ') {
    const size_t start = text.find_first_not_of(separator);
    if (start == string_view::npos) return false;
    text.remove_prefix(start);
    const size_t end = std::min(text.find(separator), text.size());
    *word = text.substr(0, end);
    text.remove_prefix(end);
    return true;
}

// Whole-field decimal number no greater than max.
bool readNumber(string_view text, unsigned long max, unsigned long* out) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > max) return false;
    *out = value;
    return true;
}

// Whole-field decimal 64-bit number; an overflow gives the largest value.
bool readU64(string_view text, uint64_t* out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        // The test comes before the multiplication, so nothing wraps. Once at the largest value it
        // stays there, as that is above the bound for every further digit.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    *out = value;
    return true;
}

// Copies the view because inet_pton needs a terminated string. The longest dotted address has 15
// characters, one below INET_ADDRSTRLEN.
bool readIPv4(string_view text, uint32_t* out) {
    if (text.size() >= INET_ADDRSTRLEN) return false;
    const std::string copy(text);
    in_addr address{};
    if (inet_pton(AF_INET, copy.c_str(), &address) != 1) return false;
    *out = address.s_addr;
    return true;
}

// Copies a non-empty value; TRUNCATED when it does not fit.
aud_error copyText(string_view value, char* out, size_t size) {
    // An empty value ends the whole parse, while one that is too long only loses its line and
    // leaves out unchanged: a 64-byte name holds at most 63 characters.
    if (value.empty()) return AUD_ERR_INVALIDDATA;
    if (value.size() >= size) return AUD_ERR_TRUNCATED;
    std::memcpy(out, value.data(), value.size());
    out[value.size()] = '\0';
    return AUD_SUCCESS;
}

bool startsWith(string_view text, string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Fills one session from the values parse hands over. INVALIDDATA ends the parse; NOTSUPPORTED,
// TRUNCATED, ALREADY and NOMEMORY drop just the line, so a method must return these before its
// first write to the session.
struct Parser {
    sdp_session* session;

    bool atMedia() const { return session->media_count > 0; }
    // Before the first m= line this is slot 0, where session-level values gather. That slot then
    // becomes the first section and so inherits them.
    sdp_media& media() { return session->media[atMedia() ? session->media_count - 1 : 0]; }

    aud_error origin(string_view value) {
        string_view fields[10];
        size_t count = 0;
        string_view word;
        while (takeWord(value, &word)) {
            if (count == 10) return AUD_ERR_TRUNCATED;
            fields[count++] = word;
        }
        if (count != 6) return AUD_ERR_INVALIDDATA;
        // Tested before anything is stored: an IP6 origin is skipped with its fields left zero and
        // its flag clear.
        if (fields[3] != "IN" || fields[4] != "IP4") return AUD_ERR_NOTSUPPORTED;
        sdp_origin& o = session->origin;
        if (!readU64(fields[1], &o.session_id) || !readU64(fields[2], &o.session_version) ||
            !readIPv4(fields[5], &o.unicast_address))
            return AUD_ERR_INVALIDDATA;
        // A user name over 15 characters is cut, unlike a session name, which is dropped when too
        // long.
        const size_t userLength = std::min(fields[0].size(), sizeof o.user - 1);
        std::memcpy(o.user, fields[0].data(), userLength);
        o.user[userLength] = '\0';
        o.address_type = SDP_ADDRTYPE_IP4;
        session->flags |= SDP_SESSION_ORIGIN;
        return AUD_SUCCESS;
    }

    aud_error connection(string_view value) {
        string_view net, type, address;
        // The fourth takeWord looks for a word too many. Finding none, it leaves net as it was, so
        // the test below still sees the first word.
        if (!takeWord(value, &net) || !takeWord(value, &type) || !takeWord(value, &address) ||
            takeWord(value, &net))
            return AUD_ERR_INVALIDDATA;
        if (net != "IN" || type != "IP4") return AUD_ERR_NOTSUPPORTED;
        string_view host;
        takeWord(address, &host, '/');
        unsigned long ttl = 0, count = 1;
        string_view part;
        if (takeWord(address, &part, '/') && !readNumber(part, 255, &ttl))
            return AUD_ERR_INVALIDDATA;
        if (takeWord(address, &part, '/') && !readNumber(part, 255, &count))
            return AUD_ERR_INVALIDDATA;
        uint32_t ip = 0;
        if (!address.empty() || !readIPv4(host, &ip)) return AUD_ERR_INVALIDDATA;
        sdp_media& m = media();
        m.connection_address = ip;
        m.ttl = static_cast<uint8_t>(ttl);
        m.address_count = static_cast<uint8_t>(count);
        m.flags |= SDP_MEDIA_CONNECTION;
        // The slot's own flag is set in either case; this one records that the session level gave
        // a connection.
        if (!atMedia()) session->flags |= SDP_SESSION_CONNECTION;
        return AUD_SUCCESS;
    }

    // The times must be numbers but are not kept; only the flag records them. Later t= lines are
    // skipped unread.
    aud_error timing(string_view value) {
        if (session->flags & SDP_SESSION_TIMING) return AUD_ERR_ALREADY;
        string_view start, stop;
        uint64_t ignored = 0;
        if (!takeWord(value, &start) || !takeWord(value, &stop) || takeWord(value, &start) ||
            !readU64(start, &ignored) || !readU64(stop, &ignored))
            return AUD_ERR_INVALIDDATA;
        session->flags |= SDP_SESSION_TIMING;
        return AUD_SUCCESS;
    }

    // Reads the first format only and passes over further ones. A port of "5004/2" gives port 5004
    // and count 2; a bare port counts as one.
    aud_error mediaLine(string_view value) {
        string_view type, port, protocol, format;
        if (!takeWord(value, &type) || !takeWord(value, &port) || !takeWord(value, &protocol) ||
            !takeWord(value, &format))
            return AUD_ERR_INVALIDDATA;
        if (type != "audio" || protocol != "RTP/AVP") return AUD_ERR_NOTSUPPORTED;
        string_view number;
        unsigned long portNumber = 0, portCount = 1, payload = 0;
        takeWord(port, &number, '/');
        if (!readNumber(number, 65535, &portNumber)) return AUD_ERR_INVALIDDATA;
        if (takeWord(port, &number, '/') && !readNumber(number, 65535, &portCount))
            return AUD_ERR_INVALIDDATA;
        if (!port.empty() || !readNumber(format, 255, &payload)) return AUD_ERR_INVALIDDATA;
        // One section is permitted unless a DUP group raised the number. A section beyond it is
        // skipped together with its lines.
        if (session->media_count >= session->media_permitted) return AUD_ERR_NOMEMORY;
        // Session-level values are the defaults of every section: carry them to the next one.
        if (session->media_count + 1 < session->media_permitted)
            session->media[session->media_count + 1] = session->media[session->media_count];
        // The next slot is filled before this section's own values are stored, so a second section
        // starts from the session level and not from the first one's port or format.
        sdp_media& m = session->media[session->media_count++];
        m.port = static_cast<uint16_t>(portNumber);
        m.port_count = static_cast<uint16_t>(portCount);
        m.payload_type = static_cast<uint8_t>(payload);
        session->flags |= SDP_SESSION_MEDIA;
        return AUD_SUCCESS;
    }

    // "97 L24/48000/8" gives 24 bits, a rate of 48000 and 8 channels, provided the m= line named
    // payload 97. An encoding that does not begin with L, or has no channel count, is passed over
    // with success. The first accepted map stays; a later one for the same payload gets ALREADY.
    aud_error rtpmap(string_view value) {
        if (!atMedia()) return AUD_ERR_NOTSUPPORTED;
        sdp_media& m = media();
        // "<payload> L<bits>/<rate>/<channels>"; without all four numbers the line is ignored.
        string_view payloadText, encoding, part;
        unsigned long payload = 0, numbers[3] = {};
        if (!takeWord(value, &payloadText) || !readNumber(payloadText, UINT32_MAX, &payload) ||
            !takeWord(value, &encoding) || encoding.substr(0, 1) != "L")
            return AUD_SUCCESS;
        encoding.remove_prefix(1);
        for (unsigned long& number : numbers) {
            if (!takeWord(encoding, &part, '/') || !readNumber(part, UINT32_MAX, &number))
                return AUD_SUCCESS;
        }
        const unsigned long bits = numbers[0], rate = numbers[1], channels = numbers[2];
        if (payload != m.payload_type || (bits != 16 && bits != 24 && bits != 32))
            return AUD_ERR_NOTSUPPORTED;
        if (m.flags & SDP_MEDIA_RTPMAP) return AUD_ERR_ALREADY;
        m.bits_per_sample = static_cast<uint8_t>(bits);
        m.sample_rate = static_cast<uint32_t>(rate);
        m.channels = static_cast<uint32_t>(channels);
        m.flags |= SDP_MEDIA_RTPMAP;
        return AUD_SUCCESS;
    }

    // Milliseconds with an optional decimal fraction, kept in microseconds.
    aud_error ptime(string_view value) {
        if (!atMedia()) return AUD_ERR_NOTSUPPORTED;
        sdp_media& m = media();
        if (m.flags & SDP_MEDIA_PTIME) return AUD_ERR_ALREADY;
        string_view whole = value.substr(0, value.find('.'));
        string_view fraction =
            whole.size() < value.size() ? value.substr(whole.size() + 1) : string_view();
        unsigned long ms = 0, part = 0;
        if (!readNumber(whole, 4000000, &ms)) return AUD_ERR_INVALIDDATA;
        if (!fraction.empty()) {
            if (fraction.size() > 3 || !readNumber(fraction, 999, &part))
                return AUD_ERR_INVALIDDATA;
            // Scales the fraction to thousandths: the 5 of "0.5" becomes 500, while "0.125" stays
            // at 125.
            for (size_t digits = fraction.size(); digits < 3; ++digits)
                part *= 10;
        }
        // The limit of 4000000 ms keeps the sum, at most 4000000999, within 32 bits.
        m.packet_time_us = static_cast<uint32_t>(ms * 1000 + part);
        m.flags |= SDP_MEDIA_PTIME;
        return AUD_SUCCESS;
    }

    // Reads a clock identity of eight hex pairs joined by dashes, 23 characters, and an optional
    // domain after a colon. All checks come before the first write, since each refusal here skips
    // only the line and must leave an inherited clock whole.
    aud_error refclk(string_view value) {
        if (!startsWith(value, "ptp=IEEE1588-2008:")) return AUD_ERR_NOTSUPPORTED;
        value.remove_prefix(18);
        const string_view eui = value.substr(0, value.find(':'));
        uint8_t bytes[8] = {};
        if (eui.size() != 23) return AUD_ERR_NOTSUPPORTED;
        for (size_t i = 0; i < 8; ++i) {
            if (i > 0 && eui[i * 3 - 1] != '-') return AUD_ERR_NOTSUPPORTED;
            const std::string pair(eui.substr(i * 3, 2));
            char* end = nullptr;
            const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
            // strtoul also takes a leading space or sign, so "+5" would pass the end test; the
            // test of the first character stops it.
            if (end != pair.c_str() + 2 || !std::isxdigit(static_cast<unsigned char>(pair[0])))
                return AUD_ERR_NOTSUPPORTED;
            bytes[i] = static_cast<uint8_t>(byte);
        }
        // FF-FE in the middle marks an identity built from a 48-bit MAC address. The two bytes are
        // dropped below: 02-00-5E-FF-FE-10-20-30 is kept as 02 00 5E 10 20 30.
        if (bytes[3] != 0xFF || bytes[4] != 0xFE) return AUD_ERR_NOTSUPPORTED;
        sdp_media& m = media();
        string_view domain;
        if (eui.size() < value.size()) {
            domain = value.substr(eui.size() + 1);
            // Both prefixes have 12 characters. "domain-nmbr=0" and a plain "0" are stored alike.
            if (startsWith(domain, "domain-nmbr=") || startsWith(domain, "domain-name="))
                domain.remove_prefix(12);
            if (domain.size() >= sizeof m.ptp_domain) return AUD_ERR_TRUNCATED;
        }
        std::memcpy(m.ptp_grandmaster, bytes, 3);
        std::memcpy(m.ptp_grandmaster + 3, bytes + 5, 3);
        domain.copy(m.ptp_domain, domain.size());
        m.ptp_domain[domain.size()] = '\0';
        m.flags |= SDP_MEDIA_PTP_REFCLK;
        if (!atMedia()) session->flags |= SDP_SESSION_PTP_REFCLK;
        return AUD_SUCCESS;
    }

    // Only a bare number may follow "direct="; a value with further parameters is skipped.
    aud_error mediaclk(string_view value) {
        unsigned long offset = 0;
        if (!startsWith(value, "direct=") || !readNumber(value.substr(7), UINT32_MAX, &offset))
            return AUD_ERR_NOTSUPPORTED;
        sdp_media& m = media();
        m.media_clock_offset = static_cast<uint32_t>(offset);
        m.flags |= SDP_MEDIA_MEDIACLK;
        if (!atMedia()) session->flags |= SDP_SESSION_MEDIACLK;
        return AUD_SUCCESS;
    }

    // Must come before the first m= line, as it sets how many sections mediaLine accepts: "DUP
    // primary secondary" permits two. The identifiers are gathered first and copied once the whole
    // line is good, so a third one skips the line and leaves the limit as it was.
    aud_error group(string_view value) {
        if (atMedia() || !startsWith(value, "DUP ")) return AUD_ERR_NOTSUPPORTED;
        value.remove_prefix(4);
        string_view ids[SDP_MAX_MEDIA];
        unsigned count = 0;
        string_view word;
        while (takeWord(value, &word)) {
            if (count == SDP_MAX_MEDIA) return AUD_ERR_NOTSUPPORTED;
            if (word.size() >= sizeof session->dup_ids[0]) return AUD_ERR_TRUNCATED;
            ids[count++] = word;
        }
        if (count == 0) return AUD_ERR_INVALIDDATA;
        for (unsigned i = 0; i < count; ++i) {
            std::memcpy(session->dup_ids[i], ids[i].data(), ids[i].size());
            session->dup_ids[i][ids[i].size()] = '\0';
        }
        session->media_permitted = count;
        session->flags |= SDP_SESSION_DUP_GROUP;
        return AUD_SUCCESS;
    }

    aud_error mid(string_view value) {
        if (!atMedia() || !(session->flags & SDP_SESSION_DUP_GROUP)) return AUD_ERR_NOTSUPPORTED;
        // Sections must follow the order of the identifiers, the second section naming the second
        // one; a mismatch ends the parse. The index stays in range because media_count never
        // exceeds media_permitted, which group set to the number of identifiers.
        if (value != session->dup_ids[session->media_count - 1]) return AUD_ERR_INVALIDDATA;
        media().flags |= SDP_MEDIA_MID;
        return AUD_SUCCESS;
    }

    aud_error attribute(string_view value) {
        const size_t colon = value.find(':');
        const string_view name = value.substr(0, colon);
        const string_view rest =
            colon == string_view::npos ? string_view() : value.substr(colon + 1);
        if (name == "keywds") {
            string_view words = rest;
            while (!words.empty()) {
                const size_t end = std::min(words.find_first_of(" ,"), words.size());
                if (words.substr(0, end) == "Dante") session->dante_keyword = true;
                // Drops the word with its separator. The last word has none behind it, hence the
                // limit.
                words.remove_prefix(std::min(end + 1, words.size()));
            }
            return AUD_SUCCESS;
        }
        // Given before the first m= line, the direction lands in slot 0 and becomes the default of
        // the sections.
        if (value == "sendonly" || value == "recvonly" || value == "sendrecv") {
            media().direction = value == "recvonly"   ? SDP_DIRECTION_RECVONLY
                                : value == "sendrecv" ? SDP_DIRECTION_SENDRECV
                                                      : SDP_DIRECTION_SENDONLY;
            return AUD_SUCCESS;
        }
        if (name == "rtpmap") return rtpmap(rest);
        if (name == "ptime") return ptime(rest);
        if (name == "ts-refclk") return refclk(rest);
        if (name == "mediaclk") return mediaclk(rest);
        if (name == "group") return group(rest);
        if (name == "mid") return mid(rest);
        return AUD_ERR_NOTSUPPORTED;
    }

    aud_error handle(Handler handler, string_view value) {
        switch (handler) {
            case IGNORED:
                return AUD_SUCCESS;
            case VERSION:
                return value == "0" ? AUD_SUCCESS : AUD_ERR_NOTSUPPORTED;
            case ORIGIN:
                return origin(value);
            case CONNECTION:
                return connection(value);
            case SESSION_NAME:
                return copyText(value, session->name, sizeof session->name);
            case SESSION_INFO:
                return copyText(value, session->information, sizeof session->information);
            case TIMING:
                return timing(value);
            case ATTRIBUTE:
                return attribute(value);
            case MEDIA:
                return mediaLine(value);
            case MEDIA_TITLE:
                return copyText(value, media().title, sizeof media().title);
        }
        return AUD_SUCCESS;
    }
};

bool skippable(aud_error error) {
    return error == AUD_ERR_NOMEMORY || error == AUD_ERR_TRUNCATED ||
           error == AUD_ERR_NOTSUPPORTED || error == AUD_ERR_ALREADY;
}

bool rowHas(int row, char letter) {
    // strchr also finds the terminator of the set, so a NUL letter has to be ruled out first.
    return letter != '\0' && std::strchr(kRows[row].letters, letter) != nullptr;
}

// Walks the lines while row holds the place last used in kRows. A line moves the walk forward,
// stays on a repeating row or returns to the start of its group. A line that fits nowhere ends the
// walk with success and keeps what was read, so only the session flags tell which parts were
// filled.
aud_error parse(string_view text, sdp_session* session) {
    *session = {};
    session->media_permitted = 1;
    Parser parser{session};
    bool seen[kRowCount] = {};
    int row = 0;
    bool skippingGroup = false;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        // The order of the tests matters: text[1] is read only once end is known to be at least 2.
        // A text that begins with a line end is refused here too.
        if (end == string_view::npos || end < 2 || text[1] != '=' ||
            !std::isalpha(static_cast<unsigned char>(text[0])))
            return AUD_ERR_INVALIDDATA;
        const char letter = text[0];
        const string_view value = text.substr(2, end - 2);
        // Takes the whole run of line ends, so CRLF counts as one and blank lines between two
        // lines vanish.
        const size_t next = text.find_first_not_of("\r\n", end);
        text.remove_prefix(next == string_view::npos ? text.size() : next);

        // The first row at or after the current one that may take the letter.
        int match = -1;
        // Starting at the current row settles which handler a letter gets: an i= after m= reaches
        // the title row, as the session information row already lies behind.
        for (int r = row; r < kRowCount; ++r) {
            if (rowHas(r, letter) && (!seen[r] || (kRows[r].marks & REPEATS))) {
                match = r;
                break;
            }
        }
        if (match >= 0) {
            // A required row may not be jumped: m= straight after s= fails because t= has not been
            // seen. Optional rows may be left out.
            for (int r = row; r < match; ++r)
                if ((kRows[r].marks & REQUIRED) && !seen[r]) return AUD_ERR_INVALIDDATA;
        } else {
            // Another group: back to the first row of the group the walk is in.
            int start = row;
            // After an a= of a media section a new m= finds no row ahead. The walk then steps back
            // over the member rows to the m= row and starts there again.
            while (start > 0 && (kRows[start].marks & GROUP_MEMBER))
                --start;
            if (!(kRows[start].marks & GROUP_START) || !rowHas(start, letter)) break;
            match = start;
            // Members may occur afresh in the new group. Without this the i= row, which does not
            // repeat, would be used up by the first section, and a second title would end the
            // walk.
            for (int r = start + 1; r < kRowCount && (kRows[r].marks & GROUP_MEMBER); ++r)
                seen[r] = false;
        }
        row = match;
        seen[row] = true;
        if (kRows[row].marks & GROUP_START) skippingGroup = false;
        // Lines under a refused m= have no section of their own. If handled, they would write into
        // the section accepted before it, since media() still returns that one. They do take part
        // in the order check above.
        if (skippingGroup && (kRows[row].marks & GROUP_MEMBER)) continue;
        const aud_error error = parser.handle(kRows[row].handler, value);
        if (error == AUD_SUCCESS) continue;
        // Another version gives NOTSUPPORTED, which is skippable for other lines, but here it must
        // end the parse.
        if (!skippable(error) || kRows[row].handler == VERSION) return error;
        if (kRows[row].handler == MEDIA) skippingGroup = true;
    }
    return AUD_SUCCESS;
}

}  // namespace

// Parses its own copy of the text, so the description does not depend on the caller's buffer. On
// success the caller owns the result and frees it with sdp_delete; on failure the output is null.
aud_error sdp_from_text(const char* text, size_t length, sdp** out) {
    if (!out) return AUD_ERR_INVALIDPARAMETER;
    *out = nullptr;
    if (!text || length == 0) return AUD_ERR_INVALIDPARAMETER;
    auto* description = new (std::nothrow) sdp{};
    char* copy = new (std::nothrow) char[length + 1];
    // Either allocation may fail alone; deleting the null pointer of the other does nothing.
    if (!description || !copy) {
        delete description;
        delete[] copy;
        return AUD_ERR_NOMEMORY;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    description->text = copy;
    description->length = length;
    const aud_error error = parse(string_view(copy, length), &description->session);
    if (error != AUD_SUCCESS) {
        sdp_delete(description);
        return error;
    }
    *out = description;
    return AUD_SUCCESS;
}

// Frees the text along with the description. A pointer from sdp_get_session points inside it and
// ends with it.
void sdp_delete(sdp* description) {
    if (!description) return;
    delete[] description->text;
    delete description;
}

const sdp_session* sdp_get_session(const sdp* description) {
    return description ? &description->session : nullptr;
}

// Two nulls do not count as equal. Bytes are compared, not parsed values, so a change of line ends
// alone makes two descriptions differ.
bool sdp_compare_text(const sdp* a, const sdp* b) {
    return a && b && a->length == b->length && std::memcmp(a->text, b->text, a->length) == 0;
}
