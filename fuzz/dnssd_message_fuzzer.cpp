// A received mDNS packet: read as a DNS message, then given to the querier's protocol core
// with a browse, a resolve and a record query waiting, and its time events run.

#include <cstddef>
#include <cstdint>

#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/mdns_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DnsMessage message;
    if (!readDnsMessage(data, size, &message)) return 0;
    for (const auto& record : message.answers)
        (void)dnsNameToText(record.name);

    MdnsEngine::Settings settings;
    settings.interfaces = {2};
    settings.cacheCeiling = 64;
    MdnsEngine engine(settings);
    MdnsOperation browse, resolve, query;
    browse.kind = MdnsOperationKind::Browse;
    dnsNameFromText("_netaudio-arc._udp.local.", browse.name);
    resolve.kind = MdnsOperationKind::Resolve;
    dnsNameFromText("a._netaudio-arc._udp.local.", resolve.name);
    query.kind = MdnsOperationKind::QueryRecord;
    query.type = kDnsTypeAny;
    dnsNameFromText("a.local.", query.name);
    for (MdnsOperation* operation : {&browse, &resolve, &query})
        engine.start(operation, 0);
    engine.receive(message, 2, 1000000);
    std::vector<MdnsPacket> out;
    engine.run(2000000, 2000000, out);
    engine.run(int64_t{1} << 40, int64_t{1} << 40, out);
    for (MdnsOperation* operation : {&browse, &resolve, &query})
        engine.stop(operation);
    return 0;
}
