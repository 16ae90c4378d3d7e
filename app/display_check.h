#pragma once

// Whether the program can show its windows, found before QApplication is made: Qt ends the
// process with an abort when no platform plugin it is asked for can start (no display, a
// display nobody serves, a Wayland display without Qt's Wayland plugin), and the user then
// learns neither what was missing nor what to set.
//
// The platforms asked for are those of Qt's -platform option, else of QT_QPA_PLATFORM (each a
// list separated by ';'), else the two window systems a desktop session has, X11 ("xcb") and
// Wayland ("wayland"). X11 can start when DISPLAY names a server that accepts a connection
// (xcb_connect, which also presents the user's authority); Wayland when Qt's Wayland plugin is
// installed and the compositor's socket (WAYLAND_DISPLAY, else "wayland-0", in XDG_RUNTIME_DIR
// unless it is a path) accepts a connection, or WAYLAND_SOCKET hands one over. Any other
// platform (offscreen, minimal, vnc, eglfs ...) is left to Qt.

#include <string>

// Empty when a platform asked for can start; else one line for standard error saying that no
// display was found (and why, per window system) and what to set. When no platform was asked
// for and only one window system can be reached, QT_QPA_PLATFORM is set to it, so that Qt does
// not pick the other and abort.
std::string checkDisplay(int argc, char** argv);
