/*
 * Answers a client's device and SDP lookup packets and builds the updates that follow when the
 * held devices or sessions change. receive() parses a packet, registers a lookup on a start
 * request and returns the response followed by updates for what is held; the setters change that
 * state and return an update for each lookup of the matching kind. message() builds each packet by
 * handing a record to a callback, while writeDevice() and writeService() fill the nested blocks.
 * Shared state is guarded by mutex_, which update() expects its caller to hold.
 */
#include "peers/ddm/ddm_lookups.h"

#include <cstring>

#include "dante/domain/db_domain_lookup_service.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_reader.h"

namespace {

// Both the allocation and the limit given to the builder, so the builder cannot be told of more
// room than there is.
constexpr uint16_t kBufferSize = 1424;
constexpr uint32_t kClientNode = 0x7F000001;

// Joins the strings in DNS TXT form, each behind its length in one byte: "a=1" becomes 3, 'a',
// '=', '1'. That byte limits a string to 255 bytes.
std::vector<uint8_t> txtRecord(const std::vector<std::string>& strings) {
    std::vector<uint8_t> bytes;
    for (const std::string& text : strings) {
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

// A message from the Domain Manager to the client with one record started by start().
template <typename Start>
std::vector<uint8_t> message(ddp_address client, Start start) {
    std::vector<uint8_t> buffer(kBufferSize);
    ddp_builder builder{};
    ddp_record_builder record{};
    // The addresses must be in place before start() adds its record. A failing step, or start()
    // returning false, yields an empty vector instead of a half-built packet.
    if (ddp_builder_init_with_options(&builder, buffer.data(), kBufferSize, 16) != AUD_SUCCESS ||
        ddp_message_add_addresses(&builder, client, DDP_DOMAIN_MANAGER_ADDRESS) != AUD_SUCCESS ||
        !start(builder, record)) {
        return {};
    }
    // Cuts the full-size buffer down to the bytes the builder used, so the vector's size is the
    // packet's length.
    buffer.resize(builder.used);
    return buffer;
}

// Fills slot index of the service table. Slots are two-byte offset fields behind the four-byte
// table head, so index 0 lies at 4 and index 1 at 6; the caller must have sized the table for
// them.
void writeService(ddp_record_builder& record, uint8_t* table, size_t index, const char* type,
                  const std::vector<uint8_t>& txt, uint16_t port) {
    uint8_t* service = ddp_record_alloc_block(&record, table + 4 + 2 * index, 12);
    ddp_put_u16(service, 0x7);
    ddp_record_add_string(&record, service + 2, type);
    if (!txt.empty()) ddp_record_add_block(&record, service + 4, txt.size(), txt.data());
    ddp_put_u16(service + 6, static_cast<uint16_t>(txt.size()));
    ddp_put_u16(service + 8, port);
}

// The device record of a result body (offset field at body + 22).
void writeDevice(ddp_record_builder& record, uint8_t* body, const DdmDevice* device,
                 const std::string* removed) {
    // The field at body + 22 is the one update() also uses for a session, so one update carries
    // either a device or a session. With device null, removed must be set, as its text becomes the
    // name.
    uint8_t* entry = ddp_record_alloc_block(&record, body + 22, 8);
    ddp_record_add_string(&record, entry,
                          device != nullptr ? device->name.c_str() : removed->c_str());
    // A removed device ends here with its name alone; the flags and the information and service
    // blocks are left out.
    if (device == nullptr) return;
    ddp_put_u16(entry + 2, DB_DOMAIN_DEVICE_HAS_INFO | DB_DOMAIN_DEVICE_HAS_SERVICES);
    uint8_t* info = ddp_record_alloc_block(&record, entry + 4, 16);
    ddp_put_u16(info,
                DB_DOMAIN_INFO_DEFAULT_NAME | DB_DOMAIN_INFO_ADDRESS | DB_DOMAIN_INFO_VALUE_12);
    ddp_put_u32(info + 12, device->node);
    ddp_record_add_string(&record, info + 2, device->defaultName.c_str());
    uint8_t address[6];
    ddp_put_u32(address, device->address);
    ddp_put_u16(address + 4, device->port);
    ddp_record_add_block(&record, info + 8, sizeof address, address);
    // The count must match the conditions below, since it sizes the table: two services give 4 + 2
    // * 2 = 8 bytes, no service gives just the 4-byte head.
    const size_t count = (device->mediaTxt.empty() ? 0 : 1) + (device->conmonTxt.empty() ? 0 : 1);
    uint8_t* table = ddp_record_alloc_block(&record, entry + 6, 4 + 2 * count);
    ddp_put_u16(table, static_cast<uint16_t>(count));
    size_t index = 0;
    // index advances only for a service that is written, so a device with ConMon alone gets it in
    // slot 0 and the table has no gap.
    if (!device->mediaTxt.empty()) {
        writeService(record, table, index++, "_netaudio-arc._udp", txtRecord(device->mediaTxt),
                     4440);
    }
    if (!device->conmonTxt.empty()) {
        writeService(record, table, index++, "_netaudio-cmc._udp", txtRecord(device->conmonTxt),
                     8800);
    }
}

}  // namespace

// Builds one update for one lookup. Takes no lock itself: callers already hold mutex_, which is
// not recursive and also guards sequence_.
std::vector<uint8_t> DdmLookups::update(const Lookup& lookup, uint16_t flags,
                                        const DdmDevice* device, const std::string* removed,
                                        const DdmSession* session) {
    // Request ids run from 1 to 65535 and then start again at 1; 0 is skipped.
    if (++sequence_ == 0) sequence_ = 1;
    const uint16_t opcode =
        lookup.sdp ? DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE : DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE;
    // Capturing by reference is fine because message() runs the callback before it returns.
    return message(lookup.client, [&](ddp_builder& builder, ddp_record_builder& record) {
        if (ddp_message_add_request_id(&builder, &record, opcode, sequence_) != AUD_SUCCESS ||
            ddp_record_add_body(&record, 24) != AUD_SUCCESS) {
            return false;
        }
        // Body layout: domain in bytes 0 to 15, lookup id at 16, flags at 20, offset of the device
        // or session at 22, which makes the 24 bytes.
        std::memcpy(record.body, lookup.domain, 16);
        ddp_put_u32(record.body + 16, lookup.id);
        ddp_put_u16(record.body + 20, flags);
        if (device != nullptr || removed != nullptr)
            writeDevice(record, record.body, device, removed);
        if (session != nullptr) {
            uint8_t* entry = ddp_record_alloc_block(&record, record.body + 22, 6);
            ddp_put_u16(entry, 0x3);
            ddp_record_add_string(&record, entry + 2, session->name.c_str());
            ddp_record_add_string(&record, entry + 4, session->text.c_str());
        }
        return true;
    });
}

DdmLookups::Packets DdmLookups::receive(const uint8_t* packet, size_t length) {
    ddp_packet_reader reader{};
    ddp_record_reader record{};
    ddp_message_addresses addresses{};
    if (ddp_packet_reader_init_checked(&reader, &record, packet, length) != AUD_SUCCESS ||
        ddp_message_get_addresses(&reader, &addresses) != AUD_SUCCESS) {
        return {};
    }
    // Parsing above touches locals alone; from here on the lookups, counters and records are read
    // and changed as one step.
    std::lock_guard lock(mutex_);
    // The client's answer to an update: its status is kept in order of arrival, and nothing goes
    // back.
    if (addresses.message_class == DDP_CLASS_RESPONSE) {
        answers_.push_back(ddp_record_get_status(&record));
        return {};
    }
    if (addresses.message_class != DDP_CLASS_REQUEST) return {};
    const uint16_t opcode = record.opcode;
    const bool sdp = opcode == DB_DOMAIN_OPCODE_SDP_LOOKUP;
    if (opcode == DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL ||
        opcode == DB_DOMAIN_OPCODE_SDP_LOOKUP_CANCEL) {
        ++cancels_;
        // A cancel has its id at the start of the body, a start request at offset 16. A cancel too
        // short to hold an id is counted but ends no lookup.
        if (record.body != nullptr && record.body_length >= 4) {
            const uint32_t id = ddp_get_u32(record.body);
            std::erase_if(lookups_, [&](const Lookup& lookup) { return lookup.id == id; });
        }
        return {};
    }
    if (opcode != DB_DOMAIN_OPCODE_DEVICE_LOOKUP && !sdp) {
        others_.push_back(opcode);
        otherDestination_ = ddp_address_get_node(addresses.destination);
        return {};
    }
    // A start with a shorter body gets no response and is not counted, as the domain and id could
    // not be read in full.
    if (record.body == nullptr || record.body_length < 24) return {};
    // Counted before the refusal check, so refused starts are included.
    ++starts_;
    Lookup lookup{};
    lookup.id = ddp_get_u32(record.body + 16);
    lookup.sdp = sdp;
    // A client that does not know its node yet is reached at the channel's loopback address.
    lookup.client =
        ddp_address_get_node(addresses.source) != 0
            ? addresses.source
            : ddp_address_make(kClientNode, ddp_address_get_component(addresses.source));
    std::memcpy(lookup.domain, record.body, 16);
    if (!sdp && record.body_length >= 32 &&
        (ddp_get_u16(record.body + 22) & DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME)) {
        const char* name = ddp_packet_get_string(&record, ddp_get_u16(record.body + 24));
        if (name != nullptr) lookup.name = name;
    }
    const uint16_t status = refuse_;
    Packets out;
    out.push_back(message(lookup.client, [&](ddp_builder& builder, ddp_record_builder& answer) {
        if (ddp_message_add_response_id(&builder, &answer, opcode,
                                        ddp_record_get_request_id(&record)) != AUD_SUCCESS ||
            ddp_record_set_status(&answer, status) != AUD_SUCCESS) {
            return false;
        }
        // A refusal is a response with the status and no body; an accepted start gets its domain
        // and id echoed.
        if (status != 0) return true;
        if (ddp_record_add_body(&answer, 24) != AUD_SUCCESS) return false;
        std::memcpy(answer.body, lookup.domain, 16);
        ddp_put_u32(answer.body + 16, lookup.id);
        return true;
    }));
    if (status != 0) return out;
    // Registered after the refusal check, so a refused lookup never receives later updates. The
    // response is already first in out, ahead of the updates.
    lookups_.push_back(lookup);
    if (sdp) {
        for (const DdmSession& session : sessions_) {
            out.push_back(update(lookup, DB_DOMAIN_SDP_RESULT_HAS_SDP, nullptr, nullptr, &session));
        }
    } else {
        for (const DdmDevice& device : devices_) {
            out.push_back(
                update(lookup, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, &device, nullptr, nullptr));
        }
    }
    return out;
}

DdmLookups::Packets DdmLookups::setDevice(const DdmDevice& device) {
    std::lock_guard lock(mutex_);
    // The name is the key: a device set again replaces the held one and moves to the end of the
    // list.
    std::erase_if(devices_, [&](const DdmDevice& held) { return held.name == device.name; });
    devices_.push_back(device);
    Packets out;
    for (const Lookup& lookup : lookups_) {
        if (!lookup.sdp) {
            out.push_back(
                update(lookup, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, &device, nullptr, nullptr));
        }
    }
    return out;
}

// Running device lookups are told even if no device of that name was held.
DdmLookups::Packets DdmLookups::removeDevice(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(devices_, [&](const DdmDevice& held) { return held.name == name; });
    Packets out;
    for (const Lookup& lookup : lookups_) {
        if (!lookup.sdp) {
            out.push_back(
                update(lookup, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, nullptr, &name, nullptr));
        }
    }
    return out;
}

DdmLookups::Packets DdmLookups::setSession(const DdmSession& session) {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [&](const DdmSession& held) { return held.name == session.name; });
    // An empty text drops the session from the held list, yet the update below still goes out with
    // that empty text, which is how the client learns that it is gone.
    if (!session.text.empty()) sessions_.push_back(session);
    Packets out;
    for (const Lookup& lookup : lookups_) {
        if (lookup.sdp) {
            out.push_back(update(lookup, DB_DOMAIN_SDP_RESULT_HAS_SDP, nullptr, nullptr, &session));
        }
    }
    return out;
}

DdmLookups::Packets DdmLookups::endLookups() {
    std::lock_guard lock(mutex_);
    Packets out;
    // Covers device and SDP lookups alike. The updates are built before the list is cleared, as
    // each needs its lookup's client, domain and id.
    for (const Lookup& lookup : lookups_) {
        out.push_back(update(lookup, DB_DOMAIN_DEVICE_RESULT_FINISHED, nullptr, nullptr, nullptr));
    }
    lookups_.clear();
    return out;
}

// The status stays in force for each later start until it is set again; 0 accepts starts once
// more. Lookups already running are not touched.
void DdmLookups::refuseStarts(uint16_t status) {
    std::lock_guard lock(mutex_);
    refuse_ = status;
}

int DdmLookups::runningLookups() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(lookups_.size());
}

int DdmLookups::startsServed() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int DdmLookups::cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}

std::vector<uint16_t> DdmLookups::answerStatuses() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

std::vector<uint16_t> DdmLookups::otherRequests() const {
    std::lock_guard lock(mutex_);
    return others_;
}

uint32_t DdmLookups::lastOtherDestination() const {
    std::lock_guard lock(mutex_);
    return otherDestination_;
}
