// The HTTP-API transport's time-outs against holds of the polling thread, between a poll's read
// and its judgement or between two polls: a hold is no silence of the device's, on the clock of
// the worker's loop as on the transport's own (the service thread's); connection requests lost
// on the way cost about a second each, not the kernel's back-off; and the connections it keeps
// open, one for each endpoint asked in turn up to its bound.

#include "comm/httpapi/http_api_transport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/conmon/dapi_step.h"
#include "comm/conmon/run_clock.h"
#include "comm/httpapi/http_api_json.h"
#include "dante/runtime/aud_env.h"
#include "peers/httpapi/http_api_device.h"
#include "peers/httpapi/http_api_stack.h"
#include "tests/comm/httpapi/full_listener.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;

// The loop the worker steps, and its run time.
class SteppedLoop {
public:
    SteppedLoop() {
        ok_ = aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env_) == AUD_SUCCESS &&
              dapi_runtime_new(env_, &runtime_) == AUD_SUCCESS;
    }
    ~SteppedLoop() {
        if (runtime_ != nullptr) dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }
    SteppedLoop(const SteppedLoop&) = delete;
    SteppedLoop& operator=(const SteppedLoop&) = delete;

    bool ok() const { return ok_; }
    void step() { DapiStep(runtime_, std::chrono::milliseconds(2)); }
    HttpApiTransport::Deadline runTime() const {
        return RunClock(aud_env_get_event_loop(env_)).now();
    }

private:
    bool ok_ = false;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
};

// A device that takes requests and holds its replies until let go, and a read of it within the
// exchange time-out, whose reply is kept.
struct HeldRead {
    HeldRead() {
        device.setValue(kInterfacesKey, "[]");
        device.holdReplies();
    }
    bool start(HttpApiTransport& transport) {
        return device.ok() && transport.startRead(
                                  device.address(), device.port(), kInterfacesKey,
                                  [this](const HttpApiTransport::Reply& got) {
                                      reply = got.body;
                                      done = true;
                                  },
                                  transport.now() + 1s);
    }

    HttpApiDevice device;
    bool done = false;
    std::string reply;
};

// The device takes the request and replies only during the stall, which lasts three exchange
// time-outs (the program stopped 30 s against the 8-s bound, scaled). Before, the poll read
// first and then took the time for its judgement, stall included: the request ended unanswered
// with its reply waiting in the socket.
TEST(HttpApiTransportStall, AReplyThatCameDuringAStallOfThePollingThreadIsTaken) {
    for (const bool onLoopRunTime : {true, false}) {
        SCOPED_TRACE(onLoopRunTime ? "the worker loop's run time" : "the steady clock");
        SteppedLoop loop;
        ASSERT_TRUE(loop.ok());
        HeldRead read;
        std::atomic<bool> stallArmed{false};
        const HttpApiTransport::Clock clock = [&] {
            if (stallArmed.exchange(false)) {
                read.device.letGo();
                std::this_thread::sleep_for(3s);
            }
            return onLoopRunTime ? loop.runTime() : std::chrono::steady_clock::now();
        };
        HttpApiTransport transport({250, 1000, 1000}, clock);
        ASSERT_TRUE(read.start(transport));
        const auto turn = [&] {
            loop.step();
            transport.poll(0);
        };
        ASSERT_TRUE(waitFor([&] {
            turn();
            return read.device.requestCount() > 0;
        }));
        stallArmed = true;
        ASSERT_TRUE(waitFor([&] {
            turn();
            return read.done;
        }));
        EXPECT_FALSE(stallArmed);
        EXPECT_EQ(httpApiReplyValue(read.reply), "[]");
    }
}

// The service thread's transport (no clock given) keeps its own run time: its thread held
// between two polls for three exchange time-outs, and the device replying only once the hold is
// over, well within its own time, the reply is taken. Before, the hold counted as the device's
// silence and the request ended unanswered at the first poll after it.
TEST(HttpApiTransportStall, AHoldOfTheThreadBetweenPollsIsNoTimeOfTheDevice) {
    HeldRead read;
    HttpApiTransport transport({250, 1000, 1000});
    ASSERT_TRUE(read.start(transport));
    ASSERT_TRUE(waitFor([&] {
        transport.poll(0);
        return read.device.requestCount() > 0;
    }));
    std::this_thread::sleep_for(3s);  // the thread held
    transport.poll(0);                // its first turn after the hold, before the reply came
    read.device.letGo();
    ASSERT_TRUE(waitFor([&] {
        transport.poll(10);
        return read.done;
    }));
    EXPECT_EQ(httpApiReplyValue(read.reply), "[]");
}

