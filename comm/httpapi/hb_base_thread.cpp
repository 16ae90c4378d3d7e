#include "comm/httpapi/hb_base_thread.h"

HBBaseThread::~HBBaseThread() {
    stopAndJoin();
}

void HBBaseThread::startThread() {
    std::lock_guard lock(threadMutex_);
    if (running_) return;  // a thread runs and was not asked to end
    // A thread asked to end finishes its current step first.
    if (thread_.joinable()) thread_.join();
    startable_ = false;
    running_ = true;
    thread_ = std::thread([this] { threadProcedure(); });
}

void HBBaseThread::stop() {
    running_ = false;
    semaphore.release();
}

void HBBaseThread::stopAndJoin() {
    stop();
    std::thread ended;
    {
        std::lock_guard lock(threadMutex_);
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            ended = std::move(thread_);
    }
    if (ended.joinable()) ended.join();
}

void HBBaseThread::threadProcedure() {
    run();
    running_ = false;
    startable_ = true;
}
