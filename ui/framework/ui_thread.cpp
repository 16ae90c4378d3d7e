#include "ui/framework/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct PendingSend {
    std::function<std::intptr_t()> work;
    std::intptr_t result = 0;
    bool done = false;
};

// One piece of work handed to the user-interface thread: posted work, or a send.
struct QueuedWork {
    std::function<void()> post;
    std::shared_ptr<PendingSend> send;
};

void runNextQueued();

// Lives on the user-interface thread and takes one queued piece of work per wake-up event (a
// QEvent::User event; nothing else posts such events to it). The work itself travels through
// the std::mutex-guarded queue below, not through Qt's event queue: Qt only wakes the thread, so
// every hand-over of our data is ordered by a lock that race detectors see. The event is not
// read here: it carries nothing, and Qt delivers and frees it.
class WakeReceiver : public QObject {
protected:
    void customEvent(QEvent* /*wake*/) override { runNextQueued(); }
};

// The application object the hand-over works with, the receiver of its wake-ups and the work
// not yet run, in the order it came. The mutex is held while work is queued and its wake-up
// posted, and the application's destruction clears `app` under it, so no thread queues to an
// application object that is going.
struct UiState {
    std::mutex mutex;
    std::condition_variable served;
    QCoreApplication* app = nullptr;
    QCoreApplication* detached = nullptr;  // the application object being destroyed
    WakeReceiver* receiver = nullptr;      // on the application object's thread
    std::deque<QueuedWork> queue;
};

UiState& uiState() {
    static UiState state;
    return state;
}

// Runs in the application object's destructor: drops the posted work and releases every
// waiting send with 0.
void detachApplication() {
    UiState& s = uiState();
    std::deque<QueuedWork> dropped;
    WakeReceiver* receiver = nullptr;
    {
        std::lock_guard lock(s.mutex);
        s.detached = s.app;
        s.app = nullptr;
        receiver = std::exchange(s.receiver, nullptr);
        dropped.swap(s.queue);
        for (const QueuedWork& work : dropped) {
            if (work.send) work.send->done = true;
        }
    }
    s.served.notify_all();
    delete receiver;
    // `dropped` goes here, outside the lock: what the work holds may post again when destroyed.
}

// The application object to queue to, attaching to a new one; null when there is none.
QCoreApplication* applicationLocked(UiState& s) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app == s.detached || QCoreApplication::closingDown()) return nullptr;
    if (s.app != app) {
        s.app = app;
        s.receiver = new WakeReceiver;
        s.receiver->moveToThread(app->thread());
        qAddPostRoutine(detachApplication);
    }
    return app;
}

// Queues `work` and wakes the user-interface thread for it; false without an application.
bool queueLocked(UiState& s, QueuedWork work) {
    if (applicationLocked(s) == nullptr) return false;
    s.queue.push_back(std::move(work));
    QCoreApplication::postEvent(s.receiver, new QEvent(QEvent::User));
    return true;
}

// Runs a send on the user-interface thread and releases its sender, even when the work throws.
void serve(UiState& s, PendingSend& send) {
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
    } release{s, send};
    if (send.work) release.result = send.work();
}

// One wake-up per queued piece of work; a send that serveSentMessages has run already leaves a
// wake-up with nothing of its own, which then runs the next piece early, still in order.
void runNextQueued() {
    UiState& s = uiState();
    QueuedWork next;
    {
        std::lock_guard lock(s.mutex);
        if (s.queue.empty()) return;
        next = std::move(s.queue.front());
        s.queue.pop_front();
    }
    if (next.send) {
        serve(s, *next.send);
    } else if (next.post) {
        next.post();
    }
}

}  // namespace

bool isUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool postToUi(std::function<void()> work) {
    UiState& s = uiState();
    std::lock_guard lock(s.mutex);
    return queueLocked(s, {std::move(work), nullptr});
}

std::intptr_t sendToUi(std::function<std::intptr_t()> work) {
    if (isUiThread()) return work ? work() : 0;
    UiState& s = uiState();
    auto pending = std::make_shared<PendingSend>();
    pending->work = std::move(work);
    std::unique_lock lock(s.mutex);
    if (!queueLocked(s, {nullptr, pending})) return 0;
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
            const auto it =
                std::find_if(s.queue.begin(), s.queue.end(),
                             [](const QueuedWork& work) { return work.send != nullptr; });
            if (it == s.queue.end()) return;
            next = it->send;
            s.queue.erase(it);
        }
        serve(s, *next);
    }
}
