// A second SIGTERM or SIGINT while the program saves its INI file: the save ends first, then the
// process ends, and with it goes the single-instance socket. The real program runs offscreen on a
// display of the test's own; the test holds the save's open of its temporary file (fanotify, which
// needs root) until the second signal has come.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>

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
        const QString display =
            QStringLiteral("close-signals-%1:1").arg(QCoreApplication::applicationPid());
        const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
        const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
        const QString socket = SingleInstance().serverName();
        ASSERT_FALSE(socket.isEmpty());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("VELMORA_TRACE"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), data.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        // The signals' default actions, whatever the test was started with (a job started in the
        // background of a shell ignores SIGINT, and the program keeps an ignored signal so).
        program.setChildProcessModifier([] {
            for (const int signal : {SIGTERM, SIGINT})
                std::signal(signal, SIG_DFL);
        });
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
                      {});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return answersRunning(socket) || program.state() == QProcess::NotRunning; },
            60000));
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().data();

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

        const ScopedEnvironment dataFolder("XDG_DATA_HOME", data.path().toStdString());
        IniFile saved(kProgramIniFileName);
        saved.load();
        EXPECT_TRUE(saved.hasSection(L"size"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(),
                  "Velmora.ini");
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

}  // namespace
