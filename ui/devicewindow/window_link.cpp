/*
 * Moves the link between its three states and times the asks while it is down: fail starts the
 * countdown, and tick runs it out and marks an ask as under way.
 */
#include "ui/devicewindow/window_link.h"

bool linkTakesChanges(const HarbrookDevice& device) {
    if (device.isVirtual) return true;
    if (!device.protocolSupported.load()) return false;
    return device.localList == nullptr ||
           device.localList->getInt(kLocalLinkState) != LinkDisconnected;
}

bool WindowLink::moveTo(LinkState state) {
    const bool changed = state_ != state;
    state_ = state;
    return changed;
}

bool WindowLink::open() {
    relinking_ = false;
    return moveTo(LinkConnecting);
}

bool WindowLink::fail() {
    relinking_ = false;
    untilAskMs_ = kRelinkMs;
    return moveTo(LinkDisconnected);
}

bool WindowLink::connect() {
    relinking_ = false;
    return moveTo(LinkConnected);
}

bool WindowLink::answer(bool exchangeRunning) {
    if (state_ == LinkDisconnected) {
        // Keeps the later steps going: their answers find the state already connecting, so only
        // this flag lets them pass.
        relinking_ = true;
        moveTo(LinkConnecting);
        return true;
    }
    return exchangeRunning || relinking_;
}

void WindowLink::listedAgain() {
    if (state_ == LinkDisconnected) untilAskMs_ = 0;
}

bool WindowLink::tick(int elapsedMs) {
    if (state_ != LinkDisconnected || relinking_) return false;
    untilAskMs_ -= elapsedMs;
    // With ticks of 500 ms, the fourth after fail brings 2000 to 0 and asks.
    if (untilAskMs_ > 0) return false;
    untilAskMs_ = kRelinkMs;
    relinking_ = true;
    return true;
}
