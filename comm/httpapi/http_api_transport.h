#pragma once

// The JSON-over-HTTP requests to an HTTP-API device, on the program's one HTTP client
// (platform/http): plain HTTP, agent "DanteDnssd/1.0", header "Content-Type: application/json",
// the whole exchange within 12 s (sending 5 s, receiving 5 s), each connection attempt within 2 s.
// A request ends in silence (no connection, a reset, a time-out) or in a reply; a reply says
// whether it is the API's own (a 2xx status and a body in the API's JSON form) or not (an error
// status, a redirect, a page of another form): only the API's tells that the device's API is where
// it was asked, and only a 2xx reply carries a value or confirms a write. A reply with an error
// status is traced once per endpoint, key and status, as an answer ("DanteDnssd: 10.0.0.5:80
// answered 'key' with status 404"), not as a failure at every request: a key the device lacks is
// asked at every pass of its window's poll. Device requests never go through a proxy, whatever the
// environment's proxy settings say: a device sits on the local network, where a proxy cannot reach
// it.
//
// A transport is used on one thread: the discovery starts its probes and polls them on the
// worker's turns; the HTTP-API service thread waits for each request. A waiting request can be
// abandoned (setAbandon): the service's stop ends a read or write in flight within one poll
// interval (100 ms) instead of after the device's answer or the time-outs.
//
// The time-outs are the transport's own, judged on its clock after each poll has read what
// came, never libcurl's: the discovery's clock is the worker's run time, in which a hold of the
// worker counts as no time, so a reply that came while the worker was held is read and taken
// (libcurl judges its time-outs on the monotonic clock before it reads). Without a clock given
// (the service thread) the transport keeps a run time of its own: the steady clock less the
// holds of the thread that uses it, the time outside its polls' waits once a request is under
// way (100 ms or more at a time: a stopped or starved thread, not the latency of its loop).
//
// A connection request or its answer lost on the way costs about a second, not the kernel's
// back-off (it sends a lost connection request again only after 1, 3, 7, 15 s): while a request's
// connection is not made, another attempt begins every half connection time-out (1 s), each
// given the whole time-out (2 s, so a slow answer to the one before is still taken; at most two at
// a time), until the request's connection bound; the first attempt that connects carries the
// request and the others end. A refused connection is an answer of the host's and ends the request.
//
// Nothing is sent on a connection that may not be the host's: right before a request goes out,
// its caller's check (MayCarry) is told how the connection was made, and may hold the request
// back (Reply::withheld: nothing was sent; the connection is closed). A connection is made late
// when its connection request was answered only after a resend (the kernel's, or another attempt
// of the transport's) or after kLateConnection (the kernel's measure of the handshake, which no
// hold of this thread lengthens): on a local network a host answers at once, so
// whoever held the address by then answered. A request that goes out again because the
// connection that carried it ended under it (libcurl's resend on a new connection), or on a new
// connection after the endpoint's kept one was reset rather than closed, meets whoever holds the
// address now: the check is told that too.
//
// The connections stay open for the next request to their endpoint, on one client for every
// endpoint: as many as the endpoints asked in turn (the devices polled), so that a round over them
// all opens none anew, up to keptConnections() (beyond it the one used longest ago is closed, as
// libcurl judges age: in whole milliseconds).
// libcurl closes a kept connection its server has closed, and one idle for longer than 118 s
// (longer than a round of the poll takes), when a later request begins.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_client.h"

inline constexpr char kHttpApiAgent[] = "DanteDnssd/1.0";
inline constexpr char kHttpApiReadPath[] = "/API/get_device_status";
inline constexpr char kHttpApiWritePath[] = "/API/configure_device";

