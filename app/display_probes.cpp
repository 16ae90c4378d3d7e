#include "app/display_probes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string environmentValue(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? value : "";
}

std::string silentFor(const std::string& what) {
    return what + " did not answer within " +
           std::to_string(
               std::chrono::duration_cast<std::chrono::seconds>(kDisplayAnswerBound).count()) +
           " s";
}

std::string notAsked(const std::string& what, int error) {
    return what + " could not be asked: " + std::strerror(error);
}

// Whether `fd` has something to read (or was closed) before `deadline`.
bool readableBefore(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Reaps a child that answered or was killed. A killed child ends at once unless the kernel
// holds it in an uninterruptible wait (a hung network file system); then it is not waited for
// longer than a second and is reaped when the program ends.
void reap(pid_t child) {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
        // ECHILD: SIGCHLD was ignored by whoever started the program, so the child reaped itself.
        if (ended == child || (ended < 0 && errno != EINTR)) return;
        if (Clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The child's part of asking an X server: connect as Qt's xcb plugin does and write 'y' when
// the server completed the set-up, 'n' when it refused.
[[noreturn]] void answerFromChild(const std::string& display, int answerFd, pid_t parent) {
    // The child ends with the program, whatever ends it: it is never left waiting on a silent
    // server.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const char answer = xcb_connection_has_error(connection) == 0 ? 'y' : 'n';
    // _exit: none of the program's exit handlers or buffered output belong to the child.
    ::_exit(::write(answerFd, &answer, 1) == 1 ? 0 : 1);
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

// Connects to the compositor's socket at `path` without blocking: a compositor whose queue of
// waiting connections is full refuses at once (EAGAIN) and is asked again until `deadline`.
// Returns the connected socket, or -1 with errno set (ETIMEDOUT when the queue stayed full).
int connectBefore(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        if (error == EAGAIN && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ::close(fd);
        errno = error == EAGAIN ? ETIMEDOUT : error;
        return -1;
    }
}

// Why the compositor at `path` does not serve: it must take the connection and answer a
// wl_display.sync (the round trip Qt's Wayland plugin makes first) within the bound.
std::string compositorProblem(const std::string& path, const std::string& described) {
    const auto deadline = Clock::now() + kDisplayAnswerBound;
    const int fd = connectBefore(path, deadline);
    if (fd < 0) {
        const int error = errno;
        if (error == ETIMEDOUT) return silentFor("the Wayland compositor on " + described);
        if (error == ENAMETOOLONG)
            return "the Wayland display " + described + " is too long a path";
        return "no Wayland compositor accepts a connection on " + described;
    }
    // The wire form of wl_display (object 1) .sync (opcode 0, 12 bytes) making wl_callback 2.
    constexpr std::uint32_t kSync[] = {1, 12u << 16, 2};
    const bool sent = ::send(fd, kSync, sizeof kSync, MSG_NOSIGNAL) == sizeof kSync;
    std::string problem;
    char reply[64];
    if (!sent || !readableBefore(fd, deadline)) {
        problem = silentFor("the Wayland compositor on " + described);
    } else if (::recv(fd, reply, sizeof reply, 0) <= 0) {
        problem = "the Wayland compositor on " + described + " closed the connection";
    }
    ::close(fd);
    return problem;
}

}  // namespace

std::string x11DisplayProblem(const std::string& display, const std::string& described) {
    const std::string server = "the X server on " + described;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return notAsked(server, errno);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return notAsked(server, error);
    }
    if (child == 0) {
        ::close(ends[0]);
        answerFromChild(display, ends[1], parent);
    }
    ::close(ends[1]);
    char answer = 0;
    const bool answered = readableBefore(ends[0], Clock::now() + kDisplayAnswerBound);
    const bool read = answered && ::read(ends[0], &answer, 1) == 1;
    ::close(ends[0]);
    if (!answered) ::kill(child, SIGKILL);
    reap(child);
    if (!answered) return silentFor(server);
    if (!read) return server + " could not be asked: the asking process ended without an answer";
    return answer == 'y' ? "" : "no X server accepts a connection on " + described;
}

std::string waylandDisplayProblem() {
    if (!waylandPluginInstalled()) return "Qt's Wayland plugin is not installed";
    // A connection handed over by whoever started the program: Qt's Wayland plugin takes it.
    if (::getenv("WAYLAND_SOCKET") != nullptr) return {};
    const char* named = ::getenv("WAYLAND_DISPLAY");
    if (named != nullptr && named[0] == '\0') return "WAYLAND_DISPLAY is empty";
    std::string path = named != nullptr ? named : "wayland-0";
    const std::string described = named != nullptr ? "WAYLAND_DISPLAY " + path : path;
    if (!path.starts_with('/')) {
        const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return named != nullptr ? "XDG_RUNTIME_DIR is not set for " + described
                                    : "WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set";
        }
        path = runtime + "/" + path;
    }
    std::string problem = compositorProblem(path, described);
    if (problem.empty() || named != nullptr) return problem;
    return "WAYLAND_DISPLAY is not set and " + problem;
}
