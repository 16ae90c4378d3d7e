// scripts/root-tests.sh on a tree of stand-in tests, owned by another user, whose CTest log is a
// plain user's run: it runs as root each test that skipped there saying it needs root, once,
// and no other; it fails, naming them, when a test skipped for another reason, when a case in a
// part skipped for want of root, or when a test skips again as root; and it leaves the user's
// log and the tree as they were (nothing of root's in it). A log that is not of a plain user's
// run of every test (of a part of them, of none, of a run as root) fails the step, saying so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <utility>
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
    // The tests that the log's run ran: a passing one and those that skipped (all of the tree's),
    // or only some of the tree's (`ofTests` in all), or none (ctest -N).
    enum class Run { All, Part, None };
    Run run = Run::All;
    int ofTests = 0;
    const char* ranAsRoot = "Net.NeedsRoot\n";  // what the stand-in tests noted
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

// CTest's log of the user's run: each test's output as GoogleTest gives it, each numbered with
// the count of the tree's tests ("<n>/<count> Test: <name>").
QByteArray userLog(const RootStepCase& c) {
    std::vector<std::pair<QByteArray, QByteArray>> outputs;
    if (c.run != RootStepCase::Run::None) {
        outputs.emplace_back("Plain.Passes",
                             "[ RUN      ] Plain.Passes\n[       OK ] Plain.Passes (0 ms)\n");
    }
    for (const Skip& skip : c.skippedAsUser) {
        outputs.emplace_back(skip.test, QByteArray("../../tests/x_test.cpp:12: Skipped\n") +
                                            skip.reason + "\n\n[  SKIPPED ] " + skip.test +
                                            " (0 ms)\n");
    }
    const QByteArray count = QByteArray::number(
        c.run == RootStepCase::Run::Part ? c.ofTests : static_cast<int>(outputs.size()));
    QByteArray log = "Start testing: Dec 15 10:00 UTC\n";
    int index = 0;
    for (const auto& [test, output] : outputs) {
        const QByteArray number = QByteArray::number(++index) + "/" + count;
        log += number + " Testing: " + test + "\n" + number + " Test: " + test + "\nOutput:\n" +
               QByteArray(58, '-') + "\n" + output + "<end of output>\nTest Passed.\n";
    }
    return log + "End testing: Dec 15 10:01 UTC\n";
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
        // The tests that need root that a partial run names run all the same.
        {"a log of a run of part of the tests (ctest -R)",
         {{"Net.NeedsRoot", "needs root for a network namespace"}},
         false,
         1,
         {"ran 1 of the 1 tests", "its last CTest log is of a run of 2 of its 9 tests",
          "run scripts/test.sh (as the user) first"},
         RootStepCase::Run::Part,
         9},
        {"a log of a run of part of the tests that skipped none",
         {},
         false,
         1,
         {"ran 0 of the 0 tests", "its last CTest log is of a run of 1 of its 9 tests"},
         RootStepCase::Run::Part,
         9,
         ""},
        {"a log that names no test (ctest -N)",
         {},
         false,
         1,
         {"ran 0 of the 0 tests", "its last CTest log names no test that ran"},
         RootStepCase::Run::None,
         0,
         ""},
        {"a run of every test in which none skipped for want of root (a run as root)",
         {},
         false,
         1,
         {"ran 0 of the 0 tests", "no test of its last run skipped for want of root"},
         RootStepCase::Run::All,
         0,
         ""},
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
        const QByteArray logText = userLog(c);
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
        EXPECT_EQ(read(runs), c.ranAsRoot) << output.toStdString();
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
