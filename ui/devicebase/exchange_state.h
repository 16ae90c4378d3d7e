#pragma once

// ExchangeState: what a device window has asked of its device and not yet had answered, and
// what its timer step still has to do about the answers (the version box, the loading window).
// Each item is one bit, and items co-exist: the user may ask for the version box while the first
// exchange still waits for the manufacturer information, a reply may ask for a version box while
// one is open, and the loading window may be asked to open and to close between two ticks.
// (Whether the link comes up again after it was down is the link's own: WindowLink.)
// User-interface thread only.

#include <cstdint>

enum class ExchangeItem : std::uint16_t {
    // Replies awaited.
    ManufacturerInfo = 1U << 0,  // the protocol check at start-up; the version is asked next
    VersionBoxReply = 1U << 1,   // the next version or device-information reply is the box's
    WebPageAddress = 1U << 2,    // the next device-information reply opens the web page
    // Work for the timer step.
    VersionBoxDue = 1U << 3,          // the next 200-ms step opens the version box
    VersionBoxShowing = 1U << 4,      // the version box is open: the window stays until it closes
    LoadingWindowDue = 1U << 5,       // the next tick opens the loading window or extends its time
    LoadingWindowShown = 1U << 6,     // the loading window is open
    LoadingWindowCloseDue = 1U << 7,  // the next tick closes the loading window
};

class ExchangeState {
public:
    bool has(ExchangeItem item) const { return (bits_ & bit(item)) != 0; }
    void set(ExchangeItem item) { bits_ |= bit(item); }
    void set(ExchangeItem item, bool on) { on ? set(item) : clear(item); }
    void clear(ExchangeItem item) { bits_ &= static_cast<std::uint16_t>(~bit(item)); }
    // Clears the item; true when it was set.
    bool take(ExchangeItem item) {
        const bool was = has(item);
        clear(item);
        return was;
    }

private:
    static std::uint16_t bit(ExchangeItem item) { return static_cast<std::uint16_t>(item); }

    std::uint16_t bits_ = 0;
};
