#pragma once

// CloseState: why and how a device window or venue view closes.
enum CloseState : int {
    CloseStateUser = 0,            // running; closed by the user
    CloseStateRequested = 1,       // asked to close (close-all, device manager)
    CloseStateConnectionLost = 2,  // the device's connection was lost
    CloseStateInUse = 3,           // window closed (hidden) while the device stays in use
    CloseStateClosing = 4,         // closing
};
