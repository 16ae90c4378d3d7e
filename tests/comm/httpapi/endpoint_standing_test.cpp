// Where a device's API answers as the device: an endpoint stands once the device answered there
// with success, through silences and error statuses, until the device was asked there for the
// standing's time without one; time in which nobody asked it does not count.

#include "comm/httpapi/endpoint_standing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Answer = HttpApiTransport::Answer;

constexpr auto kLapse = 30s;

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
    };
    const DanteDnssdEndpoint endpoint{"10.0.0.5", 80};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndpointStanding standing(kLapse);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at.count());
            EXPECT_EQ(
                standing.note("box", endpoint, step.answer, EndpointStanding::TimePoint(step.at)),
                step.devices);
        }
    }
}

// The standing is the host's at each endpoint: a host whose every standing endpoint lapsed is told
// once; one with another endpoint still standing, or nobody asked, is not.
TEST(EndpointStandingTest, AHostIsToldWhenItsLastStandingEndpointLapses) {
    using TimePoint = EndpointStanding::TimePoint;
    const DanteDnssdEndpoint primary{"10.0.0.5", 80};
    const DanteDnssdEndpoint secondary{"10.0.1.5", 80};
    EndpointStanding standing(kLapse);
    standing.note("box", primary, Answer::Api, TimePoint(0s));
    standing.note("box", secondary, Answer::Api, TimePoint(0s));
    standing.note("idle", primary, Answer::Api, TimePoint(0s));
    standing.note("box", primary, Answer::None, TimePoint(1s));
    EXPECT_TRUE(standing.expire(TimePoint(29s)).empty());
    EXPECT_TRUE(standing.expire(TimePoint(31s)).empty());  // the secondary still stands
    EXPECT_FALSE(standing.note("box", primary, Answer::Other, TimePoint(31s)));
    EXPECT_TRUE(standing.note("box", secondary, Answer::Other, TimePoint(32s)));
    EXPECT_EQ(standing.expire(TimePoint(61s)), std::vector<std::string>{});
    EXPECT_EQ(standing.expire(TimePoint(62s)), std::vector<std::string>{"box"});
    EXPECT_TRUE(standing.expire(TimePoint(100s)).empty());
    EXPECT_TRUE(standing.note("idle", primary, Answer::Other, TimePoint(100s)));
}

}  // namespace
