// scripts/run.sh --simulated before it builds anything: run as root without sudo it says that
// the program will run as root; while a Velmora of the same user runs on the same display it
// refuses, saying why and whether that one runs in the simulated network; one that is closing
// it waits for. The script runs from a copy whose package step only reports that it was reached,
// so the test never builds or makes a network (one test makes an empty namespace of the
// simulated network's kind of name, for the program it starts there). Two tests let two runs
// make their networks, with stand-ins for the build, the devices, avahi-daemon and the program.
// Two more give a run of the stand-ins a /run, a /tmp and an /etc of its own, to see what it
// leaves there however it ends, and where avahi-daemon's log goes. The displays are the test's
// own (named after its process), so no other Velmora of the machine, nor another run of this
// test, stands on them.
//
// running-instance.sh itself reads a process table while processes start and end: one that
// ends between the look at its directory and the read of its environment is passed over
// without a word.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <optional>
#include <string>

#include "tests/ui/framework/scoped_environment.h"
#include "ui/framework/single_instance.h"

namespace {

constexpr char kPackageStepReached[] = "package step reached";

// A copy of the scripts of run.sh under `root`, with a package step that ends the run.
void copyScripts(const QString& root) {
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR "/scripts/");
    const QString scripts = root + QStringLiteral("/scripts/");
    ASSERT_TRUE(QDir().mkpath(scripts));
    for (const char* name : {"run.sh", "running-instance.sh"}) {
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

void startSimulated(QProcess& script, const QString& root, const std::optional<QString>& wayland,
                    const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SUDO_USER"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (wayland) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), *wayland);
    environment.insert(QStringLiteral("DISPLAY"), display);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {root + QStringLiteral("/scripts/run.sh"), QStringLiteral("--simulated")});
}

ScriptRun runSimulated(const QString& root, const std::optional<QString>& wayland,
                       const QString& display) {
    QProcess script;
    startSimulated(script, root, wayland, display);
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
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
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

// The running one is the simulated network's own program (another run of the script): the
// refusal says so, not that it runs outside that network.
TEST(RunScript, SimulatedNamesTheSimulatedNetworksOwnProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    // A name of the kind the script gives its runs' networks, of no process that runs one.
    const QString netns =
        QStringLiteral("velmora-demo-test%1").arg(QCoreApplication::applicationPid());
    if (QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("netns"), QStringLiteral("add"), netns}) != 0)
        GTEST_SKIP() << "network namespaces cannot be made here";
    struct RemoveNamespace {
        QString name;
        ~RemoveNamespace() {
            QProcess::execute(QStringLiteral("ip"),
                              {QStringLiteral("netns"), QStringLiteral("del"), name});
        }
    } removeNamespace{netns};
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    const QString display =
        QStringLiteral("run-script-%1:96").arg(QCoreApplication::applicationPid());
    QProcess running;
    const qint64 pid = startFakeVelmora(
        running, root.path(), display,
        {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), netns});
    ASSERT_NE(pid, 0);

    const ScriptRun run = runSimulated(root.path(), std::nullopt, display);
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
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    const QString display =
        QStringLiteral("run-script-%1:93").arg(QCoreApplication::applicationPid());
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
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

constexpr char kDaemonLogLine[] = "stand-in avahi-daemon: Server startup complete.";

// A run of the script whose build, devices, avahi-daemon and program are stand-ins: the
// program writes its parent's (the script's) process id to `<root>/<display>.script`, waits
// until avahi-daemon has logged its start, writes the network namespace it runs in to
// `<root>/<display>.ns` and ends once `<root>/<display>.stop` is there. Each stand-in's command
// line names `root`.
void prepareStandIns(const QString& root) {
    copyScripts(root);
    writeScript(root + QStringLiteral("/scripts/install-deps.sh"), "exit 0\n");
    const QString bin = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/release/peers")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/release/app")));
    writeScript(bin + QStringLiteral("/cmake"), "exit 0\n");
    writeScript(bin + QStringLiteral("/avahi-daemon"),
                QByteArray("echo '") + kDaemonLogLine +
                    "' >&2\n"
                    "touch \"$PWD/$DISPLAY.avahi\"\n"
                    "exec -a \"$PWD/avahi-daemon\" sleep 600\n");
    writeScript(root + QStringLiteral("/build/release/peers/velmora_demo_network"),
                "touch \"$2/hosts\"\nexec -a \"$PWD/velmora_demo_network\" sleep 600\n");
    writeScript(
        root + QStringLiteral("/build/release/app/velmora"),
        "echo $PPID > \"$PWD/$DISPLAY.script\"\n"
        "for _ in $(seq 600); do [ -f \"$PWD/$DISPLAY.avahi\" ] && break; sleep 0.1; done\n"
        "ip netns identify $$ > \"$PWD/$DISPLAY.ns\"\n"
        "for _ in $(seq 600); do [ -f \"$PWD/$DISPLAY.stop\" ] && exit 0; sleep 0.1; done\n");
}

