#pragma once

// The protocol core of the multicast DNS querier: the operations of the DNS-SD references,
// the questions they ask, continuous querying with known-answer suppression (RFC 6762 §5.2,
// §7.1, §7.2), the cache, and the results each operation is owed. It has no sockets, threads
// or clock of its own: the caller feeds it received messages and the time, and sends the
// packets it asks for, so it can be driven deterministically.

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/mdns_cache.h"

enum class MdnsOperationKind { Browse, Resolve, QueryRecord, AddrInfo };

// One result owed to a reference; the fields used depend on the operation's kind.
struct MdnsResult {
    bool add = false;
    uint32_t interfaceIndex = 0;
    std::string name;     // browse: instance label; resolve, query: full name; addr: host name
    std::string type;     // browse: service type text; resolve: host target text
    std::string domain;   // browse: domain text
    std::string rdata;    // query: record data; resolve: TXT record
    uint16_t rrtype = 0;  // query
    uint16_t rrclass = 0;
    uint16_t port = 0;  // resolve, network byte order
    uint32_t ttl = 0;
    uint32_t address = 0;  // addr: IPv4, network byte order
};

struct MdnsOperation {
    MdnsOperationKind kind = MdnsOperationKind::QueryRecord;
    uint32_t interfaceIndex = 0;  // 0 = any
    std::string name;             // wire form of the name asked about
    uint16_t type = 0;            // query: the record type asked for
    uint16_t klass = kDnsClassIn;
    std::list<MdnsResult> results;             // owed, oldest first
    std::map<uint32_t, std::string> resolved;  // resolve: last reported per interface
    int wakeFd = -1;                           // written when results become owed
    uint64_t startMark = 0;                    // the engine's mark when it started
    // The additions still owed, by interface, type and record data: the removal of one of them
    // takes both back, so an owner that falls behind never hears of records that came and went
    // meanwhile, and never keeps one whose removal was lost.
    std::unordered_map<std::string, std::list<MdnsResult>::iterator> owedAdds;

    // Moves every result owed to the end of out.
    void takeResults(std::list<MdnsResult>& out) {
        out.splice(out.end(), results);
        owedAdds.clear();
    }
};

struct MdnsPacket {
    uint32_t interfaceIndex;
    std::string bytes;
};

class MdnsEngine {
public:
    struct Settings {
        std::vector<uint32_t> interfaces;  // the indexes queries go out on
        std::size_t cacheCeiling = 65536;
        // Additions owed to one operation at most; past it new additions are dropped and
        // counted. Removals are never dropped: each takes back its addition when that is still
        // owed, and is otherwise owed for an addition its owner took, so they are bounded by
        // what the owner holds.
        std::size_t resultCeiling = 65536;
        int64_t reconfirmWait = 10000000;  // microseconds
        std::size_t packetLimit = 1440;
    };

    // The known answers one question lists in one query round at most (about five packets of
    // PTR records). Past that, responders answer again what is left out: a flood of adverts
    // does not turn every query into a thousand packets.
    static constexpr std::size_t kMostKnownAnswers = 256;

    // Queries leave in rounds at least this far apart (microseconds): what comes due meanwhile
    // waits for the next round and shares its packets, many questions to a packet (RFC 6762
    // §6, §7), so a thousand hosts going silent at once cost a few packets a second, not one
    // packet per question. A round after a quiet spell goes at once; nothing waits longer.
    static constexpr int64_t kRoundSpacing = 100000;

    explicit MdnsEngine(Settings settings);

    // Starts an operation: its questions are asked at the next run and what the cache holds
    // for it is owed at once.
    void start(MdnsOperation* operation, int64_t now);
    void stop(MdnsOperation* operation);

    // Reconfirms cached records (DNSServiceReconfirmRecord); false when none is held. Those not
    // received again within the reconfirm wait are removed. The question is asked at once and at
    // 10, 20, 40, 60 and 80 % of the wait (each within kRoundSpacing of its time), until every
    // record marked was received again or left, so that a lost query or answer costs a fraction
    // of the wait. A record reconfirmed again
    // while marked gets the later removal time, and the queries start over from the later call.
    bool reconfirm(uint32_t interfaceIndex, const std::string& name, uint16_t type, uint16_t klass,
                   const std::string* rdata, int64_t now);