class HttpApiTransport {
public:
    struct Timeouts {
        // One connection attempt; while none is made, another begins every half of it.
        long connectMs = 2000;
        long transferMs = 12000;
        // One read or write of a device over all its endpoints, fail-over included.
        long failOverMs = 8000;
    };
    using Deadline = std::chrono::steady_clock::time_point;
    // The clock the time-outs and deadlines are on; none: the transport's own run time (below).
    using Clock = std::function<Deadline()>;
    // What answered a request: nothing (silence: no connection, a reset, a time-out, or the
    // request was not made), a reply that is not the API's (an error status, a redirect, a reply
    // too large to take, a 2xx page of another form), or the API (a 2xx reply in its JSON form).
    enum class Answer { None, Other, Api };
    // What a request got: what answered it, and the body of a 2xx reply (empty for another
    // status, or when nothing answered; a failure is logged). A connection not made by the
    // request's connection bound is a silence as any other: the host was asked and did not answer.
    struct Reply {
        Answer answer = Answer::None;
        std::string body{};
        // Held back by the caller's check (MayCarry): nothing of the request was sent.
        bool withheld = false;
        // The request went out (a silence after it may have reached the host).
        bool sent = false;
        bool answered() const { return answer != Answer::None; }
    };
    using Done = std::function<void(const Reply& reply)>;
    // How the connection that is to carry a request was made (above).
    struct Connection {
        std::string ip;
        std::uint16_t port = 0;
        // Kept open from an earlier request, which it carried.
        bool reused = false;
        // New, and its connection request was answered only after a resend or kLateConnection.
        bool late = false;
        // The request goes out again on a new connection: the one that carried it ended under it.
        bool again = false;
        // New, after the endpoint's kept connection was reset rather than closed.
        bool afterReset = false;
    };
    // Whether the request may go out on the connection; false holds it back.
    using MayCarry = std::function<bool(const Connection& connection)>;
    // A connection request answered later than this was answered after a resend of it, or by a
    // host that was slow to take the address.
    static constexpr std::chrono::milliseconds kLateConnection{800};

    HttpApiTransport();
    explicit HttpApiTransport(Timeouts timeouts, Clock clock = {});

    // Starts a read (GET with the read body); `done` runs on a later poll. The request ends by
    // the deadline as the waiting forms' do, and unanswered when its connection is not made by
    // `connectBy` (its share of a bound that other endpoints share, connectionShare). False when
    // it could not be started (done is then not called), also when the deadline has passed.
    bool startRead(const std::string& ip, std::uint16_t port, std::string_view keyPath, Done done,
                   Deadline deadline, Deadline connectBy = Deadline::max(), MayCarry mayCarry = {});
    // Of the time left until the deadline, the share of the first of `endpoints` endpoints asked
    // in turn within it: by when its connection must be made so that the others get as long.
    Deadline connectionShare(Deadline deadline, std::size_t endpoints) const;
    // Runs what is due, waiting at most the milliseconds for activity, then ends (as
    // unanswered) each request whose connection bound or exchange time-out has passed.
    void poll(int milliseconds);
    bool busy() const;
    Deadline now() const { return clock_ ? clock_() : std::chrono::steady_clock::now() - held_; }
    // Ends every transfer without its completion, and closes every connection kept open.
    void cancelAll();

    const Timeouts& timeouts() const { return timeouts_; }

    // The connections a transport keeps open at most: half of the descriptors the process may
    // open (the rest of the program keeps the other half), and no more than kMostKeptConnections,
    // so that endpoints made up by the thousand that keep their connections cost a bounded memory.
    static constexpr std::size_t kMostKeptConnections = 4096;
    static std::size_t keptConnections();
    // Keeps at most `most` connections open from now on instead.
    void keepConnections(std::size_t most);
    // This transport among all (nonzero): its requests are made one host at a time.
    std::uint64_t id() const { return id_; }

    // While `abandon` returns true (asked from the waiting thread about every 100 ms) a waiting
    // request ends at once without an answer (its transfer cancelled) and none starts.
    void setAbandon(std::function<bool()> abandon) { abandon_ = std::move(abandon); }
    bool abandoned() const { return abandon_ && abandon_(); }

