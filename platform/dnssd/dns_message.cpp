/*
 * Turns DNS packets into records and back. Reading goes through the packet once with a single
 * offset, and every name, in a record's data too, is expanded to its full wire form, so that a
 * record no longer depends on the packet it came from. Writing does the reverse: DnsMessageWriter
 * appends to one buffer, replaces name endings it has written before with pointers, and keeps its
 * counts in the header bytes of that buffer. An entry that does not fit is taken back whole.
 */
#include "platform/dnssd/dns_message.h"

#include "platform/dnssd/dns_name.h"

namespace {

uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

void set16(std::string& out, std::size_t at, uint16_t value) {
    out[at] = static_cast<char>(value >> 8);
    out[at + 1] = static_cast<char>(value & 0xFF);
}

// Record data with one name at `nameAt` (after a fixed part) and, for some types, bytes after
// it; the name is expanded in place.
bool expandName(const uint8_t* data, std::size_t size, std::size_t at, std::size_t end,
                std::string& rdata) {
    std::size_t offset = at;
    std::string name;
    // The name may continue elsewhere in the packet through a pointer, but the bytes it takes up
    // here must not run past the record's data.
    if (!readDnsName(data, size, &offset, &name) || offset > end) return false;
    rdata += name;
    return true;
}

// Gets the whole packet and not just the record's data, as a compressed name in it may point to
// any earlier place. The caller has checked that start + length lies within the packet.
bool readRdata(const uint8_t* data, std::size_t size, std::size_t start, std::size_t length,
               uint16_t type, std::string& rdata) {
    const std::size_t end = start + length;
    const auto raw = [&](std::size_t from, std::size_t to) {
        rdata.append(reinterpret_cast<const char*>(data + from), to - from);
    };
    switch (type) {
        case kDnsTypePtr:
        case kDnsTypeCname:
        case kDnsTypeNs:
        case kDnsTypeDname: {
            std::size_t offset = start;
            std::string name;
            // These types hold one name and nothing else, so it must end exactly where the data
            // ends.
            if (!readDnsName(data, size, &offset, &name) || offset != end) return false;
            rdata = std::move(name);
            return true;
        }
        case kDnsTypeSrv:
            // Six fixed bytes (priority, weight, port) and at least one for the shortest name, the
            // root's single zero byte.
            if (length < 7) return false;
            raw(start, start + 6);
            return expandName(data, size, start + 6, end, rdata);
        case kDnsTypeMx:
            if (length < 3) return false;
            raw(start, start + 2);
            return expandName(data, size, start + 2, end, rdata);
        case kDnsTypeNsec: {
            std::size_t offset = start;
            std::string name;
            if (!readDnsName(data, size, &offset, &name) || offset > end) return false;
            rdata = std::move(name);
            // The type bitmap after the next name is kept as it came.
            raw(offset, end);
            return true;
        }
        case kDnsTypeSoa: {
            std::size_t offset = start;
            std::string primary;
            std::string mailbox;
            // After the two names come five 32-bit numbers, 20 bytes, which must fill the data
            // exactly.
            if (!readDnsName(data, size, &offset, &primary) ||
                !readDnsName(data, size, &offset, &mailbox) || offset + 20 != end) {
                return false;
            }
            rdata = primary + mailbox;
            raw(offset, end);
            return true;
        }
        default:
            raw(start, end);
            return true;
    }
}

// Reads one section and leaves the offset at the start of the next, so the sections must be read
// in packet order.
bool readRecords(const uint8_t* data, std::size_t size, std::size_t* offset, std::size_t count,
                 std::vector<DnsRecord>& records) {
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        DnsRecord record;
        // The ten bytes after the name are type (2), class (2), time to live (4) and data length
        // (2).
        if (!readDnsName(data, size, offset, &record.name) || *offset + 10 > size) return false;
        const uint8_t* p = data + *offset;
        record.type = read16(p);
        const uint16_t klass = read16(p + 2);
        // Multicast DNS uses the top bit of a record's class as the cache-flush flag, so it is
        // split off and the class compares as usual.
        record.klass = klass & static_cast<uint16_t>(~kDnsClassTopBit);
        record.cacheFlush = (klass & kDnsClassTopBit) != 0;
        record.ttl = read32(p + 4);
        const std::size_t length = read16(p + 8);
        *offset += 10;
        if (*offset + length > size ||
            !readRdata(data, size, *offset, length, record.type, record.rdata)) {
            return false;
        }
        *offset += length;
        records.push_back(std::move(record));
    }
    return true;
}

}  // namespace

