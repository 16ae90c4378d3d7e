#pragma once

// A stand-in HTTP-API device for tests and benchmarks: a plain HTTP/1.1 server on a loopback
// address with a port the system chooses, serving the device's JSON interface from a tree of
// values kept as key path -> JSON text:
//   GET  /API/get_device_status  {"path":"$.<key path>"}
//        -> {"code":200,"data":{"path":...,"value":<value>}}, or {"code":404,...} when unknown;
//           in the array form {"code":200,"data":[{"path":...,"value":<value>}]}
//   POST /API/configure_device   {"path":"$.<key path>","value":<value>}
//        -> {"code":200}; the value is stored, every write recorded
// Connections stay open for further requests (keep-alive), or, as many embedded web servers do,
// the server closes each after its reply (HTTP/1.1 with "Connection: close", or HTTP/1.0) or once
// it has been idle a while. Faults for every following
// request: slow (each reply waits the delay), silent (no reply), 500 with no JSON, malformed
// JSON, a reply of an unexpected form ({"result":"busy"}), a redirect (301 with a Location)
// whose body is the JSON of a good answer (a write confirmed, not made), 404 with a page (a web
// server that is not the device's API, or a device serving none of its values). A key path can be
// answered with an HTTP status of its own (404, 500: a firmware without that key). A number of
// requests, or a fraction of them at random, can be lost (taken and never answered, as on a lossy
// link). Replies can be held back until the test lets them go, so a test can act while a request
// is known to be under way. Values may be changed by the test at any time (a device's own changes
// between polls). The management address ("_oem_custom_tree.mgmt_ip_address") is answered as a
// device with one port answers it, its own address now, unless the test gives it a value of its
// own or a status. The server can be stopped and started again at its address and port (a flap,
// a power cut), or moved to another loopback address (a new lease). The device advertises itself
// through the mDNS responder stand-in, and can withdraw its advert (goodbye records, or silently)
// and announce it again, as a device going away and coming back does.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "peers/mdns/mdns_responder.h"

class HttpApiDevice {
public:
    enum class Fault {
        None,
        Slow,
        Silent,
        ServerError,
        MalformedJson,
        UnexpectedForm,
        Redirect,
        NotFound
    };
    enum class ReplyForm { Object, Array };
    // What the server does with a connection once a reply is out: keeps it for further requests;
    // closes it ("Connection: close"); answers as HTTP/1.0, which closes it; or keeps it until it
    // has been idle for the idle time.
    enum class ServerForm { KeepAlive, CloseAfterReply, Http10, CloseWhenIdle };

