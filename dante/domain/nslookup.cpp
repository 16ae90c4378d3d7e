/*
 * Keeps DNS questions in slots and pairs replies with them by message id. nslookup_set_server must
 * come first, as it opens the socket; nslookup_add_query then sends, and one shared timer repeats
 * what still waits. Incoming datagrams pass handle_readable and nslookup_handle_reply, where
 * find_slot checks them and deliver hands their records to callbacks. While those callbacks run,
 * in_reply is set, so queries they add are sent only after the whole reply has been handed out.
 */
#include "dante/domain/nslookup.h"

#include <cstring>
#include <new>
#include <string>

#include "dante/runtime/aud_event_loop.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/aud_timer.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"

namespace {

// nslookup_add_query takes a slot from FREE to WAITING, a matching reply to FAILED or ANSWERED. A
// finished slot stays taken until nslookup_remove_query and can still receive records from later
// replies.
enum SlotState : uint8_t {
    SLOT_FREE = 0,
    SLOT_FAILED = 1,
    SLOT_WAITING = 2,
    SLOT_ANSWERED = 3,
};

// The id of slot i starts at 128 + i and grows by 256 at each use: its low 7 bits name the
// slot.
constexpr uint16_t SLOT_ID_BASE = 128;
// Slot 2 starts at 130 and goes out first as 386, then as 642; 386 & 0x7F is 2 again. The 16-bit
// wrap leaves the low bits alone, as 65536 is a multiple of 256.
constexpr uint16_t SLOT_ID_STEP = 256;
constexpr uint16_t SLOT_ID_MASK = 0x7F;
constexpr uint16_t FLAG_RECURSION_DESIRED = 0x0100;

struct Slot {
    SlotState state = SLOT_FREE;
    uint16_t id = 0;
    bool send_later = false;  // added while a reply was being read
    std::string wire;         // the question's name
    uint16_t type = 0;
    nslookup_callback callback = nullptr;
    void* context = nullptr;
};

struct TypeName {
    uint16_t type;
    const char* name;
};

constexpr TypeName TYPE_NAMES[] = {
    {0, "INVALID"}, {1, "A"},     {2, "NS"},    {5, "CNAME"}, {6, "SOA"},
    {10, "NULL"},   {12, "PTR"},  {16, "TXT"},  {28, "AAAA"}, {33, "SRV"},
    {41, "OPT"},    {47, "NSEC"}, {255, "ANY"},
};

}  // namespace

struct nslookup {
    aud_env* env = nullptr;
    aud_timer* resend = nullptr;
    uint32_t resend_ms = NSLOOKUP_DEFAULT_RESEND_MS;
    nslookup_clock_fn clock = nullptr;
    aud_socket socket = AUD_SOCKET_INVALID;
    aud_sockaddr server{};
    bool in_reply = false;
    Slot slots[NSLOOKUP_SLOTS];
    nslookup_callback unmatched = nullptr;
    void* unmatched_context = nullptr;
    bool report_end = false;
};

