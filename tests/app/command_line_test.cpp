// The program's command line, run as a user runs it: --help and --version print and end with
// 0, --check-display ends with 0 where a display can be reached, an unknown option or argument
// is refused on standard error with 2, and none of them
// starts the program or raises one that runs (the test holds the program's single-instance
// name on a display of its own, so a program that started would raise it instead).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "app_test_support.h"
#include "tests/app/private_mounts.h"
#include "ui/framework/single_instance.h"

namespace {

struct Case {
    QStringList arguments;
    int status;
    const char* out;  // what standard output holds
    const char* err;  // what standard error holds
};

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The test's environment, the program shown on no screen.
QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

ProgramRun runProgram(const QStringList& arguments, const QString& home,
                      QProcessEnvironment environment = offscreen()) {
    QProcess program;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    environment.remove(QStringLiteral("VELMORA_TRACE"));
    program.setProcessEnvironment(environment);
    // The program of this build: app/velmora beside tests/app.
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
                  arguments);
    EXPECT_TRUE(program.waitForStarted(30000));
    // The test's own instance answers activations while the program runs.
    const bool ended = waitUntil([&] { return program.state() == QProcess::NotRunning; },
                                 std::chrono::seconds(30));
    EXPECT_TRUE(ended) << "the program still runs after 30 s";
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ProgramRun run;
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

TEST(CommandLine, FollowsThePlatformsHabitsWithoutStartingTheProgram) {
    // The test and the programs it starts stand on a display of their own, so that no other
    // Velmora of the user (nor another test's) holds the name or is raised by these starts.
    qputenv("WAYLAND_DISPLAY", QByteArray("command-line-test-") +
                                   QByteArray::number(QCoreApplication::applicationPid()));
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    int activations = 0;
    running.setActivationHandler([&activations] { ++activations; });
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: velmora [OPTION]...", ""},
        {{QStringLiteral("-h")}, 0, "--version", ""},
        {{QStringLiteral("--trace"), QStringLiteral("--help")}, 0, "--trace", ""},
        {{QStringLiteral("--version")}, 0, "Velmora 0.", ""},
        {{QStringLiteral("-v")}, 0, "Velmora 0.", ""},
        {{QStringLiteral("--frobnicate")}, 2, "", "velmora: unrecognized option '--frobnicate'"},
        {{QStringLiteral("-x"), QStringLiteral("--help")}, 2, "", "unrecognized option '-x'"},
        {{QStringLiteral("devices.xml")}, 2, "", "unexpected argument 'devices.xml'"},
        {{QStringLiteral("-style")}, 2, "", "option '-style' needs a value"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
         0,
         "Velmora 0.",
         ""},
        // Only the display check of a start: a display is there (offscreen), nothing is said.
        {{QStringLiteral("--check-display"), QStringLiteral("-platform"),
          QStringLiteral("offscreen")},
         0,
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments, home.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.out))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(run.out.isEmpty());
            EXPECT_TRUE(run.err.contains(QStringLiteral("Try 'velmora --help'")));
        }
        if (c.status == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
    }
    EXPECT_EQ(activations, 0);

    // A plain start finds the running instance and raises it: what none of the above did. It
    // says so in one line.
    const ProgramRun plain = runProgram({}, home.path());
    EXPECT_EQ(plain.status, 0);
    const QStringList said = plain.err.split(QLatin1Char('\n')).filter(QStringLiteral("velmora:"));
    ASSERT_EQ(said.size(), 1) << plain.err.toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("velmora: already running on display ")))
        << plain.err.toStdString();
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }, std::chrono::seconds(30)));
}

// The reasons of a no-display line: what stands between its first "(" and "): set DISPLAY".
QString reasonsOf(const QString& line) {
    const qsizetype from = line.indexOf(QLatin1Char('('));
    const qsizetype to = line.indexOf(QStringLiteral("): set DISPLAY"));
    return from >= 0 && to > from ? line.mid(from + 1, to - from - 1) : QString();
}

