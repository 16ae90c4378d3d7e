#include "comm/httpapi/who_answers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Verdict = WhoAnswers::Verdict;
using Cause = WhoAnswers::Cause;

const WhoAnswers::TimePoint kStart{};
constexpr char kHost[] = "hb-a";
constexpr char kIp[] = "10.0.0.5";

TEST(WhoAnswers, EachWayAnAddressComesInQuestionAndHowItEnds) {
    using Step = std::function<void(WhoAnswers&)>;
    const Step failure = [](WhoAnswers& w) { w.challenge(kHost, kIp, kStart, Cause::Failure); };
    const Step anotherUnit = [](WhoAnswers& w) {
        w.challenge(kHost, kIp, kStart, Cause::AnotherUnit);
    };
    const Step answered = [](WhoAnswers& w) { w.heldAgain(kHost, kIp); };
    const Step left = [](WhoAnswers& w) { w.left(kHost, kIp); };
    const Step ownManagement = [](WhoAnswers& w) { w.vouch(kHost, kIp); };
    const Step overdue = [](WhoAnswers& w) { w.overdue(kStart + 12s, 12s); };
    const Step confirming = [](WhoAnswers& w) { w.due(); };
    const Step askedAgain = [](WhoAnswers& w) { w.askedAgain(kHost, kStart + 5s); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        Verdict verdict;
    } cases[] = {
        {"nothing happened", {}, Verdict::Device},
        {"a failure", {failure}, Verdict::Challenged},
        {"a failure, its host answers", {failure, answered}, Verdict::Device},
        {"a failure, nobody confirms", {failure, left}, Verdict::NotDevice},
        {"a failure, never settled", {failure, overdue}, Verdict::NotDevice},
        {"a failure, its records asked for again before its bound",
         {failure, confirming, askedAgain, overdue},
         Verdict::Challenged},
        {"its record expires, nobody challenging", {left}, Verdict::NotDevice},
        {"its record expires, then is announced", {left, answered}, Verdict::Device},
        {"another unit's management address", {anotherUnit}, Verdict::NotDevice},
        {"a failure, then another unit's", {failure, anotherUnit}, Verdict::NotDevice},
        {"another unit's, its host answers", {anotherUnit, answered}, Verdict::Device},
        {"its record expires, its own management address", {left, ownManagement}, Verdict::Device},
        {"a failure, its own management address", {failure, ownManagement}, Verdict::Device},
    };
    for (const auto& c : cases) {
        WhoAnswers who;
        for (const Step& step : c.steps)
            step(who);
        EXPECT_EQ(who.verdict(kHost, kIp), c.verdict) << c.name;
        EXPECT_EQ(who.verdict(kHost, "10.0.0.6"), Verdict::Device) << c.name << ": by address";
        EXPECT_EQ(who.verdict("hb-b", kIp), Verdict::Device) << c.name << ": by host";
    }
}

TEST(WhoAnswers, EachChallengeIsConfirmedOnceAndAnswersAcrossAChangeAreTold) {
    WhoAnswers who;
    const std::uint64_t before = who.era(kHost, kIp);
    const std::uint64_t otherAddress = who.era(kHost, "10.0.0.6");
    ASSERT_TRUE(who.challenge(kHost, kIp, kStart, Cause::Failure));
    EXPECT_FALSE(who.challenge(kHost, kIp, kStart, Cause::Failure)) << "one at a time";
    EXPECT_NE(who.era(kHost, kIp), before) << "a request sent before the challenge";
    EXPECT_EQ(who.era(kHost, "10.0.0.6"), otherAddress) << "the host's other address";
    ASSERT_EQ(who.due().size(), 1u);
    EXPECT_TRUE(who.due().empty()) << "the querier asks within its reconfirmation";
    EXPECT_TRUE(who.overdue(kStart + 11s, 12s).empty());

    who.heldAgain(kHost, kIp);
    const std::uint64_t answered = who.era(kHost, kIp);
    EXPECT_TRUE(who.vouched(kHost, kIp, answered)) << "its host answered";
    EXPECT_FALSE(who.vouched(kHost, kIp, before));
    ASSERT_TRUE(who.left(kHost, kIp));
    EXPECT_FALSE(who.vouched(kHost, kIp, who.era(kHost, kIp))) << "a departure vouches nothing";
    EXPECT_TRUE(who.due().empty()) << "not in question: not the device's";

    who.forget(kHost);
    EXPECT_EQ(who.verdict(kHost, kIp), Verdict::Device);
    EXPECT_NE(who.era(kHost, kIp), answered) << "nothing noted";
}

TEST(WhoAnswers, AManagementAddressThatManyUnitsAnswerAlikeTellsNoUnitApart) {
    const struct {
        const char* management;
        bool tellsNothing;
    } cases[] = {
        {"0.0.0.0", true},   {"255.255.255.255", true}, {"127.0.0.1", true},
        {"127.9.9.9", true}, {"10.0.0.5", true},        {"", true},
        {"not an ip", true}, {"192.168.77.10", false},  {"10.0.0.6", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tellsNoUnitApart(c.management, "10.0.0.5"), c.tellsNothing) << c.management;
}

}  // namespace
