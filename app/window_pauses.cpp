#include "app/window_pauses.h"

#include <algorithm>

#include "ui/framework/ui_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// The user-interface thread's current turn: how long its pauses have waited so far. Read and
// written on that thread only.
struct Turn {
    Clock::duration spent{};
    bool open = false;  // its end is posted
};

Turn& currentTurn() {
    static Turn turn;
    return turn;
}

}  // namespace

WindowPauseTime::WindowPauseTime() : start_(Clock::now()), left_(DanteWorker::kPauseTimeout) {
    if (!isUiThread()) return;
    counted_ = true;
    Turn& turn = currentTurn();
    // The turn ends when an event loop takes up work again: the posted end runs then.
    if (!turn.open) turn.open = postToUi([] { currentTurn() = {}; });
    left_ = std::max(std::chrono::milliseconds(0),
                     DanteWorker::kPauseTimeout -
                         std::chrono::duration_cast<std::chrono::milliseconds>(turn.spent));
}

WindowPauseTime::~WindowPauseTime() {
    if (counted_) currentTurn().spent += Clock::now() - start_;
}

bool pauseForWindow(DanteWorker& worker) {
    const WindowPauseTime time;
    return time.left() > std::chrono::milliseconds(0) && worker.pause(time.left());
}
