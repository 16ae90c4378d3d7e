/*
 * Checks how a log line travels through the logger: it must pass the threshold, then the level of
 * each sink, before that sink writes it in its own form. The sinks tried are standard error, file,
 * debugger trace, network and callback. The callback puts its lines in a global list, which tests
 * clear before they count entries. The final tests cover the thread log, which writes to standard
 * error itself unless a logger is set in its context.
 */
#include "dante/runtime/aud_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "dante/runtime/aud_log_thread.h"
#include "tests/platform/stderr_capture.h"

namespace {

struct Line {
    uint32_t level;
    std::string text;
    bool stamped;
};

// Global because collect gets no pointer to the test that installed it.
std::vector<Line> g_lines;

// Takes the text by its length and does not count on a terminator. A null timestamp means that the
// line came without one.
void collect(aud_log*, const char* timestamp, uint32_t level, const char* text, size_t length) {
    g_lines.push_back(Line{level, std::string(text, length), timestamp != nullptr});
}

class AudLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        log = aud_log_new();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use log
        // without checking it.
        ASSERT_NE(log, nullptr);
    }
    void TearDown() override {
        aud_log_delete(log);
        // Also runs for tests that open no receiver, where the socket is still AUD_SOCKET_INVALID.
        aud_socket_close(&receiver);
    }

    // A loopback socket for the network sink to send to.
    aud_sockaddr open_receiver() {
        EXPECT_EQ(aud_socket_open_udp(&receiver, AUD_AF_INET), AUD_SUCCESS);
        aud_sockaddr address{};
        // Port 0 lets the system choose a free port. The real one is read back after the bind,
        // since the sender needs it.
        aud_sockaddr_from_text(&address, AUD_AF_INET, "127.0.0.1", 0);
        EXPECT_EQ(aud_socket_bind(receiver, &address), AUD_SUCCESS);
        EXPECT_EQ(aud_socket_get_local_address(receiver, &address), AUD_SUCCESS);
        return address;
    }

    std::string receive() {
        const aud_timeval patience{5, 0};
        if (aud_socket_wait_readable(receiver, &patience) != AUD_SUCCESS) return "<none>";
        char buffer[2048];
        size_t size = sizeof buffer;
        if (aud_socket_recv(receiver, buffer, &size) != AUD_SUCCESS) return "<error>";
        return std::string(buffer, size);
    }

    aud_log* log = nullptr;
    aud_socket receiver = AUD_SOCKET_INVALID;
};

TEST_F(AudLogTest, NewLoggerWritesNothing) {
    EXPECT_EQ(log->threshold, 0u);
    EXPECT_EQ(log->timestamps, 14u);
    EXPECT_EQ(log->network[0].socket, AUD_SOCKET_INVALID);
    // A callback alone is not enough to get lines: with the threshold at 0, even a critical line
    // is dropped.
    log->callback = collect;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (uint32_t level = AUD_LOG_CRITICAL; level <= AUD_LOG_VERBOSE; ++level) {
        aud_log_printf(log, level, "%s: message %u\n", "op", level);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(log->format_buffer, nullptr);  // dropped at the threshold, never formatted
}

TEST_F(AudLogTest, SinksTakeWhatTheirLevelsPass) {
    // Lower numbers are more severe, and a line must be within both the threshold and the sink's
    // level. So the info line reaches just the callback, the error line reaches both sinks, and
    // the verbose line reaches neither.
    log->threshold = AUD_LOG_DEBUG;
    log->sink_levels[AUD_LOG_SINK_STDERR] = AUD_LOG_WARNING;
    log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_INFO;
    log->timestamps = 0;
    log->callback = collect;
    testing::internal::CaptureStderr();
    aud_log_printf(log, AUD_LOG_INFO, "op: info %d", 5);
    aud_log_printf(log, AUD_LOG_ERROR, "op: error %d\n", 2);
    aud_log_printf(log, AUD_LOG_VERBOSE, "op: verbose");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error op: error 2\n");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].text, "op: info 5");
    EXPECT_EQ(g_lines[0].level, AUD_LOG_INFO);
    // The callback gets the text as it was given, with or without a line end and without the level
    // name that standard error shows.
    EXPECT_EQ(g_lines[1].text, "op: error 2\n");
    EXPECT_FALSE(g_lines[1].stamped);
}

TEST_F(AudLogTest, FileLinesCarryTheTimeStamp) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    log->threshold = AUD_LOG_NOTICE;
    log->sink_levels[AUD_LOG_SINK_FILE] = AUD_LOG_NOTICE;
    log->file = file;
    // The text is not treated as a format, so %d stays as it is. The file sink adds the missing
    // line end that the pattern below expects.
    aud_log_puts(log, AUD_LOG_WARNING, "aud_socket: unformatted %d");
    // C requires a reposition between writing to a stream and reading from it.
    std::rewind(file);
    char line[256] = "";
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    EXPECT_TRUE(std::regex_match(
        line, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} Warning "
                         "aud_socket: unformatted %d\n")))
        << line;
}

TEST_F(AudLogTest, DebuggerSinkNamesTheLogger) {
    log->threshold = AUD_LOG_ERROR;
    log->sink_levels[AUD_LOG_SINK_DEBUGGER] = AUD_LOG_ERROR;
    std::snprintf(log->name, sizeof log->name, "%s", "dapi");
    {
        StderrCapture capture;
        aud_log_printf(log, AUD_LOG_ERROR, "op: failed\n");
        EXPECT_EQ(capture.text(), "dapi:Error:op: failed\n");
        // The debugger sink is the program's trace: nothing while the trace is off.
        setTraceEnabled(false);
        aud_log_printf(log, AUD_LOG_ERROR, "op: failed again\n");
        // The capture holds what was written since it began, so unchanged text means the second
        // line added nothing.
        EXPECT_EQ(capture.text(), "dapi:Error:op: failed\n");
    }
    EXPECT_STREQ(aud_log_level_name(8), "Undef");
    EXPECT_STREQ(aud_log_level_name(AUD_LOG_VERBOSE), "Verbose");
}