// A display that takes connections and never answers (a stopped X server, a hung compositor):
// a listening Unix socket that never accepts; the connections wait in its queue, where the test
// sees whether anybody came.
class SilentDisplay {
public:
    SilentDisplay() = default;
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;
    ~SilentDisplay() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Listens at `address` (abstract when it starts with a NUL byte); false when it is taken.
    bool listenAt(const std::string& address) {
        sockaddr_un socketAddress{};
        socketAddress.sun_family = AF_UNIX;
        if (address.size() >= sizeof socketAddress.sun_path) return false;
        std::memcpy(socketAddress.sun_path, address.data(), address.size());
        const bool abstract = address.front() == '\0';
        const auto length =
            static_cast<socklen_t>(sizeof(sa_family_t) + address.size() + (abstract ? 0 : 1));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ >= 0 &&
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0 &&
            ::listen(fd_, 16) == 0)
            return true;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }

    bool wasConnected() const {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) ::close(connection);
        return connection >= 0;
    }

private:
    int fd_ = -1;
};

// A silent X server of the test's own: libxcb asks X display N first at the abstract address
// "/tmp/.X11-unix/XN", which any user may take (unlike a file in /tmp/.X11-unix). The first
// free number from one of the test's own.
class SilentXServer : public SilentDisplay {
public:
    SilentXServer() {
        const int first = 6000 + static_cast<int>(QCoreApplication::applicationPid() % 2000);
        for (int n = first; n < first + 200 && display_.isEmpty(); ++n) {
            if (listenAt(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(n)))
                display_ = QStringLiteral(":%1").arg(n);
        }
    }
    QString display() const { return display_; }

private:
    QString display_;
};

// Whether the compositor at `path` answers a wl_display.sync within 30 s (the program's own
// check allows a few seconds: a compositor just started on a busy machine is waited for here).
bool compositorAnswers(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    constexpr std::uint32_t kSync[] = {1, 12u << 16, 2};
    pollfd reply{fd, POLLIN, 0};
    char answer[64];
    const bool answers =
        fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, kSync, sizeof kSync, MSG_NOSIGNAL) == sizeof kSync &&
        ::poll(&reply, 1, 30000) == 1 && ::recv(fd, answer, sizeof answer, 0) > 0;
    if (fd >= 0) ::close(fd);
    return answers;
}

// A Wayland compositor of the test's own: weston on its headless back end, its socket `name` in
// the private folder `runtime` (its XDG_RUNTIME_DIR).
class Weston {
public:
    Weston(const QString& runtime, const QString& name) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            environment.remove(QLatin1String(variable));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QStandardPaths::findExecutable(QStringLiteral("weston")),
                       {QStringLiteral("--backend=headless-backend.so"),
                        QStringLiteral("--shell=kiosk-shell.so"), QStringLiteral("--no-config"),
                        QStringLiteral("--idle-time=0"), QStringLiteral("--socket=") + name});
        const QString socket = runtime + QLatin1Char('/') + name;
        // Its socket's file appears when weston binds it, a moment before it listens: a connection
        // refused then is made again.
        const auto answers = [&] {
            if (compositorAnswers(socket)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        };
        ready_ = process_.waitForStarted(30000) && waitUntil(answers, std::chrono::seconds(30));
    }
    ~Weston() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// Sets the test's own environment variable for its scope (null: unset), then restores it.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const QByteArray& value)
        : name_(name), previous_(qgetenv(name)) {
        set(value);
    }
    ~EnvironmentSetting() { set(previous_); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    void set(const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name_);
        } else {
            qputenv(name_, value);
        }
    }
    const char* name_;
    QByteArray previous_;
};

