#include "platform/trace_sink.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/stderr_capture.h"

namespace {

TEST(TraceSink, WritesTheTextAsGiven) {
    StderrCapture capture;
    writeTrace("first line\n");
    writeTrace("no line end");
    EXPECT_EQ(capture.text(), "first line\nno line end");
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
