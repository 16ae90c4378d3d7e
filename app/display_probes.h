#pragma once

// Asks a window system's display whether it serves clients, the way Qt's platform plugin would
// connect to it, and never waits for it longer than kDisplayAnswerBound: a display that takes
// the connection and then stays silent (a stopped X server, a stuck X forward, a hung
// compositor) would otherwise hold the start for good, since neither libxcb's connect nor
// libwayland's first round trip has a time limit.

#include <chrono>
#include <string>

inline constexpr std::chrono::milliseconds kDisplayAnswerBound{3000};

// Why the X server that xcb_connect would reach for `display` cannot serve the program; empty
// when it completes the connection set-up (which also presents the user's authority).
// `described` names the display in the reason ("DISPLAY :0"). The connection is made in a child
// process, killed and reaped when it has not answered within the bound, so it must be asked
// before the program starts any thread.
std::string x11DisplayProblem(const std::string& display, const std::string& described);

// Why the Wayland compositor that Qt's Wayland plugin would reach (WAYLAND_DISPLAY, else
// "wayland-0", in XDG_RUNTIME_DIR unless it is a path) cannot serve the program; empty when it
// answers a round trip, or when WAYLAND_SOCKET hands a connection over (that one is Qt's to use
// and is not touched). Whether Qt's Wayland plugin is installed is asked as well.
std::string waylandDisplayProblem();
