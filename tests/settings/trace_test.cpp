/*
 * Checks the debug output functions and formatToString, which formats the same way but returns a
 * wide text. Each test creates a StderrCapture before its first call, then compares the captured
 * bytes. The cases cover encoding, escaping of control characters, the length limit and calls from
 * several threads.
 */
#include "settings/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text_encoding.h"
#include "tests/platform/stderr_capture.h"

namespace {

TEST(Trace, DebugPrintfWritesTheFormattedText) {
    StderrCapture capture;
    debugPrintf("Rx Device: %s\n", "Studio-Desk");
    debugPrintf("HBMsgPacket: 0x%02x, 0x%02x", 0x5A, 7);
    EXPECT_EQ(capture.text(), "Rx Device: Studio-Desk\nHBMsgPacket: 0x5a, 0x07");
}

TEST(Trace, DebugPrintLineAddsALineEnd) {
    StderrCapture capture;
    // An empty text still writes its line end.
    debugPrintLine(L"");
    debugPrintLine(L"caf\u00e9");
    EXPECT_EQ(capture.text(), "\ncaf\xC3\xA9\n");
}

// A name from the network cannot drive the terminal or forge a line: the control characters
// of a text argument are escaped, line ends included, while the format's own line ends stay.
TEST(Trace, TextsFromOutsideCannotEndTheLine) {
    const std::string name = "\x1b[2JStage\rDesk\x7f\n!! Harbrook Rx Message Error: forged\n";
    const std::string shown =
        "\\x1b[2JStage\\x0dDesk\\x7f\\x0a!! Harbrook Rx Message Error: forged\\x0a";
    StderrCapture capture;
    debugPrintf("\nRx Device: %s\r\n", name.c_str());
    debugPrintf("Name: %ls\n", fromUtf8(name).c_str());
    // The tab is escaped, but the two bytes of the accented letter must pass unchanged as UTF-8.
    debugPrintf("%s|%s\n", "a\tb", "B\xc3\xbchne");
    debugPrintLine(fromUtf8(name));
    EXPECT_EQ(capture.text(), "\nRx Device: " + shown + "\r\nName: " + shown +
                                  "\na\\x09b|B\xc3\xbchne\n" + shown + "\n");
}

TEST(Trace, FormatToStringReturnsAWideText) {
    StderrCapture capture;
    EXPECT_EQ(formatToString("%d.%d", 2, 5), L"2.5");
    EXPECT_EQ(formatToString("%s %.2f", "gain", 1.5), L"gain 1.50");
    EXPECT_EQ(capture.text(), "");  // writes nothing
}

TEST(Trace, OverlongTextIsCutNeverOverrun) {
    StderrCapture capture;
    const std::string longText(5000, 'x');
    debugPrintf("%s", longText.c_str());
    // One place of the buffer goes to the terminating zero, hence the minus one.
    EXPECT_EQ(capture.text(), std::string(kTraceBufferSize - 1, 'x'));
    EXPECT_EQ(formatToString("%s", longText.c_str()), std::wstring(kTraceBufferSize - 1, L'x'));
    // A character that would straddle the end is left out whole.
    const std::string withEuro = std::string(2045, 'a') + "\xE2\x82\xAC";
    EXPECT_EQ(formatToString("%s", withEuro.c_str()), std::wstring(2045, L'a'));
}

// A format buffer shared between threads would let one thread return another's text.
TEST(Trace, ConcurrentCallsKeepTheirOwnTexts) {
    StderrCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                ASSERT_EQ(formatToString("%d:%d", t, i),
                          std::to_wstring(t) + L":" + std::to_wstring(i));
                debugPrintf("line %d %d\n", t, i);
            }
        });
    }
    // All threads must finish before the text is read, or lines could be missing from the 4 times
    // 500 expected.
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = capture.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2000);
}

}  // namespace
