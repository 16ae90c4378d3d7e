// An exit() under the run, as Qt's once the display has gone: the program's end runs on the
// window thread before the static objects go, whichever thread called exit(), and the process
// ends with exit()'s status. The end stops and joins a thread that a static object holds, as the
// program's end joins the device manager's, the worker's and the HTTP-API service's threads: still
// joinable when that object went, it ended the process with std::terminate; the one that called
// exit() itself, it waited for forever. Each case runs in a process of its own (a death test).

#include "app/end_on_exit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

enum class ExitFrom { WindowThread, AnotherThread, TheJoinedThread };

// ThreadSanitizer's join waits until the joined thread has ended in its own books too, which a
// thread that ends inside exit() never does: there the join of the exiting thread still hangs.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

struct StaticWorker {
    std::atomic<bool> stop{false};
    std::atomic<bool> exitNow{false};
    std::thread thread;
};

StaticWorker& staticWorker() {
    static StaticWorker worker;
    return worker;
}

// Runs the window thread's event loop under an EndOnExit until exit(3) comes: from that loop,
// from another thread, or from the thread that the end joins.
[[noreturn]] void exitUnderTheRun(ExitFrom from) {
    StaticWorker& worker = staticWorker();
    worker.thread = std::thread([&worker] {
        while (!worker.stop) {
            if (worker.exitNow) std::exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::thread::id windowThread = std::this_thread::get_id();
    const EndOnExit end([&worker, windowThread] {
        worker.stop = true;
        worker.thread.join();
        std::fprintf(stderr, "ended on the %s thread\n",
                     std::this_thread::get_id() == windowThread ? "window" : "exiting");
    });
    switch (from) {
        case ExitFrom::WindowThread:
            QTimer::singleShot(0, [] { std::exit(3); });
            break;
        case ExitFrom::AnotherThread:
            std::thread([] { std::exit(3); }).detach();
            break;
        case ExitFrom::TheJoinedThread:
            worker.exitNow = true;
            break;
    }
    QCoreApplication::exec();
    std::abort();  // the loop never ends by itself
}

TEST(EndOnExit, TheRunsEndRunsOnTheWindowThreadBeforeTheStaticObjectsGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        ExitFrom from;
    };
    const Case cases[] = {
        {"exit() on the window thread", ExitFrom::WindowThread},
        {"exit() on another thread", ExitFrom::AnotherThread},
        {"exit() on the thread that the end joins", ExitFrom::TheJoinedThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.from == ExitFrom::TheJoinedThread && kUnderThreadSanitizer)
            GTEST_SKIP() << "ThreadSanitizer's join waits for a thread that ended inside exit()";
        EXPECT_EXIT(exitUnderTheRun(c.from), ::testing::ExitedWithCode(3),
                    "ended on the window thread");
    }
}

}  // namespace