    // Whether the cache holds what a resolve of the instance (wire name) reports on the
    // interface (any for 0): its SRV and TXT records, on one interface. A resolve started then
    // is answered at once, without waiting for the network.
    bool resolvesFromCache(const std::string& instance, uint32_t interfaceIndex) const;

    // A message received on an interface (already checked to be a response from port 5353).
    void receive(const DnsMessage& message, uint32_t interfaceIndex, int64_t now);

    // Runs the cache's time events due at `now` and appends the queries due then to out, a
    // round: every question due, packed into as few packets as they fit. `paced` is the time on
    // the clock that spaces the rounds (what comes due less than kRoundSpacing after a round
    // waits for the next): the querier's clock itself in the program, the monotonic clock where
    // a test gives the querier a clock of its own for the records, which may stand still.
    void run(int64_t now, int64_t paced, std::vector<MdnsPacket>& out);

    // How long after `now` (and `paced`) run() has work next, in microseconds: 0 when it has
    // work now, INT64_MAX when nothing is scheduled.
    int64_t nextWait(int64_t now, int64_t paced);

    std::size_t cachedRecords() const { return cache_.size(); }
    std::size_t refusedRecords() const { return cache_.refused(); }
    std::size_t evictedRecords() const { return cache_.evicted(); }
    std::size_t droppedResults() const { return droppedResults_; }

private:
    struct Question {
        std::string name;  // wire
        uint16_t type = 0;
        uint32_t interfaceIndex = 0;
        int users = 0;
        int64_t nextSend = 0;
        int64_t interval = 0;
        int64_t lastSent = INT64_MIN;
        // A record it asks about left the cache and no answer came since: its interval grows to a
        // minute at most, not to an hour.
        bool lost = false;
    };

    // A reconfirmation under way for one name, type and interface.
    struct Reconfirmation {
        std::string name;  // wire
        uint16_t type = 0;
        uint32_t interfaceIndex = 0;
        int64_t began = 0;
        std::size_t step = 0;           // the next query, an index into kReconfirmQueries
        std::vector<uint64_t> records;  // the cache's ids of the records marked, sorted
    };

    void addQuestion(const std::string& name, uint16_t type, uint32_t interfaceIndex, int64_t now);
    void dropQuestion(const std::string& name, uint16_t type, uint32_t interfaceIndex);
    // Whether the cache holds a fresh answer (one a query lists as known) to the question.
    bool answeredFresh(const std::string& name, uint16_t type, uint32_t interfaceIndex,
                       int64_t now) const;
    // Asks the question at the next run (a second after its last query at the earliest, as
    // RFC 6762 §5.2 spaces queries) and paces it from 1 s again.
    static void askAgain(Question& question, int64_t now);
    // Calls visit for each question about the record: of its type or of any type, on its
    // interface or on all.
    template <typename Visit>
    void forQuestionsAbout(const DnsRecord& record, uint32_t interfaceIndex, Visit visit);
    // A record left the cache: the questions about it are asked again at once.
    void recordLeft(const MdnsCachedRecord& record, int64_t now);
    // A record was received: the questions about it that lost a record are answered.
    void recordReceived(const DnsRecord& record, uint32_t interfaceIndex);
    int64_t nextReconfirmQuery(const Reconfirmation& reconfirmation) const;
    // How early a reconfirmation's query may go: reconfirmations begun together (a host's
    // service and address records) so share their rounds, at a twentieth of the wait at most
    // (half the shortest gap between two of its queries).
    int64_t reconfirmLead() const;
    // A record wanted is due a refresh query (at 80, 85, 90 or 95 % of its lifetime): its
    // question is asked at a random moment of the next 2 % of the lifetime (RFC 6762 §5.2), or
    // with a query of it already planned within that time, or with any round of queries that
    // goes before; not when the record is received again first (its owner answered another
    // querier, or announced it) or nobody asks about it any more. So the many records of a
    // shared record set, received one after another, are refreshed by a few queries of their
    // question, not by one query each.
    void planRefresh(const MdnsCachedRecord& record, int64_t now);
    void report(const MdnsCachedRecord& record, bool add);
    void reportAgain(const MdnsCachedRecord& record);
    // A record being reconfirmed that its owner answered for: added again to the address lookups.
    void reportConfirmed(const MdnsCachedRecord& record);
    // Whether the record received is an SRV or TXT record the cache holds in its goodbye's second
    // (RFC 6762 §10.1), announced again: a resolve reports none at TTL 0, so a change of the
    // other record in that second (an SRV record naming a new host, announced with the TXT record
    // it said goodbye to) is reported only once it is back.
    bool backFromGoodbye(const DnsRecord& record, uint32_t interfaceIndex) const;
    // That record, back: reported again to the resolves of its name.
    void reportBack(const DnsRecord& record, uint32_t interfaceIndex);
    void reportTo(MdnsOperation* operation, const MdnsCachedRecord& record, bool add);
    void reportResolve(MdnsOperation* operation, uint32_t interfaceIndex);
    // The latest record of the type (SRV or TXT) of the instance on the interface that a resolve
    // reports (an SRV record with its port and target); none when the cache holds none.
    const MdnsCachedRecord* resolvable(const std::string& instance, uint16_t type,
                                       uint32_t interfaceIndex) const;
    void owe(MdnsOperation* operation, MdnsResult result, std::string key = {});
    bool wanted(const MdnsCachedRecord& record) const;
    // Known answers are listed with the questions when `knownAnswers` is set.
    void buildQueries(uint32_t interfaceIndex,
                      const std::vector<std::pair<std::string, uint16_t>>& asked, int64_t now,
                      std::vector<MdnsPacket>& out, bool knownAnswers = true);

