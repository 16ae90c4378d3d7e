#pragma once

// ExchangeLanes: where the HTTP-API service's exchanges with its devices run. A lane is a thread
// of its own with a transport of its own (HttpApiTransport), and runs one exchange at a time: the
// owner's `ask` (a read or a write through the discovery, which waits for the device), then, back
// on the owner's thread, its `answered`. The owner never waits for a device: it hands exchanges
// over and takes their ends (finish) when a lane wakes it.
//
// A host (a device) has one exchange under way at most, and a home lane, on which it waits its
// turn among the hosts homed there (first come, first served) and asks while that lane serves it
// in time, so the connections its lane's transport keeps for its endpoints stay kept (a transport
// keeps one per endpoint asked in turn). A host new to the lanes is homed on a free lane, else on
// a busy one that is not held, the one with the fewest hosts homed on it first. A lane whose
// exchange has been under way for heldAfter (1 s: a device on the local network answers in
// milliseconds, so this is a device that did not answer, or answers very late) is held: the hosts
// waiting on it move to another lane that is not held, and keep that one as their home; when every
// lane is held a new lane is made for them. So a device that does not answer holds no other
// device's exchange for longer than heldAfter, and that once: whatever number of devices are
// silent at once, each holds only its own lane, and the others are served on the lanes that are
// not held. Lanes are made only while every lane is held by a host of its own, so there are at
// most `lanes` (4) plus as many as the hosts whose exchanges were held at once; the service asks
// only the devices of open windows, so that number stays small. A lane made stays (its transport
// keeps its hosts' connections) until the owner goes.
//
// Threads: everything but the lanes' own loop runs on the owner's thread. A lane's thread starts
// with its first exchange and runs until stop(), which ends an exchange under way first: the
// owner's abandon (each transport's, HttpApiTransport::setAbandon) ends a waiting request within
// its poll interval (100 ms), so stop() returns within about that. The owner runs the `answered`
// of every exchange, those that stop() cut short included (finish), so each ends once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comm/httpapi/http_api_transport.h"

class ExchangeLanes {
public:
    struct Settings {
        std::size_t lanes = 4;
        std::chrono::milliseconds heldAfter{1000};
    };
    // One exchange of a host: `ask` runs on a lane with the lane's transport; `answered` runs
    // afterwards on the owner's thread (finish).
    struct Exchange {
        std::function<void(HttpApiTransport&)> ask;
        std::function<void()> answered;
    };
    // What gives a host's next exchange when its turn comes; none: it has nothing to ask now.
    using Next = std::function<std::optional<Exchange>(const std::string& host)>;

    // `timeouts` and `abandon`: each lane's transport's; `ended`: called on a lane when an
    // exchange's ask has ended, to wake the owner.
    ExchangeLanes(Settings settings, HttpApiTransport::Timeouts timeouts,
                  std::function<bool()> abandon, std::function<void()> ended);
    // Stops the lanes (stop); the `answered` of exchanges not yet finished are not run.
    ~ExchangeLanes();
    ExchangeLanes(const ExchangeLanes&) = delete;
    ExchangeLanes& operator=(const ExchangeLanes&) = delete;

    // The host has something to ask: it waits for its turn on its home lane, unless it waits
    // already or its exchange is under way (finish gives it back then).
    void want(const std::string& host);
    // Starts what may start now: the hosts waiting on a held lane move first, then each free lane
    // takes the hosts waiting on it in turn until `next` gives one an exchange (a host given none
    // stops waiting).
    void dispatch(const Next& next);
    // Runs the `answered` of every exchange whose ask has ended; returns their hosts, in that
    // order, which may have more to ask.
    std::vector<std::string> finish();

    bool underWay(const std::string& host) const { return underWay_.contains(host); }
    // Whether no exchange is under way or ended and not yet finished.
    bool idle() const { return underWay_.empty(); }
    // When a lane with hosts waiting on it becomes held (dispatch moves them then); none when no
    // such lane is busy.
    std::optional<std::chrono::steady_clock::time_point> nextHold() const;
    // Ends every lane's thread, each after its exchange under way ended (see above). A later
    // dispatch starts them again.
    void stop();

private:
    struct Lane {
        explicit Lane(HttpApiTransport::Timeouts timeouts) : transport(timeouts) {}
        HttpApiTransport transport;
        std::thread thread;
        // Guards `ask` and `quit`, which the lane's thread waits for.
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void(HttpApiTransport&)> ask;
        bool quit = false;
        // The owner's: the host served and since when, the `answered` of its exchange, the hosts
        // waiting for this lane in turn, and how many hosts are homed here.
        std::optional<std::string> serving;
        std::chrono::steady_clock::time_point began;
        std::function<void()> answered;
        std::deque<std::string> line;
        std::size_t homes = 0;
    };

    void run(Lane& lane, std::size_t index);
    bool held(const Lane& lane, std::chrono::steady_clock::time_point now) const;
    // The lane a host (re)homed now goes to: a free one, else one not held, fewest homes first;
    // a new one when every lane is held.
    std::size_t chooseLane(std::chrono::steady_clock::time_point now);
    void home(const std::string& host, std::size_t lane);
    void start(std::size_t index, const std::string& host, Exchange exchange);

    const Settings settings_;
    const HttpApiTransport::Timeouts timeouts_;
    const std::function<bool()> abandon_;
    const std::function<void()> ended_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::map<std::string, std::size_t, std::less<>> homes_;
    std::set<std::string, std::less<>> waiting_;
    std::set<std::string, std::less<>> underWay_;
    // The lanes whose ask ended, in that order (filled by the lanes).
    std::mutex endedMutex_;
    std::vector<std::size_t> endedLanes_;
};