namespace {

// One timer serves all slots, so a query just sent also puts off the next repeat of the others.
void start_resend(nslookup* lookup) {
    const aud_timeval delay = aud_timeval_from_ms(lookup->resend_ms);
    if (lookup->clock == nullptr) {
        aud_timer_start(lookup->resend, nullptr, &delay);
        return;
    }
    const aud_timeval now = lookup->clock();
    aud_timer_start(lookup->resend, &now, &delay);
}

aud_error send_slot(nslookup* lookup, const Slot& slot) {
    DnsMessageWriter writer(NSLOOKUP_MESSAGE_SIZE, slot.id, FLAG_RECURSION_DESIRED);
    if (!writer.addQuestion(slot.wire, slot.type, kDnsClassIn)) return AUD_ERR_INVALIDPARAMETER;
    size_t length = writer.bytes().size();
    const aud_error result =
        aud_socket_sendto(lookup->socket, writer.bytes().data(), &length, &lookup->server);
    if (result == AUD_SUCCESS) start_resend(lookup);
    return result;
}

// Both the timer and a changed server lead here. Once no slot waits, nothing is sent and the timer
// is not started again.
void resend_waiting(nslookup* lookup) {
    for (const Slot& slot : lookup->slots) {
        if (slot.state == SLOT_WAITING) send_slot(lookup, slot);
    }
}

void handle_resend(int, aud_timer* timer) {
    resend_waiting(static_cast<nslookup*>(aud_timer_get_context(timer)));
}

void handle_readable(int cause, aud_socket socket, unsigned, void* context) {
    if (cause != AUD_CAUSE_FIRED) return;
    auto* lookup = static_cast<nslookup*>(context);
    uint8_t buffer[NSLOOKUP_MESSAGE_SIZE];
    size_t size = sizeof buffer;
    aud_sockaddr source{};
    // The socket is non-blocking, so a wake-up without a datagram ends here instead of holding up
    // the loop.
    if (aud_socket_recvfrom(socket, buffer, &size, &source) != AUD_SUCCESS) return;
    nslookup_handle_reply(lookup, buffer, size, &source);
}

std::string text_of(const std::string& wire) {
    return dnsNameToText(wire);
}

// Reads a name inside record data (already decompressed by the message reader).
bool rdata_name(const std::string& rdata, size_t offset, std::string* text) {
    std::string wire;
    size_t at = offset;
    if (!readDnsName(reinterpret_cast<const uint8_t*>(rdata.data()), rdata.size(), &at, &wire)) {
        return false;
    }
    *text = text_of(wire);
    return true;
}

// Hands one record to the query that asked for it, else to the unmatched-record callback.
void deliver(nslookup* lookup, const DnsRecord& record) {
    nslookup_record out{};
    const std::string name = text_of(record.name);
    std::string target;
    out.name = name.c_str();
    out.type = record.type;
    out.data = reinterpret_cast<const uint8_t*>(record.rdata.data());
    out.length = static_cast<uint16_t>(record.rdata.size());
    switch (record.type) {
        case kDnsTypeA:
            if (record.rdata.size() != 4) return;
            std::memcpy(&out.address, record.rdata.data(), 4);
            break;
        case kDnsTypeSrv:
            // SRV data is priority, weight and port, two bytes each, then the target at offset 6;
            // 7 bytes is the least, as even the root name takes one.
            if (record.rdata.size() < 7 || !rdata_name(record.rdata, 6, &target)) return;
            // The casts matter because char may be signed: 0x11 and 0x51 give 0x1151, port 4433,
            // but a byte from 0x80 up could turn negative.
            out.port = static_cast<uint16_t>(static_cast<uint8_t>(record.rdata[4]) << 8 |
                                             static_cast<uint8_t>(record.rdata[5]));
            out.target = target.c_str();
            break;
        case kDnsTypeNs:
        case kDnsTypeCname:
        case kDnsTypePtr:
            if (!rdata_name(record.rdata, 0, &target)) return;
            out.target = target.c_str();
            break;
        default:
            break;
    }
    // The first matching slot takes the record and ends the search. Waiting slots count too, so a
    // query added by a callback of this same reply can receive records further on in it.
    for (const Slot& slot : lookup->slots) {
        if (slot.state == SLOT_FREE || slot.callback == nullptr) continue;
        if (!dnsNameEqual(slot.wire, record.name)) continue;
        // A CNAME record met while an A query is open fails this test and, with no other taker,
        // goes to the unmatched callback.
        if (slot.type != record.type && slot.type != NSLOOKUP_TYPE_ANY) continue;
        slot.callback(slot.context, 0, &out);
        return;
    }
    if (lookup->unmatched != nullptr) lookup->unmatched(lookup->unmatched_context, 0, &out);
}

// The slot the message answers, checked against what was asked.
aud_error find_slot(nslookup* lookup, const DnsMessage& message, Slot** found) {
    const int index = message.id & SLOT_ID_MASK;
    // The low 7 bits reach 127, but only 0 to 3 name a slot.
    if (index >= NSLOOKUP_SLOTS) return AUD_ERR_RANGE;
    Slot& slot = lookup->slots[index];
    // Refuses a second copy of a reply, as the first moved the slot out of WAITING, and a late
    // answer to an earlier use of the slot, whose id differs.
    if (slot.state != SLOT_WAITING || slot.id != message.id) return AUD_ERR_NOTFOUND;
    if ((message.flags & kDnsFlagResponse) == 0 || message.questions.size() != 1) {
        return AUD_ERR_INVALIDDATA;
    }
    const DnsQuestion& question = message.questions[0];
    if (question.type != slot.type || question.klass != kDnsClassIn ||
        !dnsNameEqual(question.name, slot.wire)) {
        return AUD_ERR_INVALIDDATA;
    }
    *found = &slot;
    return AUD_SUCCESS;
}

}  // namespace

