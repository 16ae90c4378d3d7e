#pragma once

// A stand-in HTTP-API device for tests and benchmarks: a plain HTTP/1.1 server on a loopback
// address with a port the system chooses, serving the device's JSON interface from a tree of
// values kept as key path -> JSON text:
//   GET  /API/get_device_status  {"path":"$.<key path>"}
//        -> {"code":200,"data":{"path":...,"value":<value>}}, or {"code":404,...} when unknown
//   POST /API/configure_device   {"path":"$.<key path>","value":<value>}
//        -> {"code":200}; the value is stored, every write recorded
// Connections stay open for further requests (keep-alive). Faults for every following
// request: slow (the reply waits), silent (no reply), 500 with no JSON, malformed JSON.
// Values may be changed by the test at any time (a device's own changes between polls).

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class HttpApiDevice {
public:
    enum class Fault { None, Slow, Silent, ServerError, MalformedJson };

    // Binds the loopback address (dotted text) with a port the system picks.
    explicit HttpApiDevice(const std::string& address = "127.0.0.1");
    ~HttpApiDevice();
    HttpApiDevice(const HttpApiDevice&) = delete;
    HttpApiDevice& operator=(const HttpApiDevice&) = delete;

    bool ok() const { return port_ != 0; }
    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }

    // The value at a key path as JSON text ("12", "\"text\"", "true", "[...]").
    void setValue(const std::string& keyPath, const std::string& json);
    std::optional<std::string> value(const std::string& keyPath) const;
    void setFault(Fault fault, int delayMs = 0);

    std::size_t requestCount() const { return requests_; }
    // Every write as "<key path>=<JSON value>", in order.
    std::vector<std::string> writes() const;

private:
    struct Connection;
    void run();
    std::string answer(const std::string& method, const std::string& path, const std::string& body);

    std::string address_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    mutable std::mutex mutex_;  // guards the values, the writes and the fault
    std::map<std::string, std::string> values_;
    std::vector<std::string> writes_;
    Fault fault_ = Fault::None;
    int delayMs_ = 0;
    std::thread thread_;
};
