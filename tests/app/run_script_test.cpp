// scripts/run.sh --simulated before it builds anything: run as root without sudo it says that
// the program will run as root; while a Velmora of the same user runs on the same display it
// refuses, saying why and whether that one runs in the simulated network; one that is closing
// it waits for. The script runs from a copy whose package step only reports that it was reached,
// so the test never builds or makes a network (one test makes an empty namespace of the
// simulated network's kind of name, for the program it starts there). The tests whose runs make
// their networks, with stand-ins for the build, the devices, avahi-daemon and the program, give
// them a /run, a /tmp and an /etc of the test's own (PrivateHost): two runs at once, what a run
// leaves however it ends, that the terminal's signals reach only the script, how the real program
// of a run on the sudo path closes when signals end the run, where avahi-daemon's log goes, and
// that a root run writes in another user's checkout as that user (and replaces a log that an
// earlier run left root's). A plain run (without --simulated) ends on signals as a simulated one
// does. A program that the script kills leaves nothing on a disk that answers (its save's
// temporary files, its socket), and a share that stops answering does not hold the run's end up;
// one that ends on its own after its save is given its end. A signal while a run makes what it
// needs leaves nothing of it; hang-ups again and again, from any moment of its start, or after its
// terminal has gone, end it with the hang-up's status. `kill -INT` of the program itself closes it
// as Exit does.
// --simulated may follow the program's options; --help names it. Whatever another user put
// in /tmp first, the real program of a user starts, and a second start and the script find it.
// The displays are the test's own (named after its process), so no other Velmora of the machine,
// nor another run of this test, stands on them.
//
// running-instance.sh itself reads a process table while processes start and end: one that
// ends between the look at its directory and the read of its environment is passed over
// without a word.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/private_mounts.h"
#include "tests/ui/framework/scoped_environment.h"
#include "ui/framework/single_instance.h"

namespace {

constexpr char kPackageStepReached[] = "package step reached";

// A copy of the scripts of run.sh under `root`, with a package step that ends the run.
void copyScripts(const QString& root) {
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR "/scripts/");
    const QString scripts = root + QStringLiteral("/scripts/");
    ASSERT_TRUE(QDir().mkpath(scripts));
    for (const char* name : {"run.sh", "running-instance.sh", "build-configuration.sh"}) {
        ASSERT_TRUE(QFile::copy(source + QLatin1String(name), scripts + QLatin1String(name)));
    }
    QFile step(scripts + QStringLiteral("install-deps.sh"));
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write(QByteArray("#!/bin/sh\necho '") + kPackageStepReached + "' >&2\nexit 3\n");
    step.close();
    step.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct ScriptRun {
    int status = -1;
    QString err;
};

// The script under `root` with --simulated, run through `prefix` (e.g. PrivateHost::command).
void startSimulated(QProcess& script, const QString& root, const std::optional<QString>& wayland,
                    const QString& display, const QStringList& prefix = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SUDO_USER"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (wayland) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), *wayland);
    environment.insert(QStringLiteral("DISPLAY"), display);
    script.setProcessEnvironment(environment);
    QStringList command =
        prefix + QStringList{QStringLiteral("bash"), root + QStringLiteral("/scripts/run.sh"),
                             QStringLiteral("--simulated")};
    script.start(command.takeFirst(), command);
}

ScriptRun runSimulated(const QString& root, const std::optional<QString>& wayland,
                       const QString& display, const QStringList& prefix = {}) {
    QProcess script;
    startSimulated(script, root, wayland, display, prefix);
    EXPECT_TRUE(script.waitForFinished(60000));
    return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
            QString::fromUtf8(script.readAllStandardError())};
}

// A process named velmora of this user (root) on X display `display`, run through `prefix`
// (e.g. "ip netns exec NAME"); its process id, or 0 when it could not start.
qint64 startFakeVelmora(QProcess& running, const QString& root, const QString& display,
                        QStringList prefix = {}) {
    const QString program = root + QStringLiteral("/velmora");
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral("/bin/sleep"), program)) return 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    running.setProcessEnvironment(environment);
    prefix << program << QStringLiteral("600");
    running.start(prefix.takeFirst(), prefix);
    if (!running.waitForStarted()) return 0;
    // Through a prefix the program replaces the prefix's own process (exec).
    for (int tries = 0; tries < 100; ++tries) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(running.processId()));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "velmora")
            return running.processId();
        ::usleep(20000);
    }
    return 0;
}

TEST(RunScript, SimulatedRefusesWhileAnInstanceRunsOnItsDisplay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for run.sh --simulated";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    const QString host = QStringLiteral("run-script-%1").arg(QCoreApplication::applicationPid());
    const QString display = host + QStringLiteral(":97");
    QProcess running;
    ASSERT_NE(startFakeVelmora(running, root.path(), display), 0);

    struct Case {
        std::optional<QString> wayland;
        QString display;
        bool refused;
    };
    const Case cases[] = {
        {std::nullopt, display, true},
        {std::nullopt, display + QStringLiteral(".0"), true},
        {std::nullopt, host + QStringLiteral(":98"), false},
        {host, display, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        const ScriptRun run = runSimulated(root.path(), c.wayland, c.display);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("the program runs as root")))
            << run.err.toStdString();
        if (c.refused) {
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
            EXPECT_TRUE(lines[1].contains(
                QStringLiteral("Velmora already runs for root on this display (process %1)")
                    .arg(running.processId())))
                << run.err.toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral("cannot see the simulated devices")));
        } else {
            EXPECT_EQ(run.status, 3);
            EXPECT_TRUE(run.err.contains(QLatin1String(kPackageStepReached)))
                << run.err.toStdString();
        }
    }
    running.kill();
    running.waitForFinished();
}

// A folder for a test's files in the build tree, which a PrivateHost keeps in sight (its /tmp is a
// fresh one).
QString outsideTmp() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/run-script-XXXXXX");
}

// X display `number` of the test's own (named after its process).
QString testDisplay(int number) {
    return QStringLiteral("run-script-%1:%2").arg(QCoreApplication::applicationPid()).arg(number);
}

// What holds its mounts: /etc as a copy ($0/etc) without /etc/netns, a fresh /run and /tmp, with
// the folders named after $0 kept in sight (the checkout and its build tree, wherever they lie).
QString privateHostMounts() {
    return QLatin1String(kCoverWithTmpfs) + QLatin1String(R"(
set -e
cp -a /etc "$0/etc"
rm -rf "$0/etc/netns"
mount -n --bind "$0/etc" /etc
cover_with_tmpfs /run "$@"
cover_with_tmpfs /tmp "$@"
echo ready
exec sleep infinity
)");
}

// A /run, a /tmp and an /etc of a test's own, where runs of the script make their networks: a
// process in mounts of its own (privateHostMounts) holds them while it lives. Commands run there
// through nsenter, and the test looks in through /proc/<pid>/root. The runs of one test share
// /run and /etc/netns as runs on one machine do, while no other test's runs, nor anything else
// on the machine, meet them; and what they leave is all there is. The checkout and its build
// tree stay in sight there wherever they lie (checkoutFolders).
class PrivateHost {
public:
    PrivateHost() {
        if (!copy_.isValid()) return;
        holder_.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                  QStringLiteral("private"), QStringLiteral("bash"),
                                  QStringLiteral("-c"), privateHostMounts(), copy_.path()} +
                          checkoutFolders());
        const bool settled = QTest::qWaitFor(
            [&] {
                output_ += holder_.readAllStandardOutput();
                return output_.contains("ready") || holder_.state() == QProcess::NotRunning;
            },
            30000);
        ready_ = output_.contains("ready");
        if (!ready_) {
            failure_ =
                settled ? QString::fromUtf8(holder_.readAllStandardError()).trimmed().toStdString()
                        : "its mounts were not made within 30 s";
        }
    }
    ~PrivateHost() {
        holder_.kill();
        holder_.waitForFinished();
    }
    PrivateHost(const PrivateHost&) = delete;
    PrivateHost& operator=(const PrivateHost&) = delete;

    // Whether it holds its mounts (mounts of a process's own can be made here); what failed when
    // it does not.
    bool ready() const { return ready_; }
    std::string failure() const { return failure_; }
    // `command` run there.
    QStringList command(const QStringList& command) const {
        return QStringList{QStringLiteral("nsenter"),
                           QStringLiteral("--mount=/proc/%1/ns/mnt").arg(holder_.processId()),
                           QStringLiteral("--")} +
               command;
    }
    // `path` there, as the test sees it.
    QString path(const QString& path) const {
        return QStringLiteral("/proc/%1/root").arg(holder_.processId()) + path;
    }
    // What is in its /run and /tmp (but what holds the checkout kept there), and its /etc/netns
    // when that is there; empty when none is.
    std::string contents() const {
        QStringList found;
        for (const char* folder : {"/run/", "/tmp/"}) {
            const QDir dir(path(QLatin1String(folder)));
            for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot)) {
                const QString entry = QLatin1String(folder) + name;
                if (!holdsTheCheckout(entry)) found.append(entry);
            }
        }
        if (QFileInfo::exists(path(QStringLiteral("/etc/netns"))))
            found.append(QStringLiteral("/etc/netns"));
        return found.join(QLatin1Char(' ')).toStdString();
    }

private:
    QTemporaryDir copy_{outsideTmp()};
    QProcess holder_;
    QByteArray output_;
    bool ready_ = false;
    std::string failure_;
};

// Why mounts of a process's own cannot be made in `host`; none when they can.
std::optional<std::string> mountsCannotBeMade(const PrivateHost& host) {
    if (host.ready()) return std::nullopt;
    return "mounts of a process's own cannot be made here: " + host.failure();
}

// The running one is the simulated network's own program (another run of the script): the
// refusal says so, not that it runs outside that network.
TEST(RunScript, SimulatedNamesTheSimulatedNetworksOwnProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for run.sh --simulated";
    const PrivateHost host;
    if (const auto reason = mountsCannotBeMade(host)) GTEST_SKIP() << *reason;
    // A name of the kind the script gives its runs' networks, of no process that runs one.
    const QString netns =
        QStringLiteral("velmora-demo-test%1").arg(QCoreApplication::applicationPid());
    QStringList add =
        host.command({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), netns});
    if (QProcess::execute(add.takeFirst(), add) != 0)
        GTEST_SKIP() << "network namespaces cannot be made here";
    QTemporaryDir root(outsideTmp());
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    const QString display = testDisplay(96);
    QProcess running;
    const qint64 pid = startFakeVelmora(running, root.path(), display,
                                        host.command({QStringLiteral("ip"), QStringLiteral("netns"),
                                                      QStringLiteral("exec"), netns}));
    ASSERT_NE(pid, 0);

    const ScriptRun run = runSimulated(root.path(), std::nullopt, display, host.command({}));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Velmora already runs for root on this display (process %1) in the "
                       "simulated network of another run of this script")
            .arg(pid)))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("outside"))) << run.err.toStdString();
    running.kill();
    running.waitForFinished();
}

// A run while the Velmora on its display closes waits for it, as a start of the program does,
// and goes on once that one has given its claim up; one that runs (not closing) is refused, and
// is asked without being brought to the front. The program's claim is this process's own.
TEST(RunScript, SimulatedWaitsForAClosingInstanceOnItsDisplay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for run.sh --simulated";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    const QString display = testDisplay(93);
    QProcess running;
    ASSERT_NE(startFakeVelmora(running, root.path(), display), 0);
    std::optional<SingleInstance> instance;
    {
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
        const ScopedEnvironment x("DISPLAY", display.toStdString());
        instance.emplace();
    }
    ASSERT_TRUE(instance->claim());
    bool closing = false;
    int activations = 0;
    instance->setClosingCheck([&] { return closing; });
    instance->setActivationHandler([&] { ++activations; });

    struct Case {
        bool closing;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {false, 1, "Velmora already runs for root on this display (process %1)"},
        {true, 3,
         "the Velmora of root on this display (process %1) is closing; starting once it has "
         "ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        closing = c.closing;
        QProcess script;
        startSimulated(script, root.path(), std::nullopt, display);
        QString err;
        // This thread answers the script's questions; a closing instance gives its claim up once
        // the script says that it waits.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                err += QString::fromUtf8(script.readAllStandardError());
                if (err.contains(QStringLiteral("is closing"))) instance->release();
                return script.state() == QProcess::NotRunning;
            },
            60000));
        err += QString::fromUtf8(script.readAllStandardError());
        EXPECT_EQ(script.exitCode(), c.status) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.said).arg(running.processId())))
            << err.toStdString();
    }
    EXPECT_EQ(activations, 0);
    running.kill();
    running.waitForFinished();
}

void writeScript(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/bash\n" + text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                        QFile::ExeOther);
}

// What a stand-in program does before anything else, as the program does at its start: it takes
// SIGHUP, SIGINT and SIGTERM, which the script starts it with blocked, by running itself again
// with them unblocked (bash cannot unblock a signal; perl can).
constexpr char kTakesItsSignals[] =
    "[ -n \"${VELMORA_STAND_IN_UNBLOCKED:-}\" ] || VELMORA_STAND_IN_UNBLOCKED=1 exec perl -MPOSIX "
    "-e 'sigprocmask(SIG_UNBLOCK, POSIX::SigSet->new(SIGHUP, SIGINT, SIGTERM)); "
    "exec { $ARGV[0] } @ARGV or die' \"$0\" \"$@\"\n"
    "unset VELMORA_STAND_IN_UNBLOCKED\n";

