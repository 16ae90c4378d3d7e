// A second SIGTERM or SIGINT while the program saves its INI file: the save ends first, then the
// process ends, and with it goes the single-instance socket. The real program runs offscreen on a
// display of the test's own; the test holds the save's open of its temporary file (fanotify, which
// needs root) until the second signal has come. And the other ends of a run save as Exit does: a
// save on a slow disk (its flush held by a stand-in preloaded into the program, longer than any
// bound of the close) ends before the process does, with one signal or two; a close asked for as
// the program claims its single-instance socket closes it as Exit does; the X server gone under
// the program (Xvfb, which the test ends) ends it as Exit does, without an abort. A close asked for
// at any moment of the program's start, started as scripts/run.sh starts it (the signals blocked
// until it takes them), closes it as Exit does; so does one that comes while Qt starts, the signals
// at their defaults.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <string>

#include "files/ini_file.h"
#include "tests/ui/framework/scoped_environment.h"
#include "ui/framework/single_instance.h"

namespace {

// Whether the program serving `path` answers that it runs (its window's loop, and with it its
// handling of termination signals, runs).
bool answersRunning(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kStateQuestion);
    return socket.waitForReadyRead(1000) && socket.readAll() == kRunningAnswer;
}

// Whether an X server takes connections for display `number` at its abstract address.
bool xServerAnswers(int number) {
    const std::string address = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path, address.data(), address.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress),
                             static_cast<socklen_t>(sizeof(sa_family_t) + address.size())) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

// Whether process `pid` has a signal waiting for a thread to take it.
bool signalPending(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) != 0) return true;
        }
    }
    return false;
}

// Holds every open of a file in `folder` until it is answered (fanotify's permission events).
class OpenHold {
public:
    explicit OpenHold(const QString& folder)
        : fd_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY)) {
        if (fd_ >= 0 && ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                                        AT_FDCWD, QFile::encodeName(folder).constData()) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenHold() { stop(); }
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    bool isValid() const { return fd_ >= 0; }
    // Waits up to `ms` for an open; true when one is held.
    bool waitForOpen(int ms) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, ms) != 1) return false;
        const ssize_t got = ::read(fd_, events_, sizeof events_);
        held_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return held_ > 0;
    }
    // Lets every open go on, held or to come (the test's own too).
    void stop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Lets the held opens go on.
    void allow() {
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events_);
             FAN_EVENT_OK(event, held_); event = FAN_EVENT_NEXT(event, held_)) {
            const fanotify_response response{event->fd, FAN_ALLOW};
            EXPECT_EQ(::write(fd_, &response, sizeof response),
                      static_cast<ssize_t>(sizeof response));
            ::close(event->fd);
        }
        held_ = 0;
    }

private:
    int fd_;
    alignas(fanotify_event_metadata) char events_[4096];
    std::size_t held_ = 0;
};

// How SIGTERM, SIGINT and SIGHUP come to the program as it starts: at their default actions, or
// also blocked, as scripts/run.sh starts it, until the program has put its handling in place.
enum class StartSignals { Defaults, Blocked };

// Starts the real program, its files in `data`, with `added` added to the test's environment: on
// the X server of `xDisplay`, else offscreen on a display of the test's own. Its single-instance
// socket, which it claims as it starts.
QString launchProgram(QProcess& program, const QTemporaryDir& data,
                      const QProcessEnvironment& added = {}, const QString& xDisplay = {},
                      StartSignals start = StartSignals::Defaults) {
    const QString display =
        xDisplay.isEmpty()
            ? QStringLiteral("close-signals-%1:1").arg(QCoreApplication::applicationPid())
            : xDisplay;
    const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
    const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
    const QString socket = SingleInstance().serverName();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMORA_TRACE"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    if (xDisplay.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    environment.insert(QStringLiteral("HOME"), data.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(added);
    program.setProcessEnvironment(environment);
    // The signals' default actions, whatever the test was started with (a job started in the
    // background of a shell ignores SIGINT, nohup SIGHUP, and the program keeps an ignored signal
    // so).
    program.setChildProcessModifier([] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    });
    // The child starts with this thread's signal mask, which exec keeps. (Blocked in the child
    // itself, by sigprocmask, the call crashed the test under AddressSanitizer: QProcess's child
    // shares the test's memory until it execs, and must call nothing that the sanitizer wraps.)
    sigset_t blocked;
    sigemptyset(&blocked);
    if (start == StartSignals::Blocked) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&blocked, signal);
    }
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
                  {});
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return socket;
}

