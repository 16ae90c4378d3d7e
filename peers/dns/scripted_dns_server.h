#pragma once
// A DNS server on 127.0.0.1 that answers every query by its script: the faults a real server
// does not produce on demand. Each answer carries one SRV record (the target and port given)
// for the question asked, changed by the fault.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class ScriptedDnsServer {
public:
    enum class Fault {
        kNone,           // a good answer
        kNameError,      // RCODE 3, no records
        kSilent,         // no answer at all
        kStaleId,        // the answer carries the id of the query before (id - 256)
        kTruncated,      // the TC bit set and the datagram cut inside the answer
        kOtherQuestion,  // the answer names another question
        kOtherSender,    // the answer comes from another socket
    };

    // Listens on 127.0.0.1 at `listenPort` (0: a port the system chooses).
    ScriptedDnsServer(const std::string& target, uint16_t port, uint16_t listenPort = 0);
    ~ScriptedDnsServer();
    ScriptedDnsServer(const ScriptedDnsServer&) = delete;
    ScriptedDnsServer& operator=(const ScriptedDnsServer&) = delete;

    bool ok() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    void setFault(Fault fault) { fault_ = fault; }
    // Queries received so far.
    int queries() const { return queries_; }
    // The name of the last question received, dotted.
    std::string lastQuestion() const;

private:
    void serve();

    int socket_ = -1;
    int otherSocket_ = -1;
    int stopPipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::string target_;
    uint16_t targetPort_;
    std::atomic<Fault> fault_{Fault::kNone};
    std::atomic<int> queries_{0};
    mutable std::mutex mutex_;
    std::string lastQuestion_;
    std::thread thread_;
};