// The environment of a start with none of the test's own display settings.
QProcessEnvironment withoutDisplays(const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// Without a display the program does not start Qt, which would abort: it says in one line that
// it found no display and what to set, and ends with 1. No display named, one that no server
// serves, and only a Wayland name whose compositor is not there (without Qt's Wayland plugin,
// or with it), each with the platform left to the program or asked for.
TEST(CommandLine, WithoutADisplayItSaysWhatToSetAndEnds) {
    QTemporaryDir home;
    QTemporaryDir runtime;  // no compositor's socket in it
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    struct Display {
        const char* what;
        bool unservedX;
        const char* wayland;
        const char* platform;
    };
    // An X display number nobody serves on a test machine.
    const QString unserved =
        QStringLiteral(":%1").arg(9000 + QCoreApplication::applicationPid() % 1000);
    const Display displays[] = {
        {"none, X11 asked for", false, nullptr, "xcb"},
        {"none, none asked for", false, nullptr, nullptr},
        {"an X display nobody serves", true, nullptr, nullptr},
        {"only a Wayland name", false, "velmora-test-no-compositor", nullptr},
        {"only a Wayland name, Wayland asked for", false, "velmora-test-no-compositor", "wayland"},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.what);
        QProcessEnvironment environment = withoutDisplays(runtime.path());
        if (d.unservedX) environment.insert(QStringLiteral("DISPLAY"), unserved);
        if (d.wayland != nullptr)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(d.wayland));
        if (d.platform != nullptr)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(d.platform));
        const ProgramRun run = runProgram({}, home.path(), environment);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("velmora: found no display ")))
            << lines[0].toStdString();
        for (const char* hint : {"set DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"})
            EXPECT_TRUE(lines[0].contains(QLatin1String(hint))) << lines[0].toStdString();
        // The reasons are said flat, one after the other.
        const QString reasons = reasonsOf(lines[0]);
        EXPECT_FALSE(reasons.isEmpty()) << lines[0].toStdString();
        EXPECT_FALSE(reasons.contains(QLatin1Char('(')) || reasons.contains(QLatin1Char(')')))
            << lines[0].toStdString();
    }
}

// In a Wayland session the program starts on the compositor without asking the X server on
// DISPLAY, which would hold the start for good here: it never answers. It starts as it does
// with DISPLAY unset (it finds the test's instance on that display and raises it), and nobody
// connected to that X server. Qt takes Wayland first when the session says so, or when
// WAYLAND_DISPLAY is set.
TEST(CommandLine, InAWaylandSessionItStartsOnTheCompositorWithoutAskingX) {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        GTEST_SKIP() << "needs weston (scripts/install-deps.sh installs it)";
    QTemporaryDir home;
    QTemporaryDir runtime;  // private to the user: weston's and the program's XDG_RUNTIME_DIR
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    const QString name =
        QStringLiteral("velmora-display-test-%1").arg(QCoreApplication::applicationPid());
    Weston weston(runtime.path(), name);
    ASSERT_TRUE(weston.ready());
    SilentXServer silentX;
    ASSERT_FALSE(silentX.display().isEmpty()) << "no free X display number";

    // The test's own instance on the compositor's display, raised by a program that started.
    const EnvironmentSetting onTheCompositor("WAYLAND_DISPLAY", name.toLocal8Bit());
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    int activations = 0;
    running.setActivationHandler([&activations] { ++activations; });

    struct Start {
        const char* what;
        const char* session;
        bool silentDisplay;
    };
    const Start starts[] = {
        {"a Wayland session, DISPLAY unset", "wayland", false},
        {"a Wayland session, DISPLAY a silent X server", "wayland", true},
        {"only WAYLAND_DISPLAY, DISPLAY a silent X server", nullptr, true},
    };
    // Under the leak checker, Qt's Wayland plugin leaves the objects of libwayland-client it
    // made at the program's end: those are not the program's leaks.
    QFile suppressions(home.filePath(QStringLiteral("wayland-leaks.supp")));
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly) &&
                suppressions.write("leak:libwayland-client.so\n") > 0);
    suppressions.close();
    QString leakOptions = qEnvironmentVariable("LSAN_OPTIONS");
    leakOptions += (leakOptions.isEmpty() ? "" : ":") + QStringLiteral("suppressions=") +
                   suppressions.fileName();
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        QProcessEnvironment environment = withoutDisplays(runtime.path());
        environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions);
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), name);
        if (start.session != nullptr)
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QLatin1String(start.session));
        if (start.silentDisplay) environment.insert(QStringLiteral("DISPLAY"), silentX.display());
        const int raised = activations;
        const ProgramRun run = runProgram({}, home.path(), environment);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("velmora: already running on display ") + name))
            << run.err.toStdString();
        EXPECT_TRUE(waitUntil([&] { return activations == raised + 1; }, std::chrono::seconds(30)));
    }
    EXPECT_FALSE(silentX.wasConnected());
}