// Runs the script ($0: the root of its copy, "$@": its options) with a /run, a /tmp and an /etc of
// its own, in mounts of its own: a fresh /run and /tmp and a copy of /etc without /etc/netns, so
// that what the run leaves in them is all that is there afterwards, whatever other runs on the
// machine do; that is written to $0/left. The script runs in a session of its own, as from a
// terminal of its own, so that an interrupt to its process group reaches only the run.
constexpr char kOwnHostFolders[] = R"(
mount -n -t tmpfs none /run && mount -n -t tmpfs none /tmp && cp -a /etc "$0/etc" &&
    rm -rf "$0/etc/netns" && mount -n --bind "$0/etc" /etc || exit 90
setsid -w bash "$0/scripts/run.sh" --simulated "$@"
status=$?
{ find /run /tmp -mindepth 1; ls -d /etc/netns; } >"$0/left" 2>/dev/null
exit $status
)";

struct StandInOptions {
    bool ownHostFolders = false;  // as kOwnHostFolders gives them; the copy's root is not in /tmp
    QStringList arguments;        // for the program
    QString trace;                // VELMORA_TRACE, unset when empty
};

// A run of the script with the stand-ins of prepareStandIns on X display `display`.
class StandInRun {
public:
    StandInRun(const QString& root, const QString& display, const StandInOptions& options = {})
        : root_(root), display_(display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SUDO_USER"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("VELMORA_TRACE"));
        if (!options.trace.isEmpty())
            environment.insert(QStringLiteral("VELMORA_TRACE"), options.trace);
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("PATH"), root + QStringLiteral("/bin:") +
                                                       environment.value(QStringLiteral("PATH")));
        script_.setProcessEnvironment(environment);
        script_.setProcessChannelMode(QProcess::MergedChannels);
        const QString run = root + QStringLiteral("/scripts/run.sh");
        if (options.ownHostFolders) {
            script_.start(QStringLiteral("unshare"),
                          QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                      QStringLiteral("private"), QStringLiteral("bash"),
                                      QStringLiteral("-c"), QLatin1String(kOwnHostFolders), root} +
                              options.arguments);
        } else {
            script_.start(QStringLiteral("bash"),
                          QStringList{run, QStringLiteral("--simulated")} + options.arguments);
        }
    }
    ~StandInRun() {
        if (script_.state() == QProcess::NotRunning) return;
        stop();
        script_.kill();
        script_.waitForFinished();
    }
    StandInRun(const StandInRun&) = delete;
    StandInRun& operator=(const StandInRun&) = delete;

    // The network namespace its program runs in; empty until it runs.
    QString netns() const { return read(QStringLiteral(".ns")); }
    // The script's process id; 0 until its program runs.
    qint64 scriptPid() const { return read(QStringLiteral(".script")).toLongLong(); }
    // Ends its program; the script's exit status.
    int stop() {
        QFile(root_ + QLatin1Char('/') + display_ + QStringLiteral(".stop"))
            .open(QIODevice::WriteOnly);
        return finish();
    }
    // Waits for the script to end; its exit status, -1 when it did not end or crashed.
    int finish() {
        EXPECT_TRUE(script_.waitForFinished(30000));
        return script_.state() == QProcess::NotRunning &&
                       script_.exitStatus() == QProcess::NormalExit
                   ? script_.exitCode()
                   : -1;
    }
    // What the run wrote to its standard output and error so far.
    std::string output() {
        output_ += script_.readAll();
        return output_.toStdString();
    }

