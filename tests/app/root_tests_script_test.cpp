// scripts/root-tests.sh on a tree of stand-in tests, owned by another user, whose CTest log is a
// plain user's run: it runs as root each test that skipped there saying it needs root, once,
// and no other; it fails, naming them, when a test skipped for another reason, when a case in a
// part skipped for want of root, or when a test skips again as root; and it leaves the user's
// log and the tree as they were (nothing of root's in it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

struct Skip {
    const char* test;
    const char* reason;
};

struct RootStepCase {
    const char* name;
    std::vector<Skip> skippedAsUser;
    bool skipsAgainAsRoot;
    int status;
    std::vector<const char*> said;
};

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CTest's log of the user's run: each test's output as GoogleTest gives it.
QByteArray userLog(const std::vector<Skip>& skips) {
    QByteArray log = "Start testing: Dec 15 10:00 UTC\n";
    int index = 0;
    const auto entry = [&](const QByteArray& test, const QByteArray& output) {
        const QByteArray number = QByteArray::number(++index);
        log += number + "/9 Testing: " + test + "\n" + number + "/9 Test: " + test + "\nOutput:\n" +
               QByteArray(58, '-') + "\n" + output + "<end of output>\nTest Passed.\n";
    };
    entry("Plain.Passes", "[ RUN      ] Plain.Passes\n[       OK ] Plain.Passes (0 ms)\n");
    for (const Skip& skip : skips) {
        entry(skip.test, QByteArray("../../tests/x_test.cpp:12: Skipped\n") + skip.reason +
                             "\n\n[  SKIPPED ] " + skip.test + " (0 ms)\n");
    }
    return log;
}

const std::vector<RootStepCase>& cases() {
    static const std::vector<RootStepCase> all = {
        {"only tests that need root skipped",
         {{"Net.NeedsRoot", "needs root for a network namespace"}},
         false,
         0,
         {"ran 1 of the 1 tests that skipped for want of root:", "   Net.NeedsRoot"}},
        {"other skips and a case in a part",
         {{"Net.NeedsRoot", "needs root for a network namespace"},
          {"Dns.NoServer",
           "dnsmasq is not installed\nGoogle Test trace:\n../../tests/x_test.cpp:9: a case"},
          {"prog/part-1-of-2", "needs root for namespaces of the test's own"}},
         false,
         1,
         {"ran 1 of the 1 tests",
          "skipped for another reason, so not run here: Dns.NoServer: "
          "dnsmasq is not installed\n",
          "a case in a part needs root, and a part names no case: prog/part-1-of-2 "
          "(x_test.cpp:12)"}},
        {"a test that skips again as root",
         {{"Net.NeedsRoot", "needs root for a network namespace"}},
         true,
         1,
         {"skipped as root too: Net.NeedsRoot: still cannot"}},
    };
    return all;
}

TEST(RootTestsScript, RunsOnceEachTestThatSkippedForWantOfRootAndNamesWhatItCannotRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for the script's mount namespace";
    for (const RootStepCase& c : cases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        QTemporaryDir outside;
        ASSERT_TRUE(tree.isValid() && outside.isValid());
        // Every stand-in test notes its run outside the tree, one line each.
        const QString runs = outside.filePath(QStringLiteral("runs"));
        QByteArray tests;
        for (const char* test :
             {"Plain.Passes", "Net.NeedsRoot", "Dns.NoServer", "prog/part-1-of-2"}) {
            const QByteArray again = c.skipsAgainAsRoot && QByteArray(test) == "Net.NeedsRoot"
                                         ? "; printf '%s\\n' 'x.cpp:1: Skipped' 'still cannot' ''"
                                         : "";
            tests += QByteArray("add_test(") + test + " sh -c \"echo " + test + " >> " +
                     runs.toUtf8() + again + "\")\n";
        }
        write(tree.filePath(QStringLiteral("CTestTestfile.cmake")), tests);
        ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("Testing/Temporary")));
        const QString log = tree.filePath(QStringLiteral("Testing/Temporary/LastTest.log"));
        const QByteArray logText = userLog(c.skippedAsUser);
        write(log, logText);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("-R"), QStringLiteral("65534:65534"), tree.path()}),
            0);

        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/root-tests.sh"), {tree.path()});
        ASSERT_TRUE(script.waitForFinished(120000));
        const QString output = QString::fromUtf8(script.readAll());

        EXPECT_EQ(script.exitCode(), c.status) << output.toStdString();
        EXPECT_EQ(read(runs), "Net.NeedsRoot\n") << output.toStdString();
        for (const char* line : c.said) {
            EXPECT_TRUE(output.contains(QLatin1String(line))) << line << "\n"
                                                              << output.toStdString();
        }
        EXPECT_EQ(read(log), logText);
        QProcess find;
        find.start(QStringLiteral("find"),
                   {tree.path(), QStringLiteral("-uid"), QStringLiteral("0")});
        ASSERT_TRUE(find.waitForFinished());
        EXPECT_EQ(find.readAll(), QByteArray()) << "root's files in the tree";
    }
}

}  // namespace