// The program started as launchProgram starts it; once it answers that it runs, its
// single-instance socket (empty when it did not start).
QString startProgram(QProcess& program, const QTemporaryDir& data,
                     const QProcessEnvironment& added = {}, const QString& xDisplay = {}) {
    const QString socket = launchProgram(program, data, added, xDisplay);
    const bool running = QTest::qWaitFor(
        [&] { return answersRunning(socket) || program.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(running && program.state() == QProcess::Running)
        << program.readAllStandardError().data();
    return running && program.state() == QProcess::Running ? socket : QString();
}

// What an end of the program left: its settings saved, no temporary file of a save beside them,
// no single-instance socket.
void expectSavedAndNothingLeft(const QTemporaryDir& data, const QString& socket) {
    const ScopedEnvironment dataFolder("XDG_DATA_HOME", data.path().toStdString());
    IniFile saved(kProgramIniFileName);
    saved.load();
    EXPECT_TRUE(saved.hasSection(L"size"));
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("Harbrook/Velmora")))
                  .entryList(QDir::Files)
                  .join(QLatin1Char(' '))
                  .toStdString(),
              "Velmora.ini");
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST(CloseSignals, ASecondSignalDuringTheSaveEndsTheProgramOnceTheSaveAndTheSocketAreDone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: fanotify holds the save's open";
    for (const int second : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(second));
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString folder = data.filePath(QStringLiteral("Harbrook/Velmora"));
        ASSERT_TRUE(QDir().mkpath(folder));
        OpenHold hold(folder);
        if (!hold.isValid()) GTEST_SKIP() << "fanotify's permission events cannot be had here";
        QProcess program;
        const QString socket = startProgram(program, data);
        ASSERT_FALSE(socket.isEmpty());

        const auto pid = static_cast<pid_t>(program.processId());
        ::kill(pid, SIGTERM);
        // The close's save opens its temporary file; the second signal comes meanwhile.
        ASSERT_TRUE(hold.waitForOpen(30000));
        ::kill(pid, second);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !signalPending(pid); }, 10000));
        hold.allow();
        // The close's other opens there go on as they come.
        for (int tries = 0; tries < 3000 && !program.waitForFinished(10);) {
            if (hold.waitForOpen(0)) hold.allow();
            ++tries;
        }
        hold.stop();
        ASSERT_EQ(program.state(), QProcess::NotRunning);
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);  // ended by the signal
        expectSavedAndNothingLeft(data, socket);
    }
}

// A save on a slow disk (a USB stick, a busy network home): the close's flush of the settings is
// held (fsync, by a stand-in preloaded into the program) until the test lets it go, 4 s after the
// close request: longer than the close waits for its devices (3 s) and than any bound of a
// second signal. The save ends, its file renamed into place, before the process ends, whatever
// signals came: one SIGTERM ends the program normally once the save is done, a second SIGTERM or
// Ctrl-C during the save ends it by that signal right after the save.
TEST(CloseSignals, ASaveOnASlowDiskEndsBeforeTheProcessHoweverTheCloseEnds) {
    struct Case {
        const char* name;
        int second;  // 0: none
    };
    const Case cases[] = {{"one SIGTERM", 0}, {"a second SIGTERM", SIGTERM}, {"Ctrl-C", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        QTemporaryDir disk;  // the stand-in's "armed", "held" and "released"
        ASSERT_TRUE(data.isValid() && disk.isValid());
        QProcessEnvironment slowDisk;
        slowDisk.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FSYNC_HOLD_LIBRARY));
        slowDisk.insert(QStringLiteral("VELMORA_FSYNC_HOLD"), disk.path());
        QProcess program;
        const QString socket = startProgram(program, data, slowDisk);
        ASSERT_FALSE(socket.isEmpty());
        const auto pid = static_cast<pid_t>(program.processId());
        QFile(disk.filePath(QStringLiteral("armed"))).open(QIODevice::WriteOnly);

        ::kill(pid, SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(disk.filePath(QStringLiteral("held"))); }, 30000));
        if (c.second != 0) {
            ::kill(pid, c.second);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !signalPending(pid); }, 10000));
        }
        program.waitForFinished(4000);
        QFile(disk.filePath(QStringLiteral("released"))).open(QIODevice::WriteOnly);
        ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(30000));
        if (c.second != 0) {
            EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);  // ended by the signal
        } else {
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
        }
        expectSavedAndNothingLeft(data, socket);
    }
}