// Makes the stand-in program of the checkout under `root` the shell lines `text`, which run once it
// has taken its signals (kTakesItsSignals).
void writeProgram(const QString& root, const QByteArray& text) {
    writeScript(root + QStringLiteral("/build/release/app/velmora"), kTakesItsSignals + text);
}

constexpr char kDaemonLogLine[] = "stand-in avahi-daemon: Server startup complete.";

// What the stand-in program does first: asked only to check its display, it finds one;
// else it writes its process id, waits for avahi-daemon's start, and writes the network
// namespace it runs in ("none" outside one).
constexpr char kStandInProgramStart[] =
    "[ \"${1:-}\" != --check-display ] || exit 0\n"
    "echo $$ > \"$PWD/$DISPLAY.program\"\n"
    "for _ in $(seq 600); do [ -f \"$PWD/$DISPLAY.avahi\" ] && break; sleep 0.1; done\n"
    "namespace=$(ip netns identify $$ 2>/dev/null)\n"
    "echo \"${namespace:-none}\" > \"$PWD/$DISPLAY.ns\"\n";

// The end of a stand-in for a process that serves until a signal ends it: named `name`, with the
// root ($PWD) in its command line, it serves until SIGINT or SIGTERM (which it takes even where
// the shell that started it ignores SIGINT, as the real one does), and then writes
// "<name> <signal>" to `<root>/<display>.ended`; a hang-up ends it at once, without a word.
QByteArray servesUntilASignal(const char* name) {
    return QByteArray("exec -a \"$PWD/") + name + R"perl(" perl -e '
    my ($file, $name) = @ARGV;
    for my $signal (qw(INT TERM)) {
        $SIG{$signal} = sub { open(my $out, ">>", $file); print $out "$name $signal\n"; exit 0 };
    }
    sleep 600;' "$PWD/$DISPLAY.ended" )perl" +
           name + "\n";
}

// A run of the script whose build, devices, avahi-daemon and program are stand-ins: the
// devices' stand-in writes its process id to `<root>/<display>.devices`, avahi-daemon's logs its
// start and touches `<root>/<display>.avahi`, and each of them serves until a signal ends it
// (servesUntilASignal). The program writes its own process id to `<root>/<display>.program`,
// waits until avahi-daemon has started, writes the network namespace it runs in to
// `<root>/<display>.ns` and ends once `<root>/<display>.stop` is there or when it is asked to close
// (SIGTERM), as the program closes then. Each stand-in's command line names `root`.
void prepareStandIns(const QString& root) {
    copyScripts(root);
    writeScript(root + QStringLiteral("/scripts/install-deps.sh"), "exit 0\n");
    const QString bin = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/release/peers")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/release/app")));
    writeScript(bin + QStringLiteral("/cmake"), "exit 0\n");
    writeScript(bin + QStringLiteral("/avahi-daemon"), QByteArray("echo '") + kDaemonLogLine +
                                                           "' >&2\n"
                                                           "touch \"$PWD/$DISPLAY.avahi\"\n" +
                                                           servesUntilASignal("avahi-daemon"));
    writeScript(root + QStringLiteral("/build/release/peers/velmora_demo_network"),
                "echo $$ > \"$PWD/$DISPLAY.devices\"\ntouch \"$2/hosts\"\n" +
                    servesUntilASignal("velmora_demo_network"));
    writeProgram(root,
                 QByteArray(kStandInProgramStart) +
                     "trap 'exit 0' TERM\n"
                     "for _ in $(seq 600); do [ -f \"$PWD/$DISPLAY.stop\" ] && exit 0; sleep 0.1; "
                     "done\n");
}

// Makes the stand-in program under `root` one that closes as the real one does when it is asked
// to (SIGTERM, SIGINT or SIGHUP), taking `closeSeconds` for it: it counts the requests in
// `<root>/<display>.requests`, and as it ends writes `<root>/<display>.closed`: what
// `<root>/<display>.ended` held then (the run's processes that had ended before it), and "closed".
void writeClosingProgram(const QString& root, const char* closeSeconds) {
    writeProgram(root,
                 QByteArray("trap 'echo request >> \"$PWD/$DISPLAY.requests\"' TERM INT HUP\n") +
                     kStandInProgramStart +
                     "for _ in $(seq 600); do\n"
                     "    if [ -f \"$PWD/$DISPLAY.requests\" ]; then\n"
                     "        sleep " +
                     closeSeconds +
                     "\n"
                     "        { cat \"$PWD/$DISPLAY.ended\" 2>/dev/null; echo closed; } > "
                     "\"$PWD/$DISPLAY.closed\"\n"
                     "        exit 0\n"
                     "    fi\n"
                     "    sleep 0.1\n"
                     "done\n");
}

// The processes whose command line names `root`.
QList<qint64> processesNaming(const QString& root) {
    QList<qint64> found;
    // Every command line holds the empty text: a root that was never made names nothing.
    if (root.isEmpty()) return found;
    const QByteArray name = QFile::encodeName(root);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile commandLine(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (number && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(name))
            found.append(pid);
    }
    return found;
}

