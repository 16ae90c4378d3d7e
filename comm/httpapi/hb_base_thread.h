#pragma once

// HBBaseThread: the small thread base of the device manager and the HTTP-API device service.
// A subclass gives run(); startThread starts it on a thread of its own when the object is
// startable (no thread of it runs), stop asks it to end, and a thread that has ended may be
// started again.
//
// The running flag is set when the thread is started, not inside it, so a stop right after
// the start is never lost; run() returns once it sees the flag cleared. A start while a thread
// runs does nothing, so there is never a second thread; a start after stop() waits for the
// stopped thread to finish its step, then starts a new one.

#include <atomic>
#include <mutex>
#include <thread>

#include "comm/wake_signal.h"

class HBBaseThread {
public:
    HBBaseThread() = default;
    // A subclass ends its thread in its own destructor (stopAndJoin), before its members go.
    virtual ~HBBaseThread();
    HBBaseThread(const HBBaseThread&) = delete;
    HBBaseThread& operator=(const HBBaseThread&) = delete;

    // Starts run() on a new thread unless one runs and was not asked to end; the thread that
    // ended (or is ending) before is joined first.
    virtual void startThread();
    // Clears the running flag and wakes the thread; it ends after its current pass.
    virtual void stop();
    // Stops the thread and waits until it has ended (not from the thread itself).
    void stopAndJoin();

    bool isRunning() const { return running_; }
    // True when no thread of the object is between its start and its end.
    bool isStartable() const { return startable_; }

protected:
    virtual void run() = 0;

    // The thread's semaphore (initial count 0, maximum 1); stop() releases it too.
    WakeSignal semaphore;

private:
    void threadProcedure();

    std::atomic<bool> running_{false};
    std::atomic<bool> startable_{true};
    std::mutex threadMutex_;  // guards thread_
    std::thread thread_;
};