// Reads a name at *offset into uncompressed wire form: length byte and label in turn, ending in a
// zero byte. *offset ends up behind the name as it stands there, which after a pointer is just
// past the first one, wherever the rest was read. *wire is set only on success.
bool readDnsName(const uint8_t* data, std::size_t size, std::size_t* offset, std::string* wire) {
    std::string name;
    std::size_t position = *offset;
    std::size_t limit = position;  // every pointer must point before this
    bool jumped = false;
    while (true) {
        if (position >= size) return false;
        const uint8_t byte = data[position];
        if (byte == 0) {
            name.push_back('\0');
            if (!jumped) *offset = position + 1;
            break;
        }
        if ((byte & 0xC0) == 0xC0) {
            if (position + 1 >= size) return false;
            // The lower 14 bits are the target: C0 0C points to byte 12, the first after the
            // header.
            const std::size_t target =
                static_cast<std::size_t>(byte & 0x3F) << 8 | data[position + 1];
            // Each target must lie before the last one, so the pointers cannot form a loop and the
            // walk ends.
            if (target >= limit) return false;
            if (!jumped) *offset = position + 2;
            jumped = true;
            limit = target;
            position = target;
            continue;
        }
        // Length bytes beginning with the bits 01 or 10 are neither a label nor a pointer.
        if ((byte & 0xC0) != 0) return false;
        // The second check counts the length byte, the label and the zero still to come, so a
        // finished name never exceeds kDnsMaxName.
        if (position + 1 + byte > size || name.size() + 1 + byte + 1 > kDnsMaxName) return false;
        name.append(reinterpret_cast<const char*>(data + position), byte + 1u);
        position += byte + 1u;
    }
    *wire = std::move(name);
    return true;
}

// On false the message may be partly filled and must not be used. Bytes after the last counted
// record are ignored.
bool readDnsMessage(const uint8_t* data, std::size_t size, DnsMessage* message) {
    if (size < kDnsHeaderSize) return false;
    message->id = read16(data);
    message->flags = read16(data + 2);
    const std::size_t questions = read16(data + 4);
    const std::size_t answers = read16(data + 6);
    const std::size_t authorities = read16(data + 8);
    const std::size_t additionals = read16(data + 10);
    // Every question takes at least 5 bytes and every record 11: counts beyond what the packet
    // can hold are refused before anything is reserved for them.
    if (questions * 5 + (answers + authorities + additionals) * 11 > size - kDnsHeaderSize) {
        return false;
    }
    std::size_t offset = kDnsHeaderSize;
    message->questions.clear();
    message->questions.reserve(questions);
    for (std::size_t i = 0; i < questions; ++i) {
        DnsQuestion question;
        if (!readDnsName(data, size, &offset, &question.name) || offset + 4 > size) return false;
        question.type = read16(data + offset);
        const uint16_t klass = read16(data + offset + 2);
        question.klass = klass & static_cast<uint16_t>(~kDnsClassTopBit);
        // In a question the same top bit asks for a unicast reply.
        question.unicastResponse = (klass & kDnsClassTopBit) != 0;
        offset += 4;
        message->questions.push_back(std::move(question));
    }
    message->answers.clear();
    message->authorities.clear();
    message->additionals.clear();
    return readRecords(data, size, &offset, answers, message->answers) &&
           readRecords(data, size, &offset, authorities, message->authorities) &&
           readRecords(data, size, &offset, additionals, message->additionals);
}

// The buffer begins as a zeroed header, so all four counts start at 0; the limit includes these
// header bytes.
DnsMessageWriter::DnsMessageWriter(std::size_t limit, uint16_t id, uint16_t flags)
    : limit_(limit), buffer_(kDnsHeaderSize, '\0') {
    set16(buffer_, 0, id);
    set16(buffer_, 2, flags);
}

void DnsMessageWriter::setFlags(uint16_t flags) {
    set16(buffer_, 2, flags);
}

