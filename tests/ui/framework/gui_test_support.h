#pragma once

// Helpers for deterministic GUI tests: process events until a condition holds, in a loop that
// ends by itself (a generous bound that only guards against a hang; no test asserts on time).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>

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
