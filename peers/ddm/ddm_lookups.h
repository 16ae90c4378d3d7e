#pragma once
// The Domain Manager's device and SDP lookup services, as the stand-in Domain Manager serves
// them over DDP: it answers start requests, sends the devices and sessions it holds as
// updates to every running lookup, records cancels and the client's answers, and can end or
// refuse lookups. Every method returns the DDP packets to send to the client. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct DdmDevice {
    std::string name;
    std::string defaultName;
    uint32_t address = 0;  // IPv4, host order
    uint16_t port = 0;
    uint32_t node = 0;                   // its DDP node address (information value at 12)
    std::vector<std::string> mediaTxt;   // "key=value"; empty: no media service
    std::vector<std::string> conmonTxt;  // likewise for ConMon
};

struct DdmSession {
    std::string name;
    std::string text;  // empty: the session is gone
};

class DdmLookups {
public:
    using Packets = std::vector<std::vector<uint8_t>>;

    // A packet from the client: start and cancel requests are served (a device lookup by name
    // gets that device only); answers to updates are
    // recorded; any other request is recorded by opcode and left unanswered.
    Packets receive(const uint8_t* packet, size_t length);
    Packets setDevice(const DdmDevice& device);
    // An update without information record and services: the device is gone.
    Packets removeDevice(const std::string& name);
    Packets setSession(const DdmSession& session);
    // Ends every running lookup with a finished update.
    Packets endLookups();
    // The next start requests are refused with the status.
    void refuseStarts(uint16_t status);

    int runningLookups() const;
    int startsServed() const;
    int cancels() const;
    std::vector<uint16_t> answerStatuses() const;
    std::vector<uint16_t> otherRequests() const;
    // The destination node of the last request recorded in otherRequests().
    uint32_t lastOtherDestination() const;

private:
    struct Lookup {
        uint32_t id;
        bool sdp;
        uint64_t client;  // the client component's DDP address
        uint8_t domain[16];
        std::string name;  // a lookup of one device by name; empty: every device
    };
    std::vector<uint8_t> update(const Lookup& lookup, uint16_t flags, const DdmDevice* device,
                                const std::string* removed, const DdmSession* session);

    mutable std::mutex mutex_;
    std::vector<Lookup> lookups_;
    std::vector<DdmDevice> devices_;
    std::vector<DdmSession> sessions_;
    uint16_t sequence_ = 0;
    uint16_t refuse_ = 0;
    int starts_ = 0;
    int cancels_ = 0;
    std::vector<uint16_t> answers_;
    std::vector<uint16_t> others_;
    uint32_t otherDestination_ = 0;
};
