// What the program takes from outside, from its start to its orderly end: a settings file it
// cannot read stays as it was; a name from a peer reaches the trace with its control
// characters escaped.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "app_test_support.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "tests/platform/stderr_capture.h"

namespace {

namespace fs = std::filesystem;

class AppOutsideInputTest : public ::testing::Test {
protected:
    void SetUp() override { keepQuerierOnLoopback(); }
    void TearDown() override { mdnsQuerierReset(); }

    // Runs the program, its INI file read from the test's data folder, until `closeWhen`
    // holds on its main dialog; then the close protocol ends it. Returns the program's
    // settings store as it was left.
    IniFile runProgram(std::uint16_t conmonPort,
                       std::function<bool(CHarbrookControllerDlg&)> closeWhen = {}) {
        CHarbrookControllerApp::Settings made;
        made.services = testServices(conmonPort);
        made.instanceName = QStringLiteral("Velmora.OutsideInputTest.%1").arg(::getpid());
        made.deviceManager = &manager;
        made.httpApi = false;
        made.onMainDialog = [&closeWhen](CHarbrookControllerDlg& dialog) {
            if (!closeWhen) {
                dialog.OnCancel();
                return;
            }
            auto* timer = new QTimer(&dialog);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, &dialog, &closeWhen] {
                if (!closeWhen(dialog)) return;
                timer->stop();
                dialog.OnCancel();
            });
            timer->start(50);
        };
        IniFile ini(L"Velmora.ini");
        {
            CHarbrookControllerApp app(std::move(made), ini);
            EXPECT_EQ(app.run(), 0);
        }
        EXPECT_TRUE(programSavesEnded());
        return ini;
    }

    DataFolder folder;
    HBDeviceManager manager;
};

// What is at a path, as far as the program could change it: the kind of entry, a link's
// target and a regular file's bytes (their count and hash: the large file is a megabyte).
std::string entryState(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    std::string state = "type " + std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) state += " -> " + fs::read_symlink(path, error).string();
    if (fs::is_regular_file(status)) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        state += ", " + std::to_string(bytes.size()) + " bytes, hash " +
                 std::to_string(std::hash<std::string>{}(bytes));
    }
    return state;
}

constexpr char kSettings[] =
    "; Harbrook Initialization File\r\n\r\n[ddm]\r\n"
    "    connection = manual\r\n    servername = ddm.example\r\n";

// A settings file the program cannot read is never written over: after the program's start and
// exit it is the same, in its place or (a regular file) set aside under another name, and the
// trace says why.
TEST_F(AppOutsideInputTest, ASettingsFileThatCannotBeReadIsKeptAsItWas) {
    const fs::path fifo = folder.iniFolder() / "pipe";
    const fs::path subfolder = folder.iniFolder() / "folder";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* kept;  // where the entry is afterwards, beside the settings file's name
        const char* said;
    };
    const Case cases[] = {
        {"a file over 1 MiB",
         [](const fs::path& path) {
             std::ofstream(path, std::ios::binary)
                 << kSettings << std::string(std::size_t{1} << 20, ';') << "\r\n";
         },
         ".unusable-1", "set aside as Velmora.ini.unusable-1"},
        {"a link to a named pipe",
         [&](const fs::path& path) {
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             fs::create_symlink(fifo, path);
         },
         "", "kept as it is"},
        {"a link to a folder",
         [&](const fs::path& path) {
             fs::create_directory(subfolder);
             fs::create_symlink(subfolder, path);
         },
         "", "kept as it is"},
        {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         "", "kept as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.iniFolder());
        fs::create_directories(folder.iniFolder());
        c.make(folder.iniPath());
        const std::string before = entryState(folder.iniPath());
        const StderrCapture trace;
        runProgram(unusedPort());
        EXPECT_EQ(entryState(folder.iniPath().string() + c.kept), before);
        EXPECT_NE(trace.text().find(folder.iniPath().string() + ": "), std::string::npos);
        EXPECT_NE(trace.text().find(c.said), std::string::npos) << trace.text();
    }
}

TEST_F(AppOutsideInputTest, ASettingsFileThatIsReadIsWrittenBackWithTheWindowPlacement) {
    fs::create_directories(folder.iniFolder());
    std::ofstream(folder.iniPath(), std::ios::binary) << kSettings;
    runProgram(unusedPort());
    IniFile saved(L"Velmora.ini");
    saved.load();
    EXPECT_EQ(saved.getValue(L"ddm", L"servername"), L"ddm.example");
    EXPECT_EQ(saved.getValue(L"ddm", L"connection"), L"manual");
    EXPECT_TRUE(saved.hasSection(L"window"));
}

// A settings file just under the reading ceiling, of short lines that the program's own form
// makes longer: what the program writes it reads again, so its Domain Manager settings are there
// at every start, and no file it would refuse is ever written.
TEST_F(AppOutsideInputTest, ASettingsFileNearTheCeilingKeepsItsSettingsOverStartExitAndStart) {
    constexpr std::size_t kCeiling = std::size_t{1} << 20;
    std::string text = "[ddm]\nconnection=manual\nservername=ddm.example\n[filler]\n";
    char line[16];
    for (int i = 0; text.size() + 10 < kCeiling; ++i) {
        std::snprintf(line, sizeof line, "k%06d=v\n", i);  // 10 bytes, 17 when written
        text += line;
    }
    text.append(kCeiling - 1 - text.size(), ';');
    fs::create_directories(folder.iniFolder());
    std::ofstream(folder.iniPath(), std::ios::binary) << text;
    ASSERT_EQ(fs::file_size(folder.iniPath()), kCeiling - 1);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const StderrCapture trace;
        const IniFile left = runProgram(unusedPort());
        EXPECT_EQ(left.getValue(L"ddm", L"servername"), L"ddm.example");
        EXPECT_EQ(left.getValue(L"ddm", L"connection"), L"manual");
        EXPECT_LE(fs::file_size(folder.iniPath()), kCeiling);
        EXPECT_NE(trace.text().find("not saved"), std::string::npos);
    }
    IniFile after(L"Velmora.ini");
    after.load();
    EXPECT_EQ(after.getValue(L"ddm", L"servername"), L"ddm.example");
}

// The computer's Dante device name comes from the ConMon service; one that holds control
// characters (a screen clear, a carriage return, a line that looks like the program's own)
// reaches the trace escaped.
TEST_F(AppOutsideInputTest, APeersNameReachesTheTraceEscaped) {
    ConMonStandIn service;
    ConMonStandIn::Host host = service.host();
    host.deviceName = "\x1b[2Jh\rx\x7f\n!! Harbrook Rx forged";  // at most 31 bytes
    service.setHost(host);
    service.start();
    const StderrCapture trace;
    runProgram(service.port(), [](CHarbrookControllerDlg& dialog) {
        return dialog.services().dante->worker().serviceStatus() ==
               DanteWorker::ServiceStatus::Connected;
    });
    const std::string text = trace.text();
    EXPECT_NE(
        text.find("Dante device name is \"\\x1b[2Jh\\x0dx\\x7f\\x0a!! Harbrook Rx forged\"\n"),
        std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("\n!! Harbrook Rx forged"), std::string::npos);
    // The program's own lines keep their line ends: one line per network.
    EXPECT_NE(text.find("  Networks are \n[1: up"), std::string::npos);
}

}  // namespace