private:
    QString read(const QString& suffix) const {
        QFile file(root_ + QLatin1Char('/') + display_ + suffix);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed())
                                              : QString();
    }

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

// Two runs on two displays at once: each makes a network of its own, and the end of one
// leaves the other's in place.
TEST(RunScript, TwoSimulatedRunsOnTwoDisplaysKeepNetworksOfTheirOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    if (!namespacesCanBeMade()) GTEST_SKIP() << "network namespaces cannot be made here";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    prepareStandIns(root.path());
    const QString host = QStringLiteral("run-script-%1").arg(QCoreApplication::applicationPid());
    StandInRun first(root.path(), host + QStringLiteral(":94"));
    StandInRun second(root.path(), host + QStringLiteral(":95"));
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
        EXPECT_TRUE(QFile::exists(QStringLiteral("/run/netns/") + firstNetns));
        EXPECT_TRUE(
            QFile::exists(QStringLiteral("/run/netns/") + firstNetns + QStringLiteral("-net")));
    }
    EXPECT_EQ(first.stop(), 0) << first.output();
    for (const QString& name : {firstNetns, secondNetns}) {
        if (name.isEmpty()) continue;
        EXPECT_FALSE(QFile::exists(QStringLiteral("/run/netns/") + name)) << name.toStdString();
        EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/netns/") + name + QStringLiteral("-net")));
    }
}

// Two runs that overlap, the first of which made /etc/netns, end in the order they started: the
// one that ends last removes the folder.
TEST(RunScript, TheLastSimulatedRunToEndRemovesTheNetnsFolderARunMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    if (!namespacesCanBeMade()) GTEST_SKIP() << "network namespaces cannot be made here";
    const QString folder = QStringLiteral("/etc/netns");
    if (QFileInfo::exists(folder)) GTEST_SKIP() << "/etc/netns is there: no run makes it";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    prepareStandIns(root.path());
    const QString host = QStringLiteral("run-script-%1").arg(QCoreApplication::applicationPid());
    StandInRun first(root.path(), host + QStringLiteral(":91"));
    ASSERT_TRUE(waitRunning({&first})) << first.output();
    EXPECT_TRUE(QFileInfo::exists(folder));
    StandInRun second(root.path(), host + QStringLiteral(":92"));
    ASSERT_TRUE(waitRunning({&second})) << second.output();

    EXPECT_EQ(first.stop(), 0) << first.output();
    EXPECT_TRUE(
        QFileInfo::exists(folder + QLatin1Char('/') + second.netns() + QStringLiteral("-net")));
    EXPECT_EQ(second.stop(), 0) << second.output();
    EXPECT_FALSE(QFileInfo::exists(folder));
    QDir().rmdir(folder);  // left empty by a failure: the next run of the test finds it gone
}

bool privateMountsCanBeMade() {
    return QProcess::execute(QStringLiteral("unshare"),
                             {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                              QStringLiteral("private"), QStringLiteral("true")}) == 0;
}