// A key a device lacks, answered with an error status at every pass of a window's poll, is traced
// once per endpoint, key and status, as an answer. Before, each reply was traced as a failure
// ("HTTP GET failed (status 404)").
TEST(HttpApiTransportTrace, AnErrorStatusIsTracedOnceAsAnAnswer) {
    HttpApiDevice device;
    ASSERT_TRUE(device.ok());
    device.setKeyStatus("lacking", 404);
    device.setKeyStatus("broken", 500);
    HttpApiTransport transport;
    StderrCapture trace;
    for (int pass = 0; pass < 3; ++pass) {
        for (const char* key : {"lacking", "broken"})
            EXPECT_FALSE(transport.getJSON(device.address(), key, device.port()));
    }
    const std::string at = device.address() + ":" + std::to_string(device.port());
    const std::string text = trace.text();
    for (const std::string& line : {"DanteDnssd: " + at + " answered 'lacking' with status 404\n",
                                    "DanteDnssd: " + at + " answered 'broken' with status 500\n"}) {
        const auto first = text.find(line);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
}

// The device's port drops every connection request for 3.5 s (its accept queue full), then takes
// the next: a read under the program's time-outs is answered on a connection attempt made after
// the drop ended, well before the kernel's own retransmission at 7 s. Before, the read ended
// unanswered at its 2-s connection time-out (the kernel's tries at 0 and 1 s both dropped); without
// that time-out it waited for the kernel's try at 7 s.
TEST(HttpApiTransportConnect, AReadWhoseConnectionRequestsWereLostIsAnsweredSoonAfterTheLoss) {
    FullListener device("127.0.0.1");
    ASSERT_TRUE(device.ok());
    const std::uint64_t dropped = listenOverflows();
    std::atomic<bool> served{false};
    std::thread late([&] {
        std::this_thread::sleep_for(3500ms);
        served = device.serveOne(R"({"code":200,"data":{"path":"$.k","value":"on"}})", 5s);
    });
    HttpApiTransport transport;
    HttpApiTransport::Reply reply;
    const auto began = std::chrono::steady_clock::now();
    const std::optional<std::string> value =
        transport.getJSON("127.0.0.1", "k", device.port(), &reply, transport.now() + 10s);
    const auto took = std::chrono::steady_clock::now() - began;
    late.join();
    EXPECT_GT(listenOverflows(), dropped);  // connection requests were lost
    EXPECT_TRUE(served);
    EXPECT_EQ(reply.answer, HttpApiTransport::Answer::Api);
    EXPECT_TRUE(value.has_value());
    EXPECT_LT(took, 6500ms);
}

// A device whose primary interface, asked first, takes no connection (its connection requests all
// dropped) and whose other interface answers: a read under the program's times leaves the other
// its share of the 8-s bound and is answered there.
TEST(HttpApiTransportConnect, AnEndpointWhereNoConnectionIsMadeLeavesTheOthersTheirShare) {
    HttpApiStack stack(DanteDnssd::Settings{}, DnssdAPI::Settings{});
    ASSERT_TRUE(stack.started());
    FullListener lost("127.0.0.1");
    HttpApiDevice device;
    ASSERT_TRUE(lost.ok() && device.ok());
    const auto interface = [](const char* name, std::uint16_t port) {
        return R"({"ifname":")" + std::string(name) +
               R"(","control_port":true,"link":true,"web_server_url":"127.0.0.1:)" +
               std::to_string(port) + R"("})";
    };
    device.setValue(kInterfacesKey, "[" + interface("Primary", lost.port()) + "," +
                                        interface("Secondary", device.port()) + "]");
    device.setValue(kVersionKey, R"("2.4")");
    device.advertise(*stack.responder, HttpApiStack::advert(kDeviceInstance, kDeviceHost));
    ASSERT_TRUE(waitFor([&] { return stack.discovery.findDevice(kDeviceHost).has_value(); }));
    ASSERT_EQ(stack.discovery.candidateEndpoints(kDeviceHost).front().port, lost.port());

    const std::uint64_t dropped = listenOverflows();
    HttpApiTransport transport;
    EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kVersionKey), "2.4");
    EXPECT_GT(listenOverflows(), dropped);
}

