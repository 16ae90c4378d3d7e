#pragma once

// The DNS-SD programming interface (the calls, flags, error codes and callback forms of the
// standard dns_sd.h that the program uses), served by an in-process multicast DNS querier
// (RFC 6762, RFC 6763) on UDP port 5353.
//
// Contract: every reference has a socket of its own (DNSServiceRefSockFD) that becomes readable
// when results wait, but for the operations that share a connection (DNSServiceCreateConnection),
// whose results all wait on the connection's socket; callbacks run only inside
// DNSServiceProcessResult, which delivers every waiting result with MoreComing set on all but the
// last; a callback may deallocate its own reference, and any operation of its connection.
// Results carry the interface the answer arrived on. Names are dotted texts with "\." and "\\"
// escapes and end with a dot.

#include <cstdint>

struct sockaddr;

typedef struct _DNSServiceRef_t* DNSServiceRef;
typedef uint32_t DNSServiceFlags;
typedef uint32_t DNSServiceProtocol;
typedef int32_t DNSServiceErrorType;
typedef int dnssd_sock_t;

inline constexpr DNSServiceFlags kDNSServiceFlagsMoreComing = 0x1;
inline constexpr DNSServiceFlags kDNSServiceFlagsAdd = 0x2;
inline constexpr DNSServiceFlags kDNSServiceFlagsLongLivedQuery = 0x100;
inline constexpr DNSServiceFlags kDNSServiceFlagsForceMulticast = 0x400;
inline constexpr DNSServiceFlags kDNSServiceFlagsShareConnection = 0x4000;

enum : uint32_t {
    kDNSServiceInterfaceIndexAny = 0,
    kDNSServiceInterfaceIndexLocalOnly = 0xFFFFFFFFu,
};

enum : DNSServiceProtocol {
    kDNSServiceProtocol_IPv4 = 0x01,
    kDNSServiceProtocol_IPv6 = 0x02,
};

enum : uint16_t {
    kDNSServiceClass_IN = 1,
    kDNSServiceType_A = 1,
    kDNSServiceType_PTR = 12,
    kDNSServiceType_TXT = 16,
    kDNSServiceType_SRV = 33,
};

enum : DNSServiceErrorType {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Unknown = -65537,
    kDNSServiceErr_NoSuchName = -65538,
    kDNSServiceErr_NoMemory = -65539,
    kDNSServiceErr_BadParam = -65540,
    kDNSServiceErr_BadReference = -65541,
    kDNSServiceErr_BadState = -65542,
    kDNSServiceErr_Unsupported = -65544,
    kDNSServiceErr_NoSuchKey = -65556,
    kDNSServiceErr_ServiceNotRunning = -65563,
};

enum { kDNSServiceMaxServiceName = 64, kDNSServiceMaxDomainName = 1009 };

typedef void (*DNSServiceBrowseReply)(DNSServiceRef sdRef, DNSServiceFlags flags,
                                      uint32_t interfaceIndex, DNSServiceErrorType errorCode,
                                      const char* serviceName, const char* regtype,
                                      const char* replyDomain, void* context);

typedef void (*DNSServiceResolveReply)(DNSServiceRef sdRef, DNSServiceFlags flags,
                                       uint32_t interfaceIndex, DNSServiceErrorType errorCode,
                                       const char* fullname, const char* hosttarget,
                                       uint16_t port,  // network byte order
                                       uint16_t txtLen, const unsigned char* txtRecord,
                                       void* context);

typedef void (*DNSServiceQueryRecordReply)(DNSServiceRef sdRef, DNSServiceFlags flags,
                                           uint32_t interfaceIndex, DNSServiceErrorType errorCode,
                                           const char* fullname, uint16_t rrtype, uint16_t rrclass,
                                           uint16_t rdlen, const void* rdata, uint32_t ttl,
                                           void* context);

typedef void (*DNSServiceGetAddrInfoReply)(DNSServiceRef sdRef, DNSServiceFlags flags,
                                           uint32_t interfaceIndex, DNSServiceErrorType errorCode,
                                           const char* hostname, const struct sockaddr* address,
                                           uint32_t ttl, void* context);

