// The DNS-SD references: each owns one operation of the querier and an event counter whose
// descriptor is the reference's socket, readable while results are owed.

#include "platform/dnssd/dns_sd.h"

#include <netinet/in.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/mdns_querier.h"

// Plays one of three parts: an operation with its own event counter, an operation that borrows a
// connection's counter (connection set), or a connection, which runs no operation itself and only
// groups others. The part decides who closes fd and when the object may be freed.
struct _DNSServiceRef_t {
    MdnsOperation operation;  // none for a connection
    bool isConnection = false;
    int fd = -1;               // the connection's for an operation that shares it
    void* callback = nullptr;  // of the operation's kind
    void* context = nullptr;
    bool delivering = false;                          // inside DNSServiceProcessResult
    // Stops further delivery to this reference and makes a second deallocation during the same
    // delivery do nothing.
    bool deallocated = false;                         // deallocated by one of its callbacks
    DNSServiceRef connection = nullptr;               // the connection it shares, if any
    std::list<DNSServiceRef> shared;                  // a connection's operations
    // List iterators stay valid while other operations come and go, so an operation can be erased
    // without a search.
    std::list<DNSServiceRef>::iterator inConnection;  // its place in its connection's list
    // Keeps these objects alive because the batches being delivered still point to them.
    std::vector<DNSServiceRef> ended;                 // a connection's, ended while it delivers
};

namespace {

// The wire name of labels given as texts; an empty or null domain means "local".
bool serviceName(const char* instance, const char* regtype, const char* domain, std::string& wire) {
    // The instance is taken as raw bytes and becomes exactly one label, so a dot in it does not
    // split it, while regtype and domain are parsed as dotted text. "_netaudio-arc._udp" with a
    // null domain gives labels of 13, 4 and 5 bytes, 26 bytes in all with the length bytes and the
    // final zero. On failure wire may hold a partial name.
    wire.clear();
    if (instance != nullptr) {
        const std::size_t length = std::strlen(instance);
        if (length == 0 || length > kDnsMaxLabel) return false;
        wire.push_back(static_cast<char>(length));
        wire.append(instance, length);
    }
    const char* zone = (domain == nullptr || domain[0] == '\0') ? "local." : domain;
    if (regtype == nullptr || !appendDnsLabels(regtype, wire) || !appendDnsLabels(zone, wire)) {
        return false;
    }
    wire.push_back('\0');
    return wire.size() <= kDnsMaxName;
}

// Shared start of the four operation kinds. Each successful call holds one mdnsQuerierAcquire,
// which DNSServiceRefDeallocate gives back; a failed call leaves *sdRef unchanged and frees what
// it made. With a shared connection *sdRef is read first and then overwritten by the new
// operation, so the caller must keep its own copy of the connection reference.
DNSServiceErrorType makeReference(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                  MdnsOperationKind kind, uint32_t interfaceIndex, std::string name,
                                  void* callback, void* context, uint16_t type = 0,
                                  uint16_t klass = kDnsClassIn) {
    // Shared: *sdRef names the connection whose socket the operation's results wait on.
    const bool shares = (flags & kDNSServiceFlagsShareConnection) != 0;
    // Without the flag *sdRef is not read, so the caller may leave it uninitialized.
    const DNSServiceRef connection = shares ? *sdRef : nullptr;
    // A connection deallocated by a callback exists until its delivery ends, but its socket is
    // closed already and can take no new operation.
    if (shares && (connection == nullptr || !connection->isConnection || connection->deallocated))
        return kDNSServiceErr_BadReference;
    auto* ref = new _DNSServiceRef_t;
    // Nonblocking, so that the read in DNSServiceProcessResult returns at once when the counter is
    // zero.
    ref->fd = connection != nullptr ? connection->fd : ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ref->fd < 0) {
        delete ref;
        return kDNSServiceErr_NoMemory;
    }
    const DNSServiceErrorType error = mdnsQuerierAcquire();
    if (error != kDNSServiceErr_NoError) {
        // A borrowed descriptor belongs to the connection and must stay open for its other
        // operations.
        if (connection == nullptr) ::close(ref->fd);
        delete ref;
        return error;
    }
    // Everything is filled in before mdnsQuerierStart, which gets the address of this operation;
    // the reference must therefore stay in place until mdnsQuerierStop.
    ref->operation.kind = kind;
    ref->operation.interfaceIndex = interfaceIndex;
    ref->operation.name = std::move(name);
    ref->operation.type = type;
    ref->operation.klass = klass;
    ref->operation.wakeFd = ref->fd;
    ref->callback = callback;
    ref->context = context;
    if (connection != nullptr) {
        ref->connection = connection;
        ref->inConnection = connection->shared.insert(connection->shared.end(), ref);
    }
    mdnsQuerierStart(&ref->operation);
    *sdRef = ref;
    return kDNSServiceErr_NoError;
}