// A close asked for in the program's first moments, as its single-instance socket appears or a few
// milliseconds later, closes it as Exit does: it ends normally, its placement saved and its socket
// removed. It used to claim the socket before its handling of the signals was in place, so that
// such a signal killed it there, unsaved, its socket left.
TEST(CloseSignals, ACloseAskedForAsTheSocketAppearsClosesTheProgramAsExitDoes) {
    struct Case {
        int signal;
        int afterMs;  // after the socket appeared
    };
    const Case cases[] = {{SIGTERM, 0}, {SIGTERM, 10}, {SIGTERM, 50}, {SIGINT, 0}, {SIGHUP, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + " " + std::to_string(c.afterMs) + " ms");
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        QProcess program;
        const QString socket = launchProgram(program, data);
        ASSERT_TRUE(program.waitForStarted(30000));
        const QByteArray path = QFile::encodeName(socket);
        QElapsedTimer waited;
        waited.start();
        while (::access(path.constData(), F_OK) != 0 && waited.elapsed() < 60000)
            ::usleep(100);
        ASSERT_EQ(::access(path.constData(), F_OK), 0) << program.readAllStandardError().data();
        if (c.afterMs > 0) ::usleep(static_cast<useconds_t>(c.afterMs) * 1000);
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.data();
        EXPECT_EQ(program.exitCode(), 0) << said.data();
        expectSavedAndNothingLeft(data, socket);
    }
}

// A close asked for at any moment of the program's start, from the moment it is started on, closes
// it as Exit does, once its window runs: it ends normally, its placement saved and its socket
// removed. It is started as scripts/run.sh starts it, the signals blocked until it has put its
// handling in place, so that one that comes while the system still loads it (about a tenth of a
// second here, before any of its code runs) waits for that handling. The moments spread the
// requests over its start: the load, the display's check, Qt's start, the claim, the main dialog's
// first turns. Its handling used to be put in place only after Qt's start: a signal in the first
// 150 ms ended it by the signal, unsaved (and blocked, it never took one).
TEST(CloseSignals, ACloseAskedForAtAnyMomentOfTheStartClosesTheProgramAsExitDoes) {
    struct Case {
        int signal;
        int afterMs;  // after the program was started
    };
    const Case cases[] = {{SIGTERM, 0},   {SIGTERM, 20},  {SIGTERM, 50}, {SIGTERM, 100},
                          {SIGTERM, 150}, {SIGTERM, 300}, {SIGINT, 0},   {SIGINT, 100},
                          {SIGHUP, 0},    {SIGHUP, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + " " + std::to_string(c.afterMs) + " ms");
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        QProcess program;
        const QString socket = launchProgram(program, data, {}, {}, StartSignals::Blocked);
        ASSERT_TRUE(program.waitForStarted(30000));
        if (c.afterMs > 0) ::usleep(static_cast<useconds_t>(c.afterMs) * 1000);
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.data();
        EXPECT_EQ(program.exitCode(), 0) << said.data();
        expectSavedAndNothingLeft(data, socket);
    }
}

