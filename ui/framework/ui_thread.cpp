#include "ui/framework/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct PendingSend {
    std::function<std::intptr_t()> work;
    std::intptr_t result = 0;
    bool done = false;
};

// The application object the hand-over works with, and the sends not yet served. The mutex
// is held while work is queued to the application object, and the application's destruction
// clears `app` under it, so no thread queues to an application object that is going.
struct UiState {
    std::mutex mutex;
    std::condition_variable served;
    QCoreApplication* app = nullptr;
    QCoreApplication* detached = nullptr;  // the application object being destroyed
    std::deque<std::shared_ptr<PendingSend>> sends;
};

UiState& uiState() {
    static UiState state;
    return state;
}

// Runs in the application object's destructor: releases every waiting send with 0.
void detachApplication() {
    UiState& s = uiState();
    {
        std::lock_guard lock(s.mutex);
        s.detached = s.app;
        s.app = nullptr;
        for (const auto& pending : s.sends) {
            pending->done = true;
        }
        s.sends.clear();
    }
    s.served.notify_all();
}

// The application object to queue to, attaching to a new one; null when there is none.
QCoreApplication* applicationLocked(UiState& s) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app == s.detached || QCoreApplication::closingDown()) return nullptr;
    if (s.app != app) {
        s.app = app;
        qAddPostRoutine(detachApplication);
    }
    return app;
}

}  // namespace

bool isUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool postToUi(std::function<void()> work) {
    UiState& s = uiState();
    std::lock_guard lock(s.mutex);
    QCoreApplication* app = applicationLocked(s);
    if (app == nullptr) return false;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    return true;
}

std::intptr_t sendToUi(std::function<std::intptr_t()> work) {
    if (isUiThread()) return work ? work() : 0;
    UiState& s = uiState();
    auto pending = std::make_shared<PendingSend>();
    pending->work = std::move(work);
    std::unique_lock lock(s.mutex);
    QCoreApplication* app = applicationLocked(s);
    if (app == nullptr) return 0;
    s.sends.push_back(pending);
    QMetaObject::invokeMethod(
        app, [] { serveSentMessages(); }, Qt::QueuedConnection);
    s.served.wait(lock, [&] { return pending->done; });
    return pending->result;
}

void serveSentMessages() {
    if (!isUiThread()) return;
    UiState& s = uiState();
    for (;;) {
        std::shared_ptr<PendingSend> next;
        {
            std::lock_guard lock(s.mutex);
            if (s.sends.empty()) return;
            next = s.sends.front();
            s.sends.pop_front();
        }
        // The sender is released even when the work throws.
        struct Release {
            UiState& s;
            PendingSend& send;
            std::intptr_t result = 0;
            ~Release() {
                {
                    std::lock_guard lock(s.mutex);
                    send.result = result;
                    send.done = true;
                }
                s.served.notify_all();
            }
        } release{s, *next};
        if (next->work) release.result = next->work();
    }
}