// Instances of a service type ("_netaudio-arc._udp"); domain null or "local". Reported with
// the type and domain as dotted names ending with a dot.
DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                     uint32_t interfaceIndex, const char* regtype,
                                     const char* domain, DNSServiceBrowseReply callBack,
                                     void* context);

// Host, port and TXT record of one instance, reported per interface once both its SRV and TXT
// records are known, and again when either changes.
DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                      uint32_t interfaceIndex, const char* name,
                                      const char* regtype, const char* domain,
                                      DNSServiceResolveReply callBack, void* context);

// Records of one name and type, added and removed as the network announces and withdraws them.
DNSServiceErrorType DNSServiceQueryRecord(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                          uint32_t interfaceIndex, const char* fullname,
                                          uint16_t rrtype, uint16_t rrclass,
                                          DNSServiceQueryRecordReply callBack, void* context);

// IPv4 addresses of a host name (IPv6 is not served: Unsupported when asked for alone). Beyond
// the standard interface: an address asked to be reconfirmed (DNSServiceReconfirmRecord) that the
// host answers for again is reported again (added), so its owner tells a host found at its address
// from one whose address has not left the cache yet.
DNSServiceErrorType DNSServiceGetAddrInfo(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                          uint32_t interfaceIndex, DNSServiceProtocol protocol,
                                          const char* hostname, DNSServiceGetAddrInfoReply callBack,
                                          void* context);

// Asks the network again for the cached records of a name and type (only the one with this
// data when rdata is given), at once and at 10, 20, 40, 60 and 80 % of the reconfirm wait until
// each was received again; those nobody confirms within the wait are removed and the removal is
// reported. A call for a record still being reconfirmed gives it the whole wait from this call.
// No reference is made.
DNSServiceErrorType DNSServiceReconfirmRecord(DNSServiceFlags flags, uint32_t interfaceIndex,
                                              const char* fullname, uint16_t rrtype,
                                              uint16_t rrclass, uint16_t rdlen, const void* rdata);

// Beyond the standard interface: 1 when the querier's cache holds what a resolve of the
// instance reports on the interface (any for 0), its SRV and TXT records, so that
// DNSServiceResolve is answered at once without asking the network (the answer is owed when it
// returns: DNSServiceProcessResult delivers it at once); else 0 (also when no reference runs the
// querier). It asks nothing of the network and makes no reference.
int DNSServiceResolveIsCached(uint32_t interfaceIndex, const char* name, const char* regtype,
                              const char* domain);

// A connection that operations share: an operation started with kDNSServiceFlagsShareConnection
// and *sdRef set to the connection runs on it, its results delivered by
// DNSServiceProcessResult(connection) and its socket the connection's, so that any number of
// operations costs one descriptor. Deallocating such an operation ends it alone; deallocating
// the connection ends every operation on it (their references go with it).
DNSServiceErrorType DNSServiceCreateConnection(DNSServiceRef* sdRef);

// Delivers what is owed and never waits: with nothing owed it delivers nothing. BadParam for an
// operation that shares a connection (its connection delivers its results).
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef);
dnssd_sock_t DNSServiceRefSockFD(DNSServiceRef sdRef);
void DNSServiceRefDeallocate(DNSServiceRef sdRef);

// "<service>.<regtype>.<domain>." into fullName (kDNSServiceMaxDomainName bytes), the service
// (instance) name escaped; service may be null.
DNSServiceErrorType DNSServiceConstructFullName(char* fullName, const char* service,
                                                const char* regtype, const char* domain);

// The value of a key in TXT record data (keys compare without case): null when the key is
// missing or has no "="; an empty value gives a non-null pointer and length 0.
const void* TXTRecordGetValuePtr(uint16_t txtLen, const void* txtRecord, const char* key,
                                 uint8_t* valueLen);
// 1 when the key is present (with or without a value), else 0.
int TXTRecordContainsKey(uint16_t txtLen, const void* txtRecord, const char* key);
