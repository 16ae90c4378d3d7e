#include "platform/trace_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/trace_rate_limit.h"
#include "tests/platform/stderr_capture.h"

namespace {

TEST(TraceSink, WritesTheTextAsGiven) {
    StderrCapture capture;
    writeTrace("first line\n");
    writeTrace("no line end");
    EXPECT_EQ(capture.text(), "first line\nno line end");
}

// The program's own texts keep their line ends; every other control character reaches the
// terminal escaped, and UTF-8 text (a character from U+00A0 on) stays as it is.
TEST(TraceSink, ControlCharactersAreEscapedAndLineEndsKept) {
    struct Case {
        std::string_view given;
        std::string_view written;
    };
    // clang-format off
    static const Case kCases[] = {
        {"Rx Device: \x1b[2JStage\n",          "Rx Device: \\x1b[2JStage\n"},
        {"over\rwrite\n",                       "over\\x0dwrite\n"},
        {"own line\r\n",                        "own line\r\n"},
        {"\nHeader\nHBMsgPacket: 0x5a\n\n",     "\nHeader\nHBMsgPacket: 0x5a\n\n"},
        {"del\x7f tab\t bell\a end\r",          "del\\x7f tab\\x09 bell\\x07 end\\x0d"},
        {"csi \xc2\x9b" "2J",                  "csi \\xc2\\x9b" "2J"},
        {"B\xc3\xbchne \xe2\x82\xac \xc2\xa0 \xff\n", "B\xc3\xbchne \xe2\x82\xac \xc2\xa0 \xff\n"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        StderrCapture capture;
        writeTrace(c.given);
        EXPECT_EQ(capture.text(), c.written) << c.written;
    }
}

TEST(TraceSink, LinesOfConcurrentThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    StderrCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // A long line makes interleaving likely if a line took more than one write.
            const std::string line =
                "thread " + std::to_string(t) + " " + std::string(300, 'a' + t) + "\n";
            for (int i = 0; i < kLines; ++i)
                writeTrace(line);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::istringstream lines(capture.text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_GT(line.size(), 300u);
        const char fill = line.back();
        const std::string expected =
            "thread " + std::to_string(fill - 'a') + " " + std::string(300, fill);
        ASSERT_EQ(line, expected);
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

TEST(TraceSink, NothingIsWrittenWhileTheTraceIsOff) {
    StderrCapture capture;
    setTraceEnabled(false);
    writeTrace("unseen\n");
    EXPECT_FALSE(traceMessageAllowed());
    setTraceEnabled(true);
    writeTrace("seen\n");
    EXPECT_EQ(capture.text(), "seen\n");
}

TEST(TraceSink, TheCommandLineOptionSwitchesTheTraceOn) {
    StderrCapture capture;
    setTraceEnabled(false);
    EXPECT_FALSE(applyTraceOption("--traces"));
    EXPECT_FALSE(traceEnabled());
    EXPECT_TRUE(applyTraceOption("--trace"));
    EXPECT_TRUE(traceEnabled());
}

TEST(TraceSink, TheFlusherWritesWithoutBeingAsked) {
    char path[] = "/tmp/velmora_trace_XXXXXX";
    const int file = ::mkstemp(path);
    ::unlink(path);
    {
        StderrCapture capture;  // switches the trace on
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(file, STDERR_FILENO);
        writeTrace("later\n");
        // Bounded wait for the flusher thread; nothing here flushes.
        for (int i = 0; i < 200 && ::lseek(file, 0, SEEK_END) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    char buffer[16] = {};
    EXPECT_EQ(::pread(file, buffer, sizeof buffer, 0), 6);
    EXPECT_STREQ(buffer, "later\n");
    ::close(file);
}

TEST(TraceSinkDeathTest, WaitingTextsAreWrittenAtExitAndOnACrash) {
    EXPECT_EXIT(
        {
            setTraceEnabled(true);
            writeTrace("orderly\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "orderly");
    EXPECT_DEATH(
        {
            setTraceEnabled(true);
            writeTrace("last words\n");
            std::abort();
        },
        "last words");
}

TEST(TraceSink, PerMessageTracesAreLimitedAndTheRestCounted) {
    StderrCapture capture;
    // A time no earlier call has used, so a fresh window starts.
    const Clock::time_point start = Clock::now() + std::chrono::hours(1);
    int allowed = 0;
    for (std::uint32_t i = 0; i < kTraceMessagesPerSecond + 25; ++i)
        allowed += traceMessageAllowed(start + std::chrono::milliseconds(i)) ? 1 : 0;
    EXPECT_EQ(allowed, static_cast<int>(kTraceMessagesPerSecond));
    EXPECT_EQ(capture.text(), "");

    // The next second allows again, after a line that counts what was left out.
    EXPECT_TRUE(traceMessageAllowed(start + std::chrono::seconds(1)));
    EXPECT_EQ(capture.text(), "... trace of 25 messages suppressed (more than 100 a second)\n");
    EXPECT_TRUE(traceMessageAllowed(start + std::chrono::seconds(2)));
    EXPECT_EQ(capture.text(), "... trace of 25 messages suppressed (more than 100 a second)\n");
}

TEST(TraceSink, TheCountOfRefusedLinesIsToldOnceTheirSecondIsOverThoughNoLineFollows) {
    StderrCapture capture;
    TraceRateLimit limit(2, "names: ", " not traced\n");
    const Clock::time_point start = Clock::now();
    int allowed = 0;
    for (int i = 0; i < 5; ++i)
        allowed += limit.allow(start) ? 1 : 0;
    EXPECT_EQ(allowed, 2);
    limit.tellCountWhenDue(start + std::chrono::milliseconds(500));
    EXPECT_EQ(capture.text(), "");
    limit.tellCountWhenDue(start + std::chrono::seconds(1));
    EXPECT_EQ(capture.text(), "names: 3 not traced\n");
    limit.tellCountWhenDue(start + std::chrono::seconds(3));
    EXPECT_EQ(capture.text(), "names: 3 not traced\n");
}

}  // namespace
