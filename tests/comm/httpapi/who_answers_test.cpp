#include "comm/httpapi/who_answers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Verdict = WhoAnswers::Verdict;

const WhoAnswers::TimePoint kStart{};

TEST(WhoAnswers, AChallengeEndsByItsHostsAnswerOrByItsRecordLeaving) {
    WhoAnswers who;
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Device);
    EXPECT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart));
    EXPECT_FALSE(who.challenge("hb-a", "10.0.0.5", kStart)) << "one challenge at a time";
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Challenged);
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.6"), Verdict::Device) << "by address";
    EXPECT_EQ(who.verdict("hb-b", "10.0.0.5"), Verdict::Device) << "by host";

    who.heldAgain("hb-a", "10.0.0.5");
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Device);
    EXPECT_FALSE(who.left("hb-a", "10.0.0.5")) << "an address that left unchallenged is no verdict";
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Device);

    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart));
    EXPECT_TRUE(who.left("hb-a", "10.0.0.5"));
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::NotDevice);
    EXPECT_FALSE(who.challenge("hb-a", "10.0.0.5", kStart));
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::NotDevice);
    // Its host's record holds the address again (announced anew).
    who.heldAgain("hb-a", "10.0.0.5");
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Device);

    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart));
    who.forget("hb-a");
    EXPECT_EQ(who.verdict("hb-a", "10.0.0.5"), Verdict::Device);
}

TEST(WhoAnswers, ConfirmationsArePacedOnceASecondAndThenTwiceAsLongApart) {
    WhoAnswers who;
    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart));
    std::vector<int> askedAt;  // ms
    for (int ms = 0; ms <= 40000; ms += 100) {
        if (!who.due(kStart + std::chrono::milliseconds(ms)).empty()) askedAt.push_back(ms);
    }
    EXPECT_EQ(askedAt, (std::vector<int>{0, 1000, 3000, 7000, 15000, 31000}));
    // An address no longer in question is not asked about.
    who.heldAgain("hb-a", "10.0.0.5");
    EXPECT_TRUE(who.due(kStart + 100s).empty());
    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart + 100s));
    ASSERT_TRUE(who.left("hb-a", "10.0.0.5"));
    EXPECT_TRUE(who.due(kStart + 200s).empty());
}

TEST(WhoAnswers, OnlyTheHostsAnswerSinceTheLastChangeVouchesForTheUnit) {
    WhoAnswers who;
    const std::uint64_t before = who.era("hb-a");
    EXPECT_FALSE(who.vouched("hb-a", before));
    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.5", kStart));
    EXPECT_NE(who.era("hb-a"), before) << "a probe begun before the challenge is not taken";
    who.heldAgain("hb-a", "10.0.0.5");
    const std::uint64_t answered = who.era("hb-a");
    EXPECT_TRUE(who.vouched("hb-a", answered));
    EXPECT_FALSE(who.vouched("hb-a", before));
    ASSERT_TRUE(who.challenge("hb-a", "10.0.0.6", kStart));
    EXPECT_FALSE(who.vouched("hb-a", answered)) << "a change since";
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
