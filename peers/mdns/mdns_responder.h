#pragma once

// A scriptable multicast DNS responder for tests: it advertises DNS-SD services (PTR, SRV,
// TXT and A records) to a querier on loopback. Each simulated interface is a loopback address
// (127.0.0.x): queries arriving from that address came on that interface, and answers and
// announcements sent to that address and the querier's port arrive on it. It answers queries
// (with the SRV, TXT and A records of browsed instances as additional records, honouring the
// querier's known answers), announces new services, sends goodbyes, and can be told to stay
// silent, split its answers over several packets, delay, corrupt, lose a fraction of its
// packets, send from a wrong port or flood the querier with records. It writes its packets with
// its own name compression, so it shares nothing of the querier's writer.

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class MdnsResponder {
public:
    struct Service {
        std::string instance;  // the instance label, "Stage Box 1"
        std::string type;      // "_netaudio-arc._udp"
        std::string host;      // "stagebox1" (".local" is added)
        uint16_t port = 0;
        std::vector<std::string> txt;          // "key=value" strings
        uint32_t address = 0;                  // IPv4 of the host, network byte order
        std::vector<uint32_t> otherAddresses;  // more A records of the host, answered together
        uint32_t ttl = 120;                    // seconds, every record
        uint32_t addressTtl = 0;               // seconds, the A records' own (0: ttl)
        uint32_t interfaces = 1;               // bit k: advertised on interface k
        bool answersQueries = true;            // false: only announced (add, announceAll)
        // Its goodbye withdraws its host's address records too, as when the host leaves or is
        // renamed; else they stay (the host may serve other instances).
        bool hostGoodbye = false;
    };

    // interfaceAddresses: the loopback address (network order) of each simulated interface.
    explicit MdnsResponder(std::vector<uint32_t> interfaceAddresses);
    // A responder that speaks multicast DNS on this host's loopback interface, as a service
    // of the host itself does: UDP 5353 shared with the querier, the mDNS group joined on the
    // loopback interface, every packet sent to the group there. Its one interface is the
    // loopback interface. Meant for a network namespace of the test's own.
    static std::unique_ptr<MdnsResponder> onLoopbackGroup();
    ~MdnsResponder();
    MdnsResponder(const MdnsResponder&) = delete;
    MdnsResponder& operator=(const MdnsResponder&) = delete;

    bool ok() const { return socket_ >= 0; }
    // The port queries go to (the querier's destination) and answers come from.
    uint16_t port() const { return port_; }
    // The querier's port, where answers and announcements go and the only one whose queries
    // are taken.
    void setQuerierPort(uint16_t port) { querierPort_ = port; }

    // Adds (or replaces) a service; announce sends its records unasked on its interfaces.
    void add(const Service& service, bool announce = true);
    // Withdraws a service: goodbye records (TTL 0) unless `silently`, its host's address records
    // among them when it says so (hostGoodbye).
    void remove(const std::string& instance, const std::string& type, bool silently = false);
    // Announces the records of every service again (e.g. after a change).
    void announceAll();

    // Faults and forms.
    void setSilent(bool silent) { silent_ = silent; }                   // answers no query
    void setRecordsPerPacket(std::size_t n) { recordsPerPacket_ = n; }  // 0: all in one
    // Answers each query `ms` after it came, with what the responder holds then; a change
    // reaches the answers still waiting. Adds, removes and announcements go at once.
    void setDelayMilliseconds(int ms);
    void setCorrupt(bool corrupt) { corrupt_ = corrupt; }              // cuts every packet short
    void setWrongSourcePort(bool wrong) { wrongSourcePort_ = wrong; }  // answers from another port
    // Each packet it would send (answers, announcements, goodbyes) is lost with this probability,
    // as on a lossy link (0: none). A lost packet is not counted as sent.
    void setLossFraction(double fraction) { lossFraction_ = fraction; }
    // Sends `count` PTR records of made-up instances of a type on interface 0, with the
    // cache-flush bit when told (as a hostile or broken responder might).
    void flood(const std::string& type, std::size_t count, bool cacheFlush = false);
    // The same for the instances "flood-<first>" to "flood-<first + count - 1>", each with this
    // TTL (0: goodbyes that withdraw them); a flood sent in pieces continues the names.
    void flood(const std::string& type, std::size_t first, std::size_t count, uint32_t ttl);

    std::size_t queriesSeen() const { return queries_; }
    std::size_t knownAnswersSeen() const { return knownAnswers_; }
    std::size_t packetsSent() const { return packetsSent_; }
    // The querier's packets taken off the socket and fully handled (answered, or found nothing
    // to answer).
    std::size_t packetsHandled() const { return packetsHandled_; }

private:
    MdnsResponder(std::vector<uint32_t> interfaceAddresses, bool group);
    struct Record;
    struct Entry;
    void run();
    // Whether a packet comes from the querier: from one of the interfaces' addresses and the
    // querier's port. Packets of others (another process's querier that sends to the port this
    // responder has now) are neither answered nor counted.
    bool fromQuerier(const sockaddr_in& from);
    void reindex();
    void answer(const uint8_t* data, std::size_t size, uint32_t from);
    std::vector<Record> recordsOf(const Service& service, bool goodbye) const;
    void floodRecords(const std::string& type, std::size_t first, std::size_t count,
                      bool cacheFlush, uint32_t ttl);
    void send(const std::vector<Record>& records, std::size_t answers, uint32_t interfaceIndex);
    void sendPacket(const std::string& bytes, uint32_t interfaceIndex);

    std::vector<uint32_t> interfaces_;
    bool group_ = false;  // sends to the mDNS group on loopback, takes queries from anywhere
    int socket_ = -1;
    int wrongSocket_ = -1;
    uint16_t port_ = 0;
    std::atomic<uint16_t> querierPort_{0};
    std::atomic<bool> silent_{false};
    std::atomic<std::size_t> recordsPerPacket_{0};
    std::atomic<bool> corrupt_{false};
    std::atomic<double> lossFraction_{0};
    std::atomic<bool> wrongSourcePort_{false};
    std::atomic<std::size_t> queries_{0};
    std::atomic<std::size_t> knownAnswers_{0};
    std::atomic<std::size_t> packetsSent_{0};
    std::atomic<std::size_t> packetsHandled_{0};
    std::atomic<bool> stopping_{false};
    // Guards entries_, index_ and the delay, and is held from deciding what a packet says to
    // sending it, so that packets leave in the order their contents were decided: an answer
    // made before a goodbye never follows it. A delayed answer waits without it.
    std::mutex mutex_;
    std::condition_variable answerDue_;  // the delay changed, or the responder stops
    std::vector<Entry> entries_;
    // Lowered wire name -> (entry, record) of every record a question can ask for.
    std::unordered_multimap<std::string, std::pair<std::size_t, std::size_t>> index_;
    int delayMilliseconds_ = 0;
    bool indexed_ = false;
    std::mt19937 random_{std::random_device{}()};  // which packets are lost; used under mutex_
    std::thread thread_;
};
