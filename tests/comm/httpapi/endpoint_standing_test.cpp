// Where a device's API answers as the device: an endpoint stands once the device answered there
// with success, through silences and error statuses, until the device was asked there for the
// standing's time without one; time in which nobody asked it does not count, before a request or
// after one.

#include "comm/httpapi/endpoint_standing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Answer = HttpApiTransport::Answer;

constexpr auto kLapse = 30s;
constexpr auto kUnderWay = 8s;  // the longest a request is under way

TEST(EndpointStandingTest, AnEndpointStandsWhileTheDeviceAnswersWithSuccessWhenAsked) {
    struct Step {
        std::chrono::milliseconds at;
        Answer answer;
        bool devices;  // taken for the device's answer
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no success yet", {{0ms, Answer::Other, false}, {1s, Answer::Api, true}}},
        {"an error status after silences",
         {{0ms, Answer::Api, true}, {1s, Answer::None, false}, {2s, Answer::Other, true}}},
        {"error statuses from a success on",
         {{0ms, Answer::Api, true},
          {1s, Answer::Other, true},
          {29s, Answer::Other, true},
          {30s, Answer::Other, false},
          {31s, Answer::Other, false},
          {32s, Answer::Api, true},
          {33s, Answer::Other, true}}},
        {"a success ends the count",
         {{0ms, Answer::Api, true},
          {20s, Answer::Other, true},
          {25s, Answer::Api, true},
          {50s, Answer::Other, true},
          {55s, Answer::Other, false}}},
        {"asked again after a while",
         {{0ms, Answer::Api, true},
          {100s, Answer::Other, true},
          {129s, Answer::None, false},
          {129s, Answer::Other, true},
          {130s, Answer::Other, false}}},
        {"a lost request long after the last success, then a while nobody asked",
         {{0ms, Answer::Api, true},
          {35s, Answer::None, false},
          {70s, Answer::Other, true},
          {94s, Answer::Other, true},
          {100s, Answer::Other, false}}},
        {"the whiles nobody asked between requests",
         {{0ms, Answer::Api, true},
          {20s, Answer::Other, true},
          {60s, Answer::Other, true},
          {69s, Answer::Other, true},
          {70s, Answer::Other, false}}},
    };
    const DanteDnssdEndpoint endpoint{"10.0.0.5", 80};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndpointStanding standing(kLapse, kUnderWay);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at.count());
            EXPECT_EQ(
                standing.note("box", endpoint, step.answer, EndpointStanding::TimePoint(step.at)),
                step.devices);
        }
    }
}

// The standing is the host's at each endpoint: a host whose every standing endpoint lapsed is told
// once; one with another endpoint still standing, or nobody asked, is not. The time after a host's
// last request counts as long as a request may be under way, no longer.
TEST(EndpointStandingTest, AHostIsToldWhenItsLastStandingEndpointLapses) {
    using TimePoint = EndpointStanding::TimePoint;
    const DanteDnssdEndpoint primary{"10.0.0.5", 80};
    const DanteDnssdEndpoint secondary{"10.0.1.5", 80};
    EndpointStanding standing(kLapse, kUnderWay);
    for (const char* host : {"box", "lone", "idle"})
        standing.note(host, primary, Answer::Api, TimePoint(0s));
    standing.note("box", secondary, Answer::Api, TimePoint(0s));
    // A lost request long after the last success, its 404 at once, then nobody asks.
    standing.note("lone", primary, Answer::None, TimePoint(35s));
    EXPECT_TRUE(standing.note("lone", primary, Answer::Other, TimePoint(36s)));
    // Asked without success from 0 to 20 s, then nobody asks.
    standing.note("box", primary, Answer::None, TimePoint(10s));
    EXPECT_TRUE(standing.note("box", primary, Answer::Other, TimePoint(20s)));
    EXPECT_TRUE(standing.expire(TimePoint(100s)).empty());
    EXPECT_TRUE(standing.note("lone", primary, Answer::Other, TimePoint(100s)));
    EXPECT_TRUE(standing.note("box", primary, Answer::Other, TimePoint(101s)));
    EXPECT_FALSE(standing.note("box", primary, Answer::Other, TimePoint(111s)));
    EXPECT_TRUE(standing.expire(TimePoint(111s)).empty());  // the secondary still stands
    EXPECT_TRUE(standing.note("box", secondary, Answer::Other, TimePoint(112s)));
    EXPECT_TRUE(standing.note("box", secondary, Answer::Other, TimePoint(135s)));
    EXPECT_TRUE(standing.expire(TimePoint(141s)).empty());
    EXPECT_EQ(standing.expire(TimePoint(142s)), std::vector<std::string>{"box"});
    EXPECT_TRUE(standing.expire(TimePoint(200s)).empty());
    EXPECT_TRUE(standing.note("idle", primary, Answer::Other, TimePoint(200s)));
}

// An asker that asks hosts one at a time: the time a host waits for the asker's turns with other
// hosts counts for none of its standing, whether those turns ended or one is under way; its own
// turns count, and another asker's turns hold nobody up.
TEST(EndpointStandingTest, TheTimeAHostWaitsForOthersTurnsIsNoTimeOfItsStanding) {
    using TimePoint = EndpointStanding::TimePoint;
    constexpr EndpointStanding::Asker kService = 1;
    constexpr EndpointStanding::Asker kOther = 2;
    const DanteDnssdEndpoint endpoint{"10.0.0.5", 80};
    EndpointStanding standing(kLapse, kUnderWay);
    // The asker's turn with the host; `answer` noted at its end.
    const auto turn = [&](const char* host, Answer answer, TimePoint from, TimePoint to) {
        standing.beginTurn(kService, host, from);
        const bool devices = standing.note(host, endpoint, answer, to);
        standing.endTurn(kService, to);
        return devices;
    };
    EXPECT_TRUE(turn("box", Answer::Api, TimePoint(0s), TimePoint(1s)));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(1s), TimePoint(2s)));
    // Another host's turn held the asker 20 s: of the 39 s since its last success, 19 s were
    // the host's own asking.
    turn("slow", Answer::None, TimePoint(2s), TimePoint(22s));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(22s), TimePoint(28s)));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(28s), TimePoint(40s)));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(40s), TimePoint(50s)));
    // 28 s of its own asking; another host's turn under way adds nothing.
    standing.beginTurn(kService, "slow", TimePoint(50s));
    EXPECT_TRUE(standing.expire(TimePoint(57s)).empty());
    standing.endTurn(kService, TimePoint(57s));
    // Its own turns count: 30 s of asking it without success ends its standing.
    EXPECT_FALSE(turn("box", Answer::Other, TimePoint(57s), TimePoint(59s)));

    // Another asker's turns are no wait of this asker's hosts.
    EXPECT_TRUE(turn("box", Answer::Api, TimePoint(80s), TimePoint(81s)));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(81s), TimePoint(82s)));
    standing.beginTurn(kOther, "slow", TimePoint(82s));
    EXPECT_TRUE(turn("box", Answer::Other, TimePoint(100s), TimePoint(101s)));
    EXPECT_FALSE(turn("box", Answer::Other, TimePoint(111s), TimePoint(112s)));
}

}  // namespace