// A name from the network inside a line reaches the trace escaped; the line keeps its end.
TEST_F(AudLogTest, DebuggerSinkEscapesTheLine) {
    log->threshold = AUD_LOG_ERROR;
    log->sink_levels[AUD_LOG_SINK_DEBUGGER] = AUD_LOG_ERROR;
    StderrCapture capture;
    // The escape, carriage return and line feed inside the name come out as \x1b, \x0d and \x0a.
    // Just the line feed that ends the format stays real, so the name cannot begin a trace line of
    // its own. With no logger name set, the line starts at the level.
    aud_log_printf(log, AUD_LOG_ERROR, "op: '%s'\n", "\x1b[2JStage\r\n!! Harbrook Rx forged");
    EXPECT_EQ(capture.text(), "Error:op: '\\x1b[2JStage\\x0d\\x0a!! Harbrook Rx forged'\n");
}

TEST_F(AudLogTest, NetworkSinkSplitsLongLines) {
    const aud_sockaddr destination = open_receiver();
    log->threshold = AUD_LOG_VERBOSE;
    log->sink_levels[AUD_LOG_SINK_NETWORK] = AUD_LOG_VERBOSE;
    log->timestamps = 0;
    ASSERT_EQ(aud_socket_open_udp(&log->network[0].socket, AUD_AF_INET), AUD_SUCCESS);
    log->network[0].destination = destination;

    aud_log_printf(log, AUD_LOG_WARNING, "op: %s", "short");
    // With time stamps off, the prefix is a space, the level letter and a space: three characters.
    EXPECT_EQ(receive(), " W op: short");

    const std::string long_text(3000, 'x');
    aud_log_puts(log, AUD_LOG_INFO, long_text.c_str());
    const std::string first = receive();
    const std::string second = receive();
    const std::string third = receive();
    EXPECT_EQ(first.size(), AUD_LOG_DATAGRAM_SIZE);
    EXPECT_EQ(first.substr(0, 3), " I ");
    EXPECT_EQ(second.size(), AUD_LOG_DATAGRAM_SIZE);
    // Just the first datagram carries the three-character prefix, so without it the three sizes
    // must add up to the 3000 letters. That works out in three parts for a datagram size from 1001
    // to 1501, which also fits the receive buffer.
    EXPECT_EQ(first.size() - 3 + second.size() + third.size(), long_text.size());
}

TEST_F(AudLogTest, BadNetworkSocketIsDisabledAndReported) {
    log->threshold = AUD_LOG_VERBOSE;
    log->sink_levels[AUD_LOG_SINK_NETWORK] = AUD_LOG_VERBOSE;
    log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_VERBOSE;
    log->callback = collect;
    // Relies on the test process having no descriptor with this number open.
    log->network[0].socket = 1000;  // no such descriptor
    aud_sockaddr_from_text(&log->network[0].destination, AUD_AF_INET, "127.0.0.1", 9);
    aud_log_printf(log, AUD_LOG_ERROR, "op: first");
    EXPECT_EQ(log->network[0].socket, AUD_SOCKET_INVALID);
    EXPECT_EQ(log->network[0].destination.len, 0);
    // The notice about the socket is logged while the line is still being handed out, so it
    // reaches the callback first. Clearing the socket keeps later lines from repeating it.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].text,
              "aud_log: bad network logging socket 1000 - network logging disabled: NOTSOCK (44)");
    EXPECT_EQ(g_lines[0].level, AUD_LOG_ERROR);
    EXPECT_EQ(g_lines[1].text, "op: first");  // the line itself still reaches later sinks
}

TEST(AudLogThreadTest, WritesWarningsWithTimeStampToStandardError) {
    testing::internal::CaptureStderr();
    aud_log_thread_printf(AUD_LOG_THREAD_WARNING, "%s: lost %d", "browse", 3);
    aud_log_thread_printf(AUD_LOG_THREAD_NOTICE, "dropped");
    const std::string written = testing::internal::GetCapturedStderr();
    // The pattern must match the whole output, so the notice would fail the test if it were
    // written too.
    EXPECT_TRUE(std::regex_match(
        written, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} Warning: "
                            "browse: lost 3\n")))
        << written;
}

TEST(AudLogThreadTest, ForwardsToALoggerWithMappedLevels) {
    aud_log* log = aud_log_new();
    ASSERT_NE(log, nullptr);
    log->threshold = AUD_LOG_VERBOSE;
    log->sink_levels[AUD_LOG_SINK_CALLBACK] = AUD_LOG_VERBOSE;
    log->callback = collect;
    // This test does not use the fixture, so it has to clear the lines left by earlier tests
    // itself.
    g_lines.clear();
    aud_log_thread_context* context = aud_log_thread_get_context();
    context->logger = log;
    aud_log_thread_printf(AUD_LOG_THREAD_DEBUG, "d");
    aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "e");
    // 8 is not a known thread level, and such a line is forwarded as critical instead of being
    // lost.
    aud_log_thread_printf(8, "u");
    // Detached before the logger is deleted, or the context would keep a pointer to freed memory
    // for later thread log calls.
    context->logger = nullptr;
    aud_log_delete(log);
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0].level, AUD_LOG_DEBUG);
    EXPECT_EQ(g_lines[1].level, AUD_LOG_ERROR);
    EXPECT_EQ(g_lines[2].level, AUD_LOG_CRITICAL);
    EXPECT_STREQ(aud_log_thread_level_name(9), "Undefined error");
}

}  // namespace
