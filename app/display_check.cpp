#include "app/display_check.h"

#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/display_probes.h"

namespace {

enum class WindowSystem { x11, wayland, other };

// Qt's platform plugins: "xcb" for X11; "wayland", "wayland-egl" ... for Wayland. An entry may
// carry arguments ("xcb:option").
WindowSystem windowSystemOf(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return WindowSystem::x11;
    if (name.starts_with("wayland")) return WindowSystem::wayland;
    return WindowSystem::other;
}

// The index in argv of the value of Qt's -platform option (the last one given, with one dash
// or two, as QGuiApplication reads it), or 0.
int platformOptionAt(int argc, char** argv) {
    int at = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if ((argument == "-platform" || argument == "--platform") && ++i < argc) at = i;
    }
    return at;
}

// The platforms Qt 6 takes when none is asked for: Wayland first in a Wayland session (one that
// says so in XDG_SESSION_TYPE or names a compositor in WAYLAND_DISPLAY), then X11.
std::string qtDefaultPlatforms() {
    const char* session = ::getenv("XDG_SESSION_TYPE");
    const bool waylandSession = ::getenv("WAYLAND_DISPLAY") != nullptr ||
                                (session != nullptr && std::strcmp(session, "wayland") == 0);
    return waylandSession ? "wayland;xcb" : "xcb";
}

// The entries of a list such as "wayland;xcb:option", in order.
std::vector<std::string> platformEntries(std::string_view list) {
    std::vector<std::string> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        if (end != 0) entries.emplace_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return entries;
}

// The X display Qt's xcb plugin connects to: its -display option (the last one followed by a
// value), else DISPLAY. `described` names it with where it came from.
std::string x11Display(int argc, char** argv, std::string& described) {
    for (int i = argc - 2; i >= 1; --i) {
        const std::string_view argument(argv[i]);
        if (argument == "-display" || argument == "--display") {
            described = std::string("-display ") + argv[i + 1];
            return argv[i + 1];
        }
    }
    const char* display = ::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return {};
    described = std::string("DISPLAY ") + display;
    return display;
}

// Asks each window system at most once, and keeps the reasons of those that cannot serve in
// the order they were asked.
class DisplayAsker {
public:
    DisplayAsker(int argc, char** argv) : argc_(argc), argv_(argv) {}

    bool serves(WindowSystem system) {
        std::optional<std::string>& problem = problems_[system == WindowSystem::x11 ? 0 : 1];
        if (!problem) {
            problem = system == WindowSystem::x11 ? x11Problem() : waylandDisplayProblem();
            if (!problem->empty()) reasons_ += (reasons_.empty() ? "" : "; ") + *problem;
        }
        return problem->empty();
    }

    const std::string& reasons() const { return reasons_; }

private:
    std::string x11Problem() const {
        std::string described;
        const std::string display = x11Display(argc_, argv_, described);
        if (display.empty()) return "DISPLAY is not set";
        return x11DisplayProblem(display, described);
    }

    int argc_;
    char** argv_;
    std::optional<std::string> problems_[2];
    std::string reasons_;
};

// Leaves Qt the platforms from the first one that can start: those before it would be asked
// again by Qt, which could wait on a silent display for good, or abort. The list is shortened
// where Qt reads it: the -platform option's value (in place: the new list is never longer), else
// QT_QPA_PLATFORM.
void leaveToQt(const std::vector<std::string>& entries, std::size_t first, char* optionValue) {
    std::string list;
    for (std::size_t i = first; i < entries.size(); ++i)
        list += (list.empty() ? "" : ";") + entries[i];
    if (optionValue != nullptr) {
        std::memcpy(optionValue, list.c_str(), list.size() + 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", list.c_str(), 1);
    }
}

}  // namespace

std::string checkDisplay(int argc, char** argv) {
    const int optionAt = platformOptionAt(argc, argv);
    const char* environment = ::getenv("QT_QPA_PLATFORM");
    const bool fromEnvironment = environment != nullptr && environment[0] != '\0';
    const bool asked = optionAt != 0 || fromEnvironment;
    const std::vector<std::string> entries =
        platformEntries(optionAt != 0     ? argv[optionAt]
                        : fromEnvironment ? environment
                                          : qtDefaultPlatforms());
    if (entries.empty()) return {};
    char* optionValue = optionAt != 0 ? argv[optionAt] : nullptr;

    DisplayAsker asker(argc, argv);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const WindowSystem system = windowSystemOf(entries[i]);
        // Any other platform (offscreen, minimal, vnc, eglfs ...) is Qt's to judge.
        if (system == WindowSystem::other || asker.serves(system)) {
            if (i > 0) leaveToQt(entries, i, optionValue);
            return {};
        }
    }
    // Outside a Wayland session Qt takes X11 alone; when nothing was asked for, a compositor
    // that answers still shows the windows.
    if (!asked && asker.serves(WindowSystem::wayland)) {
        leaveToQt({"wayland"}, 0, nullptr);
        return {};
    }
    return "found no display to show its windows on (" + asker.reasons() +
           "): set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to your session's display, or "
           "QT_QPA_PLATFORM=offscreen to run without one";
}