// A close asked for while Qt starts (the program held in its first open of a platform plugin, in a
// plugin folder of the test's own, by fanotify), the signals at their defaults: the program's
// handling is in place before Qt's start, and it closes as Exit does. It used to be put in place
// after it, and the signal ended the program there, unsaved.
TEST(CloseSignals, ACloseAskedForWhileQtStartsClosesTheProgramAsExitDoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: fanotify holds Qt's open of its plugin";
    const QString platforms = QStringLiteral("/platforms/libqoffscreen.so");
    const QString installed = QLibraryInfo::path(QLibraryInfo::PluginsPath) + platforms;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        QTemporaryDir data;
        QTemporaryDir plugins;
        ASSERT_TRUE(data.isValid() && plugins.isValid());
        ASSERT_TRUE(QDir().mkpath(plugins.path() + QStringLiteral("/platforms")));
        ASSERT_TRUE(QFile::copy(installed, plugins.path() + platforms)) << installed.toStdString();
        OpenHold hold(plugins.path() + QStringLiteral("/platforms"));
        if (!hold.isValid()) GTEST_SKIP() << "fanotify's permission events cannot be had here";
        QProcessEnvironment pluginPath;
        pluginPath.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins.path());
        QProcess program;
        const QString socket = launchProgram(program, data, pluginPath);
        ASSERT_TRUE(hold.waitForOpen(60000)) << program.readAllStandardError().data();
        ::kill(static_cast<pid_t>(program.processId()), signal);
        hold.allow();
        hold.stop();
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.data();
        EXPECT_EQ(program.exitCode(), 0) << said.data();
        expectSavedAndNothingLeft(data, socket);
    }
}

// The X server gone under the running program (a logout, an ssh -X link dropped): Qt's X11
// platform ends the process with exit(1) from the window's event loop. The program's end runs
// first: its placement saved, its socket removed, its threads stopped before the static objects
// go (a thread still joinable there aborted the process).
TEST(CloseSignals, TheProgramEndsAsExitDoesWhenItsXServerEnds) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    // An X server on a display of the test's own (from a number named after its process, the
    // first that no lock file names), at its abstract address alone; it takes its lock file away
    // when it is ended.
    QProcess server;
    QString display;
    const int first = 7000 + static_cast<int>(QCoreApplication::applicationPid() % 2000);
    for (int number = first; number < first + 20 && display.isEmpty(); ++number) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) continue;
        server.start(xvfb,
                     {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("unix")});
        const bool answering = QTest::qWaitFor(
            [&] { return xServerAnswers(number) || server.state() == QProcess::NotRunning; },
            30000);
        if (answering && server.state() == QProcess::Running) {
            display = QStringLiteral(":%1").arg(number);
        } else {  // taken meanwhile: the next one
            server.kill();
            server.waitForFinished();
        }
    }
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().data();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Under the leak checker: what the system's D-Bus and fontconfig libraries keep, which Qt's
    // X11 platform uses and does not free on its exit(), is not the program's.
    QFile suppressions(data.filePath(QStringLiteral("x11-leaks.supp")));
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly) &&
                suppressions.write("leak:libdbus-1.so\nleak:libfontconfig.so\n") > 0);
    suppressions.close();
    QString leakOptions = qEnvironmentVariable("LSAN_OPTIONS");
    leakOptions += (leakOptions.isEmpty() ? "" : ":") + QStringLiteral("suppressions=") +
                   suppressions.fileName();
    QProcessEnvironment leaks;
    leaks.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions);
    QProcess program;
    const QString socket = startProgram(program, data, leaks, display);
    ASSERT_FALSE(socket.isEmpty());

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(30000));
    ASSERT_TRUE(program.waitForFinished(30000));
    const QByteArray said = program.readAllStandardError();
    // Qt's own end, exit(1), and no abort.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.data();
    EXPECT_EQ(program.exitCode(), 1) << said.data();
    EXPECT_FALSE(said.contains("terminate called")) << said.data();
    expectSavedAndNothingLeft(data, socket);
}

}  // namespace
