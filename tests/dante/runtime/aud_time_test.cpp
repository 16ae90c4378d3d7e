/*
 * Checks the wall clock, time formatting, sleeping, time arithmetic and process id helpers.
 * Results that depend on the moment of the run are tested by range or by pattern, the others by
 * exact value.
 */
#include "dante/runtime/aud_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

namespace {

TEST(AudTimeTest, NowIsNormalisedWallClock) {
    aud_timeval now{};
    ASSERT_EQ(aud_time_now(&now), AUD_SUCCESS);
    EXPECT_GE(now.tv_usec, 0);
    EXPECT_LT(now.tv_usec, 1000000);
    // The two clocks are read one after the other, so a small difference is allowed. The casts
    // make the subtraction 64 bits wide.
    EXPECT_LE(
        std::abs(static_cast<long long>(now.tv_sec) - static_cast<long long>(std::time(nullptr))),
        2);
    EXPECT_EQ(aud_time_now(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_time_now_system(&now), AUD_SUCCESS);
}

TEST(AudTimeTest, TextPadsTheDayWithABlank) {
    // The text is in local time, so the zone is pinned to UTC. The setting applies to the whole
    // process and stays in force for later tests.
    setenv("TZ", "UTC", 1);
    tzset();
    char text[AUD_TIME_TEXT_SIZE];
    const aud_timeval fifth{1709611200, 0};  // 2024-03-05 04:00:00 UTC, a Tuesday
    ASSERT_EQ(aud_time_to_text(&fifth, text), AUD_SUCCESS);
    EXPECT_STREQ(text, "Tue Mar  5 04:00:00 2024\n");
    // A null time stands for the current time, so just the layout can be checked.
    ASSERT_EQ(aud_time_to_text(nullptr, text), AUD_SUCCESS);
    EXPECT_TRUE(std::regex_match(text, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                                  "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n")));
    EXPECT_EQ(aud_time_to_text(&fifth, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST(AudTimeTest, SleepChecksItsInterval) {
    const aud_timeval one_milli{0, 1};
    EXPECT_EQ(aud_sleep(&one_milli), AUD_SUCCESS);
    const aud_timeval negative{-1, 0};
    EXPECT_EQ(aud_sleep(&negative), AUD_ERR_INVALIDPARAMETER);
    const aud_timeval negative_micros{0, -1};
    EXPECT_EQ(aud_sleep(&negative_micros), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_sleep(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(aud_sleep_ms(1), AUD_SUCCESS);
}

TEST(AudTimeTest, Arithmetic) {
    const aud_timeval carried = aud_timeval_normalised({1, 1500000});
    EXPECT_EQ(carried.tv_sec, 2);
    EXPECT_EQ(carried.tv_usec, 500000);
    // 100 - 200 microseconds is negative, so a second is borrowed: 1000100 - 200 = 999900, and 5 -
    // 1 - 1 = 3.
    const aud_timeval borrowed = aud_timeval_sub({5, 100}, {1, 200});
    EXPECT_EQ(borrowed.tv_sec, 3);
    EXPECT_EQ(borrowed.tv_usec, 999900);
    // The sum stops at the largest value instead of wrapping to a negative time.
    const aud_timeval saturated = aud_timeval_add({INT32_MAX, 0}, {10, 0});
    EXPECT_EQ(saturated.tv_sec, INT32_MAX);
    EXPECT_LT(aud_timeval_compare({1, 5}, {1, 6}), 0);
    EXPECT_EQ(aud_timeval_compare({1, 5}, {1, 5}), 0);
    const aud_timeval fromMs = aud_timeval_from_ms(2345);
    EXPECT_EQ(fromMs.tv_sec, 2);
    EXPECT_EQ(fromMs.tv_usec, 345000);
}

TEST(AudTimeTest, ProcessId) {
    uint32_t id = 0;
    EXPECT_EQ(aud_get_process_id(&id), AUD_SUCCESS);
    EXPECT_EQ(id, static_cast<uint32_t>(getpid()));
    // Unlike the clock call, this one accepts a null output.
    EXPECT_EQ(aud_get_process_id(nullptr), AUD_SUCCESS);
}

}  // namespace
