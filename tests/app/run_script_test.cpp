// scripts/run.sh --simulated before it builds anything: run as root without sudo it says that
// the program will run as root; while a Velmora of the same user runs on the same display (one
// that cannot see the simulated network) it refuses, saying why. The script runs from a copy
// whose package step only reports that it was reached, so the test never builds or makes a
// network.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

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

ScriptRun runSimulated(const QString& root, const std::optional<QString>& wayland,
                       const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SUDO_USER"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (wayland) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), *wayland);
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {root + QStringLiteral("/scripts/run.sh"), QStringLiteral("--simulated")});
    EXPECT_TRUE(script.waitForFinished(60000));
    return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
            QString::fromUtf8(script.readAllStandardError())};
}

TEST(RunScript, SimulatedRefusesWhileAnInstanceRunsOnItsDisplay) {
    if (::geteuid() != 0) GTEST_SKIP() << "run.sh --simulated needs root";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    copyScripts(root.path());
    // A process named velmora of this user (root) on X display :97.
    const QString program = root.filePath(QStringLiteral("velmora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess running;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    running.setProcessEnvironment(environment);
    running.start(program, {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted());

    struct Case {
        std::optional<QString> wayland;
        QString display;
        bool refused;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral(":97"), true},
        {std::nullopt, QStringLiteral(":97.0"), true},
        {std::nullopt, QStringLiteral(":98"), false},
        {QStringLiteral("wayland-97"), QStringLiteral(":97"), false},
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

}  // namespace
