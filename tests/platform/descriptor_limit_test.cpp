// The program's raise of its soft descriptor limit at its start: to what it wants, no further than
// the hard limit, and never down from a limit set higher.

#include "platform/descriptor_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

namespace {

// The process's limit as it was, set again at the end.
class SavedLimit {
public:
    SavedLimit() { getrlimit(RLIMIT_NOFILE, &saved_); }
    ~SavedLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    SavedLimit(const SavedLimit&) = delete;
    SavedLimit& operator=(const SavedLimit&) = delete;

    const rlimit& limit() const { return saved_; }

private:
    rlimit saved_{};
};

TEST(DescriptorLimit, RaisesTheSoftLimitTowardTheHardOneAndNeverLowersIt) {
    const SavedLimit saved;
    const std::size_t hard = saved.limit().rlim_max;
    ASSERT_GE(hard, 128u);
    struct Case {
        rlim_t soft;
        std::size_t wanted;
        std::size_t after;
    };
    const Case cases[] = {
        {64, 128, 128},       // raised to what it wants
        {128, 64, 128},       // a higher limit stays
        {64, SIZE_MAX, hard}  // no further than the hard limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("soft " + std::to_string(c.soft) + ", wanted " + std::to_string(c.wanted));
        rlimit start = saved.limit();
        start.rlim_cur = c.soft;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &start), 0);
        EXPECT_EQ(raiseOpenDescriptorLimit(c.wanted), c.after);
        EXPECT_EQ(openDescriptorLimit(), c.after);
    }
}

}  // namespace
