#pragma once

// Helpers for deterministic GUI tests: process events until a condition holds, in a loop that
// ends by itself (a generous bound that only guards against a hang; no test asserts on time),
// and act on the modal windows a test opens.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Processes events (posted work, timers, deferred deletes) until `done()` is true; false when
// the bound ran out first.
template <class Condition>
bool processEventsUntil(Condition done, int boundMs = 20000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Processes what is queued now, including deferred deletes.
inline void processPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `onModal` on every modal window that opens until it returns true.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<bool(QWidget&)> onModal) : onModal_(std::move(onModal)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && !done) {
                done = onModal_(*modal);
            }
        });
        timer_.start(20);
    }
    bool done = false;

private:
    std::function<bool(QWidget&)> onModal_;
    QTimer timer_;
};
