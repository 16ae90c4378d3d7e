/*
 * Posts the window's wake-up message; takeNotifyDue clears the flag first, so concurrent callers
 * post once.
 */
#include "ui/devicewindow/shared_window_state.h"

bool SharedWindowState::notifyWindow() const {
    return postMessage(window, WindowMessage{kSettingEventsMessage, 0, 0, {}});
}

bool SharedWindowState::notifyWindowIfDue() {
    return !events.takeNotifyDue() || notifyWindow();
}
