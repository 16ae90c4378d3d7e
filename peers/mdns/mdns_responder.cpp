#include "peers/mdns/mdns_responder.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "peers/loopback_udp.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/mdns_querier.h"

namespace {

using Labels = std::vector<std::string>;

constexpr std::size_t kPacketLimit = 1400;
constexpr uint16_t kMdnsPort = 5353;
constexpr uint32_t kMdnsGroup = 0xE00000FB;  // 224.0.0.251

// UDP 5353 shared with the querier, in the mDNS group on the loopback interface, sending there.
int openGroupSocket() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    const int one = 1;
    const int ttl = 255;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kMdnsPort);
    ip_mreqn membership{};
    membership.imr_multiaddr.s_addr = htonl(kMdnsGroup);
    membership.imr_ifindex = static_cast<int>(if_nametoindex("lo"));
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0 ||
        ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &membership, sizeof membership) != 0 ||
        ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

Labels labelsOf(const std::string& dotted) {
    Labels labels;
    std::size_t start = 0;
    while (start < dotted.size()) {
        const std::size_t dot = dotted.find('.', start);
        const std::size_t end = dot == std::string::npos ? dotted.size() : dot;
        if (end > start) labels.push_back(dotted.substr(start, end - start));
        start = end + 1;
    }
    return labels;
}

std::string wireOf(const Labels& labels) {
    std::string wire;
    for (const auto& label : labels) {
        wire.push_back(static_cast<char>(label.size()));
        wire += label;
    }
    wire.push_back('\0');
    return wire;
}

void put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

// A response under construction with names compressed against the suffixes written before.
class ResponseWriter {
public:
    ResponseWriter() : out_(12, '\0') {
        out_[2] = static_cast<char>(0x84);  // response, authoritative
    }

    void name(const Labels& labels) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            std::string key;
            for (std::size_t k = i; k < labels.size(); ++k)
                key += labels[k] + '\0';
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto found = offsets_.find(key);
            if (found != offsets_.end()) {
                put16(out_, static_cast<uint16_t>(0xC000 | found->second));
                return;
            }
            if (out_.size() < 0x3FFF) offsets_.emplace(key, static_cast<uint16_t>(out_.size()));
            out_.push_back(static_cast<char>(labels[i].size()));
            out_ += labels[i];
        }
        out_.push_back('\0');
    }

    std::string& bytes() { return out_; }

    void count(std::size_t answers, std::size_t additionals) {
        out_[6] = static_cast<char>(answers >> 8);
        out_[7] = static_cast<char>(answers & 0xFF);
        out_[10] = static_cast<char>(additionals >> 8);
        out_[11] = static_cast<char>(additionals & 0xFF);
    }

private:
    std::string out_;
    std::map<std::string, uint16_t> offsets_;
};

}  // namespace

struct MdnsResponder::Record {
    Labels name;
    uint16_t type = 0;
    bool unique = false;  // sent with the cache-flush bit
    uint32_t ttl = 0;
    Labels target;         // PTR, SRV
    uint16_t port = 0;     // SRV
    std::string txt;       // TXT data
    uint32_t address = 0;  // A

    // The record data without compression, as a querier's known answer carries it.
    std::string plainData() const {
        std::string data;
        switch (type) {
            case kDnsTypePtr:
                return wireOf(target);
            case kDnsTypeSrv:
                data.assign(4, '\0');
                put16(data, port);
                return data + wireOf(target);
            case kDnsTypeTxt:
                return txt;
            default:
                return std::string(reinterpret_cast<const char*>(&address), 4);
        }
    }

    void write(ResponseWriter& writer) const {
        std::string& out = writer.bytes();
        writer.name(name);
        put16(out, type);
        put16(out, static_cast<uint16_t>(kDnsClassIn | (unique ? 0x8000 : 0)));
        put16(out, static_cast<uint16_t>(ttl >> 16));
        put16(out, static_cast<uint16_t>(ttl & 0xFFFF));
        const std::size_t lengthAt = out.size();
        put16(out, 0);
        switch (type) {
            case kDnsTypePtr:
                writer.name(target);
                break;
            case kDnsTypeSrv:
                out.append(4, '\0');
                put16(out, port);
                writer.name(target);
                break;
            case kDnsTypeTxt:
                out += txt;
                break;
            default:
                out.append(reinterpret_cast<const char*>(&address), 4);
                break;
        }
        const std::size_t length = out.size() - lengthAt - 2;
        out[lengthAt] = static_cast<char>(length >> 8);
        out[lengthAt + 1] = static_cast<char>(length & 0xFF);
    }
};

struct MdnsResponder::Entry {
    Service service;
    std::vector<Record> records;  // PTR, SRV, TXT, A
};

MdnsResponder::MdnsResponder(std::vector<uint32_t> interfaceAddresses)
    : MdnsResponder(std::move(interfaceAddresses), false) {}