// The processes whose command line names `root`.
QList<qint64> processesNaming(const QString& root) {
    QList<qint64> found;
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

// A copy of the scripts for a run with folders of its own (StandInOptions::ownHostFolders):
// beside the test program, since the run's /tmp is a fresh one.
struct OwnHostRoot {
    QTemporaryDir dir{QCoreApplication::applicationDirPath() +
                      QStringLiteral("/run-script-XXXXXX")};
    OwnHostRoot() { prepareStandIns(dir.path()); }
    // Whatever a failed run left running goes with it.
    ~OwnHostRoot() {
        for (const qint64 pid : processesNaming(dir.path()))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    QString path() const { return dir.path(); }
    QByteArray left() const {
        QFile file(dir.filePath(QStringLiteral("left")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no list)");
    }
};

// However a run ends (its program ends, the script is terminated, or interrupted from its
// terminal: an interrupt to its process group), nothing of it is left: no file or folder in
// /run, /tmp or /etc/netns (the lock of the runs, avahi-daemon's PID folder, the namespaces'
// folder, the run's namespaces), and none of the processes it started.
TEST(RunScript, ASimulatedRunLeavesNothingOnTheHostHoweverItEnds) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    if (!namespacesCanBeMade()) GTEST_SKIP() << "network namespaces cannot be made here";
    if (!privateMountsCanBeMade()) GTEST_SKIP() << "mounts of its own cannot be made here";
    const QString display =
        QStringLiteral("run-script-%1:90").arg(QCoreApplication::applicationPid());
    enum class End { ProgramEnds, Terminated, Interrupted };
    struct Case {
        const char* name;
        End end;
        int status;
    };
    const Case cases[] = {
        {"the program ends", End::ProgramEnds, 0},
        {"SIGTERM to the script", End::Terminated, 143},
        {"Ctrl-C", End::Interrupted, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnHostRoot root;
        ASSERT_TRUE(root.dir.isValid());
        StandInOptions options;
        options.ownHostFolders = true;
        StandInRun run(root.path(), display, options);
        ASSERT_TRUE(waitRunning({&run})) << run.output();
        const auto script = static_cast<pid_t>(run.scriptPid());
        ASSERT_GT(script, 0);
        switch (c.end) {
            case End::ProgramEnds:
                EXPECT_EQ(run.stop(), c.status) << run.output();
                break;
            case End::Terminated:
                ::kill(script, SIGTERM);
                EXPECT_EQ(run.finish(), c.status) << run.output();
                break;
            case End::Interrupted:
                ::kill(-script, SIGINT);
                EXPECT_EQ(run.finish(), c.status) << run.output();
                break;
        }
        EXPECT_EQ(root.left().toStdString(), "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return processesNaming(root.path()).isEmpty(); }, 10000))
            << processesNaming(root.path()).size() << " processes of the run still run";
    }
}

// avahi-daemon's own log goes to a file that the run names in one line, unless tracing is asked
// for (VELMORA_TRACE other than empty or 0, or the program's --trace); then to the terminal.
TEST(RunScript, TheDaemonsLogGoesToAFileUnlessTracingIsAskedFor) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    if (!namespacesCanBeMade()) GTEST_SKIP() << "network namespaces cannot be made here";
    if (!privateMountsCanBeMade()) GTEST_SKIP() << "mounts of its own cannot be made here";
    const QString display =
        QStringLiteral("run-script-%1:89").arg(QCoreApplication::applicationPid());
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
        const OwnHostRoot root;
        ASSERT_TRUE(root.dir.isValid());
        StandInRun run(root.path(), display,
                       {.ownHostFolders = true,
                        .arguments = c.arguments,
                        .trace = QString::fromLatin1(c.trace)});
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
// the same display, in the same temporary folder.
TEST(RunningInstance, NamesTheSocketTheProgramServes) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    struct Case {
        std::optional<std::string> wayland;
        std::optional<std::string> x;
        std::optional<std::string> tmpdir;
    };
    const Case cases[] = {
        {std::nullopt, ":93.0", std::nullopt},
        {std::nullopt, "localhost:10", tmp.path().toStdString() + "/"},
        {"/run/user/1000/wayland-0", ":0", std::nullopt},
        {"/run/user/1000/" + std::string(60, 'w'), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wayland.value_or("-") + " " + c.x.value_or("-"));
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnvironment x("DISPLAY", c.x);
        const ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        const QString served =
            QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + SingleInstance().serverName();
        QProcess search;
        search.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 ". \"$0\" && instance_socket \"$1\" \"$(display_of \"$2\" \"$3\")\" \"$4\""),
             QStringLiteral(VELMORA_SOURCE_DIR "/scripts/running-instance.sh"),
             QString::number(::getuid()), QString::fromStdString(c.wayland.value_or("")),
             QString::fromStdString(c.x.value_or("")),
             QString::fromStdString(c.tmpdir.value_or(""))});
        ASSERT_TRUE(search.waitForFinished(30000));
        EXPECT_EQ(search.readAllStandardOutput().trimmed().toStdString(), served.toStdString())
            << search.readAllStandardError().toStdString();
    }
}

}  // namespace