// A copy of the scripts with the stand-ins; whatever a failed run left running goes with it. It
// lies outside /tmp, where the runs in a PrivateHost see it as the test does, or, given a
// PrivateHost, in that host's own /tmp, which every user may enter: a run there as another user
// (the sudo path) reaches it whatever the modes of the folders above the test's build tree (a
// home folder of mode 0700, say). The test sees it through the host.
class StandInRoot {
public:
    StandInRoot() : StandInRoot(outsideTmp(), QString()) {}
    explicit StandInRoot(const PrivateHost& host)
        : StandInRoot(host.path(QStringLiteral("/tmp/run-script-XXXXXX")), host.path(QString())) {}
    ~StandInRoot() {
        for (const qint64 pid : processesNaming(runPath()))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    StandInRoot(const StandInRoot&) = delete;
    StandInRoot& operator=(const StandInRoot&) = delete;

    bool isValid() const { return dir_.isValid(); }
    // The folder as the test sees it, and as the runs see it.
    QString path() const { return dir_.path(); }
    QString runPath() const { return dir_.path().mid(seenThrough_.size()); }

private:
    StandInRoot(const QString& pattern, const QString& seenThrough)
        : dir_(pattern), seenThrough_(seenThrough) {
        prepareStandIns(dir_.path());
    }

    QTemporaryDir dir_;
    QString seenThrough_;  // what the test's view of a path adds before the runs' view of it
};

// The stand-in program of `root` replaced by the real one, for the runs that ask it (its options,
// its display).
void putTheRealProgram(const StandInRoot& root) {
    const QString program = root.path() + QStringLiteral("/build/release/app/velmora");
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"), program));
}

struct StandInOptions {
    bool simulated = true;       // --simulated; else a plain run
    QStringList arguments = {};  // for the program
    QString trace = {};          // VELMORA_TRACE, unset when empty
    QString sudoUser = {};       // SUDO_USER (the run's sudo path), unset when empty
    // A terminal (its follower side, opened by the test) for the run's standard output and
    // error instead of the test's pipe; -1: none. It is no controlling terminal of the run's.
    int terminal = -1;
};

// A run of the script with the stand-ins under `root` on X display `display`, run through
// `prefix` (a PrivateHost's command, where a simulated run makes its network). The script runs in
// a session of its own, as from a terminal of its own, so that an interrupt to its process group
// reaches only the run, with the signals that the run handles at their defaults, as from a
// terminal, whatever the test inherited (a hang-up ignored under nohup).
class StandInRun {
public:
    StandInRun(const QStringList& prefix, const StandInRoot& root, const QString& display,
               const StandInOptions& options = {})
        : root_(root.path()), display_(display) {
        // A plain run starts no avahi-daemon for its program to wait for.
        if (!options.simulated) {
            QFile(root_ + QLatin1Char('/') + display + QStringLiteral(".avahi"))
                .open(QIODevice::WriteOnly);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SUDO_USER"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("VELMORA_TRACE"));
        if (!options.trace.isEmpty())
            environment.insert(QStringLiteral("VELMORA_TRACE"), options.trace);
        // sudo passes no runtime folder on.
        if (!options.sudoUser.isEmpty()) {
            environment.insert(QStringLiteral("SUDO_USER"), options.sudoUser);
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("PATH"), root.runPath() + QStringLiteral("/bin:") +
                                                       environment.value(QStringLiteral("PATH")));
        script_.setProcessEnvironment(environment);
        script_.setProcessChannelMode(QProcess::MergedChannels);
        script_.setChildProcessModifier([terminal = options.terminal] {
            for (const int signal : {SIGHUP, SIGINT, SIGTERM})
                std::signal(signal, SIG_DFL);
            if (terminal >= 0) {
                ::dup2(terminal, STDOUT_FILENO);
                ::dup2(terminal, STDERR_FILENO);
            }
        });
        QStringList command =
            prefix + QStringList{QStringLiteral("setsid"), QStringLiteral("-w"),
                                 QStringLiteral("bash"),
                                 root.runPath() + QStringLiteral("/scripts/run.sh")};
        if (options.simulated) command.append(QStringLiteral("--simulated"));
        command += options.arguments;
        script_.start(command.takeFirst(), command);
    }
    ~StandInRun() {
        if (script_.state() == QProcess::NotRunning) return;
        stop();
        script_.kill();
        script_.waitForFinished();
    }
    StandInRun(const StandInRun&) = delete;
    StandInRun& operator=(const StandInRun&) = delete;

    // The network namespace its program runs in ("none" outside one); empty until it runs.
    QString netns() const { return read(QStringLiteral(".ns")); }
    // The script's process id (the prefix and setsid each become the next command).
    qint64 scriptPid() const { return script_.processId(); }
    // Whether the script still runs.
    bool running() const { return script_.state() != QProcess::NotRunning; }
    // The process ids of its program and of its devices' stand-in; 0 until its program runs.
    qint64 programPid() const { return read(QStringLiteral(".program")).toLongLong(); }
    qint64 devicesPid() const { return read(QStringLiteral(".devices")).toLongLong(); }
    // Ends its program; the script's exit status.
    int stop() {
        QFile(root_ + QLatin1Char('/') + display_ + QStringLiteral(".stop"))
            .open(QIODevice::WriteOnly);
        return finish();
    }
    // Waits for the script to end; its exit status, -1 when it did not end or crashed.
    int finish() {
        // After the program's close the clean-up may give a process of the run its 10 s to end
        // (seen after a hang-up of the run's process group).
        EXPECT_TRUE(script_.state() == QProcess::NotRunning || script_.waitForFinished(60000));
        return script_.state() == QProcess::NotRunning &&
                       script_.exitStatus() == QProcess::NormalExit
                   ? script_.exitCode()
                   : -1;
    }
    // Waits for the script to end; its status as a shell reports it: its exit status, or 128 and
    // the number of the signal that ended it; -1 when it did not end.
    int shellStatus() {
        EXPECT_TRUE(script_.state() == QProcess::NotRunning || script_.waitForFinished(60000));
        if (script_.state() != QProcess::NotRunning) return -1;
        return script_.exitStatus() == QProcess::NormalExit ? script_.exitCode()
                                                            : 128 + script_.exitCode();
    }
    // What the run wrote to its standard output and error so far.
    std::string output() {
        output_ += script_.readAll();
        return output_.toStdString();
    }

    // What the stand-ins wrote to `<root>/<display><suffix>`, trimmed; empty when nothing was.
    QString read(const QString& suffix) const {
        QFile file(root_ + QLatin1Char('/') + display_ + suffix);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed())
                                              : QString();
    }

private:
    QString root_;
    QString display_;
    QProcess script_;
    QByteArray output_;
};

// Waits until the runs' programs run.
bool waitRunning(std::initializer_list<const StandInRun*> runs) {
    for (int tries = 0; tries < 300; ++tries) {
        if (std::all_of(runs.begin(), runs.end(),
                        [](const StandInRun* run) { return !run->netns().isEmpty(); }))
            return true;
        ::usleep(100000);
    }
    return false;
}

bool namespacesCanBeMade() {
    return QProcess::execute(QStringLiteral("ip"),
                             {QStringLiteral("netns"), QStringLiteral("list")}) == 0;
}

// Why runs of the script cannot make their networks in `host` here; none when they can.
std::optional<std::string> runsCannotBeMade(const PrivateHost& host) {
    if (::geteuid() != 0) return "needs root for run.sh --simulated";
    if (!namespacesCanBeMade()) return "network namespaces cannot be made here";
    return mountsCannotBeMade(host);
}

// Two runs on two displays at once: each makes a network of its own, and the end of one
// leaves the other's in place.
TEST(RunScript, TwoSimulatedRunsOnTwoDisplaysKeepNetworksOfTheirOwn) {
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    StandInRun first(host.command({}), root, testDisplay(94));
    StandInRun second(host.command({}), root, testDisplay(95));
    // Both programs run, each in a namespace of its own.
    waitRunning({&first, &second});
    const QString firstNetns = first.netns();
    const QString secondNetns = second.netns();
    EXPECT_FALSE(firstNetns.isEmpty()) << first.output();
    EXPECT_FALSE(secondNetns.isEmpty()) << second.output();
    EXPECT_NE(firstNetns, secondNetns);

    // The second run ends: the first one's network is still there; then the first ends.
    EXPECT_EQ(second.stop(), 0) << second.output();
    if (!firstNetns.isEmpty()) {
        EXPECT_TRUE(QFile::exists(host.path(QStringLiteral("/run/netns/") + firstNetns)));
        EXPECT_TRUE(QFile::exists(
            host.path(QStringLiteral("/run/netns/") + firstNetns + QStringLiteral("-net"))));
        EXPECT_TRUE(QFile::exists(
            host.path(QStringLiteral("/etc/netns/") + firstNetns + QStringLiteral("-net"))));
    }
    EXPECT_EQ(first.stop(), 0) << first.output();
    EXPECT_EQ(host.contents(), "");
}

// Two runs that overlap end in the order they started: the one that ends last removes
// /etc/netns, which the first made, and /run/netns and the lock of the runs.
TEST(RunScript, TheLastSimulatedRunToEndRemovesTheFoldersTheRunsShare) {
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    StandInRun first(host.command({}), root, testDisplay(91));
    ASSERT_TRUE(waitRunning({&first})) << first.output();
    EXPECT_TRUE(QFileInfo::exists(host.path(QStringLiteral("/etc/netns"))));
    StandInRun second(host.command({}), root, testDisplay(92));
    ASSERT_TRUE(waitRunning({&second})) << second.output();

    EXPECT_EQ(first.stop(), 0) << first.output();
    EXPECT_TRUE(QFileInfo::exists(
        host.path(QStringLiteral("/etc/netns/") + second.netns() + QStringLiteral("-net"))));
    EXPECT_TRUE(QFileInfo::exists(host.path(QStringLiteral("/run/netns/") + second.netns())));
    EXPECT_EQ(second.stop(), 0) << second.output();
    EXPECT_EQ(host.contents(), "");
}

// How a test ends a run: its program ends, or signals come as a terminal and sudo send them.
enum class RunEnd { ProgramEnds, Interrupt, HangUp, Terminate };
struct RunEndCase {
    const char* name;
    RunEnd end;
    int status;  // the script's
};
constexpr RunEndCase kSignalEnds[] = {
    {"Ctrl-C", RunEnd::Interrupt, 130},
    {"the terminal closed", RunEnd::HangUp, 129},
    {"SIGTERM to the script (kill of it or of sudo)", RunEnd::Terminate, 143},
};

// Sends `run` the signals that end it as `end` says (not ProgramEnds); false when it has no script.
bool signalRun(StandInRun& run, RunEnd end) {
    const auto script = static_cast<pid_t>(run.scriptPid());
    EXPECT_GT(script, 0);
    if (script <= 0) return false;
    switch (end) {
        case RunEnd::ProgramEnds:
            ADD_FAILURE() << "not a signal";
            return false;
        case RunEnd::Interrupt:  // Ctrl-C: to the terminal's foreground group, the script's
            ::kill(-script, SIGINT);
            break;
        case RunEnd::HangUp:  // the terminal closed: to that group, and passed on by sudo
            ::kill(-script, SIGHUP);
            ::kill(script, SIGHUP);
            break;
        case RunEnd::Terminate:  // kill of the script, or of sudo, which passes it on
            ::kill(script, SIGTERM);
            break;
    }
    return true;
}

// Ends `run` as `end` says; the script's exit status (-1 when it did not end).
int endRun(StandInRun& run, RunEnd end) {
    if (end == RunEnd::ProgramEnds) return run.stop();
    return signalRun(run, end) ? run.finish() : -1;
}

// However a run ends (its program ends, the script is terminated, or interrupted or hung up from
// its terminal: a signal to its process group), nothing of it is left: no file or folder in
// /run, /tmp or /etc/netns (the lock of the runs, avahi-daemon's PID folder, the namespaces'
// folder, the run's namespaces), and none of the processes it started.
TEST(RunScript, ASimulatedRunLeavesNothingOnTheHostHoweverItEnds) {
    const QString display = testDisplay(90);
    std::vector<RunEndCase> cases = {{"the program ends", RunEnd::ProgramEnds, 0}};
    cases.insert(cases.end(), std::begin(kSignalEnds), std::end(kSignalEnds));
    for (const RunEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        StandInRun run(host.command({}), root, display);
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(endRun(run, c.end), c.status) << run.output();
        EXPECT_EQ(host.contents(), "");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// Puts a stand-in for command `name` in the bin folder of `root`, which its runs find first. In the
// step whose arguments match the environment variable `at` (an extended regular expression) it
// does what the command does, and once that is done runs the shell lines `then`, before it passes
// the command's output on and ends; in every other step it is the command.
void standInAfterItsStep(const StandInRoot& root, const QString& name, const QByteArray& at,
                         const QByteArray& then) {
    const QString real = QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"),
               QStringLiteral("/bin")});
    ASSERT_FALSE(real.isEmpty()) << name.toStdString();
    const QByteArray command = "'" + QFile::encodeName(real) + "'";
    writeScript(root.path() + QStringLiteral("/bin/") + name,
                "[[ -n ${" + at + ":-} && $* =~ $" + at + " ]] || exec " + command +
                    " \"$@\"\n"
                    "status=0\n"
                    "output=$(" +
                    command + " \"$@\") || status=$?\n" + then +
                    "[ -z \"$output\" ] || printf '%s\\n' \"$output\"\n"
                    "exit \"$status\"\n");
}

// A stand-in for command `name` (standInAfterItsStep) that, in the step whose arguments match
// VELMORA_SIGNAL_AT, sends the run (its caller) the signal VELMORA_SIGNAL and writes
// `<root>/<display>.signalled`.
void signalTheRunAfterItsStep(const StandInRoot& root, const QString& name) {
    standInAfterItsStep(root, name, "VELMORA_SIGNAL_AT",
                        "touch \"$PWD/$DISPLAY.signalled\"\n"
                        "kill -\"$VELMORA_SIGNAL\" \"$PPID\"\n");
}

// A run hung up or terminated while it makes what it needs, the signal coming once a step has made
// its part (the shared /etc/netns, each of the run's network namespaces, its program's runtime
// folder) and before the step has ended, leaves nothing: what it made is removed. A run used to
// note a namespace or /etc/netns only once it had made it, so a signal in between left them; and a
// run without --simulated, which took no signal before its program had started, left the runtime
// folder it had made for it.
TEST(RunScript, ARunSignalledWhileItMakesWhatItNeedsLeavesNothing) {
    const QString display = testDisplay(71);
    struct Case {
        const char* step;
        bool simulated;
        const char* command;
        const char* arguments;  // of the step, as VELMORA_SIGNAL_AT
        int signal;
    };
    const Case cases[] = {
        {"/etc/netns", true, "mkdir", "^/etc/netns$", SIGHUP},
        {"the program's namespace", true, "ip", "^netns add velmora-demo-[0-9]+$", SIGHUP},
        {"the devices' namespace", true, "ip", "^netns add velmora-demo-[0-9]+-net$", SIGTERM},
        {"the program's runtime folder", true, "mktemp", "^-d$", SIGTERM},
        {"the runtime folder of a run without --simulated", false, "mktemp", "^-d$", SIGHUP},
    };
    // The program gets a runtime folder of the run's own.
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        ASSERT_NO_FATAL_FAILURE(signalTheRunAfterItsStep(root, QLatin1String(c.command)));
        const ScopedEnvironment at("VELMORA_SIGNAL_AT", c.arguments);
        const ScopedEnvironment signal("VELMORA_SIGNAL", sigabbrev_np(c.signal));
        StandInRun run(host.command({}), root, display, {.simulated = c.simulated});
        EXPECT_EQ(run.finish(), 128 + c.signal) << run.output();
        EXPECT_TRUE(QFileInfo::exists(root.path() + QLatin1Char('/') + display +
                                      QStringLiteral(".signalled")))
            << run.output();
        EXPECT_EQ(host.contents(), "");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// A process of the run that is stopped (SIGSTOP) when the run ends, the devices' stand-in (their
// ConMon service) or the program, is continued when it is asked to end: the run ends within
// moments, not once the 10 s that the script gives a process to end have passed and it is killed.
TEST(RunScript, AStoppedProcessOfTheRunDoesNotHoldItsEndUp) {
    const QString display = testDisplay(85);
    struct Case {
        const char* stopped;
        qint64 (StandInRun::*pid)() const;
        RunEndCase end;
    };
    const Case cases[] = {
        {"the devices' stand-in",
         &StandInRun::devicesPid,
         {"the program ends", RunEnd::ProgramEnds, 0}},
        {"the program", &StandInRun::programPid, kSignalEnds[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stopped) + ", " + c.end.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        StandInRun run(host.command({}), root, display);
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const auto stopped = static_cast<pid_t>((run.*c.pid)());
        ASSERT_GT(stopped, 0);
        ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        QElapsedTimer ending;
        ending.start();
        EXPECT_EQ(endRun(run, c.end.end), c.end.status) << run.output();
        // Well under the 10 s; the end takes under a second.
        EXPECT_LT(ending.elapsed(), 5000) << run.output();
        EXPECT_EQ(host.contents(), "");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// Hang-ups to a process, one every 0.1 ms from a thread of their own, from their start until the
// process has ended or they are stopped. They go through a descriptor of the process's own
// (pidfd), so that none reaches a process that takes its number once it has ended.
class HangUps {
public:
    // (The system calls themselves: glibc 2.36's header declares their wrappers without C
    // linkage.)
    explicit HangUps(pid_t pid) : process_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
        thread_ = std::thread([this] {
            while (!stop_ && ::syscall(SYS_pidfd_send_signal, process_, SIGHUP, nullptr, 0) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
    }
    ~HangUps() {
        stop_ = true;
        thread_.join();
        if (process_ >= 0) ::close(process_);
    }
    HangUps(const HangUps&) = delete;
    HangUps& operator=(const HangUps&) = delete;

private:
    int process_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A closed terminal hangs up the run's process group, and hang-ups keep coming (sudo passes them
// on) while the processes of the run that they end go, and while its program closes (2 s here):
// the run still ends with the hang-up's status within moments of its program, not after
// the 10 s the script gives a process to end, and leaves nothing. A hang-up that came while the
// shell noted such an end made it lose the end, and its job list went on naming that process as
// running; one whose trap ran while the shell read a command or process substitution (bash 5.2
// reads one as it expands it) met the parser in the middle of it, and the trap's own command
// failed to parse ("unexpected EOF while looking for matching `)'"), which ended the run with 2.
// How often either comes depends on the timing, hence several runs.
TEST(RunScript, ARunHungUpAgainAndAgainEndsWithItsProgram) {
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    for (const bool simulated : {true, false}) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            SCOPED_TRACE(std::string(simulated ? "simulated" : "plain") + " run, attempt " +
                         std::to_string(attempt));
            const StandInRoot root;
            ASSERT_TRUE(root.isValid());
            writeClosingProgram(root.path(), "2");
            StandInRun run(host.command({}), root, testDisplay(84), {.simulated = simulated});
            ASSERT_TRUE(waitRunning({&run})) << run.output();
            const auto script = static_cast<pid_t>(run.scriptPid());
            QElapsedTimer ending;
            ending.start();
            ::kill(-script, SIGHUP);
            {
                const HangUps again(script);
                EXPECT_EQ(run.shellStatus(), 129) << run.output();
            }
            // Well under the 10 s; the end takes the program's 2 s and moments.
            EXPECT_LT(ending.elapsed(), 8000) << run.output();
            EXPECT_EQ(run.read(QStringLiteral(".closed")).toStdString(), "closed");
            EXPECT_EQ(host.contents(), "");
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
                << processesNaming(root.runPath()).size() << " processes of the run still run";
        }
    }
}

// The moments of a run's start, from the script's own to its program's: `count` of them spread
// over the time a start took here (measured on a run of the kind, ended at once), at least 2 s.
std::vector<std::chrono::milliseconds> momentsOfTheStart(const PrivateHost& host, bool simulated,
                                                         int count) {
    const StandInRoot root;
    EXPECT_TRUE(root.isValid());
    QElapsedTimer starting;
    starting.start();
    StandInRun run(host.command({}), root, testDisplay(73), {.simulated = simulated});
    EXPECT_TRUE(waitRunning({&run})) << run.output();
    const auto took = std::max<qint64>(starting.elapsed(), 2000);
    EXPECT_EQ(run.stop(), 0) << run.output();
    std::vector<std::chrono::milliseconds> moments;
    moments.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        moments.emplace_back(took * k / (count - 1));
    return moments;
}

// A run hung up at any moment of its start, from the script's first lines to its program's start,
// and again and again until it has ended, ends with the hang-up's status (129, or the hang-up's
// own end of the script before it takes signals), and leaves nothing: whatever it had made is
// removed, and none of its processes runs.
TEST(RunScript, ARunHungUpAtAnyMomentOfItsStartEndsWithTheHangUpsStatus) {
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    // The program gets a runtime folder of the run's own, which goes too.
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    for (const bool simulated : {true, false}) {
        for (const std::chrono::milliseconds moment : momentsOfTheStart(host, simulated, 13)) {
            SCOPED_TRACE(std::string(simulated ? "simulated" : "plain") + " run hung up after " +
                         std::to_string(moment.count()) + " ms");
            const StandInRoot root;
            ASSERT_TRUE(root.isValid());
            StandInRun run(host.command({}), root, testDisplay(72), {.simulated = simulated});
            std::this_thread::sleep_for(moment);
            const auto script = static_cast<pid_t>(run.scriptPid());
            ASSERT_GT(script, 0);
            ::kill(-script, SIGHUP);
            {
                const HangUps again(script);
                EXPECT_EQ(run.shellStatus(), 129) << run.output();
            }
            EXPECT_EQ(host.contents(), "");
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
                << processesNaming(root.runPath()).size() << " processes of the run still run";
        }
    }
}

// A stand-in for command `name` (standInAfterItsStep) that, in the step whose arguments match
// VELMORA_WAIT_AT, writes `<root>/<display>.at-step` and waits until `<root>/<display>.go-on` is
// there (60 s at most).
void waitForTheTestAfterItsStep(const StandInRoot& root, const QString& name) {
    standInAfterItsStep(root, name, "VELMORA_WAIT_AT",
                        "touch \"$PWD/$DISPLAY.at-step\"\n"
                        "for _ in $(seq 600); do [ -e \"$PWD/$DISPLAY.go-on\" ] && break; "
                        "sleep 0.1; done\n");
}

// A simulated run whose terminal is gone (its window closed, an ssh link dropped) a moment before
// the hang-up reaches the part of the run that goes on in a session of its own (passed on by the
// script, at its next tick): that part's lines to the terminal fail (EIO), and the run goes on to
// end with the hang-up's status, leaving nothing. It used to end at once with 1 (set -e), where
// the part said that avahi-daemon's log goes to a file.
TEST(RunScript, ARunWhoseTerminalIsGoneBeforeItsHangUpEndsWithTheHangUpsStatus) {
    const QString display = testDisplay(70);
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    ASSERT_NO_FATAL_FAILURE(waitForTheTestAfterItsStep(root, QStringLiteral("truncate")));
    const ScopedEnvironment at("VELMORA_WAIT_AT", "^-s 0 .*avahi-daemon.*\\.log$");
    const int leader = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(leader, 0);
    ASSERT_EQ(::grantpt(leader), 0);
    ASSERT_EQ(::unlockpt(leader), 0);
    const int follower = ::open(::ptsname(leader), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(follower, 0);
    ::fcntl(leader, F_SETFL, ::fcntl(leader, F_GETFL) | O_NONBLOCK);
    std::string shown;
    const auto show = [&] {
        char bytes[4096];
        ssize_t n = 0;
        while ((n = ::read(leader, bytes, sizeof bytes)) > 0)
            shown.append(bytes, static_cast<std::size_t>(n));
    };
    StandInRun run(host.command({}), root, display, {.terminal = follower});
    ::close(follower);
    const QString step = root.path() + QLatin1Char('/') + display + QStringLiteral(".at-step");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            show();
            return QFileInfo::exists(step) || !run.running();
        },
        60000));
    show();
    ::close(leader);  // the terminal is gone
    QFile(root.path() + QLatin1Char('/') + display + QStringLiteral(".go-on"))
        .open(QIODevice::WriteOnly);
    // Its program runs, and the hang-up comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.netns().isEmpty() || !run.running(); }, 30000));
    ASSERT_TRUE(run.running()) << "it ended with " << run.shellStatus() << " " << shown;
    EXPECT_EQ(endRun(run, RunEnd::HangUp), 129) << shown;
    EXPECT_EQ(host.contents(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
        << processesNaming(root.runPath()).size() << " processes of the run still run";
}

// The terminal's signals reach only the script: however a run is ended, the devices' service and
// avahi-daemon are ended by the script (SIGTERM) once the program has closed, never by the
// interrupt or hang-up that reached the run's process group.
TEST(RunScript, TheDevicesAndTheDaemonEndAfterTheProgramHasClosed) {
    const QString display = testDisplay(83);
    for (const RunEndCase& c : kSignalEnds) {
        SCOPED_TRACE(c.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        writeClosingProgram(root.path(), "0.5");
        StandInRun run(host.command({}), root, display);
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(endRun(run, c.end), c.status) << run.output();
        EXPECT_EQ(run.read(QStringLiteral(".closed")).toStdString(), "closed");
        QStringList ended = run.read(QStringLiteral(".ended")).split(QLatin1Char('\n'));
        ended.sort();
        EXPECT_EQ(ended.join(QLatin1Char(',')).toStdString(),
                  "avahi-daemon TERM,velmora_demo_network TERM");
    }
}

// Whether the program serving the local socket at `path` answers that it runs: its main dialog's
// loop runs, and with it the program's handling of termination signals.
bool answersRunning(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kStateQuestion);
    socket.flush();
    return socket.waitForReadyRead(5000) && socket.readAll().contains(kRunningAnswer);
}

// Starts `command`, whose first word names the program.
void startCommand(QProcess& process, QStringList command) {
    const QString program = command.takeFirst();
    process.start(program, command);
}

// The single-instance socket that the program of user `uid` on X display `display` serves in
// `host`, as the test sees it: in a folder of that user's in the host's /tmp named as the claim
// names its folders; empty while there is none.
QString servedSocket(const PrivateHost& host, uid_t uid, const QString& display) {
    const QString name = QStringLiteral("/Harbrook.Velmora.SingleInstance.%1.%2")
                             .arg(uid)
                             .arg(QString(display).replace(QLatin1Char(':'), QLatin1Char('_')));
    const QDir tmp(host.path(QStringLiteral("/tmp")));
    for (const QFileInfo& folder : tmp.entryInfoList({QStringLiteral("velmora-%1-??????").arg(uid)},
                                                     QDir::Dirs | QDir::NoSymLinks)) {
        if (folder.ownerId() == uid && QFileInfo::exists(folder.filePath() + name))
            return folder.filePath() + name;
    }
    return {};
}

// The real program of a run on the sudo path as `user`, in the checkout under `root` of a run in
// `host`, named as the stand-in so that what is left of it is found (a copy: the user may not
// reach the test's build tree), started after the shell lines `before`; it writes the
// XDG_RUNTIME_DIR it was given to `<root>/<display>.runtime`. The user owns the checkout and,
// unless `userRuntime` is false, a runtime folder /run/user/UID. Its files go to `<root>/data`
// (XDG_DATA_HOME, given to the runs through the environment).
class RealProgram {
public:
    RealProgram(const PrivateHost& host, const StandInRoot& root, const passwd& user,
                bool userRuntime = true, const QByteArray& before = {})
        : uid_(user.pw_uid),
          data_(root.path() + QStringLiteral("/data")),
          runtime_(userRuntime ? QStringLiteral("/run/user/%1").arg(user.pw_uid) : QString()),
          dataHome_("XDG_DATA_HOME", (root.runPath() + QStringLiteral("/data")).toStdString()),
          platform_("QT_QPA_PLATFORM", "offscreen") {
        EXPECT_TRUE(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
            root.path() + QStringLiteral("/build/release/app/velmora-real")));
        writeProgram(root.path(),
                     QByteArray(kStandInProgramStart) +
                         "echo \"${XDG_RUNTIME_DIR:-}\" > \"$PWD/$DISPLAY.runtime\"\n" + before +
                         "exec -a \"$PWD/velmora\" \"$PWD/build/release/app/velmora-real\" "
                         "\"$@\"\n");
        EXPECT_TRUE(QDir().mkpath(data_));
        const QString owner = QStringLiteral("%1:%2").arg(user.pw_uid).arg(user.pw_gid);
        EXPECT_EQ(
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), owner, root.path()}),
            0);
        if (runtime_.isEmpty()) return;
        EXPECT_TRUE(QDir().mkpath(host.path(runtime_)));
        EXPECT_EQ(QProcess::execute(QStringLiteral("chown"), {owner, host.path(runtime_)}), 0);
        EXPECT_TRUE(QFile::setPermissions(host.path(runtime_),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Its single-instance socket on `display`, as the test sees it, once it answers there (60 s
    // at most); empty when it does not.
    QString answeringSocket(const PrivateHost& host, const QString& display) const {
        QString socket;
        const bool answering = QTest::qWaitFor(
            [&] {
                socket = servedSocket(host, uid_, display);
                return !socket.isEmpty() && answersRunning(socket);
            },
            60000);
        return answering ? socket : QString();
    }
    // Whether its INI file holds the placement that its close saves.
    bool placementSaved() const {
        QFile ini(data_ + QStringLiteral("/Harbrook/Velmora/Velmora.ini"));
        return ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[size]");
    }
    // Its runtime folder /run/user/UID; empty where the user has none.
    QString runtime() const { return runtime_; }

private:
    uid_t uid_;
    QString data_;
    QString runtime_;
    ScopedEnvironment dataHome_;
    ScopedEnvironment platform_;
};

// A run on the sudo path (SUDO_USER names a user, the script runs as root) of the real program as
// that user, ended as a terminal and sudo end it: an interrupt to the terminal's foreground group
// (the script's), a hang-up to that group and passed on by sudo once more, or SIGTERM passed on by
// sudo (`kill` of sudo). The program is asked to close once and closes as Exit does: its
// placement is saved in the INI file and its single-instance socket is removed (the user's runtime
// folder is given to it; where the user has none, a fresh one of the run's own, which goes with
// the run, so that Qt makes none by a fixed name in /tmp); the script waits for it, ends with the
// signal's status, and nothing says that a session was killed.
TEST(RunScript, ASudoRunEndedBySignalsClosesTheProgramAsExitDoes) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const QString display = testDisplay(88);
    struct Case {
        RunEndCase end;
        bool userRuntime;
    };
    std::vector<Case> cases;
    for (const RunEndCase& end : kSignalEnds)
        cases.push_back({end, true});
    cases.push_back({kSignalEnds[1], false});
    for (const Case& each : cases) {
        const RunEndCase& c = each.end;
        SCOPED_TRACE(std::string(c.name) + (each.userRuntime ? "" : ", no /run/user/UID"));
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root(host);
        ASSERT_TRUE(root.isValid());
        const RealProgram program(host, root, *user, each.userRuntime);
        StandInRun run(host.command({}), root, display, {.sudoUser = QStringLiteral("nobody")});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const QString socket = program.answeringSocket(host, display);
        ASSERT_FALSE(socket.isEmpty()) << run.output();
        EXPECT_EQ(endRun(run, c.end), c.status) << run.output();
        EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
        EXPECT_TRUE(program.placementSaved()) << run.output();
        const QString given = run.read(QStringLiteral(".runtime"));
        if (each.userRuntime) {
            EXPECT_EQ(given.toStdString(), program.runtime().toStdString());
        } else {
            EXPECT_TRUE(given.startsWith(QStringLiteral("/tmp/"))) << given.toStdString();
            EXPECT_FALSE(QFileInfo::exists(host.path(given))) << given.toStdString();
            EXPECT_FALSE(QFileInfo::exists(host.path(QStringLiteral("/tmp/runtime-nobody"))));
        }
        const QString output = QString::fromStdString(run.output());
        EXPECT_FALSE(output.contains(QStringLiteral("killed"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("XDG_RUNTIME_DIR not set")))
            << output.toStdString();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// The process id of the program that the script of `run` started (its child named velmora); 0
// while there is none.
qint64 programOf(const StandInRun& run) {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(run.scriptPid()));
    if (!children.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& child : children.readAll().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "velmora")
            return child.trimmed().toLongLong();
    }
    return 0;
}

// `kill -INT` of the program itself, not of the script, closes it as Exit does, as the README
// starts it and on the sudo path (below): its placement is saved and its socket removed, and the
// run ends with the program's status, 0. A job in the background of a script starts with SIGINT
// ignored, and the program keeps an ignored signal so (as nohup wants of a hang-up): it took no
// notice, and ran on.
TEST(RunScript, AnInterruptOfTheProgramItselfClosesItAsExitDoes) {
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    ASSERT_NO_FATAL_FAILURE(putTheRealProgram(root));
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString display = testDisplay(69);
    const ScopedEnvironment home("HOME", data.path().toStdString());
    const ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().toStdString());
    const ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
    const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
    const QString socket = SingleInstance().serverName();
    StandInRun run({}, root, display, {.simulated = false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answersRunning(socket) || !run.running(); }, 60000));
    const auto program = static_cast<pid_t>(programOf(run));
    ASSERT_GT(program, 0) << run.output();
    ASSERT_EQ(::kill(program, SIGINT), 0);
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
    QFile ini(data.filePath(QStringLiteral("Harbrook/Velmora/Velmora.ini")));
    EXPECT_TRUE(ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[size]"));
}

TEST(RunScript, AnInterruptOfTheSudoRunsProgramItselfClosesItAsExitDoes) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root(host);
    ASSERT_TRUE(root.isValid());
    const QString display = testDisplay(68);
    const RealProgram program(host, root, *user);
    StandInRun run(host.command({}), root, display, {.sudoUser = QStringLiteral("nobody")});
    ASSERT_TRUE(waitRunning({&run})) << run.output();
    const QString socket = program.answeringSocket(host, display);
    ASSERT_FALSE(socket.isEmpty()) << run.output();
    ASSERT_EQ(::kill(static_cast<pid_t>(run.programPid()), SIGINT), 0);
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
    EXPECT_TRUE(program.placementSaved()) << run.output();
}

// What another user (here root) put in /tmp before the user's first start, at the name the
// claim's folder once had or under names that the claim's folders take, neither stops the user's
// program nor takes its claim: a folder of its own, a symbolic link to a folder of the user's, a
// folder open to all. The program (nobody's, in a /tmp of the test's own) starts, a second start on
// its display says that it already runs, running-instance.sh names the socket that the first
// serves, and run.sh --simulated finds it and refuses to start beside it.
TEST(RunScript, NothingPutInTmpFirstStopsAUsersStartOrTakesItsClaim) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: another user's folders in a /tmp of its own";
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const uid_t uid = user->pw_uid;
    const QString display = testDisplay(79);
    struct Case {
        const char* what;
        const char* made;  // by root in the host's /tmp; $0 is the user's id
    };
    const Case cases[] = {
        {"another user's folder", "mkdir -m 0700 /tmp/velmora-$0"},
        {"a symbolic link",
         "mkdir -m 0700 /tmp/kept && chown $0 /tmp/kept && "
         "ln -s /tmp/kept /tmp/velmora-$0"},
        {"a folder open to all", "mkdir -m 0777 /tmp/velmora-$0"},
        {"the same, named as the claim's folders are",
         "mkdir -m 0700 /tmp/velmora-$0-000000 /tmp/kept && chown $0 /tmp/kept && "
         "ln -s /tmp/kept /tmp/velmora-$0-00000a && "
         "mkdir -m 0777 /tmp/velmora-$0-00000b && chown $0 /tmp/velmora-$0-00000b"},
    };
    QTemporaryDir scripts(outsideTmp());
    ASSERT_TRUE(scripts.isValid());
    copyScripts(scripts.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrivateHost host;
        if (const auto reason = mountsCannotBeMade(host)) GTEST_SKIP() << *reason;
        QProcess made;
        startCommand(made, host.command({QStringLiteral("bash"), QStringLiteral("-c"),
                                         QLatin1String(c.made), QString::number(uid)}));
        ASSERT_TRUE(made.waitForFinished(30000));
        ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();
        // The program and its settings' folder where the user reaches them.
        QTemporaryDir home(host.path(QStringLiteral("/tmp/home-XXXXXX")));
        ASSERT_TRUE(home.isValid());
        const QString runHome = home.path().mid(host.path(QString()).size());
        ASSERT_TRUE(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/velmora"),
            home.filePath(QStringLiteral("velmora"))));
        // Both the user's: the program is copied with its mode, which a private build tree's
        // (umask 077) gives no other user.
        for (const QString& made : {home.path(), home.filePath(QStringLiteral("velmora"))})
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), uid, user->pw_gid), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "VELMORA_TRACE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), runHome);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), runHome);
        const QStringList asUser = host.command(
            {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid),
             QStringLiteral("--regid=%1").arg(user->pw_gid), QStringLiteral("--clear-groups"),
             QStringLiteral("--"), runHome + QStringLiteral("/velmora")});
        const auto start = [&](QProcess& program) {
            program.setProcessEnvironment(environment);
            startCommand(program, asUser);
        };
        QProcess first;
        start(first);
        QString socket;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                socket = servedSocket(host, uid, display);
                return (!socket.isEmpty() && answersRunning(socket)) ||
                       first.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_FALSE(socket.isEmpty()) << first.readAllStandardError().toStdString();

        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.readAllStandardError().contains("velmora: already running on display " +
                                                           display.toUtf8()));

        QProcess named;
        startCommand(named,
                     host.command({QStringLiteral("bash"), QStringLiteral("-c"),
                                   QStringLiteral(". \"$0\" && instance_socket \"$1\" \"$2\""),
                                   scripts.path() + QStringLiteral("/scripts/running-instance.sh"),
                                   QString::number(uid), display}));
        ASSERT_TRUE(named.waitForFinished(30000));
        EXPECT_EQ(host.path(QString::fromUtf8(named.readAllStandardOutput().trimmed())), socket)
            << named.readAllStandardError().toStdString();

        QProcess script;
        QProcessEnvironment scriptEnvironment = QProcessEnvironment::systemEnvironment();
        scriptEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        scriptEnvironment.insert(QStringLiteral("SUDO_USER"), QStringLiteral("nobody"));
        scriptEnvironment.insert(QStringLiteral("DISPLAY"), display);
        script.setProcessEnvironment(scriptEnvironment);
        startCommand(script, host.command({QStringLiteral("bash"),
                                           scripts.path() + QStringLiteral("/scripts/run.sh"),
                                           QStringLiteral("--simulated")}));
        ASSERT_TRUE(script.waitForFinished(60000));
        const QString said = QString::fromUtf8(script.readAllStandardError());
        EXPECT_EQ(script.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(
            QStringLiteral("Velmora already runs for nobody on this display (process %1)")
                .arg(first.processId())))
            << said.toStdString();

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