MdnsResponder::MdnsResponder(std::vector<uint32_t> interfaceAddresses, bool group)
    : interfaces_(std::move(interfaceAddresses)), group_(group) {
    if (group_) {
        socket_ = openGroupSocket();
        port_ = kMdnsPort;
    } else {
        const LoopbackUdp main = openLoopbackUdp(false);
        const LoopbackUdp wrong = openLoopbackUdp(false);
        socket_ = main.socket;
        port_ = main.port;
        wrongSocket_ = wrong.socket;
    }
    if (socket_ >= 0) thread_ = std::thread([this] { run(); });
}

std::unique_ptr<MdnsResponder> MdnsResponder::onLoopbackGroup() {
    return std::unique_ptr<MdnsResponder>(
        new MdnsResponder(std::vector<uint32_t>{htonl(INADDR_LOOPBACK)}, true));
}

MdnsResponder::~MdnsResponder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    answerDue_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
    if (wrongSocket_ >= 0) ::close(wrongSocket_);
}

std::vector<MdnsResponder::Record> MdnsResponder::recordsOf(const Service& service,
                                                            bool goodbye) const {
    Labels type = labelsOf(service.type + ".local");
    Labels instance = type;
    instance.insert(instance.begin(), service.instance);
    const Labels host = labelsOf(service.host + ".local");
    const uint32_t ttl = goodbye ? 0 : service.ttl;
    std::string txt;
    for (const auto& item : service.txt) {
        txt.push_back(static_cast<char>(item.size()));
        txt += item;
    }
    if (txt.empty()) txt.push_back('\0');
    std::vector<Record> records(3);
    records[0] = {type, kDnsTypePtr, false, ttl, instance, 0, {}, 0};
    records[1] = {instance, kDnsTypeSrv, true, ttl, host, service.port, {}, 0};
    records[2] = {instance, kDnsTypeTxt, true, ttl, {}, 0, txt, 0};
    if (goodbye && !service.hostGoodbye) return records;  // the host may serve other instances
    const uint32_t addressTtl = goodbye || service.addressTtl == 0 ? ttl : service.addressTtl;
    records.push_back({host, kDnsTypeA, true, addressTtl, {}, 0, {}, service.address});
    for (const uint32_t address : service.otherAddresses)
        records.push_back({host, kDnsTypeA, true, addressTtl, {}, 0, {}, address});
    return records;
}

void MdnsResponder::add(const Service& service, bool announce) {
    const auto records = recordsOf(service, false);
    std::lock_guard lock(mutex_);
    auto same = [&](const Entry& e) {
        return e.service.instance == service.instance && e.service.type == service.type;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), same), entries_.end());
    entries_.push_back({service, records});
    indexed_ = false;
    if (!announce) return;
    for (uint32_t k = 0; k < interfaces_.size(); ++k) {
        if (service.interfaces & (1u << k)) send(records, records.size(), k);
    }
}

void MdnsResponder::remove(const std::string& instance, const std::string& type, bool silently) {
    std::vector<Service> gone;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->service.instance == instance && it->service.type == type) {
            gone.push_back(it->service);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    indexed_ = false;
    if (silently) return;
    for (const auto& service : gone) {
        const auto records = recordsOf(service, true);
        for (uint32_t k = 0; k < interfaces_.size(); ++k) {
            if (service.interfaces & (1u << k)) send(records, records.size(), k);
        }
    }
}

void MdnsResponder::announceAll() {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        for (uint32_t k = 0; k < interfaces_.size(); ++k) {
            if (entry.service.interfaces & (1u << k)) send(entry.records, entry.records.size(), k);
        }
    }
}

void MdnsResponder::reindex() {
    index_.clear();
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        for (std::size_t r = 0; r < entries_[e].records.size(); ++r) {
            index_.emplace(dnsNameKey(wireOf(entries_[e].records[r].name)), std::make_pair(e, r));
        }
    }
    indexed_ = true;
}

void MdnsResponder::flood(const std::string& type, std::size_t count, bool cacheFlush) {
    floodRecords(type, 0, count, cacheFlush, 4500);
}

void MdnsResponder::flood(const std::string& type, std::size_t first, std::size_t count,
                          uint32_t ttl) {
    floodRecords(type, first, count, false, ttl);
}

void MdnsResponder::floodRecords(const std::string& type, std::size_t first, std::size_t count,
                                 bool cacheFlush, uint32_t ttl) {
    std::vector<Record> records;
    const Labels typeLabels = labelsOf(type + ".local");
    for (std::size_t i = first; i < first + count; ++i) {
        Labels instance = typeLabels;
        instance.insert(instance.begin(), "flood-" + std::to_string(i));
        records.push_back({typeLabels, kDnsTypePtr, cacheFlush, ttl, instance, 0, {}, 0});
    }
    std::lock_guard lock(mutex_);
    send(records, records.size(), 0);
}

void MdnsResponder::setDelayMilliseconds(int ms) {
    {
        std::lock_guard lock(mutex_);
        delayMilliseconds_ = ms;
    }
    answerDue_.notify_all();
}

