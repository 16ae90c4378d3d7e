// The program's command line, run as a user runs it: --help and --version print and end with
// 0, --check-display ends with 0 where a display can be reached, an unknown option or argument
// is refused on standard error with 2, and none of them
// starts the program or raises one that runs (the test holds the program's single-instance
// name on a display of its own, so a program that started would raise it instead).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "app_test_support.h"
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
    EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; },
                          std::chrono::seconds(30)));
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                                 "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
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
    }
}

}  // namespace