// Whether sudo is installed (a machine without it runs the script as root itself).
bool sudoInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("sudo")).isEmpty();
}

// The process group of the run under `root`: its script's own, which sudo or an interactive
// shell made for it; 0 when none is found.
pid_t runProcessGroup(const QString& root) {
    for (const qint64 found : processesNaming(root + QStringLiteral("/scripts/run.sh"))) {
        const auto pid = static_cast<pid_t>(found);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // Not sudo, whose command line names the script too, nor a session the script made.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "bash" &&
            ::getpgid(pid) == pid && ::getsid(pid) != pid)
            return pid;
    }
    return 0;
}

// A terminal: an interactive bash in `host` on a pseudo-terminal of its own, whose controlling
// terminal it is (the shell leads its session). Closing the terminal hangs the shell and its
// foreground job up, as the kernel does, and the shell hangs its jobs up again as it ends.
class Terminal {
public:
    explicit Terminal(const PrivateHost& host, const QProcessEnvironment& environment) {
        leader_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (leader_ < 0 || ::grantpt(leader_) != 0 || ::unlockpt(leader_) != 0) return;
        const QByteArray follower = ::ptsname(leader_);
        shell_.setProcessEnvironment(environment);
        shell_.setChildProcessModifier([follower] {
            ::setsid();
            const int fd = ::open(follower.constData(), O_RDWR);  // becomes the terminal
            for (int standard = 0; standard < 3; ++standard)
                ::dup2(fd, standard);
            for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT})
                std::signal(signal, SIG_DFL);
        });
        QStringList command = host.command({QStringLiteral("bash"), QStringLiteral("--norc"),
                                            QStringLiteral("--noprofile"), QStringLiteral("-i")});
        shell_.start(command.takeFirst(), command);
        shell_.waitForStarted();
    }
    ~Terminal() {
        close();
        shell_.kill();
        shell_.waitForFinished();
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isOpen() const { return leader_ >= 0 && shell_.state() == QProcess::Running; }
    // Types `line` and Enter.
    void type(const QByteArray& line) {
        const QByteArray typed = line + '\n';
        EXPECT_EQ(::write(leader_, typed.constData(), typed.size()), typed.size());
    }
    // What it showed so far.
    std::string shown() {
        char bytes[4096];
        ssize_t n;
        const int flags = ::fcntl(leader_, F_GETFL);
        ::fcntl(leader_, F_SETFL, flags | O_NONBLOCK);
        while (leader_ >= 0 && (n = ::read(leader_, bytes, sizeof bytes)) > 0)
            shown_.append(bytes, static_cast<std::size_t>(n));
        ::fcntl(leader_, F_SETFL, flags);
        return shown_;
    }
    // The terminal's window is closed.
    void close() {
        if (leader_ >= 0) ::close(leader_);
        leader_ = -1;
    }

private:
    int leader_ = -1;
    QProcess shell_;
    std::string shown_;
};