void MdnsResponder::send(const std::vector<Record>& records, std::size_t answers,
                         uint32_t interfaceIndex) {
    const std::size_t perPacket =
        recordsPerPacket_ == 0 ? records.size() : recordsPerPacket_.load();
    std::size_t next = 0;
    while (next < records.size()) {
        ResponseWriter writer;
        std::size_t inAnswers = 0;
        std::size_t inAdditionals = 0;
        const std::size_t first = next;
        while (next < records.size() && next - first < perPacket) {
            const std::size_t before = writer.bytes().size();
            records[next].write(writer);
            if (writer.bytes().size() > kPacketLimit && next > first) {
                writer.bytes().resize(before);
                break;
            }
            (next < answers ? inAnswers : inAdditionals) += 1;
            ++next;
        }
        writer.count(inAnswers, inAdditionals);
        sendPacket(writer.bytes(), interfaceIndex);
    }
}

void MdnsResponder::sendPacket(const std::string& bytes, uint32_t interfaceIndex) {
    const uint16_t querierPort = group_ ? kMdnsPort : querierPort_.load();
    if (querierPort == 0 || interfaceIndex >= interfaces_.size()) return;
    if (const double loss = lossFraction_; loss > 0 && std::bernoulli_distribution(loss)(random_))
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(querierPort);
    to.sin_addr.s_addr = group_ ? htonl(kMdnsGroup) : interfaces_[interfaceIndex];
    const std::size_t size = corrupt_ ? bytes.size() / 2 : bytes.size();
    const int from = wrongSourcePort_ ? wrongSocket_ : socket_;
    // Counted before it goes: a querier that has taken it in finds it counted.
    ++packetsSent_;
    if (::sendto(from, bytes.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) <
        0) {
        --packetsSent_;
    }
}

void MdnsResponder::answer(const uint8_t* data, std::size_t size, uint32_t from) {
    const auto arrived = std::chrono::steady_clock::now();
    const auto k =
        group_ ? 0u
               : static_cast<uint32_t>(std::find(interfaces_.begin(), interfaces_.end(), from) -
                                       interfaces_.begin());
    DnsMessage query;
    if (k >= interfaces_.size() || !readDnsMessage(data, size, &query) ||
        (query.flags & kDnsFlagResponse) != 0) {
        return;
    }
    ++queries_;
    knownAnswers_ += query.answers.size();
    if (silent_) return;
    const auto known = [&](const Record& record) {
        if (query.answers.empty()) return false;
        const std::string name = wireOf(record.name);
        const std::string data = record.plainData();
        return std::any_of(query.answers.begin(), query.answers.end(), [&](const DnsRecord& r) {
            return r.type == record.type && dnsNameEqual(r.name, name) && r.rdata == data &&
                   r.ttl * 2 >= record.ttl;
        });
    };
    std::vector<Record> answers;
    std::vector<Record> additionals;
    std::unique_lock lock(mutex_);
    // The delay passes with the lock let go, so that adds and removes go on meanwhile; the
    // answer is decided after it, from what the responder holds then, and sent under the same
    // hold, so a goodbye sent during the wait is never followed by the records it withdrew.
    const auto due = [&] { return arrived + std::chrono::milliseconds(delayMilliseconds_); };
    while (!stopping_ && std::chrono::steady_clock::now() < due())
        answerDue_.wait_until(lock, due());
    if (stopping_) return;
    if (!indexed_) reindex();
    for (const auto& question : query.questions) {
        const auto range = index_.equal_range(dnsNameKey(question.name));
        for (auto it = range.first; it != range.second; ++it) {
            const Entry& entry = entries_[it->second.first];
            const Record& record = entry.records[it->second.second];
            if ((entry.service.interfaces & (1u << k)) == 0 || !entry.service.answersQueries ||
                record.type != question.type || known(record)) {
                continue;
            }
            answers.push_back(record);
            if (record.type == kDnsTypePtr) {
                additionals.insert(additionals.end(), entry.records.begin() + 1,
                                   entry.records.end());
            }
        }
    }
    if (answers.empty()) return;
    const std::size_t answerCount = answers.size();
    answers.insert(answers.end(), additionals.begin(), additionals.end());
    send(answers, answerCount, k);
}

bool MdnsResponder::fromQuerier(const sockaddr_in& from) {
    if (group_) return true;
    if (std::find(interfaces_.begin(), interfaces_.end(), from.sin_addr.s_addr) ==
        interfaces_.end()) {
        return false;
    }
    const uint16_t port = ntohs(from.sin_port);
    // A query that comes before the test has named the querier's port tells it when it comes
    // from this process's querier: the first query goes out as soon as the querier starts, and
    // its answer must not be lost.
    uint16_t known = querierPort_;
    if (known == 0 && port == mdnsQuerierPort()) querierPort_.compare_exchange_strong(known, port);
    return port == querierPort_;
}

void MdnsResponder::run() {
    uint8_t buffer[9000];
    while (!stopping_) {
        pollfd watched{socket_, POLLIN, 0};
        if (::poll(&watched, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(socket_, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0 || !fromQuerier(from)) continue;
        answer(buffer, static_cast<std::size_t>(got), from.sin_addr.s_addr);
        ++packetsHandled_;
    }
}