    // Waiting forms. getJSON: the value read, none when the reply holds none; postJSON: whether
    // the device confirmed the write. `reply` tells what answered, whatever the status, and
    // whether the request reached the host. The request ends by the deadline (its time-outs are
    // cut to what is left, and none starts after it) and as startRead's does by `connectBy`.
    std::optional<std::string> getJSON(const std::string& ip, std::string_view keyPath,
                                       std::uint16_t port, Reply* reply = nullptr,
                                       Deadline deadline = Deadline::max(),
                                       Deadline connectBy = Deadline::max(),
                                       const MayCarry& mayCarry = {});
    bool postJSON(const std::string& ip, std::string_view keyPath, std::string_view value,
                  std::uint16_t port, Reply* reply = nullptr, Deadline deadline = Deadline::max(),
                  Deadline connectBy = Deadline::max(), const MayCarry& mayCarry = {});

private:
    // One connection attempt of a request: its transfer, and when it began.
    struct Attempt {
        HttpClient::Id transfer;
        Deadline began;
    };
    using Key = std::uint64_t;
    // A request under way: what each attempt sends, its attempts (the newest last), and by when
    // its connection and its whole exchange must be done.
    struct Pending {
        HttpRequest request;
        std::string ip;
        std::uint16_t port;
        std::string keyPath;
        std::vector<Attempt> attempts;
        Deadline connectBy;
        Deadline endBy;
        Done done;
        MayCarry mayCarry;
    };

    // The request's key; 0 when it could not be started.
    Key start(const std::string& ip, std::uint16_t port, std::string_view keyPath, const char* path,
              std::string body, const char* method, Done done, Deadline deadline,
              Deadline connectBy, MayCarry mayCarry);
    // Begins a connection attempt of the request, at `at`; false when its transfer could not be
    // started.
    bool attempt(Key key, Pending& request, Deadline at);
    // The request's answer from one attempt's reply: the request ends with it.
    void finish(Key key, const HttpReply& reply);
    bool anyConnected(const Pending& request) const;
    // The caller's check of the connection an attempt of the request made (`first`: the
    // request's first attempt).
    bool mayCarry(Key key, bool first, const HttpConnection& made);
    Reply requestAndWait(const std::string& ip, std::uint16_t port, std::string_view keyPath,
                         const char* path, std::string body, const char* method, Deadline deadline,
                         Deadline connectBy, const MayCarry& mayCarry);
    // Traces an error status of the key's request at the endpoint, unless it was traced before.
    void traceStatus(const std::string& ip, std::uint16_t port, std::string_view keyPath,
                     long status);

    // Ends each request whose time-outs passed by `current`, ends the attempts a connection made
    // or their time-out left behind, and begins the attempts that are due.
    void endTimedOut(Deadline current);
    void cancel(Key key);
    // Without a clock given: the time since the transport last had its thread's attention
    // (`from`, a start or the end of a poll) that was no wait of a poll, 100 ms or more, is a
    // hold of that thread, noted so that it counts as no time (`now`).
    void noteHold(std::chrono::steady_clock::duration outside);

    const Timeouts timeouts_;
    const Clock clock_;
    const std::uint64_t id_;
    std::function<bool()> abandon_;
    // Every endpoint's requests, and the connections kept open (cancelAll makes it anew).
    std::unique_ptr<HttpClient> client_;
    std::size_t keptConnections_;
    std::map<Key, Pending> pending_;
    Key nextKey_ = 1;
    // The error statuses traced, as their lines; forgotten all at once beyond
    // kTracedStatuses, so a host that answers ever new statuses costs a bounded memory.
    static constexpr std::size_t kTracedStatuses = 1024;
    std::set<std::string> tracedStatuses_;
    // The holds noted (no clock given), and when the transport last had its thread's attention.
    std::chrono::steady_clock::duration held_{};
    std::chrono::steady_clock::time_point attended_ = std::chrono::steady_clock::now();
};
