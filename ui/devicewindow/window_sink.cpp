/*
 * Passes the decoder's calls on to the shared queue and flag, or to the window's own thread.
 * Events are pushed before the notify, so the window finds them when the message arrives.
 */
#include "ui/devicewindow/window_sink.h"

#include <utility>

#include "ui/devicewindow/hb_base_dlg.h"

WindowSink::WindowSink(std::shared_ptr<SharedWindowState> state) : state_(std::move(state)) {}

void WindowSink::pushSettingEvent(const SettingEvent& event) {
    state_->events.push(event);
}

void WindowSink::postSettingEventsWaiting() {
    state_->notifyWindowIfDue();
}

void WindowSink::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    state_->events.push({category, key});
    state_->notifyWindowIfDue();
}

void WindowSink::onSettingsRead() {
    // The lambda captures nothing and receives the window as its argument.
    HBBaseDlg::post(state_->window, [](HBBaseDlg& window) { window.onSettingsRead(); });
}

bool WindowSink::isMeterOn() const {
    return state_->meterOn.load() != 0;
}