// A display that takes the connection and never answers does not hold the start: the program
// names it in its one line and ends with 1. A silent X server alone, a silent compositor alone
// (which Qt's Wayland plugin would wait on for good), and both in a Wayland session, where each
// is asked in Qt's order.
TEST(CommandLine, ADisplayThatNeverAnswersIsNamedAndEndsTheStart) {
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    SilentXServer silentX;
    ASSERT_FALSE(silentX.display().isEmpty()) << "no free X display number";
    SilentDisplay silentCompositor;
    const QString compositor = QStringLiteral("silent-compositor");
    ASSERT_TRUE(silentCompositor.listenAt(
        (runtime.path() + QLatin1Char('/') + compositor).toLocal8Bit().toStdString()));
    const QString silentXReason =
        QStringLiteral("the X server on DISPLAY %1 did not answer").arg(silentX.display());
    const QString silentCompositorReason =
        QStringLiteral("the Wayland compositor on WAYLAND_DISPLAY %1 did not answer")
            .arg(compositor);

    struct Start {
        const char* what;
        bool x;
        bool wayland;
        QStringList reasons;
    };
    const Start starts[] = {
        {"only a silent X server", true, false, {silentXReason}},
        {"only a silent compositor", false, true, {silentCompositorReason}},
        {"both, in a Wayland session", true, true, {silentCompositorReason, silentXReason}},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        QProcessEnvironment environment = withoutDisplays(runtime.path());
        if (start.x) environment.insert(QStringLiteral("DISPLAY"), silentX.display());
        if (start.wayland) {
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor);
        }
        const ProgramRun run = runProgram({}, home.path(), environment);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("velmora: found no display ")))
            << lines[0].toStdString();
        // Each display named, in the order it was asked.
        const QString reasons = reasonsOf(lines[0]);
        qsizetype at = 0;
        for (const QString& reason : start.reasons) {
            at = reasons.indexOf(reason, at);
            ASSERT_GE(at, 0) << reason.toStdString() << " in: " << lines[0].toStdString();
        }
    }
}

// A list of platforms that goes on past a silent X server starts on the next one, asked for in
// QT_QPA_PLATFORM or with -platform: Qt is not left the X server to wait on. The program starts
// offscreen and finds the test's instance on that display.
TEST(CommandLine, APlatformListGoesOnPastASilentDisplay) {
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    SilentXServer silentX;
    ASSERT_FALSE(silentX.display().isEmpty()) << "no free X display number";
    const EnvironmentSetting noCompositor("WAYLAND_DISPLAY", QByteArray());
    const EnvironmentSetting onTheSilentX("DISPLAY", silentX.display().toLocal8Bit());
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    int activations = 0;
    running.setActivationHandler([&activations] { ++activations; });

    const QString list = QStringLiteral("xcb;offscreen");
    const struct {
        const char* what;
        QStringList arguments;
        QString environment;
    } starts[] = {
        {"QT_QPA_PLATFORM", {}, list},
        {"-platform", {QStringLiteral("-platform"), list}, QString()},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        QProcessEnvironment environment = withoutDisplays(runtime.path());
        environment.insert(QStringLiteral("DISPLAY"), silentX.display());
        if (!start.environment.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), start.environment);
        const int raised = activations;
        const ProgramRun run = runProgram(start.arguments, home.path(), environment);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("velmora: already running on display ") +
                                     silentX.display()))
            << run.err.toStdString();
        EXPECT_TRUE(waitUntil([&] { return activations == raised + 1; }, std::chrono::seconds(30)));
    }
}

