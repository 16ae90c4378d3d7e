#pragma once

// Reading and writing DNS messages (RFC 1035) as multicast DNS uses them (RFC 6762): the
// header, questions and resource records. The reader checks every length against the packet,
// follows compression pointers only backwards (so they never loop) and hands record data over
// with the names inside it decompressed. The writer compresses names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum : uint16_t {
    kDnsTypeA = 1,
    kDnsTypeNs = 2,
    kDnsTypeCname = 5,
    kDnsTypeSoa = 6,
    kDnsTypePtr = 12,
    kDnsTypeMx = 15,
    kDnsTypeTxt = 16,
    kDnsTypeAaaa = 28,
    kDnsTypeSrv = 33,
    kDnsTypeDname = 39,
    kDnsTypeNsec = 47,
    kDnsTypeAny = 255,
    kDnsClassIn = 1,
};

inline constexpr uint16_t kDnsFlagResponse = 0x8000;
inline constexpr uint16_t kDnsFlagTruncated = 0x0200;
inline constexpr uint16_t kDnsOpcodeMask = 0x7800;
inline constexpr uint16_t kDnsRcodeMask = 0x000F;
// The top bit of a record's class: cache flush (in answers) or unicast response (in questions).
inline constexpr uint16_t kDnsClassTopBit = 0x8000;
inline constexpr std::size_t kDnsHeaderSize = 12;

struct DnsQuestion {
    std::string name;  // wire form
    uint16_t type = 0;
    uint16_t klass = 0;  // without the top bit
    bool unicastResponse = false;
};

struct DnsRecord {
    std::string name;  // wire form
    uint16_t type = 0;
    uint16_t klass = 0;  // without the top bit
    bool cacheFlush = false;
    uint32_t ttl = 0;
    std::string rdata;  // names inside decompressed
};

struct DnsMessage {
    uint16_t id = 0;
    uint16_t flags = 0;
    std::vector<DnsQuestion> questions;
    std::vector<DnsRecord> answers;
    std::vector<DnsRecord> authorities;
    std::vector<DnsRecord> additionals;
};

// Reads a name at *offset into wire form and moves *offset behind it (behind the first
// pointer when the name is compressed). False for a label that runs past the packet, a
// pointer that does not point before the one followed last, a reserved label kind or a name
// longer than 255 bytes.
bool readDnsName(const uint8_t* data, std::size_t size, std::size_t* offset, std::string* wire);

// Reads a whole message. False when any part does not fit the packet; *message is then
// unspecified.
bool readDnsMessage(const uint8_t* data, std::size_t size, DnsMessage* message);

// Builds a message into a buffer of at most `limit` bytes, compressing names against those
// written before. Each add returns false, and leaves the message as it was, when it does not fit.
class DnsMessageWriter {
public:
    explicit DnsMessageWriter(std::size_t limit, uint16_t id = 0, uint16_t flags = 0);

    bool addQuestion(std::string_view name, uint16_t type, uint16_t klass);
    // A record in the section after the questions (answer, authority or additional, in that
    // order as the caller adds them); section is 0 answer, 1 authority, 2 additional.
    bool addRecord(int section, const DnsRecord& record);
    void setFlags(uint16_t flags);

    const std::string& bytes() const { return buffer_; }
    std::size_t questionCount() const;
    std::size_t recordCount() const;

private:
    void writeName(std::string_view wire);
    void bumpCount(std::size_t field);
    void undoTo(std::size_t size);

    std::size_t limit_;
    std::string buffer_;
    std::unordered_map<std::string, uint16_t> suffixes_;  // lowered wire suffix -> offset
};