// Casts the stored pointer back to the callback type that belongs to the operation's kind, so kind
// and callback must be set together, as makeReference does. The strings and data passed on belong
// to result, so a callback must copy what it wants to keep.
void deliver(DNSServiceRef ref, const MdnsResult& result, DNSServiceFlags flags) {
    switch (ref->operation.kind) {
        case MdnsOperationKind::Browse:
            reinterpret_cast<DNSServiceBrowseReply>(ref->callback)(
                ref, flags, result.interfaceIndex, kDNSServiceErr_NoError, result.name.c_str(),
                result.type.c_str(), result.domain.c_str(), ref->context);
            break;
        case MdnsOperationKind::Resolve:
            // For a resolve, result.type carries the target host and result.rdata the TXT data.
            reinterpret_cast<DNSServiceResolveReply>(ref->callback)(
                ref, flags, result.interfaceIndex, kDNSServiceErr_NoError, result.name.c_str(),
                result.type.c_str(), result.port, static_cast<uint16_t>(result.rdata.size()),
                reinterpret_cast<const unsigned char*>(result.rdata.data()), ref->context);
            break;
        case MdnsOperationKind::QueryRecord:
            reinterpret_cast<DNSServiceQueryRecordReply>(ref->callback)(
                ref, flags, result.interfaceIndex, kDNSServiceErr_NoError, result.name.c_str(),
                result.rrtype, result.rrclass, static_cast<uint16_t>(result.rdata.size()),
                result.rdata.data(), result.ttl, ref->context);
            break;
        case MdnsOperationKind::AddrInfo: {
            // Lives on this stack frame, so the address is valid only during the callback. Its
            // port stays zero.
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = result.address;
            reinterpret_cast<DNSServiceGetAddrInfoReply>(ref->callback)(
                ref, flags, result.interfaceIndex, kDNSServiceErr_NoError, result.name.c_str(),
                reinterpret_cast<const sockaddr*>(&address), result.ttl, ref->context);
            break;
        }
    }
}

// Lets one field hold all four callback types; the pointer may be called only after deliver has
// cast it back to its own type.
template <typename Callback>
void* asPointer(Callback callback) {
    return reinterpret_cast<void*>(callback);
}

}  // namespace

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                     uint32_t interfaceIndex, const char* regtype,
                                     const char* domain, DNSServiceBrowseReply callBack,
                                     void* context) {
    std::string name;
    // No instance is passed, so the name asked for is the service type itself, such as
    // "_netaudio-arc._udp.local.".
    if (sdRef == nullptr || callBack == nullptr || !serviceName(nullptr, regtype, domain, name)) {
        return kDNSServiceErr_BadParam;
    }
    return makeReference(sdRef, flags, MdnsOperationKind::Browse, interfaceIndex, std::move(name),
                         asPointer(callBack), context);
}

DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                      uint32_t interfaceIndex, const char* name,
                                      const char* regtype, const char* domain,
                                      DNSServiceResolveReply callBack, void* context) {
    std::string wire;
    // A null name is refused here because serviceName would take it as "no instance" and build the
    // name of the service type instead.
    if (sdRef == nullptr || callBack == nullptr || name == nullptr ||
        !serviceName(name, regtype, domain, wire)) {
        return kDNSServiceErr_BadParam;
    }
    return makeReference(sdRef, flags, MdnsOperationKind::Resolve, interfaceIndex, std::move(wire),
                         asPointer(callBack), context);
}

