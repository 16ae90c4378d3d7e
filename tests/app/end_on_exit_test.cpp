// An exit() under the run, as Qt's once the display has gone: the program's end runs on the
// window thread before the static objects go, whichever thread called exit(), and the process
// ends with exit()'s status. The end stops a thread that a static object holds, as the mDNS
// querier's object holds its own: still joinable when that object went, it ended the process
// with std::terminate. Each case runs in a process of its own (a death test).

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

struct StaticWorker {
    std::atomic<bool> stop{false};
    std::thread thread;
};

StaticWorker& staticWorker() {
    static StaticWorker worker;
    return worker;
}

// Runs the window thread's event loop under an EndOnExit until exit(3) comes: from that loop, or
// from another thread.
[[noreturn]] void exitUnderTheRun(bool fromTheWindowThread) {
    StaticWorker& worker = staticWorker();
    worker.thread = std::thread([&worker] {
        while (!worker.stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const std::thread::id windowThread = std::this_thread::get_id();
    const EndOnExit end([&worker, windowThread] {
        worker.stop = true;
        worker.thread.join();
        std::fprintf(stderr, "ended on the %s thread\n",
                     std::this_thread::get_id() == windowThread ? "window" : "exiting");
    });
    if (fromTheWindowThread) {
        QTimer::singleShot(0, [] { std::exit(3); });
    } else {
        std::thread([] { std::exit(3); }).detach();
    }
    QCoreApplication::exec();
    std::abort();  // the loop never ends by itself
}

TEST(EndOnExit, TheRunsEndRunsOnTheWindowThreadBeforeTheStaticObjectsGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool fromTheWindowThread : {true, false}) {
        SCOPED_TRACE(fromTheWindowThread ? "exit() on the window thread" : "exit() on another");
        EXPECT_EXIT(exitUnderTheRun(fromTheWindowThread), ::testing::ExitedWithCode(3),
                    "ended on the window thread");
    }
}

}  // namespace
