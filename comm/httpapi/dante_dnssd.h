#pragma once

// DanteDnssd: discovery of the HTTP-API devices. It browses DNS-SD for "_http._tcp" adverts,
// keeps those whose TXT record names the maker and an HTTP-API model, resolves host and port,
// collects the host's IPv4 addresses, probes the device over HTTP for its network interfaces
// and keeps the list of device records the device list page shows. It also reads and writes
// device values with fail-over between a device's endpoints (for the HTTP-API service).
//
// The pipeline runs on the worker, one step per turn (step()): each discovered name passes a
// TXT query, a resolve and an address query, one operation at a time, then the HTTP probes.
// Nothing in it waits: every DNS-SD operation is closed after operationTimeout when no answer
// came, and the probes are polled on the worker's turns (each ends within the HTTP time-outs),
// so one device that does not answer never holds the names queued behind it, nor the worker.
//
// Threads: the device list and the good-endpoint cache are guarded by one lock, held only to
// copy, append or change them (never during a DNS-SD call or an HTTP request); the readers
// (findDevice, devices, getValue, setValue) may run on any thread. getValue and setValue
// take the caller's transport, whose requests they wait for.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/callback_slot.h"
#include "comm/httpapi/http_api_json.h"
#include "comm/httpapi/http_api_transport.h"
#include "platform/dnssd/dns_sd.h"
#include "settings/device_identity.h"

inline constexpr char kHttpServiceType[] = "_http._tcp";
inline constexpr char kHarbrookMakerName[] = "Harbrook";
inline constexpr char kInterfacesKey[] = "network.interfaces";
inline constexpr char kManagementAddressKey[] = "_oem_custom_tree.mgmt_ip_address";

// One discovery of a device.
struct DanteDnssdDevice {
    std::string serviceName;  // the DNS-SD instance name
    std::string vendor, product, model, serial, version, firmwareGeneration;
    std::string hostName;  // the resolved target without a trailing ".local."
    std::uint16_t port = 0;
    std::string ip;
    std::string managementIp;
    bool online = false;
    bool active = false;
    std::vector<DanteDnssdEndpoint> endpoints;
    bool reachable = false;
};

class DanteDnssd {
public:
    struct Settings {
        std::chrono::milliseconds operationTimeout{5000};  // one DNS-SD operation
        HttpApiTransport::Timeouts http;
        // Called on the worker after the listed devices changed: a record was added, or came
        // back, or its advert was withdrawn (the page's WM_USER+11).
        std::function<void()> onDeviceAdded;
    };

    DanteDnssd();
    explicit DanteDnssd(Settings settings);
    ~DanteDnssd();
    DanteDnssd(const DanteDnssd&) = delete;
    DanteDnssd& operator=(const DanteDnssd&) = delete;

    // Sets the callback of a change of the listed devices (any thread, also while the worker
    // steps the discovery).
    void setDeviceAddedCallback(std::function<void()> callback);

    // --- The worker ----------------------------------------------------------------------
    void startBrowse();
    void step();
    // Ends every operation and the browse, forgets the queue and every record.
    void exit();

    // --- Any thread ----------------------------------------------------------------------
    // Whether an operation or a probe was open at the end of the last step.
    bool isBusy() const { return busy_; }
    std::vector<DanteDnssdDevice> devices() const;
    // What the device list shows: every record that is online and active, as an identity
    // (manufacturer = vendor, Dante name = service name, default name = host name, model,
    // product "Model <model>", reachable as probed).
    std::vector<DeviceIdentity> listedDevices() const;
    // The active record of the host, or none.
    std::optional<DanteDnssdDevice> findDevice(std::string_view hostName) const;
    // The value at the key path from the first endpoint of the host that gives one; none when
    // none does (no answer, an error status without JSON, malformed JSON, a reply without a
    // value). `reached`: whether any endpoint answered at all.
    std::optional<std::string> getValue(HttpApiTransport& transport, std::string_view hostName,
                                        std::string_view keyPath, bool* reached = nullptr);
    // Writes the value through the first endpoint that confirms it; false when none does.
    bool setValue(HttpApiTransport& transport, std::string_view hostName, std::string_view keyPath,
                  std::string_view value);
    // The endpoints of the host in the order they are tried: the cached good one, then every
    // record's endpoints and own address (role 2), by role and link up first; no pair twice.
    std::vector<DanteDnssdEndpoint> candidateEndpoints(std::string_view hostName) const;

    // --- Steps, public for their tests -------------------------------------------------------
    // Splits the TXT strings ("key:value") into the record; false when it is no HTTP-API
    // model of the maker.
    static bool parseTxtRecord(const std::uint8_t* txt, std::size_t length,
                               DanteDnssdDevice& record);
    // The probe order: (first address, port), then per address (address, 80) and, when the
    // port is not 80, (address, port); no pair twice.
    static std::vector<DanteDnssdEndpoint> probeOrder(const std::vector<std::string>& addresses,
                                                      std::uint16_t port);
    // Appends a record, or renews the record of the same service name (a device advertising
    // again after its advert was withdrawn), and makes one record of its host active: by
    // preference one still advertised, then a reachable one, then one on port 80.
    void addRecord(DanteDnssdDevice record);

private:
    enum class Operation { None, Txt, Resolve, Addresses };

    void openOperation(Operation kind, DNSServiceRef ref);
    void closeOperation();
    void startNext();
    void startProbe();
    void onProbeReply(const std::string& reply);
    void finishProbes();
    void markActiveLocked(const std::string& hostName);
    void cacheGoodEndpoint(const std::string& hostName, const DanteDnssdEndpoint& endpoint);
    void forgetGoodEndpoint(const std::string& hostName);

    static void onBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                              DNSServiceErrorType error, const char* name, const char* type,
                              const char* domain, void* context);
    static void onTxtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                           DNSServiceErrorType error, const char* fullName, uint16_t type,
                           uint16_t rrClass, uint16_t length, const void* data, uint32_t ttl,
                           void* context);
    static void onResolveReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                               DNSServiceErrorType error, const char* fullName, const char* host,
                               uint16_t port, uint16_t txtLength, const unsigned char* txt,
                               void* context);
    static void onAddrInfoReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                DNSServiceErrorType error, const char* host,
                                const struct sockaddr* address, uint32_t ttl, void* context);

    Settings settings_;
    CallbackSlot<std::function<void()>> deviceAdded_;  // settings_.onDeviceAdded, then as set

    // The pipeline, on the worker only.
    DNSServiceRef browse_ = nullptr;
    DNSServiceRef operation_ = nullptr;
    Operation operationKind_ = Operation::None;
    std::chrono::steady_clock::time_point operationDeadline_{};
    std::deque<std::string> queue_;
    DanteDnssdDevice building_;
    std::string lookupHost_;
    std::vector<std::string> addresses_;
    bool resolveNext_ = false;
    bool addressesNext_ = false;
    bool addNext_ = false;
    // The probes of the record being built.
    HttpApiTransport probeTransport_;
    std::vector<DanteDnssdEndpoint> probes_;
    std::size_t probeIndex_ = 0;
    bool probing_ = false;
    bool probingManagement_ = false;

    std::atomic<bool> busy_{false};

    // The list and the cache.
    mutable std::mutex mutex_;
    std::vector<DanteDnssdDevice> devices_;
    std::map<std::string, DanteDnssdEndpoint, std::less<>> goodEndpoints_;
};