// A simulated run typed into a terminal, with sudo (its default use_pty: sudo runs the script on a
// terminal of its own and passes signals on) where sudo is installed, whose terminal is closed
// while the real program runs: the kernel hangs up the shell and its foreground job, and the shell
// hangs its jobs up again as it ends. At times sudo, losing its terminal, ends before its command
// and ends the command's process group as it goes: a hang-up, a SIGTERM, and SIGKILL 2 s later.
// However the hang-up comes, the program closes as Exit does (its placement saved, its socket
// removed), and nothing of the run is left.
TEST(RunScript, ARunWhoseTerminalIsClosedClosesTheProgramAsExitDoes) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const bool sudo = sudoInstalled();
    const QString display = testDisplay(79);
    for (const bool sudoEndsFirst : {false, true}) {
        SCOPED_TRACE(sudoEndsFirst ? "sudo's end came first" : "the terminal's hang-ups only");
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root(host);
        ASSERT_TRUE(root.isValid());
        const RealProgram program(host, root, *user);
        // The host's sudo policy is the test's own: root may run anything on a terminal of sudo's.
        if (sudo) {
            QFile policy(host.path(QStringLiteral("/etc/sudoers")));
            ASSERT_TRUE(policy.open(QIODevice::WriteOnly | QIODevice::Truncate));
            policy.write("Defaults use_pty\nroot ALL=(ALL:ALL) NOPASSWD: ALL\n");
            policy.close();
            policy.setPermissions(QFile::ReadOwner | QFile::ReadGroup);
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/root"));
        environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        Terminal terminal(host, environment);
        ASSERT_TRUE(terminal.isOpen());
        // sudo's command sets what sudo's policy takes away from the environment.
        const QString run =
            QStringLiteral(
                "%1env PATH=%2/bin:$PATH SUDO_USER=nobody DISPLAY=%3 XDG_DATA_HOME=%4 "
                "QT_QPA_PLATFORM=offscreen bash %2/scripts/run.sh --simulated")
                .arg(sudo ? QStringLiteral("sudo ") : QString(), root.runPath(), display,
                     QString::fromUtf8(qgetenv("XDG_DATA_HOME")));
        terminal.type(run.toUtf8());
        const QString socket = program.answeringSocket(host, display);
        ASSERT_FALSE(socket.isEmpty()) << terminal.shown();
        const pid_t group = runProcessGroup(root.runPath());
        ASSERT_GT(group, 0) << terminal.shown();
        terminal.close();
        if (sudoEndsFirst) {
            ::kill(-group, SIGHUP);
            ::kill(-group, SIGTERM);
            QTest::qWait(2000);
            ::kill(-group, SIGKILL);
        }
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 30000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
        EXPECT_FALSE(QFileInfo::exists(socket));
        EXPECT_TRUE(program.placementSaved());
        // Besides what the test made (the checkout, the runtime folder) and what Exit leaves (the
        // folder of the program's socket), only what sudo keeps itself (its time stamps, its
        // terminal's login record) may be there: nothing of the run.
        const QStringList kept = {root.runPath(), QStringLiteral("/run/user"),
                                  QFileInfo(socket).path().mid(host.path(QString()).size()),
                                  QStringLiteral("/run/sudo"), QStringLiteral("/run/utmp")};
        QStringList left =
            QString::fromStdString(host.contents()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        left.removeIf([&](const QString& path) { return kept.contains(path); });
        EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), "");
    }
}

// A sudo run whose program takes longer to close than a session wrapper would have waited (2 s
// before it killed the program): however the run is ended, the program is asked to close once,
// and the script waits until it has closed.
TEST(RunScript, ASudoRunWaitsForAProgramWhoseCloseTakesLong) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const QString display = testDisplay(86);
    for (const RunEndCase& c : kSignalEnds) {
        SCOPED_TRACE(c.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root(host);
        ASSERT_TRUE(root.isValid());
        writeClosingProgram(root.path(), "2.5");
        const QString owner = QStringLiteral("%1:%2").arg(user->pw_uid).arg(user->pw_gid);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), owner, root.path()}),
            0);
        StandInRun run(host.command({}), root, display, {.sudoUser = QStringLiteral("nobody")});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(endRun(run, c.end), c.status) << run.output();
        EXPECT_TRUE(
            QFileInfo::exists(root.path() + QLatin1Char('/') + display + QStringLiteral(".closed")))
            << run.output();
        QFile requests(root.path() + QLatin1Char('/') + display + QStringLiteral(".requests"));
        EXPECT_TRUE(requests.open(QIODevice::ReadOnly));
        EXPECT_EQ(requests.readAll().count('\n'), 1) << run.output();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// A plain run (without --simulated) is ended as a simulated one is: Ctrl-C, a closed terminal or
// SIGTERM to the script ask the program to close once, and the script waits for it and ends with
// the signal's status (130 for Ctrl-C), not the program's.
TEST(RunScript, APlainRunEndedBySignalsEndsWithTheSignalsStatus) {
    const QString display = testDisplay(82);
    for (const RunEndCase& c : kSignalEnds) {
        SCOPED_TRACE(c.name);
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        writeClosingProgram(root.path(), "0.2");
        StandInRun run({}, root, display, {.simulated = false});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(endRun(run, c.end), c.status) << run.output();
        EXPECT_EQ(run.read(QStringLiteral(".requests")).toStdString(), "request");
        EXPECT_EQ(run.read(QStringLiteral(".closed")).toStdString(), "closed");
    }
}

// Ends `run` as `end` says while every flush of its program's saves is slow: each fsync of a file
// or of its folder is held (by the slow disk's stand-in preloaded into the program,
// fsync_hold.cpp, working in folder `disk`) until the run has gone on for 7 s in it, so that the
// 10 s the script gives its program to close run out in the middle of a save, in the flush of a
// file or of its folder. The script's exit status.
int endRunDuringSlowFlushes(StandInRun& run, RunEnd end, const QString& disk) {
    QFile(disk + QStringLiteral("/armed")).open(QIODevice::WriteOnly);
    if (!signalRun(run, end)) return -1;
    int held = 0;
    for (;;) {
        const QString flush = disk + QStringLiteral("/held-%1").arg(held + 1);
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(flush) || !run.running(); }, 30000) ||
            !run.running())
            break;
        ++held;
        EXPECT_FALSE(QTest::qWaitFor([&] { return !run.running(); }, 7000))
            << "the run ended in its program's flush " << held << "\n"
            << run.output();
        QFile(disk + QStringLiteral("/released-%1").arg(held)).open(QIODevice::WriteOnly);
    }
    // The save's file and its folder at least.
    EXPECT_GE(held, 2) << run.output();
    return run.finish();
}