std::size_t DnsMessageWriter::questionCount() const {
    return read16(reinterpret_cast<const uint8_t*>(buffer_.data()) + 4);
}

std::size_t DnsMessageWriter::recordCount() const {
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data());
    return std::size_t{read16(p + 6)} + read16(p + 8) + read16(p + 10);
}

// The field is the byte offset of a count in the header: 4 for questions, then 6, 8 and 10 for the
// record sections.
void DnsMessageWriter::bumpCount(std::size_t field) {
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data());
    set16(buffer_, field, static_cast<uint16_t>(read16(p + field) + 1));
}

// Looks up the whole name first, then what is left after each label, so the longest ending already
// written is used. With "a.local" at byte 12, "local" starts at 14, and "b.local" becomes the
// label b and the pointer C0 0E.
void DnsMessageWriter::writeName(std::string_view wire) {
    std::size_t i = 0;
    while (i < wire.size() && wire[i] != '\0') {
        const std::string key = dnsNameKey(wire.substr(i));
        const auto found = suffixes_.find(key);
        if (found != suffixes_.end()) {
            put16(buffer_, static_cast<uint16_t>(0xC000 | found->second));
            return;
        }
        // A pointer has 14 bits, so a place from 0x4000 on cannot be its target and is not
        // remembered.
        if (buffer_.size() < 0x4000) suffixes_.emplace(key, static_cast<uint16_t>(buffer_.size()));
        const std::size_t length = static_cast<unsigned char>(wire[i]);
        buffer_.append(wire.substr(i, length + 1));
        i += length + 1;
    }
    buffer_.push_back('\0');
}

// Endings remembered from the removed bytes go too; otherwise later names would point to whatever
// is written there next.
void DnsMessageWriter::undoTo(std::size_t size) {
    buffer_.resize(size);
    for (auto it = suffixes_.begin(); it != suffixes_.end();) {
        it = it->second >= size ? suffixes_.erase(it) : std::next(it);
    }
}

bool DnsMessageWriter::addQuestion(std::string_view name, uint16_t type, uint16_t klass) {
    // All questions stand before the first record in a message, so none can be added once a record
    // is in.
    if (recordCount() != 0) return false;
    const std::size_t before = buffer_.size();
    writeName(name);
    put16(buffer_, type);
    put16(buffer_, klass);
    if (buffer_.size() > limit_) {
        undoTo(before);
        return false;
    }
    bumpCount(4);
    return true;
}

// Section 0 is answers, 1 authorities, 2 additionals. The record goes at the end of the buffer
// whatever its section, so callers must add the sections in that order. On false the buffer and
// counts are as before.
bool DnsMessageWriter::addRecord(int section, const DnsRecord& record) {
    const std::size_t before = buffer_.size();
    writeName(record.name);
    put16(buffer_, record.type);
    put16(buffer_, static_cast<uint16_t>(record.klass | (record.cacheFlush ? kDnsClassTopBit : 0)));
    put16(buffer_, static_cast<uint16_t>(record.ttl >> 16));
    put16(buffer_, static_cast<uint16_t>(record.ttl & 0xFFFF));
    const std::size_t lengthAt = buffer_.size();
    // The length is known only once the names are compressed, so a zero holds its place: a PTR
    // whose target was written before ends up with length 2.
    put16(buffer_, 0);
    const std::string_view rdata = record.rdata;
    if (record.type == kDnsTypePtr || record.type == kDnsTypeCname || record.type == kDnsTypeNs) {
        writeName(rdata);
    } else if (record.type == kDnsTypeSrv && rdata.size() > 6) {
        buffer_.append(rdata.substr(0, 6));
        writeName(rdata.substr(6));
    } else {
        // Other types are copied as they are, which works for records read above because the names
        // in their data hold no pointers.
        buffer_.append(rdata);
    }
    const std::size_t length = buffer_.size() - lengthAt - 2;
    if (buffer_.size() > limit_ || length > 0xFFFF) {
        undoTo(before);
        return false;
    }
    set16(buffer_, lengthAt, static_cast<uint16_t>(length));
    // Counted last, so that a record that was taken back never shows in the header.
    bumpCount(6 + 2 * static_cast<std::size_t>(section));
    return true;
}