const char* nslookup_type_name(uint16_t type) {
    for (const TypeName& entry : TYPE_NAMES) {
        if (entry.type == type) return entry.name;
    }
    return "???";
}

aud_error nslookup_new(aud_env* env, nslookup** lookup) {
    if (env == nullptr || lookup == nullptr) return AUD_ERR_INVALIDPARAMETER;
    *lookup = nullptr;
    auto* made = new (std::nothrow) nslookup;
    if (made == nullptr) return AUD_ERR_NOMEMORY;
    made->env = env;
    const aud_error result =
        aud_timer_new(aud_env_get_event_loop(env), handle_resend, made, &made->resend);
    if (result != AUD_SUCCESS) {
        delete made;
        return result;
    }
    // The step is added before each use, so slot 0 first sends id 384, not 128.
    for (int i = 0; i < NSLOOKUP_SLOTS; ++i) {
        made->slots[i].id = static_cast<uint16_t>(SLOT_ID_BASE + i);
    }
    *lookup = made;
    return AUD_SUCCESS;
}

void nslookup_delete(nslookup* lookup) {
    if (lookup == nullptr) return;
    if (lookup->socket != AUD_SOCKET_INVALID) {
        // The loop and the timer both hold lookup as their context, so both must let go of it
        // before the memory is freed.
        aud_event_loop_set_socket_callback(aud_env_get_event_loop(lookup->env), lookup->socket,
                                           AUD_SOCKET_SET_READ, nullptr, nullptr,
                                           AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
        aud_socket_close(&lookup->socket);
    }
    aud_timer_delete(lookup->resend);
    delete lookup;
}

bool nslookup_has_socket(const nslookup* lookup) {
    return lookup != nullptr && lookup->socket != AUD_SOCKET_INVALID;
}

aud_error nslookup_set_server(nslookup* lookup, const aud_sockaddr* server) {
    if (lookup == nullptr || server == nullptr || server->len == 0) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    // On first use no query can be waiting, since nslookup_add_query refuses to work without a
    // socket, so nothing is sent here.
    if (lookup->socket == AUD_SOCKET_INVALID) {
        aud_error result = aud_socket_open_udp(&lookup->socket, AUD_AF_INET);
        if (result == AUD_SUCCESS) result = aud_socket_set_blocking(lookup->socket, 0);
        if (result == AUD_SUCCESS) {
            result = aud_event_loop_set_socket_callback(
                aud_env_get_event_loop(lookup->env), lookup->socket, AUD_SOCKET_SET_READ,
                handle_readable, lookup, AUD_SOCKET_CALLBACK_ADD);
        }
        if (result != AUD_SUCCESS) {
            aud_socket_close(&lookup->socket);
            return result;
        }
        lookup->server = *server;
        return AUD_SUCCESS;
    }
    // Compared before the old address is overwritten. From then on, replies from the former server
    // no longer pass nslookup_handle_reply.
    const bool changed = !aud_sockaddr_equal(&lookup->server, server);
    lookup->server = *server;
    if (changed) resend_waiting(lookup);
    return AUD_SUCCESS;
}

void nslookup_set_resend_ms(nslookup* lookup, uint32_t milliseconds) {
    // 0 keeps the old value. A timer already running keeps its delay; the new one applies from the
    // next send.
    if (lookup != nullptr && milliseconds > 0) lookup->resend_ms = milliseconds;
}

void nslookup_set_clock(nslookup* lookup, nslookup_clock_fn clock) {
    if (lookup != nullptr) lookup->clock = clock;
}

void nslookup_set_unmatched_callback(nslookup* lookup, nslookup_callback callback, void* context,
                                     bool report_end) {
    if (lookup == nullptr) return;
    lookup->unmatched = callback;
    lookup->unmatched_context = context;
    lookup->report_end = report_end;
}

aud_error nslookup_add_query(nslookup* lookup, const char* name, uint16_t type,
                             nslookup_callback callback, void* context, int* slot) {
    if (lookup == nullptr || name == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (lookup->socket == AUD_SOCKET_INVALID) return AUD_ERR_NOTCONN;
    std::string wire;
    if (!dnsNameFromText(name, wire)) return AUD_ERR_INVALIDPARAMETER;
    int index = 0;
    // Failed and answered slots are not reused, so callers must remove finished queries or the
    // slots run out.
    while (index < NSLOOKUP_SLOTS && lookup->slots[index].state != SLOT_FREE)
        ++index;
    if (index == NSLOOKUP_SLOTS) return AUD_ERR_NOMEMORY;
    Slot& chosen = lookup->slots[index];
    chosen.id = static_cast<uint16_t>(chosen.id + SLOT_ID_STEP);
    chosen.state = SLOT_WAITING;
    chosen.wire = wire;
    chosen.type = type;
    chosen.callback = callback;
    chosen.context = context;
    chosen.send_later = lookup->in_reply;
    if (slot != nullptr) *slot = index;
    if (lookup->in_reply) return AUD_SUCCESS;
    const aud_error result = send_slot(lookup, chosen);
    if (result != AUD_SUCCESS) {
        chosen.state = SLOT_FREE;
        return result;
    }
    return AUD_SUCCESS;
}

void nslookup_remove_query(nslookup* lookup, int slot) {
    if (lookup == nullptr || slot < 0 || slot >= NSLOOKUP_SLOTS) return;
    Slot& entry = lookup->slots[slot];
    entry.state = SLOT_FREE;
    entry.send_later = false;
    entry.callback = nullptr;
    // The timer is shared, so it is cancelled only when no other query still needs repeating.
    bool waiting = false;
    for (const Slot& other : lookup->slots)
        waiting = waiting || other.state == SLOT_WAITING;
    if (!waiting) aud_timer_cancel(lookup->resend);
}

aud_error nslookup_handle_reply(nslookup* lookup, const uint8_t* data, size_t size,
                                const aud_sockaddr* source) {
    if (lookup == nullptr || data == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (source == nullptr || lookup->server.len == 0 ||
        !aud_sockaddr_equal(source, &lookup->server)) {
        return AUD_ERR_NOTFOUND;
    }
    DnsMessage message;
    if (size < kDnsHeaderSize) return AUD_ERR_INVALIDDATA;
    // Taken from the raw header because readDnsMessage may fail on a message cut short, and the
    // caller still learns that it was truncated.
    const bool truncated = (data[2] << 8 | data[3]) & kDnsFlagTruncated;
    if (!readDnsMessage(data, size, &message))
        return truncated ? AUD_ERR_TRUNCATED : AUD_ERR_INVALIDDATA;
    Slot* slot = nullptr;
    const aud_error found = find_slot(lookup, message, &slot);
    if (found != AUD_SUCCESS) return found;
    // A truncated answer may lack the record asked for; the query keeps waiting (there is
    // no TCP fallback) and the search moves on when its time is up.
    if (truncated) return AUD_ERR_TRUNCATED;

    // Callbacks run from here on. They may add or remove queries but must not delete the lookup,
    // which is used again after they return.
    lookup->in_reply = true;
    const int rcode = message.flags & kDnsRcodeMask;
    // A reply with rcode 3 (no such name) ends the query as FAILED, and its callback gets 3 and no
    // record.
    if (rcode != 0) {
        slot->state = SLOT_FAILED;
        if (slot->callback != nullptr) slot->callback(slot->context, rcode, nullptr);
    } else {
        // Set before the callbacks run: one that removes its query frees the slot, and setting the
        // state afterwards would take it again.
        slot->state = SLOT_ANSWERED;
        // Answers go first, so an SRV callback can add the A query for its target and have it
        // served from the additional records of the same reply.
        for (const auto* section : {&message.answers, &message.authorities, &message.additionals}) {
            for (const DnsRecord& record : *section)
                deliver(lookup, record);
        }
        if (lookup->report_end && lookup->unmatched != nullptr) {
            lookup->unmatched(lookup->unmatched_context, 0, nullptr);
        }
    }
    lookup->in_reply = false;
    // A query removed again by a callback is FREE and skipped; one still waiting goes out now,
    // even if this reply already held its records.
    for (Slot& other : lookup->slots) {
        if (other.state == SLOT_WAITING && other.send_later) {
            other.send_later = false;
            send_slot(lookup, other);
        }
    }
    return AUD_SUCCESS;
}