// Waits (30 s at most) until `done` holds, while what the script removes after it has killed its
// program (remove_leftovers: its socket, the temporary files of its save) goes: the script runs
// that removal in the background and waits 1 s for it, so a busy machine may end it after the run
// has ended, within the removal's own bound of 5 s; and its command line need not name the run's
// checkout. What was removed is looked at after this wait, not as the run ends.
void waitForTheRemovals(const std::function<bool()>& done) {
    static_cast<void>(QTest::qWaitFor(done, 30000));
}

// The files in the program's settings folder under `dataHome` (XDG_DATA_HOME).
std::string settingsFiles(const QString& dataHome) {
    return QDir(dataHome + QStringLiteral("/Harbrook/Velmora"))
        .entryList(QDir::Files | QDir::System)
        .join(QLatin1Char(' '))
        .toStdString();
}

// Whether what `run` said tells of a kill (the shell's "Killed" for a job it killed, a session
// killed).
bool saysKilled(StandInRun& run) {
    return QString::fromStdString(run.output())
        .contains(QStringLiteral("killed"), Qt::CaseInsensitive);
}

// A run ended by each signal while its program saves its settings on a slow disk, every flush
// of it slow (its file's and its folder's), for longer than the 10 s that the script gives its
// program to close, as the README starts it and on the sudo path: the script waits for the
// save, and the program ends by its own close, its settings saved and no temporary file or
// socket left, and nothing tells of a kill. The script used to kill it at those 10 s, which left
// the save's temporary file beside the old settings, and the socket; and later in the flush of
// the folder after the file's rename, which left the socket.
TEST(RunScript, ARunWaitsForASaveThatItsProgramHasBegun) {
    const QString display = testDisplay(78);
    for (const RunEndCase& c : kSignalEnds) {
        SCOPED_TRACE(c.name);
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        putTheRealProgram(root);
        QTemporaryDir data;
        QTemporaryDir disk;
        ASSERT_TRUE(data.isValid() && disk.isValid());
        const ScopedEnvironment home("HOME", data.path().toStdString());
        const ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().toStdString());
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
        const ScopedEnvironment slowDisk("LD_PRELOAD", VELMORA_FSYNC_HOLD_LIBRARY);
        const ScopedEnvironment hold("VELMORA_FSYNC_HOLD", disk.path().toStdString());
        const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
        const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
        const QString socket = SingleInstance().serverName();
        StandInRun run({}, root, display, {.simulated = false});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return answersRunning(socket) || !run.running(); }, 60000));
        ASSERT_TRUE(run.running()) << run.output();
        EXPECT_EQ(endRunDuringSlowFlushes(run, c.end, disk.path()), c.status) << run.output();
        EXPECT_EQ(settingsFiles(data.path()), "Velmora.ini");
        QFile ini(data.filePath(QStringLiteral("Harbrook/Velmora/Velmora.ini")));
        EXPECT_TRUE(ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[size]"));
        EXPECT_FALSE(QFileInfo::exists(socket));
        EXPECT_FALSE(saysKilled(run)) << run.output();
    }
}

TEST(RunScript, ASudoRunWaitsForASaveThatItsProgramHasBegun) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const QString display = testDisplay(76);
    for (const RunEndCase& c : {kSignalEnds[1], kSignalEnds[2]}) {
        SCOPED_TRACE(c.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root(host);
        ASSERT_TRUE(root.isValid());
        // The slow disk's stand-in and its folder where the user reaches them.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_FSYNC_HOLD_LIBRARY),
                                root.path() + QStringLiteral("/fsync_hold.so")));
        ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/disk")));
        const RealProgram program(host, root, *user, true,
                                  "export LD_PRELOAD=\"$PWD/fsync_hold.so\" "
                                  "VELMORA_FSYNC_HOLD=\"$PWD/disk\"\n");
        StandInRun run(host.command({}), root, display, {.sudoUser = QStringLiteral("nobody")});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const QString socket = program.answeringSocket(host, display);
        ASSERT_FALSE(socket.isEmpty()) << run.output();
        EXPECT_EQ(endRunDuringSlowFlushes(run, c.end, root.path() + QStringLiteral("/disk")),
                  c.status)
            << run.output();
        EXPECT_TRUE(program.placementSaved()) << run.output();
        EXPECT_EQ(settingsFiles(root.path() + QStringLiteral("/data")), "Velmora.ini");
        EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
        EXPECT_FALSE(saysKilled(run)) << run.output();
    }
}

// Whether `run` has said that another Ctrl-C stops its program without saving; waits for it while
// the run goes on (30 s at most).
bool offersTheStopWithoutSaving(StandInRun& run) {
    return QTest::qWaitFor(
               [&] {
                   return QString::fromStdString(run.output())
                              .contains(QStringLiteral("another Ctrl-C stops it without saving")) ||
                          !run.running();
               },
               30000) &&
           run.running();
}

// A program whose save never ends (a save on a hung disk: it holds the save's temporary file
// open) and that takes no notice of signals: once the 10 s that the script gives it have passed,
// the script says that it waits for the save and that another Ctrl-C stops the program without
// it; the next Ctrl-C or SIGTERM ends the run, with the status of the signal that began its end:
// the program is killed, its temporary file removed, and the old settings file stays as it was.
// Only the program's own temporary files in that folder go: another process's, a file whose name
// only begins as the program's do (".keep" after the counter), and a link named as the program's,
// stay, and so does what the link names. The script used to wait for good, and then removed the
// ".keep" file too.
TEST(RunScript, ARunWhoseProgramsSaveNeverEndsEndsAtTheSignalAfterItSaysSo) {
    const QString display = testDisplay(75);
    struct Case {
        const char* name;
        std::vector<RunEnd> before;  // the signals before the script's word
        RunEnd after;
        int status;
    };
    const Case cases[] = {
        {"Ctrl-C three times", {RunEnd::Interrupt, RunEnd::Interrupt}, RunEnd::Interrupt, 130},
        {"SIGTERM, then Ctrl-C", {RunEnd::Terminate}, RunEnd::Interrupt, 143},
        {"SIGTERM twice", {RunEnd::Terminate}, RunEnd::Terminate, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.path() + QStringLiteral("/data/Harbrook/Velmora");
        const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile old(folder + QStringLiteral("/Velmora.ini"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("[size]\nold=1\n") > 0);
        old.close();
        QFile(folder + QStringLiteral("/Velmora.ini.tmp-1-0")).open(QIODevice::WriteOnly);
        QFile(elsewhere).open(QIODevice::WriteOnly);
        writeProgram(root.path(), QByteArray("trap '' TERM INT HUP\n") + kStandInProgramStart +
                                      "folder=\"$PWD/data/Harbrook/Velmora\"\n"
                                      "ln -s \"$PWD/elsewhere\" \"$folder/Velmora.ini.tmp-$$-7\"\n"
                                      ": >\"$folder/Velmora.ini.tmp-$$-0.keep\"\n"
                                      "exec 3>\"$folder/Velmora.ini.tmp-$$-0\"\n"
                                      "exec -a \"$PWD/velmora\" sleep 600\n");
        StandInRun run({}, root, display, {.simulated = false});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const qint64 program = run.programPid();
        for (const RunEnd end : c.before)
            ASSERT_TRUE(signalRun(run, end));
        ASSERT_TRUE(offersTheStopWithoutSaving(run)) << run.output();
        ASSERT_TRUE(signalRun(run, c.after));
        EXPECT_EQ(run.finish(), c.status) << run.output();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
        EXPECT_EQ(
            QDir(folder).entryList(QDir::Files | QDir::System).join(QLatin1Char(' ')).toStdString(),
            QStringLiteral("Velmora.ini Velmora.ini.tmp-1-0 Velmora.ini.tmp-%1-0.keep "
                           "Velmora.ini.tmp-%1-7")
                .arg(program)
                .toStdString());
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
        EXPECT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll().toStdString(), "[size]\nold=1\n");
    }
}

// Ends `run` without its program's save, as its user ends a run whose disk hangs: every flush of
// the program's saves is held for good (fsync_hold.cpp, working in folder `disk`), the run is
// ended as `end` says, and once the script has said that another Ctrl-C stops the program without
// saving, ended so again. The script's exit status.
int stopWithoutItsSave(StandInRun& run, RunEnd end, const QString& disk) {
    QFile(disk + QStringLiteral("/armed")).open(QIODevice::WriteOnly);
    if (!signalRun(run, end)) return -1;
    EXPECT_TRUE(offersTheStopWithoutSaving(run)) << run.output();
    if (!signalRun(run, end)) return -1;
    return run.finish();
}

// A run stopped without its program's save (a save that never ends: every flush held) leaves
// nothing of its program on a disk that answers: neither the temporary file of its save nor its
// single-instance socket, which the stop used to leave; with no settings saved before, the
// settings folder is empty. Run as the README starts it, and on the sudo path (the program as
// another user, in the simulated network's namespace).
TEST(RunScript, ARunStoppedWithoutItsSaveLeavesNothingOfItsProgram) {
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    putTheRealProgram(root);
    QTemporaryDir data;
    QTemporaryDir disk;
    ASSERT_TRUE(data.isValid() && disk.isValid());
    const QString display = testDisplay(74);
    const ScopedEnvironment home("HOME", data.path().toStdString());
    const ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().toStdString());
    const ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnvironment slowDisk("LD_PRELOAD", VELMORA_FSYNC_HOLD_LIBRARY);
    const ScopedEnvironment hold("VELMORA_FSYNC_HOLD", disk.path().toStdString());
    const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
    const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
    const QString socket = SingleInstance().serverName();
    StandInRun run({}, root, display, {.simulated = false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answersRunning(socket) || !run.running(); }, 60000));
    ASSERT_TRUE(run.running()) << run.output();
    EXPECT_EQ(stopWithoutItsSave(run, RunEnd::Interrupt, disk.path()), 130) << run.output();
    waitForTheRemovals(
        [&] { return settingsFiles(data.path()).empty() && !QFileInfo::exists(socket); });
    EXPECT_EQ(settingsFiles(data.path()), "");
    EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
}

TEST(RunScript, ASudoRunStoppedWithoutItsSaveLeavesNothingOfItsProgram) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to run the program as";
    const QString display = testDisplay(73);
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root(host);
    ASSERT_TRUE(root.isValid());
    // The slow disk's stand-in and its folder where the user reaches them.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_FSYNC_HOLD_LIBRARY),
                            root.path() + QStringLiteral("/fsync_hold.so")));
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/disk")));
    const RealProgram program(host, root, *user, true,
                              "export LD_PRELOAD=\"$PWD/fsync_hold.so\" "
                              "VELMORA_FSYNC_HOLD=\"$PWD/disk\"\n");
    StandInRun run(host.command({}), root, display, {.sudoUser = QStringLiteral("nobody")});
    ASSERT_TRUE(waitRunning({&run})) << run.output();
    const QString socket = program.answeringSocket(host, display);
    ASSERT_FALSE(socket.isEmpty()) << run.output();
    EXPECT_EQ(stopWithoutItsSave(run, RunEnd::Terminate, root.path() + QStringLiteral("/disk")),
              143)
        << run.output();
    waitForTheRemovals([&] {
        return settingsFiles(root.path() + QStringLiteral("/data")).empty() &&
               !QFileInfo::exists(socket);
    });
    EXPECT_EQ(settingsFiles(root.path() + QStringLiteral("/data")), "");
    EXPECT_FALSE(QFileInfo::exists(socket)) << run.output();
}

// A share of the test's own that stops answering: a FUSE file system over folder `backing` at
// `mount`, served by velmora_hanging_share (hanging_share.cpp) until the test stops that server, as
// a hard-mounted share whose server went away. It ends its server, and with it the mount, as it
// goes.
class HangingShare {
public:
    HangingShare(const QString& backing, const QString& mount) {
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral(VELMORA_HANGING_SHARE), {backing, mount});
        struct stat folder {};
        const bool served =
            ::stat(QFile::encodeName(mount).constData(), &folder) == 0 &&
            QTest::qWaitFor(
                [&] {
                    struct stat now {};
                    return server_.state() == QProcess::NotRunning ||
                           (::stat(QFile::encodeName(mount).constData(), &now) == 0 &&
                            now.st_dev != folder.st_dev);
                },
                10000);
        if (served && server_.state() == QProcess::Running) return;
        const std::string why = QString::fromLocal8Bit(server_.readAll()).trimmed().toStdString();
        if (::geteuid() != 0) {
            failure_ =
                "needs root for a FUSE mount of its own where /dev/fuse is not the user's: " + why;
        } else {
            failure_ = "FUSE file systems cannot be mounted here: " + why;
        }
    }
    ~HangingShare() {
        if (server_.state() == QProcess::NotRunning) return;
        const auto server = static_cast<pid_t>(server_.processId());
        ::kill(server, SIGTERM);
        ::kill(server, SIGCONT);
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished();
    }
    HangingShare(const HangingShare&) = delete;
    HangingShare& operator=(const HangingShare&) = delete;

    // Why it could not be mounted; none once it is.
    std::optional<std::string> failure() const {
        return failure_.empty() ? std::nullopt : std::optional(failure_);
    }
    // From now on nothing on it answers, until goOn().
    void stopAnswering() { ::kill(static_cast<pid_t>(server_.processId()), SIGSTOP); }
    void goOn() { ::kill(static_cast<pid_t>(server_.processId()), SIGCONT); }
    // Its server's process id.
    qint64 server() const { return server_.processId(); }