DNSServiceErrorType DNSServiceQueryRecord(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                          uint32_t interfaceIndex, const char* fullname,
                                          uint16_t rrtype, uint16_t rrclass,
                                          DNSServiceQueryRecordReply callBack, void* context) {
    std::string wire;
    // Unlike the instance name of a resolve, fullname is escaped text: a dot inside a label must
    // be written "\.".
    if (sdRef == nullptr || callBack == nullptr || fullname == nullptr ||
        !dnsNameFromText(fullname, wire)) {
        return kDNSServiceErr_BadParam;
    }
    return makeReference(sdRef, flags, MdnsOperationKind::QueryRecord, interfaceIndex,
                         std::move(wire), asPointer(callBack), context, rrtype, rrclass);
}

DNSServiceErrorType DNSServiceGetAddrInfo(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                          uint32_t interfaceIndex, DNSServiceProtocol protocol,
                                          const char* hostname, DNSServiceGetAddrInfoReply callBack,
                                          void* context) {
    std::string wire;
    if (sdRef == nullptr || callBack == nullptr || hostname == nullptr ||
        !dnsNameFromText(hostname, wire)) {
        return kDNSServiceErr_BadParam;
    }
    // Zero states no preference and is served with IPv4. Asking for both (0x03) passes too, as the
    // IPv4 bit is set; IPv6 alone (0x02) is unsupported.
    if (protocol != 0 && (protocol & kDNSServiceProtocol_IPv4) == 0) {
        return kDNSServiceErr_Unsupported;
    }
    return makeReference(sdRef, flags, MdnsOperationKind::AddrInfo, interfaceIndex, std::move(wire),
                         asPointer(callBack), context);
}

DNSServiceErrorType DNSServiceReconfirmRecord(DNSServiceFlags /*flags*/, uint32_t interfaceIndex,
                                              const char* fullname, uint16_t rrtype,
                                              uint16_t rrclass, uint16_t rdlen, const void* rdata) {
    std::string wire;
    if (fullname == nullptr || !dnsNameFromText(fullname, wire) ||
        (rdlen != 0 && rdata == nullptr)) {
        return kDNSServiceErr_BadParam;
    }
    // The bytes are copied into a string, and a null pointer in the call below stands for "no
    // particular data". A zero rdlen therefore selects by name, type and class alone, even when
    // rdata is not null.
    const std::string data = rdlen != 0 ? std::string(static_cast<const char*>(rdata), rdlen) : "";
    mdnsQuerierReconfirm(interfaceIndex, wire, rrtype, rrclass, rdlen != 0 ? &data : nullptr);
    return kDNSServiceErr_NoError;
}

int DNSServiceResolveIsCached(uint32_t interfaceIndex, const char* name, const char* regtype,
                              const char* domain) {
    std::string wire;
    // A malformed name counts as not cached, as this call has no way to report an error.
    if (name == nullptr || !serviceName(name, regtype, domain, wire)) return 0;
    return mdnsQuerierResolvesFromCache(interfaceIndex, wire) ? 1 : 0;
}

// Makes only the counter and takes no hold on the querier; each operation started on the
// connection takes its own.
DNSServiceErrorType DNSServiceCreateConnection(DNSServiceRef* sdRef) {
    if (sdRef == nullptr) return kDNSServiceErr_BadParam;
    auto* connection = new _DNSServiceRef_t;
    connection->isConnection = true;
    connection->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (connection->fd < 0) {
        delete connection;
        return kDNSServiceErr_NoMemory;
    }
    *sdRef = connection;
    return kDNSServiceErr_NoError;
}

