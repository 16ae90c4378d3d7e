#pragma once

// The user-interface thread: the thread of the Qt application object, the only thread that
// touches widgets. Other threads hand work to it here.
//
// - postToUi queues work and returns at once. Work posted by one thread runs in the order it
//   was posted.
// - sendToUi runs work on the user-interface thread and waits for its result. Called on the
//   user-interface thread it is a direct call (it never waits for itself). A send waits until
//   the user-interface thread serves it: its event loop does, and so does serveSentMessages,
//   which a user-interface thread that waits for another thread in a polling loop must call in
//   that loop, so that a thread blocked in a send can finish and nothing deadlocks. The event
//   loop runs each thread's sends in their places among its posts; serveSentMessages runs only
//   the sends, so the posts before a send then run after it (still in their order).
// - Everything goes through one std::mutex-guarded queue; Qt's event queue only wakes the
//   user-interface thread. Reach it from other threads through these, not through
//   QMetaObject::invokeMethod or QTimer::singleShot, whose hand-over race detectors cannot see.
// - Without an application object, or once it is being destroyed, posts are dropped and sends
//   return 0 at once; sends still waiting when the application object goes are released with 0.

#include <cstdint>
#include <functional>

// True on the thread of the application object (false when there is none).
bool isUiThread();

// Queues `work` to run on the user-interface thread. False when it was dropped (no
// application object).
bool postToUi(std::function<void()> work);

// Runs `work` on the user-interface thread and returns its result (0 when it could not run).
std::intptr_t sendToUi(std::function<std::intptr_t()> work);

// On the user-interface thread: runs every send waiting now, in the order they came. Does
// nothing on any other thread.
void serveSentMessages();