private:
    QProcess server_;
    std::string failure_;
};

// A run whose program's save hangs on a share that stops answering (the settings folder there):
// the stop without saving ends the run within moments all the same, and its removal of the save's
// temporary file there, which cannot finish, is given up once its bound has passed: while the share
// still hangs, no process of the run is left. The script used to block in that removal, deaf to
// every further Ctrl-C and SIGTERM, until the share came back.
TEST(RunScript, AStopWithoutSavingEndsTheRunWhileTheShareHangs) {
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    const QString backing = root.path() + QStringLiteral("/backing");
    const QString mount = root.path() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(backing) && QDir().mkpath(mount));
    HangingShare share(backing, mount);
    if (const auto reason = share.failure()) GTEST_SKIP() << *reason;
    // Its save's temporary file on the share, its signals ignored (named after the root, to be
    // found).
    writeProgram(root.path(), QByteArray("trap '' TERM INT HUP\n") + kStandInProgramStart +
                                  "exec 3>\"$PWD/share/Velmora.ini.tmp-$$-0\"\n"
                                  "exec -a \"$PWD/velmora\" sleep 600\n");
    StandInRun run({}, root, testDisplay(72), {.simulated = false});
    ASSERT_TRUE(waitRunning({&run})) << run.output();
    const QString temporary =
        backing + QStringLiteral("/Velmora.ini.tmp-%1-0").arg(run.programPid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(temporary); }, 10000));
    share.stopAnswering();
    ASSERT_TRUE(signalRun(run, RunEnd::Interrupt));
    ASSERT_TRUE(offersTheStopWithoutSaving(run)) << run.output();
    ASSERT_TRUE(signalRun(run, RunEnd::Interrupt));
    const bool ended = QTest::qWaitFor([&] { return !run.running(); }, 20000);
    // The share's server names the root too.
    const auto runsLeft = [&] {
        QList<qint64> found = processesNaming(root.runPath());
        found.removeAll(share.server());
        return found.size();
    };
    qsizetype left = 0;
    const bool nothingLeft = QTest::qWaitFor(
        [&] {
            left = runsLeft();
            return left == 0;
        },
        20000);
    share.goOn();
    EXPECT_TRUE(ended) << run.output();
    EXPECT_EQ(run.finish(), 130) << run.output();
    EXPECT_TRUE(nothingLeft) << left << " processes of the run still ran while the share hung";
}

// A program that takes no notice of the request to close and saves nothing is still ended: the
// script kills it once the 10 s it gives have passed, ends with the signal's status, and removes
// the single-instance socket that the program served (here one it listens on at that socket's
// path for its display), which it used to leave. The removal runs in the background and may end
// after the run (waitForTheRemovals): one that a busy machine starts late, here 2 s late (a
// stand-in of find that waits first), still takes the socket once the run has ended.
TEST(RunScript, AProgramThatNeitherClosesNorSavesIsKilledOnceItsTimeHasPassed) {
    const QString display = testDisplay(77);
    QString socket;
    {
        const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", std::nullopt);
        const ScopedEnvironment onDisplay("DISPLAY", display.toStdString());
        socket = SingleInstance().serverName();
    }
    ASSERT_FALSE(socket.isEmpty());
    for (const bool lateRemoval : {false, true}) {
        SCOPED_TRACE(lateRemoval ? "a removal that starts late" : "a removal that starts at once");
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        // Its signals ignored, also by what it becomes (named after the root, to be found).
        writeProgram(root.path(),
                     QByteArray("trap '' TERM INT HUP\n") + kStandInProgramStart +
                         "exec -a \"$PWD/velmora\" perl -MIO::Socket::UNIX -e '\n"
                         "    my $server = IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) "
                         "or die;\n"
                         "    sleep 600;' '" +
                         QFile::encodeName(socket) + "'\n");
        // Its command line does not name the root: the run's end does not wait for it.
        if (lateRemoval) {
            const QString find = QStandardPaths::findExecutable(
                QStringLiteral("find"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
            ASSERT_FALSE(find.isEmpty());
            writeScript(root.path() + QStringLiteral("/bin/find"),
                        "exec -a find bash -c 'sleep 2; exec \"$0\" \"$@\"' '" +
                            QFile::encodeName(find) + "' \"$@\"\n");
        }
        StandInRun run({}, root, display, {.simulated = false});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000));
        EXPECT_EQ(endRun(run, RunEnd::Terminate), 143) << run.output();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
        waitForTheRemovals([&] { return !QFileInfo::exists(socket); });
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

// Once its program has saved its settings, a run gives it the time its end takes, and kills it only
// when that end does not come: a program that, asked to close, saves for longer than the 10 s that
// the script gives it, or ends its save just before them, and then takes 5 s to end (as a build
// under the sanitizers may take on a busy machine, its socket's release, its threads' stops and the
// checks at its exit) ends on its own, and the run with it; one that never ends after its save is
// killed all the same. The script used to give it 2 to 3 s after the last look that found it
// saving, or none when the save had ended before the 10 s, and killed it in its end.
TEST(RunScript, AProgramIsGivenItsEndAfterItsSaveButNotForGood) {
    const QString display = testDisplay(70);
    struct Case {
        const char* name;
        const char* saveSeconds;
        const char* thenEnd;  // after the save
        bool endsOnItsOwn;
    };
    const Case cases[] = {
        {"a save beyond the 10 s", "11", "sleep 5", true},
        {"a save that ends just before the 10 s", "8.5", "sleep 5", true},
        {"no end after the save", "1", "trap '' TERM INT HUP; exec -a \"$PWD/velmora\" sleep 600",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        // Asked to close, it saves (it holds a save's temporary file open, named as the program
        // names them, and renames it into place), then does what `thenEnd` says, and ends.
        writeProgram(
            root.path(),
            QByteArray("trap 'echo request >> \"$PWD/$DISPLAY.requests\"' TERM INT HUP\n") +
                kStandInProgramStart +
                "for _ in $(seq 600); do\n"
                "    [ -f \"$PWD/$DISPLAY.requests\" ] && break\n"
                "    sleep 0.1\n"
                "done\n"
                "folder=\"$PWD/data/Harbrook/Velmora\"\n"
                "mkdir -p \"$folder\"\n"
                "exec 3>\"$folder/Velmora.ini.tmp-$$-0\"\n"
                "sleep " +
                c.saveSeconds +
                "\n"
                "mv \"$folder/Velmora.ini.tmp-$$-0\" \"$folder/Velmora.ini\"\n"
                "exec 3>&-\n" +
                c.thenEnd +
                "\n"
                "echo closed > \"$PWD/$DISPLAY.closed\"\n");
        StandInRun run({}, root, display, {.simulated = false});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        ASSERT_TRUE(signalRun(run, RunEnd::Interrupt));
        EXPECT_EQ(run.finish(), 130) << run.output();
        EXPECT_EQ(run.read(QStringLiteral(".closed")).toStdString(), c.endsOnItsOwn ? "closed" : "")
            << run.output();
        if (c.endsOnItsOwn) {
            EXPECT_FALSE(saysKilled(run)) << run.output();
        }
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return processesNaming(root.runPath()).isEmpty(); }, 10000))
            << processesNaming(root.runPath()).size() << " processes of the run still run";
    }
}

// Before it makes anything of its network, a simulated run has its program answer --help and
// --version, and check its display: a program that cannot show its windows is refused at once,
// saying why, and the devices' service and avahi-daemon never start.
TEST(RunScript, SimulatedAnswersAndChecksTheDisplayBeforeItsNetwork) {
    QTemporaryDir runtime;  // no compositor's socket in it
    ASSERT_TRUE(runtime.isValid());
    const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toStdString());
    // An X display that no server serves (the runs' /tmp is their own).
    const QString unserved =
        QStringLiteral(":%1").arg(9000 + QCoreApplication::applicationPid() % 1000);
    struct Case {
        QStringList arguments;
        std::optional<std::string> platform;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, "offscreen", 0, "Velmora "},
        {{QStringLiteral("--help")}, "offscreen", 0, "Usage: velmora [OPTION]..."},
        {{}, std::nullopt, 1, "velmora: found no display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        ASSERT_NO_FATAL_FAILURE(putTheRealProgram(root));
        const ScopedEnvironment platform("QT_QPA_PLATFORM", c.platform);
        StandInRun run(host.command({}), root, unserved, {.arguments = c.arguments});
        EXPECT_EQ(run.finish(), c.status) << run.output();
        EXPECT_NE(run.output().find(c.said), std::string::npos) << run.output();
        EXPECT_EQ(run.read(QStringLiteral(".devices")).toStdString(), "") << run.output();
        EXPECT_FALSE(
            QFileInfo::exists(root.path() + QLatin1Char('/') + unserved + QStringLiteral(".avahi")))
            << run.output();
        EXPECT_EQ(host.contents(), "");
    }
}

// --simulated may stand anywhere among the options; the others go to the program.
TEST(RunScript, SimulatedMayFollowTheProgramsOptions) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for run.sh --simulated";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SUDO_USER"));
    environment.insert(QStringLiteral("DISPLAY"), testDisplay(87));
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {root.path() + QStringLiteral("/scripts/run.sh"), QStringLiteral("--trace"),
                  QStringLiteral("--simulated")});
    ASSERT_TRUE(script.waitForFinished(60000));
    const QString err = QString::fromUtf8(script.readAllStandardError());
    EXPECT_EQ(script.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("the program runs as root"))) << err.toStdString();
}

// --help says first what the script takes itself, --simulated among it, before anything is built
// (the program's own options follow from the program).
TEST(RunScript, HelpNamesTheScriptsOwnOptionFirst) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {root.path() + QStringLiteral("/scripts/run.sh"), QLatin1String(help)});
        ASSERT_TRUE(script.waitForFinished(60000));
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: scripts/run.sh [--simulated]")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("  --simulated  "))) << out.toStdString();
        EXPECT_EQ(script.exitCode(), 3) << "the package step comes after";
    }
}

// --simulated --help as a plain user: the script's usage and the refusal to run without root,
// and nothing that promises the program's options, which a refused run never asks for.
TEST(RunScript, SimulatedHelpAsAPlainUserIsTheScriptsUsageAndTheRefusal) {
    const passwd* user = ::getpwnam("nobody");
    if (::geteuid() == 0 && user == nullptr) GTEST_SKIP() << "no user nobody to run it as";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    QStringList command = {QStringLiteral("bash"), root.path() + QStringLiteral("/scripts/run.sh"),
                           QStringLiteral("--simulated"), QStringLiteral("--help")};
    if (::geteuid() == 0) {
        // The copy is the user's: a private checkout's files (umask 077) are copied with their
        // modes, which no other user may read.
        const QString owner = QStringLiteral("%1:%2").arg(user->pw_uid).arg(user->pw_gid);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), owner, root.path()}),
            0);
        command =
            QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(user->pw_uid),
                        QStringLiteral("--regid=%1").arg(user->pw_gid),
                        QStringLiteral("--clear-groups"), QStringLiteral("--")} +
            command;
    }
    QProcess script;
    script.start(command.takeFirst(), command);
    ASSERT_TRUE(script.waitForFinished(60000));
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    const QString err = QString::fromUtf8(script.readAllStandardError());
    EXPECT_EQ(script.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: scripts/run.sh [--simulated]")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("The other OPTIONs go to the program.\n")))
        << out.toStdString();
    EXPECT_EQ(err.toStdString(),
              "run.sh --simulated makes network namespaces: run it as root (sudo)\n");
}

// avahi-daemon's own log goes to a file that the run names in one line, unless tracing is asked
// for (VELMORA_TRACE other than empty or 0, or the program's --trace); then to the terminal.
TEST(RunScript, TheDaemonsLogGoesToAFileUnlessTracingIsAskedFor) {
    const QString display = testDisplay(89);
    struct Case {
        const char* trace;
        QStringList arguments;
        bool shown;
    };
    const Case cases[] = {
        {"", {}, false},
        {"0", {}, false},
        {"1", {}, true},
        {"", {QStringLiteral("--trace")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("VELMORA_TRACE=") + c.trace + " " +
                     c.arguments.join(QLatin1Char(' ')).toStdString());
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        StandInRun run(host.command({}), root, display,
                       {.arguments = c.arguments, .trace = QString::fromLatin1(c.trace)});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();
        const QString output = QString::fromStdString(run.output());
        EXPECT_EQ(output.contains(QLatin1String(kDaemonLogLine)), c.shown) << output.toStdString();
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("avahi-daemon's log is in (\\S+)")).match(output);
        EXPECT_EQ(named.hasMatch(), !c.shown) << output.toStdString();
        if (!named.hasMatch()) continue;
        QFile log(root.path() + QLatin1Char('/') + named.captured(1));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
        EXPECT_TRUE(log.readAll().contains(kDaemonLogLine));
    }
}

