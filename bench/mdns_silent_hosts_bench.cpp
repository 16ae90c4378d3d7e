// The multicast DNS queries of the querier's protocol core when 1,000 listed devices are pulled
// without a goodbye: "worst_minute_datagrams" the most datagrams it sends in any minute of the
// five after (goal: at most 1,000; 668 in the first minute, then 257 a minute: every host fell
// silent at once, which the querier cannot tell from multicast lost on the link, so it holds the
// records whose lifetime runs out, the PTR records with them, and the devices stay followed; 445
// and 32 when every expiry was a departure; before its queries shared rounds and its refresh
// queries their question, 5,977 and 3,969 in the first two minutes), "datagrams_minute_<n>" each
// minute's, "questions" all the questions they carry.
//
// Deterministic: the engine runs on a clock of the benchmark's own, each time it has work, as the
// querier's thread runs it. One interface. The devices' responders answer every query while they
// are there (their records asked about, less the known answers). Each device announces its PTR,
// SRV, TXT and A records (TTL 120 s, the stand-ins') 120 ms after the one before, and is followed
// (its resolve and its address lookup) from then on, under one browse of its type. Ten minutes
// later every device goes silent; the owner reconfirms each device's SRV and A records as its
// requests fail, one every 25 ms from 5 s after, and stops following a device once its PTR record
// has left, as the HTTP-API discovery does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_report.h"
#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/mdns_engine.h"

namespace {

constexpr int kPulledDevices = 1000;
constexpr uint32_t kInterface = 1;
constexpr int64_t kSecond = 1000000;
constexpr int64_t kAnnounceApart = 120000;
constexpr int64_t kPulledAt = 600 * kSecond;
constexpr int64_t kFirstReconfirm = kPulledAt + 5 * kSecond;
constexpr int64_t kReconfirmApart = 25000;
constexpr int kMinutes = 5;

std::string wire(const std::string& text) {
    std::string name;
    dnsNameFromText(text.c_str(), name);
    return name;
}

DnsRecord record(const std::string& name, uint16_t type, std::string rdata) {
    DnsRecord made;
    made.name = name;
    made.type = type;
    made.klass = kDnsClassIn;
    made.ttl = 120;
    made.rdata = std::move(rdata);
    return made;
}

struct Device {
    std::string instance;  // wire, the full service name
    std::string host;      // wire
    std::vector<DnsRecord> records;
    MdnsOperation resolve;
    MdnsOperation address;
    bool followed = false;
};

// The devices and their responders.
class Network {
public:
    Network() : devices_(kPulledDevices) {
        const std::string type = wire("_http._tcp.local");
        for (int i = 0; i < kPulledDevices; ++i) {
            Device& device = devices_[i];
            device.instance = wire("HB 8613A " + std::to_string(i) + "._http._tcp.local");
            device.host = wire("hb-" + std::to_string(i) + ".local");
            device.records = {
                record(type, kDnsTypePtr, device.instance),
                record(device.instance, kDnsTypeSrv,
                       std::string("\0\0\0\0\x01\xbb", 6) + device.host),
                record(device.instance, kDnsTypeTxt, "\x0fvendor:Harbrook\x11product:HB-M8613A"),
                record(device.host, kDnsTypeA,
                       std::string("\x0a\x00", 2) + static_cast<char>(i >> 8) +
                           static_cast<char>(i & 0xFF)),
            };
            for (std::size_t r = 0; r < device.records.size(); ++r) {
                const DnsRecord& held = device.records[r];
                byQuestion_[MdnsCache::keyOf(held.name, held.type)].push_back(&held);
            }
            byInstance_[dnsNameToText(device.instance)] = i;
        }
    }

    Device& device(int i) { return devices_[i]; }
    void pull() { silent_ = true; }

    // What the responders answer to one round of queries: every record asked about, unless the
    // round listed it as a known answer with at least half its lifetime left.
    DnsMessage answer(const std::vector<DnsMessage>& round) const {
        DnsMessage reply;
        if (silent_) return reply;
        std::vector<const DnsRecord*> known;
        for (const DnsMessage& query : round) {
            for (const DnsRecord& listed : query.answers)
                known.push_back(&listed);
        }
        for (const DnsMessage& query : round) {
            for (const DnsQuestion& question : query.questions) {
                const auto found = byQuestion_.find(MdnsCache::keyOf(question.name, question.type));
                if (found == byQuestion_.end()) continue;
                for (const DnsRecord* held : found->second) {
                    const bool listed = std::any_of(known.begin(), known.end(), [&](auto* k) {
                        return k->type == held->type && k->rdata == held->rdata &&
                               dnsNameEqual(k->name, held->name) && k->ttl * 2 >= held->ttl;
                    });
                    if (!listed) reply.answers.push_back(*held);
                }
            }
        }
        return reply;
    }

