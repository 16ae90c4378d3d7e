#pragma once

// Whether the program can show its windows, found before QApplication is made: Qt ends the
// process with an abort when no platform plugin it is asked for can start (no display, a
// display nobody serves, a Wayland display without Qt's Wayland plugin), and waits for good on
// a display that takes the connection and never answers; the user then learns neither what was
// missing nor what to set.
//
// The platforms are asked in the order Qt 6 takes them: those of Qt's -platform option, else of
// QT_QPA_PLATFORM (each a list separated by ';'), else Wayland then X11 ("wayland;xcb") in a
// Wayland session (XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set) and X11 ("xcb") outside
// one. The first that can start ends the check, so a display the program will not use is never
// touched. X11 can start when the X server of Qt's -display option or DISPLAY completes a
// connection; Wayland when Qt's Wayland plugin is installed and the compositor answers a round
// trip, or WAYLAND_SOCKET hands a connection over. Each display gets kDisplayAnswerBound to
// answer (display_probes.h). Any other platform (offscreen, minimal, vnc, eglfs ...) is left to
// Qt.

#include <string>

// Empty when a platform asked for can start; else one line for standard error saying that no
// display was found, why (each reason in turn), and what to set. When the platform that can
// start is not the first of the list, Qt is left the list from that one on (the -platform
// option's value, or QT_QPA_PLATFORM), so that Qt does not ask again a display that failed.
// When nothing was asked for and Qt's list has no Wayland, a compositor that answers is asked
// last and then set in QT_QPA_PLATFORM. Runs before the program starts any thread: the X
// server is asked from a child process.
std::string checkDisplay(int argc, char** argv);