// A run as root in a checkout of another user's builds and writes avahi-daemon's log as the build
// tree's owner, with sudo or without: nothing it leaves in the checkout is root's, which that
// user's next run (under sudo, writing as that user) could not write over. A log of the display
// that an earlier run left root's (one as root, before runs wrote as the tree's owner) is
// replaced, and the run says so.
TEST(RunScript, ARootRunWritesInAnotherUsersCheckoutAsItsOwner) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user nobody to own the checkout";
    const QString display = testDisplay(80);
    const QString log = QStringLiteral("build/release/avahi-daemon.%1.log")
                            .arg(QString(display).replace(QLatin1Char(':'), QLatin1Char('_')));
    struct Case {
        const char* name;
        QString sudoUser;
        bool logLeftRoots;
    };
    const Case cases[] = {
        {"as root without sudo", QString(), false},
        {"under sudo of the owner, a log left root's", QStringLiteral("nobody"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateHost host;
        if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
        const StandInRoot root(host);
        ASSERT_TRUE(root.isValid());
        // The build's stand-in makes a file in the build tree, as a build does.
        writeScript(root.path() + QStringLiteral("/bin/cmake"),
                    "touch \"$PWD/build/release/built\"\n");
        const QString owner = QStringLiteral("%1:%2").arg(user->pw_uid).arg(user->pw_gid);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), owner, root.path()}),
            0);
        if (c.logLeftRoots) {
            QFile earlier(root.path() + QLatin1Char('/') + log);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier run's log\n");
        }
        StandInRun run(host.command({}), root, display, {.sudoUser = c.sudoUser});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();
        const QString output = QString::fromStdString(run.output());
        EXPECT_TRUE(output.contains(QStringLiteral("avahi-daemon's log is in ") + log))
            << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("removed %1, which was another user's").arg(log)),
                  c.logLeftRoots)
            << output.toStdString();
        for (const QString& made : {QStringLiteral("build/release/built"), log}) {
            const QFileInfo file(root.path() + QLatin1Char('/') + made);
            EXPECT_TRUE(file.exists()) << made.toStdString();
            EXPECT_EQ(file.ownerId(), user->pw_uid) << made.toStdString();
        }
    }
}

// Makes run.sh under `root` the script watched: before each command that runs once
// `<root>/<display>.armed` is there (a DEBUG trap, in functions too), it counts the command, and at
// the counts that VELMORA_INJECT_AT lists (counted from 1) it sends itself the signal that
// VELMORA_INJECT names. So a signal comes at a chosen step of the script's handling of another.
// The process ids that it sends SIGTERM are written to `<root>/<display>.sigterms`, one a line.
constexpr char kTracedRun[] = R"sh(#!/bin/bash
inject() {
    [ -e "$PWD/$DISPLAY.armed" ] || return 0
    injection_step=$((${injection_step:-0} + 1))
    for at in $VELMORA_INJECT_AT; do
        [ "$injection_step" != "$at" ] || builtin kill -"$VELMORA_INJECT" $$
    done
}
kill() {
    [ "$1" != -TERM ] || printf '%s\n' "${@:2}" >>"$PWD/$DISPLAY.sigterms"
    builtin kill "$@"
}
set -T
trap inject DEBUG
. "$(dirname "$0")/run-untraced.sh"
)sh";

// However signals to the script interleave with its handling of one another, the program is sent
// one SIGTERM per run, and a second only for a deliberate second Ctrl-C or SIGTERM while the run
// is not hung up, never more: a hang-up with a SIGTERM (as sudo's end sends one) at every step of
// the hang-up's handling, a Ctrl-C and then a hang-up, and three SIGTERMs. And sudo's own end, a
// hang-up and a SIGTERM that come together (the script stopped while they are sent, so that the
// kernel stacks their handlers as it does for sudo's, 0.1 ms apart), to a plain run and to a
// simulated one (whose first part passes them on to the run's session): the run counts as hung
// up and ends with 129, the program sent one SIGTERM. (A trap whose handler was stacked beneath
// another's was lost while bash waited with the wait builtin.)
TEST(RunScript, InterleavedSignalsSendTheProgramOnlyTheSigtermsItIsDue) {
    struct Case {
        std::string name;
        std::vector<int> sent;  // by the test to the script; together when more than one
        const char* injected;
        QString at;  // the steps at which `injected` comes
        int sigterms;
        int status;  // the run's; 0: the first signal's, whichever came first
        bool simulated;
    };
    QStringList steps;
    for (int step = 1; step <= 40; ++step)
        steps.append(QString::number(step));
    const QString everyStep = steps.join(QLatin1Char(' '));
    const std::vector<int> sudosEnd = {SIGHUP, SIGTERM};
    const std::vector<Case> cases = {
        {"a hang-up, a SIGTERM at each step of it", {SIGHUP}, "TERM", everyStep, 1, 129, false},
        {"Ctrl-C, then a hang-up", {SIGINT}, "HUP", QStringLiteral("3"), 1, 0, false},
        {"three SIGTERMs", {SIGTERM}, "TERM", QStringLiteral("2 6"), 2, 0, false},
        {"sudo's end, to a plain run", sudosEnd, "TERM", QString(), 1, 129, false},
        {"sudo's end, to a simulated run", sudosEnd, "TERM", QString(), 1, 129, true},
    };
    const QString display = testDisplay(78);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A simulated run makes its network where no other run meets it (needs root): last.
        std::optional<PrivateHost> host;
        if (c.simulated) {
            host.emplace();
            if (const auto reason = runsCannotBeMade(*host)) GTEST_SKIP() << *reason;
        }
        const StandInRoot root;
        ASSERT_TRUE(root.isValid());
        writeClosingProgram(root.path(), "0.5");
        const QString scripts = root.path() + QStringLiteral("/scripts/");
        ASSERT_TRUE(QFile::rename(scripts + QStringLiteral("run.sh"),
                                  scripts + QStringLiteral("run-untraced.sh")));
        writeScript(scripts + QStringLiteral("run.sh"), kTracedRun);
        const ScopedEnvironment injected("VELMORA_INJECT", c.injected);
        const ScopedEnvironment at("VELMORA_INJECT_AT", c.at.toStdString());
        StandInRun run(host ? host->command({}) : QStringList(), root, display,
                       {.simulated = c.simulated});
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const auto script = static_cast<pid_t>(run.scriptPid());
        if (c.sent.size() > 1) ::kill(script, SIGSTOP);
        for (const int signal : c.sent)
            ::kill(script, signal);
        if (c.sent.size() > 1) ::kill(script, SIGCONT);
        // Armed once the test's signals are sent: the script takes them before the steps it counts.
        QFile(root.path() + QLatin1Char('/') + display + QStringLiteral(".armed"))
            .open(QIODevice::WriteOnly);
        // Its status is the first signal's, whichever came first.
        const int status = run.finish();
        if (c.status != 0) {
            EXPECT_EQ(status, c.status) << run.output();
        } else {
            EXPECT_GE(status, 129) << run.output();
        }
        const QStringList sent = run.read(QStringLiteral(".sigterms")).split(QLatin1Char('\n'));
        EXPECT_EQ(sent.count(QString::number(run.programPid())), c.sigterms) << run.output();
    }
}

// An X server's stand-in on TCP at 127.0.0.1 (a display reached over the network, as ssh -X
// forwards it to localhost): it answers each connection's setup with one screen, and writes a
// line to the file named by its argument for each. It prints its display number once it listens.
constexpr char kTcpXServer[] = R"perl(
use IO::Socket::INET;
my ($number, $server) = (100);
until ($server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 6000 + $number,
                                       Listen => 8, ReuseAddr => 1)) {
    exit 1 if ++$number > 999;
}
$| = 1;
print "$number\n";
while (my $client = $server->accept) {
    open(my $log, '>>', $ARGV[0]);
    print $log "connection\n";
    close $log;
    sysread($client, my $request, 12);
    print $client pack('CCvvv VVVV vv CCCCCCCC V VVVVV vvvvvv V CCCC',
                       1, 0, 11, 0, 18, 0, 0x200000, 0x1fffff, 0, 0, 65535, 1, 0, 0, 0, 32,
                       32, 8, 255, 0, 0x21, 0x20, 0xffffff, 0, 0, 1024, 768, 300, 200, 1, 1,
                       0x22, 0, 0, 24, 0);
    close $client;
}
)perl";

// A display that the script reaches over the network (TCP on localhost) but the program, in the
// simulated network's namespace, cannot: the run checks it where the program will run, and says
// so before the devices' service or avahi-daemon start; nothing of the run is left.
TEST(RunScript, SimulatedRefusesADisplayItsProgramCannotReach) {
    const PrivateHost host;
    if (const auto reason = runsCannotBeMade(host)) GTEST_SKIP() << *reason;
    const StandInRoot root;
    ASSERT_TRUE(root.isValid());
    ASSERT_NO_FATAL_FAILURE(putTheRealProgram(root));
    const QString connections = root.path() + QStringLiteral("/x-connections");
    QProcess xServer;
    xServer.start(QStringLiteral("perl"),
                  {QStringLiteral("-e"), QLatin1String(kTcpXServer), connections});
    ASSERT_TRUE(xServer.waitForReadyRead(30000)) << xServer.readAllStandardError().toStdString();
    const QString display =
        QStringLiteral("localhost:%1").arg(QString::fromUtf8(xServer.readLine().trimmed()));
    const ScopedEnvironment platform("QT_QPA_PLATFORM", std::nullopt);
    StandInRun run(host.command({}), root, display);
    EXPECT_EQ(run.finish(), 1) << run.output();
    EXPECT_NE(run.output().find("cannot reach display " + display.toStdString()), std::string::npos)
        << run.output();
    QFile reached(connections);
    EXPECT_TRUE(reached.open(QIODevice::ReadOnly)) << "the script's own check reached the display";
    EXPECT_EQ(run.read(QStringLiteral(".devices")).toStdString(), "") << run.output();
    EXPECT_EQ(host.contents(), "");
    xServer.kill();
    xServer.waitForFinished();
}

// A file that is there and readable but cannot be opened: a socket, as a process's environ
// is between the end of the process and the removal of its directory.
bool makeUnopenableFile(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return made;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RunningInstance, AProcessThatEndedWhileTheTableIsReadIsPassedOverSilently) {
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // Process 100 ended after its directory was looked at; 200 runs on display :97.
    for (const char* pid : {"100", "200"}) {
        ASSERT_TRUE(QDir(proc.path()).mkdir(QLatin1String(pid)));
        writeFile(proc.filePath(QLatin1String(pid) + QStringLiteral("/comm")), "velmora\n");
    }
    ASSERT_TRUE(makeUnopenableFile(proc.filePath(QStringLiteral("100/environ"))));
    constexpr char kEnviron[] = "HOME=/root\0DISPLAY=:97.0";  // each entry ends in a NUL
    writeFile(proc.filePath(QStringLiteral("200/environ")), QByteArray(kEnviron, sizeof kEnviron));

    struct Case {
        const char* display;
        int status;
        const char* out;
    };
    for (const Case& c : {Case{":97", 0, "200\n"}, Case{":98", 1, ""}}) {
        SCOPED_TRACE(c.display);
        QProcess search;
        search.start(QStringLiteral("bash"),
                     {QStringLiteral("-c"),
                      QStringLiteral(". \"$0\" && running_velmora \"$1\" \"$2\" \"$3\""),
                      QStringLiteral(VELMORA_SOURCE_DIR "/scripts/running-instance.sh"),
                      QString::number(::getuid()), QLatin1String(c.display), proc.path()});
        ASSERT_TRUE(search.waitForFinished(30000));
        EXPECT_EQ(search.exitCode(), c.status);
        EXPECT_EQ(search.readAllStandardOutput(), QByteArray(c.out));
        EXPECT_EQ(search.readAllStandardError(), QByteArray()) << "nothing said of process 100";
    }
}

// The socket that the script asks a running program is the one the program's claim serves on
// the same display (with none, its Qt platform), whatever its temporary and runtime folders
// (TMPDIR, XDG_RUNTIME_DIR) are.
TEST(RunningInstance, NamesTheSocketTheProgramServes) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const ScopedEnvironment tmpdir("TMPDIR", tmp.path().toStdString());
    const std::string runtime = tmp.path().toStdString();  // a folder of the user's, mode 0700
    struct Case {
        std::optional<std::string> wayland;
        std::optional<std::string> x;
        std::optional<std::string> runtime = std::nullopt;
    };
    const Case cases[] = {
        {std::nullopt, ":93.0"},
        {std::nullopt, "localhost:10", runtime + "/"},
        {"/run/user/1000/wayland-0", ":0", runtime},
        {"/run/user/1000/" + std::string(60, 'w'), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wayland.value_or("-") + " " + c.x.value_or("-") + " " +
                     c.runtime.value_or("-"));
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnvironment x("DISPLAY", c.x);
        const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", c.runtime);
        const QString served = SingleInstance().serverName();
        ASSERT_FALSE(served.isEmpty());
        QProcess search;
        search.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral(". \"$0\" && instance_socket \"$1\" \"$(display_of \"$2\" "
                            "\"$3\" \"$4\")\""),
             QStringLiteral(VELMORA_SOURCE_DIR "/scripts/running-instance.sh"),
             QString::number(::getuid()), QString::fromStdString(c.wayland.value_or("")),
             QString::fromStdString(c.x.value_or("")), qEnvironmentVariable("QT_QPA_PLATFORM")});
        ASSERT_TRUE(search.waitForFinished(30000));
        EXPECT_EQ(search.readAllStandardOutput().trimmed().toStdString(), served.toStdString())
            << search.readAllStandardError().toStdString();
    }
}

}  // namespace
