#include "app/display_check.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

std::string environmentValue(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? value : "";
}

// The value of Qt's -platform option (the last one given), or empty.
std::string platformOption(int argc, char** argv) {
    std::string value;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument(argv[i]);
        if (!argument.starts_with('-')) continue;
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        if (argument == "platform" && i + 1 < argc) {
            value = argv[++i];
        } else if (argument.starts_with("platform=")) {
            value = argument.substr(std::strlen("platform="));
        }
    }
    return value;
}

// The platform names of a list such as "wayland;xcb", each without its arguments
// ("xcb:option").
std::vector<std::string> platformNames(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty()) names.emplace_back(entry.substr(0, entry.find(':')));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return names;
}

// Why no X11 connection can be made; empty when one can.
std::string x11Problem() {
    const std::string display = environmentValue("DISPLAY");
    if (display.empty()) return "DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? "no X server accepts a connection on DISPLAY " + display : "";
}

// Whether Qt's Wayland platform plugin is in one of the folders Qt looks in: Qt's own plugin
// folder and those of QT_PLUGIN_PATH (each with its "platforms" folder), and
// QT_QPA_PLATFORM_PLUGIN_PATH. (QCoreApplication::libraryPaths is not to be asked before the
// application object exists.)
bool waylandPluginInstalled() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    folders
        << qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (QString& folder : folders)
        folder += QStringLiteral("/platforms");
    if (const QString extra = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !extra.isEmpty())
        folders << extra;
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// Whether a Unix stream socket at `path` accepts a connection.
bool socketAccepts(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Why no Wayland connection can be made; empty when one can.
std::string waylandProblem() {
    if (!waylandPluginInstalled()) return "Qt's Wayland plugin is not installed";
    if (!environmentValue("WAYLAND_SOCKET").empty()) return {};
    std::string name = environmentValue("WAYLAND_DISPLAY");
    const std::string described = name.empty() ? "wayland-0 (WAYLAND_DISPLAY is not set)" : name;
    if (name.empty()) name = "wayland-0";
    if (!name.starts_with('/')) {
        const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "no Wayland display " + described + " (XDG_RUNTIME_DIR is not set)";
        name = runtime + "/" + name;
    }
    return socketAccepts(name) ? "" : "no Wayland compositor accepts a connection on " + described;
}

}  // namespace

std::string checkDisplay(int argc, char** argv) {
    std::string asked = platformOption(argc, argv);
    if (asked.empty()) asked = environmentValue("QT_QPA_PLATFORM");
    const bool chosen = !asked.empty();
    std::vector<std::string> names =
        chosen ? platformNames(asked) : std::vector<std::string>{"xcb", "wayland"};
    if (names.empty()) return {};
    std::vector<std::string> reachable;
    std::string problems;
    for (const std::string& name : names) {
        const bool x11 = name == "xcb";
        // Qt's Wayland plugins are "wayland", "wayland-egl" ...
        if (!x11 && !name.starts_with("wayland")) return {};
        const std::string problem = x11 ? x11Problem() : waylandProblem();
        if (problem.empty()) {
            reachable.push_back(name);
        } else if (problems.find(problem) == std::string::npos) {
            problems += (problems.empty() ? "" : "; ") + problem;
        }
    }
    if (reachable.size() == 1 && !chosen) ::setenv("QT_QPA_PLATFORM", reachable[0].c_str(), 1);
    if (!reachable.empty()) return {};
    return "found no display to show its windows on (" + problems +
           "): set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to your session's display, or "
           "QT_QPA_PLATFORM=offscreen to run without one";
}