    // The device a browse result names (by its instance label), -1 for none.
    int deviceOf(const MdnsResult& browsed) const {
        const auto found = byInstance_.find(browsed.name + "." + browsed.type + browsed.domain);
        return found == byInstance_.end() ? -1 : found->second;
    }

private:
    std::vector<Device> devices_;
    std::unordered_map<std::string, std::vector<const DnsRecord*>> byQuestion_;
    std::unordered_map<std::string, int> byInstance_;  // full service name text
    bool silent_ = false;
};

struct Counts {
    std::vector<std::size_t> datagrams = std::vector<std::size_t>(kMinutes);
    std::size_t questions = 0;
};

Counts queriesAfterThePull() {
    Network network;
    MdnsEngine::Settings settings;
    settings.interfaces = {kInterface};
    MdnsEngine engine(settings);
    MdnsOperation browse;
    browse.kind = MdnsOperationKind::Browse;
    browse.name = wire("_http._tcp.local");
    engine.start(&browse, 0);

    std::multimap<int64_t, std::function<void(int64_t)>> events;
    for (int i = 0; i < kPulledDevices; ++i) {
        events.emplace(i * kAnnounceApart, [&, i](int64_t now) {
            Device& device = network.device(i);
            DnsMessage advert;
            advert.answers = device.records;
            engine.receive(advert, kInterface, now);
            device.resolve.kind = MdnsOperationKind::Resolve;
            device.resolve.name = device.instance;
            device.address.kind = MdnsOperationKind::AddrInfo;
            device.address.name = device.host;
            engine.start(&device.resolve, now);
            engine.start(&device.address, now);
            device.followed = true;
        });
        events.emplace(kFirstReconfirm + i * kReconfirmApart, [&, i](int64_t now) {
            const Device& device = network.device(i);
            engine.reconfirm(0, device.instance, kDnsTypeSrv, kDnsClassIn, nullptr, now);
            engine.reconfirm(0, device.host, kDnsTypeA, kDnsClassIn, nullptr, now);
        });
    }
    events.emplace(kPulledAt, [&](int64_t) { network.pull(); });

    Counts counts;
    const int64_t end = kPulledAt + int64_t{kMinutes} * 60 * kSecond;
    std::list<MdnsResult> results;
    for (int64_t now = 0; now < end;) {
        while (!events.empty() && events.begin()->first <= now) {
            events.begin()->second(now);
            events.erase(events.begin());
        }
        std::vector<MdnsPacket> out;
        engine.run(now, now, out);
        std::vector<DnsMessage> round;
        for (const MdnsPacket& packet : out) {
            DnsMessage query;
            readDnsMessage(reinterpret_cast<const uint8_t*>(packet.bytes.data()),
                           packet.bytes.size(), &query);
            round.push_back(std::move(query));
            if (now < kPulledAt) continue;
            ++counts.datagrams[static_cast<std::size_t>((now - kPulledAt) / (60 * kSecond))];
            counts.questions += round.back().questions.size();
        }
        if (!round.empty()) engine.receive(network.answer(round), kInterface, now);
        // The owner stops following a device whose PTR record left.
        results.clear();
        browse.takeResults(results);
        for (const MdnsResult& result : results) {
            const int i = network.deviceOf(result);
            if (result.add || i < 0 || !network.device(i).followed) continue;
            Device& device = network.device(i);
            engine.stop(&device.resolve);
            engine.stop(&device.address);
            device.followed = false;
        }
        for (int i = 0; i < kPulledDevices; ++i) {
            network.device(i).resolve.takeResults(results);
            network.device(i).address.takeResults(results);
        }
        const int64_t wait = engine.nextWait(now, now);
        int64_t next = wait == INT64_MAX ? end : now + std::max<int64_t>(wait, 1);
        if (!events.empty()) next = std::min(next, events.begin()->first);
        now = next;
    }
    for (int i = 0; i < kPulledDevices; ++i) {
        if (!network.device(i).followed) continue;
        engine.stop(&network.device(i).resolve);
        engine.stop(&network.device(i).address);
    }
    engine.stop(&browse);
    return counts;
}

void BM_QueriesAfterThousandDevicesArePulled(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = ProcessCpuClock::now();
        const Counts counts = queriesAfterThePull();
        state.SetIterationTime(
            std::chrono::duration<double>(ProcessCpuClock::now() - start).count());
        std::size_t worst = 0;
        for (int minute = 0; minute < kMinutes; ++minute) {
            worst = std::max(worst, counts.datagrams[minute]);
            state.counters["datagrams_minute_" + std::to_string(minute + 1)] =
                static_cast<double>(counts.datagrams[minute]);
        }
        state.counters["worst_minute_datagrams"] = static_cast<double>(worst);
        state.counters["questions"] = static_cast<double>(counts.questions);
    }
}
BENCHMARK(BM_QueriesAfterThousandDevicesArePulled)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