// The connections this host holds open to the ports of 127.0.0.1, as the side that made them sees
// them (established).
std::size_t openConnectionsTo(const std::set<std::uint16_t>& ports) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    std::size_t open = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state != "01" || remote.rfind("0100007F:", 0) != 0) continue;
        if (ports.count(static_cast<std::uint16_t>(std::stoul(remote.substr(9), nullptr, 16))))
            ++open;
    }
    return open;
}

// The soft descriptor limit raised toward `wanted` for the test's stand-ins (each a listening
// socket, a wake pipe and its connection), and set back at its end.
class DescriptorRoom {
public:
    explicit DescriptorRoom(rlim_t wanted) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit raised = saved_;
        raised.rlim_cur = std::max(saved_.rlim_cur, std::min(wanted, saved_.rlim_max));
        setrlimit(RLIMIT_NOFILE, &raised);
    }
    ~DescriptorRoom() { setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorRoom(const DescriptorRoom&) = delete;
    DescriptorRoom& operator=(const DescriptorRoom&) = delete;

private:
    rlimit saved_{};
};

// Endpoints whose servers keep connections, each read in turn in two rounds, as the service polls
// its devices, by a transport that keeps its own bound of connections or fewer. Within the bound
// the second round opens no connection and one stays open for each endpoint; beyond it no more than
// the bound stay open, and the second round opens a connection for every endpoint but those whose
// connection happened to be kept. Before, the transport kept 256 endpoints' connections, the one
// used longest ago closed first: with 300 endpoints every read of the second round opened a new
// connection.
TEST(HttpApiTransportKept, EndpointsAskedInTurnKeepTheirConnectionsUpToTheBound) {
    struct Case {
        std::size_t endpoints;
        std::size_t kept;  // 0: the transport's own bound
        // New connections in the second round: none within the bound. Beyond it, libcurl closes
        // the connection used longest ago as it judges age, in whole milliseconds: of connections
        // last used in the same millisecond (a round of reads over loopback takes about one) it
        // closes whichever it finds first, so up to the bound of them may still be open at their
        // endpoint's next turn and carry its read.
        std::size_t newAtLeast;
        std::size_t newAtMost;
        // Connections left open: one an endpoint within the bound, never beyond the bound.
        std::size_t openAtLeast;
        std::size_t openAtMost;
    };
    const DescriptorRoom room(4096);
    const Case cases[] = {
        {300, 0, 0, 0, 300, HttpApiTransport::keptConnections()},
        {8, 4, 4, 8, 0, 4},
    };
    // One connection attempt a read: an attempt's time longer than a read's, so that no other
    // begins. On a loaded machine a connection not made within half an attempt's time is asked
    // for again, and both may connect (a second connection to an endpoint, which a server may
    // accept only after the round): each connection the servers count is then one that a read
    // made, in its own round.
    HttpApiTransport::Timeouts oneAttempt;
    oneAttempt.connectMs = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.endpoints) + " endpoints, kept " + std::to_string(c.kept));
        std::vector<std::unique_ptr<HttpApiDevice>> standIns;
        std::set<std::uint16_t> ports;
        for (std::size_t i = 0; i < c.endpoints; ++i) {
            standIns.push_back(std::make_unique<HttpApiDevice>());
            ASSERT_TRUE(standIns.back()->ok());
            standIns.back()->setValue(kInterfacesKey, "[]");
            ports.insert(standIns.back()->port());
        }
        HttpApiTransport transport(oneAttempt);
        if (c.kept != 0) transport.keepConnections(c.kept);
        const auto connections = [&] {
            std::size_t made = 0;
            for (const auto& standIn : standIns)
                made += standIn->connectionCount();
            return made;
        };
        // The endpoints that answered a round.
        const auto round = [&] {
            std::size_t answered = 0;
            for (const auto& standIn : standIns) {
                if (transport.getJSON(standIn->address(), kInterfacesKey, standIn->port()) == "[]")
                    ++answered;
            }
            return answered;
        };
        ASSERT_EQ(round(), c.endpoints);
        const std::size_t first = connections();
        ASSERT_EQ(round(), c.endpoints);
        const std::size_t newConnections = connections() - first;
        EXPECT_GE(newConnections, c.newAtLeast);
        EXPECT_LE(newConnections, c.newAtMost);
        const std::size_t open = openConnectionsTo(ports);
        EXPECT_GE(open, c.openAtLeast);
        EXPECT_LE(open, c.openAtMost);
    }
}

}  // namespace