    // Binds the loopback address (dotted text) and the port, 0 for one the system picks; a port
    // a stand-in that went used is taken again (another host where a device was).
    explicit HttpApiDevice(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~HttpApiDevice();
    HttpApiDevice(const HttpApiDevice&) = delete;
    HttpApiDevice& operator=(const HttpApiDevice&) = delete;

    bool ok() const { return port_ != 0; }
    // Where it serves now (it may have moved).
    std::string address() const;
    std::uint16_t port() const { return port_; }

    // The value at a key path as JSON text ("12", "\"text\"", "true", "[...]").
    void setValue(const std::string& keyPath, const std::string& json);
    std::optional<std::string> value(const std::string& keyPath) const;
    void setFault(Fault fault, int delayMs = 0);
    // Reads of the key path are answered with this HTTP status and no JSON (0: as any other;
    // kNoAnswer: taken and never answered, as by a firmware that hangs on that key).
    static constexpr int kNoAnswer = -1;
    void setKeyStatus(const std::string& keyPath, int status);
    void setReplyForm(ReplyForm form);
    void setServerForm(ServerForm form,
                       std::chrono::milliseconds idle = std::chrono::milliseconds(5000));
    // The connections the server accepted so far.
    std::size_t connectionCount() const { return accepted_; }
    // The next `count` requests are taken and never answered, as requests lost on the way are.
    void loseRequests(std::size_t count);
    // From now on each request is lost (taken and never answered) with this probability (0: none).
    void loseAtRandom(double fraction);
    // A lossy link to it from now on, as TCP carries requests over it: each packet is lost with
    // `fraction` (0: none) and sent again, so nothing is lost for good and a reply comes late by
    // the retransmissions' waits: a connection's handshake again after `handshake`, a request's or
    // reply's segment after `retransmit`, each wait twice the one before.
    struct LinkLoss {
        double fraction = 0;
        std::chrono::milliseconds retransmit{200};
        std::chrono::milliseconds handshake{1000};
    };
    void setLinkLoss(LinkLoss loss);
    // While held, every reply waits (requests are still taken and counted); letGo sends them.
    void holdReplies();
    void letGo();

    // Its server stops: the listening socket and every connection are closed, so a connection
    // to its address and port is refused (a flap of its web server, a power cut); the values and
    // faults stay. start() listens again at the same address and port; false when it cannot.
    void stop();
    bool start();
    // Its server listens at another loopback address from now on, on the same port (started when
    // it was stopped), the connections made to the former address left open and unanswered as
    // they are when the address goes from under them; the advert, when there is one, is announced
    // with the new address, without a goodbye (a new lease). False when it cannot listen there.
    bool moveTo(const std::string& address);
    // Its cable pulled: the server stops, its connections left open and unanswered, as moveTo
    // leaves them; resetPulled ends them with a reset, as a unit that takes the address answers a
    // connection it knows nothing of.
    void pull();
    void resetPulled();

    // Advertises the device as `service` (its port is the device's) on the responder.
    void advertise(MdnsResponder& responder, MdnsResponder::Service service);
    // Withdraws the advert with goodbye records, or `silently` (its records just go quiet: the
    // device is gone without a word); announce() advertises it again.
    void withdraw(bool silently = false);
    void announce();

    std::size_t requestCount() const { return requests_; }
    // When each request was taken, in order.
    std::vector<std::chrono::steady_clock::time_point> requestTimes() const;
    // The reads of the key path taken.
    std::size_t readsOf(const std::string& keyPath) const;
    // Every write as "<key path>=<JSON value>", in order, and when each was taken.
    std::vector<std::string> writes() const;
    std::vector<std::chrono::steady_clock::time_point> writeTimes() const;

private:
    struct Connection;
    // Binds the listening socket at the address and port_ (0: one the system picks, noted in
    // port_) and starts the server's thread; false when it cannot bind.
    bool listenAt(const std::string& address);
    // Ends the server's thread and closes the listening socket; the connections are closed, or
    // kept open and unanswered (`orphan`).
    void halt(bool orphan);
    void run();
    void wake();
    // How late the link makes a reply on the connection (needs mutex_).
    std::chrono::milliseconds linkDelayLocked(Connection& connection);
    // The reply's status and body.
    std::pair<int, std::string> answer(const std::string& method, const std::string& path,
                                       const std::string& body);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    std::atomic<std::size_t> accepted_{0};
    // The server thread's connections; touched by others only while it is halted.
    std::vector<Connection> connections_;
    // Connections to an address the server left: open, never read or answered again.
    std::vector<int> orphaned_;
    mutable std::mutex mutex_;  // guards the address, the values, the writes, the request log,
                                // the faults and the losses
    std::string address_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> writes_;
    std::vector<std::chrono::steady_clock::time_point> writeTimes_;
    std::map<std::string, int> keyStatuses_;
    std::map<std::string, std::size_t> reads_;
    std::vector<std::chrono::steady_clock::time_point> requestTimes_;
    std::size_t toLose_ = 0;
    double lossFraction_ = 0;
    LinkLoss link_;
    std::mt19937 random_{std::random_device{}()};
    Fault fault_ = Fault::None;
    int delayMs_ = 0;
    ReplyForm form_ = ReplyForm::Object;
    ServerForm serverForm_ = ServerForm::KeepAlive;
    std::chrono::milliseconds idle_{5000};
    std::atomic<bool> held_{false};
    MdnsResponder* responder_ = nullptr;
    MdnsResponder::Service advert_;
    std::thread thread_;
};