// Starts the program in a /tmp of its own (a mount namespace; for a plain user in a user namespace
// where it is root; the checkout and its build tree, named after $2, stay in sight), after `$2` put
// something at the name the claim's folder once had, as any user may: a symbolic link or a folder
// open to all. Then starts it again on the same display and asks the run script where the first one
// serves. Prints "second: <status>", the second start's lines and "socket: <path>"; "first ended"
// when the first start did not serve within 30 s.
QString startsInATmpOfTheirOwn() {
    return QLatin1String(kCoverWithTmpfs) + QLatin1String(R"sh(
set -e
script=$1 what=$2
shift 2
cover_with_tmpfs /tmp "$@"
case $what in
    link) mkdir -m 0700 /tmp/kept && ln -s /tmp/kept /tmp/velmora-0 ;;
    open) mkdir -m 0777 /tmp/velmora-0 ;;
esac
. "$script"
"$0" 2>/tmp/first.err &
first=$!
for _ in $(seq 300); do
    if socket=$(instance_socket 0 "$DISPLAY" 2>/dev/null) &&
        [ "$(instance_state "$socket")" = running ]; then
        break
    fi
    if ! kill -0 "$first" 2>/dev/null; then
        echo "first ended"
        cat /tmp/first.err
        exit 0
    fi
    sleep 0.1
done
set +e
"$0" 2>&1 | grep '^velmora:'
echo "second: ${PIPESTATUS[0]}"
echo "socket: $(instance_socket 0 "$DISPLAY")"
kill -TERM "$first"
wait "$first"
)sh");
}

// What any user may put at the name where the claim's folder once lay, a symbolic link or a
// folder open to all, stops no start: the program starts, and a second start on its display says
// that it already runs; the run script finds where the first one serves.
TEST(CommandLine, WhatAnotherUserPutInTmpFirstStopsNoStart) {
    for (const char* what : {"link", "open"}) {
        SCOPED_TRACE(what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = offscreen();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("VELMORA_TRACE"));
        environment.insert(
            QStringLiteral("DISPLAY"),
            QStringLiteral("command-line-%1:1").arg(QCoreApplication::applicationPid()));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        QProcess starts;
        starts.setProcessEnvironment(environment);
        // Root makes a mount namespace as it is: in a user namespace of its own it could no
        // longer enter a tree of another user's closed to others.
        const QStringList asRoot =
            ::geteuid() == 0
                ? QStringList()
                : QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user")};
        starts.start(
            QStringLiteral("unshare"),
            asRoot +
                QStringList{
                    QStringLiteral("--mount"), QStringLiteral("bash"), QStringLiteral("-c"),
                    startsInATmpOfTheirOwn(),
                    QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
                    QStringLiteral(VELMORA_SOURCE_DIR "/scripts/running-instance.sh"),
                    QLatin1String(what)} +
                checkoutFolders());
        ASSERT_TRUE(starts.waitForFinished(90000));
        const QString out = QString::fromUtf8(starts.readAllStandardOutput());
        const QString err = QString::fromUtf8(starts.readAllStandardError());
        if (err.startsWith(QStringLiteral("unshare: "))) {
            GTEST_SKIP() << "needs root or user namespaces for a /tmp of its own: "
                         << err.toStdString();
        }
        EXPECT_FALSE(out.contains(QStringLiteral("first ended"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("\nsecond: 0\n"))) << out.toStdString();
        EXPECT_TRUE(
            out.contains(QStringLiteral("velmora: already running on display command-line-")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("socket: /tmp/velmora-0-"))) << out.toStdString();
    }
}

}  // namespace