    // The network's silence on an interface. A record whose lifetime runs out when nothing asked
    // about was answered there since its refresh queries began is not taken at once for its
    // owner's departure: a few other hosts whose addresses are held are asked (a packet of its
    // own, without known answers, so that each answers). When none answers within
    // kSilenceCheckWait, the network went quiet there (multicast lost on the link), which
    // silences every host at once and is no departure of any one: the records whose lifetime runs
    // out meanwhile are held, without refresh queries, and the other hosts asked again every
    // kSilentRecheck, until anything asked about is answered there; then every held record is
    // reconfirmed, and those their owners do not answer for leave. A record with no other host
    // to ask leaves as before: the silence of the only host heard is its departure.
    struct Silence {
        int64_t lastAnswered = INT64_MIN;  // a record asked about received there last
        int64_t checkSince = 0;            // a check under way: when it began (0: none)
        bool checkSent = false;
        bool silent = false;  // the last check went unanswered, nothing answered since
        int64_t nextAsk = 0;  // while silent: when the other hosts are asked again
        std::vector<std::pair<std::string, uint16_t>> others;  // the questions a check asks
    };
    // The hold a record whose lifetime ran out gets (MdnsCache::Hold).
    int64_t holdThroughSilence(const MdnsCachedRecord& record, int64_t now);
    // Chooses the questions of a check for the record's leaving; false when no other host is held.
    bool chooseOthers(Silence& silence, const MdnsCachedRecord& record);
    // Ends the checks whose wait is over: silent when nothing answered.
    void decideSilenceChecks(int64_t now);
    // The checks' questions due now, each in packets of its own.
    void askAboutSilence(int64_t now, std::vector<MdnsPacket>& out);
    // Something asked about was answered on the interface: a silence there ends.
    void heardOn(uint32_t interfaceIndex, int64_t now);
    int64_t nextSilenceEvent() const;

    Settings settings_;
    MdnsCache cache_;
    std::unordered_multimap<std::string, MdnsOperation*> operations_;  // by lowered name
    std::map<std::string, Question> questions_;                        // by cache key and interface
    // A refresh query planned for a question on one interface.
    struct Refresh {
        std::string name;  // wire
        uint16_t type = 0;
        uint32_t interfaceIndex = 0;
        int64_t due = 0;
        std::vector<uint64_t> records;  // the cache's ids of the records it is for
    };
    std::map<std::string, Refresh> refreshes_;  // by question key with the record's interface
    uint32_t random_ = 0x9E3779B9u;             // where in its window a refresh query goes
    std::map<std::string, Reconfirmation> reconfirmations_;  // by question key
    std::map<uint32_t, Silence> silences_;                   // by interface
    int64_t lastRound_ = INT64_MIN;  // when the last round of queries went out (`paced`)
    std::size_t lostQuestions_ = 0;  // questions with lost set
    std::size_t droppedResults_ = 0;
    // Counts the starts of operations and the resolves answered, so that the marks they leave
    // tell which came first: whether a browse started before an instance last resolved.
    uint64_t marks_ = 0;
};
