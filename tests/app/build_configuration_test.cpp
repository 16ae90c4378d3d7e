// The build trees the scripts configure (scripts/build-configuration.sh) under the PATH that CI's
// user gets from setpriv --reset-env (/usr/local/bin:/bin:/usr/bin, /bin a link to usr/bin): a
// second build compiles nothing. A project of one C++ source, compiled as the program's trees
// compile theirs (clang through ccache, Ninja, the compiler cache set as CI sets it), is
// configured and built as the scripts do: a new tree as run.sh configures one (clang named in CC
// and CXX); and, after a tree was configured and built as the scripts did before (clang named
// /bin/clang++, its compiles in the compiler cache), a new tree as test.sh configures and builds
// one, on that cache, and the old tree configured again by test.sh's way (a machine where CMake
// finds clang in a folder that is no link cannot show that the old tree compiles again at every
// build: the test says so and passes over that check). A compiler that CXX names through a
// linked folder is configured once, not afresh at every run.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

class BuildConfiguration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        write(folder_.filePath(QStringLiteral("CMakeLists.txt")),
              "cmake_minimum_required(VERSION 3.25)\n"
              "project(twice CXX)\n"
              "find_program(CCACHE_PROGRAM ccache)\n"
              "set(CMAKE_CXX_COMPILER_LAUNCHER \"${CCACHE_PROGRAM}\")\n"
              "add_executable(twice main.cpp)\n");
        write(folder_.filePath(QStringLiteral("main.cpp")),
              "#include <cstddef>\n#include <string>\n"
              "int main() { return static_cast<int>(std::string().size()); }\n");
    }

    // Runs `commands` with bash in the project, under CI's PATH, with the compiler cache of the
    // test's own named `cache` (none without a name), then builds `tree` once more, and gives
    // the output.
    QString run(const QByteArray& commands, const char* tree, const char* cache) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(QLatin1String("CCACHE_")) || name == QLatin1String("CC") ||
                name == QLatin1String("CXX")) {
                environment.remove(name);
            }
        }
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/bin:/usr/bin"));
        if (cache != nullptr) {
            environment.insert(QStringLiteral("CCACHE_DIR"),
                               folder_.filePath(QLatin1String(cache)));
            environment.insert(QStringLiteral("CCACHE_BASEDIR"), folder_.path());
            environment.insert(QStringLiteral("CCACHE_NOHASHDIR"), QStringLiteral("true"));
        } else {
            environment.insert(QStringLiteral("CCACHE_DISABLE"), QStringLiteral("1"));
        }
        QProcess bash;
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(folder_.path());
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QString::fromUtf8("set -euo pipefail\n" + commands +
                                                            "\ncmake --build " + tree)});
        EXPECT_TRUE(bash.waitForFinished(120000));
        const QString output = QString::fromUtf8(bash.readAll());
        EXPECT_EQ(bash.exitCode(), 0) << output.toStdString();
        return output;
    }

    QString cacheOf(const char* tree) {
        QFile file(folder_.filePath(QLatin1String(tree) + QStringLiteral("/CMakeCache.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The C++ compiler that `tree` names.
    QString compilerOf(const char* tree) {
        return QRegularExpression(QStringLiteral("\nCMAKE_CXX_COMPILER:[A-Z]+=([^\n]*)\n"))
            .match(cacheOf(tree))
            .captured(1);
    }

    QTemporaryDir folder_;
};

constexpr char kScripts[] = "source " VELMORA_SOURCE_DIR "/scripts/build-configuration.sh\n";
constexpr char kNothingToDo[] = "ninja: no work to do.";

TEST_F(BuildConfiguration, ASecondBuildOfATreeConfiguredUnderCisPathCompilesNothing) {
    EXPECT_TRUE(run(QByteArray(kScripts) +
                        "CC=clang CXX=clang++ cmake -S . -B run \"${tree_configuration[@]}\" "
                        "\"${release_configuration[@]}\"\n"
                        "cmake --build run",
                    "run", "cache")
                    .contains(QLatin1String(kNothingToDo)))
        << "a new tree as run.sh configures one";

    // As the scripts configured a tree before: clang as CMake finds it in CI's PATH, its
    // compiles in a cache of their own. Found through a linked folder (/bin, a link to usr/bin
    // where /usr is merged), such a tree compiles again at every build; a machine where CMake
    // finds it in a folder of its own (no merged /usr, clang in /usr/local/bin) cannot show that.
    const bool oldTreeCompiledNothing =
        run("CC=clang CXX=clang++ cmake -S . -B old -G Ninja -DCMAKE_BUILD_TYPE=Debug\n"
            "cmake --build old",
            "old", "old-cache")
            .contains(QLatin1String(kNothingToDo));
    const QString compiler = compilerOf("old");
    ASSERT_FALSE(compiler.isEmpty()) << cacheOf("old").toStdString();
    const QString folder = QFileInfo(compiler).absolutePath();
    if (QFileInfo(folder).canonicalFilePath() != folder) {
        EXPECT_FALSE(oldTreeCompiledNothing)
            << "a tree of " << compiler.toStdString() << " compiles again at every build";
    } else {
        std::printf(
            "CMake finds clang as %s here, in a folder that is no link: this machine "
            "cannot show that a tree configured as before compiles again at every "
            "build, and that check is passed over\n",
            compiler.toUtf8().constData());
    }
    EXPECT_TRUE(run(QByteArray(kScripts) +
                        "configure_tree again CC=clang CXX=clang++ \"${tree_configuration[@]}\" "
                        "-DCMAKE_BUILD_TYPE=Debug\n"
                        "build_tree again",
                    "again", "old-cache")
                    .contains(QLatin1String(kNothingToDo)))
        << "a new tree as test.sh configures and builds one, on a compiler cache that compiles "
           "of /bin/clang++ filled";
    // Without a cache (the tree before replaced the old one's entries): its compiles show the
    // path the tree names its compiler by.
    EXPECT_TRUE(run(QByteArray(kScripts) +
                        "configure_tree old CC=clang CXX=clang++ \"${tree_configuration[@]}\" "
                        "-DCMAKE_BUILD_TYPE=Debug\n"
                        "build_tree old",
                    "old", nullptr)
                    .contains(QLatin1String(kNothingToDo)))
        << "the tree of /bin/clang++ configured again";
    EXPECT_TRUE(cacheOf("old").contains(QLatin1String("\nCMAKE_BUILD_TYPE:STRING=Debug\n")))
        << "the options given kept";
}

// A compiler that CXX names through a linked folder is named in the folder's real path, so that
// the next configure finds nothing to configure afresh.
TEST_F(BuildConfiguration, ACompilerNamedThroughALinkedFolderIsConfiguredOnce) {
    const QString output =
        run(QByteArray(kScripts) +
                "ln -s \"$(dirname \"$(realpath \"$(command -v clang++)\")\")\" linked\n"
                "for run in 1 2; do\n"
                "    CXX=$PWD/linked/clang++ configure_tree tree \"${tree_configuration[@]}\"\n"
                "    build_tree tree\n"
                "done",
            "tree", "cache");
    EXPECT_FALSE(output.contains(QLatin1String("configured afresh"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String(kNothingToDo))) << output.toStdString();
}

}  // namespace