// Works in three steps: clear the counter, take the waiting results of every operation concerned,
// then run the callbacks. Callbacks may deallocate references or start operations meanwhile, so
// the delivery works on its own batches and frees nothing until it is over.
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef) {
    if (sdRef == nullptr) return kDNSServiceErr_BadReference;
    if (sdRef->connection != nullptr) return kDNSServiceErr_BadParam;
    // A callback cannot process its own reference, or the connection it runs on, again.
    if (sdRef->delivering) return kDNSServiceErr_BadState;
    // The counter is cleared before the results are taken: results owed after their take set
    // it again.
    uint64_t count = 0;
    // One read takes the whole count and resets it to zero, however many wakeups added to it. A
    // failed read only means that nothing was signalled, so its result is ignored.
    [[maybe_unused]] const ssize_t got = ::read(sdRef->fd, &count, sizeof count);
    // Taking everything first means that sdRef->shared is not walked while callbacks change it;
    // what an operation started by a callback finds waits for the next call.
    std::vector<std::pair<DNSServiceRef, std::list<MdnsResult>>> owed;
    const auto take = [&owed](DNSServiceRef ref) {
        std::list<MdnsResult> results;
        mdnsQuerierTakeResults(&ref->operation, results);
        if (!results.empty()) owed.emplace_back(ref, std::move(results));
    };
    if (sdRef->isConnection) {
        for (DNSServiceRef operation : sdRef->shared)
            take(operation);
    } else {
        take(sdRef);
    }
    sdRef->delivering = true;
    for (auto batch = owed.begin(); batch != owed.end(); ++batch) {
        const DNSServiceRef ref = batch->first;
        const auto& results = batch->second;
        // Both flags are tested before each result: a callback that ends its own operation drops
        // the rest of that batch, and one that ends the connection drops all that is left.
        for (auto it = results.begin();
             it != results.end() && !ref->deallocated && !sdRef->deallocated; ++it) {
            DNSServiceFlags flags = 0;
            if (it->add) flags |= kDNSServiceFlagsAdd;
            // Empty batches were not stored, so a following batch means at least one more taken
            // result: batches of 2 and 1 give set, set, clear.
            if (std::next(it) != results.end() || std::next(batch) != owed.end())
                flags |= kDNSServiceFlagsMoreComing;
            deliver(ref, *it, flags);
        }
    }
    sdRef->delivering = false;
    // What its callbacks deallocated goes now that nothing delivers to it.
    for (DNSServiceRef ended : sdRef->ended)
        delete ended;
    sdRef->ended.clear();
    // Comes last because ended is a member of sdRef.
    if (sdRef->deallocated) delete sdRef;
    return kDNSServiceErr_NoError;
}

// An operation on a connection returns the connection's descriptor, so several references may give
// the same number. The caller must not close it.
dnssd_sock_t DNSServiceRefSockFD(DNSServiceRef sdRef) {
    return sdRef == nullptr ? -1 : sdRef->fd;
}

namespace {

// Ends the operation of a reference that shares a connection; it is freed at once unless the
// connection is delivering (a callback may still be handed it).
void endSharedOperation(DNSServiceRef operation) {
    // The operation is stopped before it can be freed, since the querier was given its address. It
    // is not taken out of connection->shared here: one caller erases it beforehand, the other
    // walks that list and clears it afterwards.
    const DNSServiceRef connection = operation->connection;
    mdnsQuerierStop(&operation->operation);
    mdnsQuerierRelease();
    operation->deallocated = true;
    if (connection->delivering) {
        connection->ended.push_back(operation);
    } else {
        delete operation;
    }
}

}  // namespace

// Undoes makeReference or DNSServiceCreateConnection. Inside a callback of the same reference or
// connection the object outlives the call and DNSServiceProcessResult frees it; otherwise it is
// gone on return and the pointer must not be used again.
void DNSServiceRefDeallocate(DNSServiceRef sdRef) {
    if (sdRef == nullptr || sdRef->deallocated) return;
    if (sdRef->connection != nullptr) {
        // Erased first, because endSharedOperation may free the reference together with its
        // iterator.
        sdRef->connection->shared.erase(sdRef->inConnection);
        endSharedOperation(sdRef);
        return;
    }
    if (sdRef->isConnection) {
        // Operations end before the descriptor is closed, as each still holds its number in wakeFd
        // and the system may give that number to another file.
        for (DNSServiceRef operation : sdRef->shared)
            endSharedOperation(operation);
        sdRef->shared.clear();
    } else {
        mdnsQuerierStop(&sdRef->operation);
        mdnsQuerierRelease();
    }
    ::close(sdRef->fd);
    // DNSServiceRefSockFD then returns -1 for a reference that lives on until its delivery ends.
    sdRef->fd = -1;
    // DNSServiceProcessResult is still using the object further up the stack, so it is only marked
    // here and deleted there.
    if (sdRef->delivering) {
        sdRef->deallocated = true;
    } else {
        delete sdRef;
    }
}
