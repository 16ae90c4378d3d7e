#pragma once

// WindowLink: whether a device window reads its device, as its link icon shows it, with every
// move of it in one place. The window (ui/devicebase) drives it from the outcomes of its
// requests and from the discovery's listing of the device; the bound controls ask it whether a
// change may be made (linkTakesChanges, from the state the window keeps in the device's local
// setting 0).
//
//   state        what moves it                                    to
//   any          open (the first exchange begins)                 connecting
//   any          a request failed: no answer, refused, purged     down (asked again kRelinkMs
//                                                                  later, and every kRelinkMs)
//   any          the device is listed unreachable                 down (asked on as above)
//   down         an answer of one of the first exchange's steps   connecting (a relink: the
//                                                                  answers go on through the steps)
//   down         listed reachable again, or at another address    down, asked now
//   connecting   the exchange's last step answered                connected
//
// While down the window asks its device (one request at a time: relinking() while it is under
// way) until one is answered, wherever the device is listed: a device that answers again is read
// within kRelinkMs. User-interface thread only.

#include "settings/harbrook_device.h"

// The link state (local setting 0 of the device).
enum LinkState : int { LinkDisconnected = 0, LinkConnected = 1, LinkConnecting = 2 };
inline constexpr int kLocalLinkState = 0;

// Whether a change made in a window may go to the device: a virtual device takes every change;
// a device whose protocol is not verified, or whose window shows its link down, takes none (the
// control shows the device's value).
bool linkTakesChanges(const HarbrookDevice& device);

class WindowLink {
public:
    static constexpr int kRelinkMs = 2000;  // a link down asks the device again after this

    LinkState state() const { return state_; }
    // An ask of a link that is down, or the exchange that an answer to it started, is under
    // way.
    bool relinking() const { return relinking_; }

    // --- Transitions; each returns whether the state changed.
    // The first exchange begins.
    bool open();
    // A request failed (no answer, an error reply, purged), or the device is listed
    // unreachable: down; the device is asked again kRelinkMs from now.
    bool fail();
    // The exchange's last step was answered.
    bool connect();

    // An answer of one of the first exchange's steps came: whether the exchange goes on to its
    // next step. While down it starts a relink (connecting), and the exchange goes on; else
    // during the first exchange (`exchangeRunning`) or a relink.
    bool answer(bool exchangeRunning);
    // The device is listed reachable again, or at another address: a link that is down asks it
    // at the next tick.
    void listedAgain();
    // One timer tick of `elapsedMs`: true when the device is to be asked now (down, no ask under
    // way, and kRelinkMs passed since the link went down or the last ask failed). The ask is
    // then under way (relinking) until it is answered or fails; askNotSent ends it at once.
    bool tick(int elapsedMs);
    void askNotSent() { relinking_ = false; }

private:
    bool moveTo(LinkState state);

    LinkState state_ = LinkConnecting;
    bool relinking_ = false;
    int untilAskMs_ = 0;
};
