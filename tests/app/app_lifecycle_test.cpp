// The whole life of the program: start-up with the stand-in ConMon service or without one, the
// close protocol ending the main dialog and stopping the worker, a second instance, and
// damaged or unwritable INI files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "app_test_support.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "res/dialogs/main_dialog_template.h"
#include "tests/platform/stderr_capture.h"
#include "tests/ui/framework/scoped_environment.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/claim_folder.h"
#include "ui/framework/list_view.h"
#include "ui/framework/single_instance.h"

namespace {

// Polls `step` every 50 ms on the main dialog until it returns true.
void everyTick(CHarbrookControllerDlg& dialog, std::function<bool(CHarbrookControllerDlg&)> step) {
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &dialog, step = std::move(step)] {
        if (step(dialog)) timer->stop();
    });
    timer->start(50);
}

class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { keepQuerierOnLoopback(); }
    void TearDown() override { mdnsQuerierReset(); }

    CHarbrookControllerApp::Settings settings(std::uint16_t conmonPort) {
        CHarbrookControllerApp::Settings made;
        made.services = testServices(conmonPort);
        made.instanceName = instanceName;
        made.deviceManager = &manager;
        made.httpApi = false;
        return made;
    }

    DataFolder folder;
    HBDeviceManager manager;
    IniFile ini{L"Velmora.ini"};
    QString instanceName = QStringLiteral("Velmora.AppTest.%1").arg(::getpid());
};

TEST_F(AppLifecycleTest, StartsWithTheConMonServiceAndStopsInOrder) {
    ConMonStandIn service;
    service.start();
    CHarbrookControllerApp::Settings made = settings(service.port());
    bool connected = false;
    bool shown = false;
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        shown = dialog.isVisible();
        everyTick(dialog, [&](CHarbrookControllerDlg& d) {
            if (d.services().dante->worker().serviceStatus() !=
                DanteWorker::ServiceStatus::Connected)
                return false;
            connected = true;
            EXPECT_TRUE(d.serviceStatusText().empty());
            d.OnCancel();
            return true;
        });
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(connected);
    EXPECT_EQ(g_danteApi.load(), nullptr);  // the services are gone
    EXPECT_GE(service.count(CONMON_IPC_OPCODE_CONNECT), 1u);
    ASSERT_TRUE(programSavesEnded());
    IniFile saved(L"Velmora.ini");
    saved.load();
    EXPECT_TRUE(saved.hasSection(L"window"));
    EXPECT_TRUE(saved.hasSection(L"size"));
}

// A signal's disposition set while the object exists; the former one comes back at the end.
// The signal tests set the one they need, whatever the test program inherited (nohup, a shell
// that ignores SIGINT for a background job).
class ScopedSignalAction {
public:
    ScopedSignalAction(int signal, void (*handler)(int)) : signal_(signal) {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_, &action, &previous_);
    }
    ~ScopedSignalAction() { ::sigaction(signal_, &previous_, nullptr); }
    ScopedSignalAction(const ScopedSignalAction&) = delete;
    ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

private:
    int signal_;
    struct sigaction previous_ = {};
};

// A termination signal (a logout, `kill`, Ctrl-C in the terminal) closes the program as Exit
// does: the run ends normally, the placement is saved, and the instance's name is free again.
class AppTerminationTest : public AppLifecycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(AppTerminationTest, ASignalClosesTheProgramAsExitDoes) {
    const ScopedSignalAction defaultAction(GetParam(), SIG_DFL);
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    made.onMainDialog = [](CHarbrookControllerDlg&) { ::raise(GetParam()); };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    ASSERT_TRUE(programSavesEnded());
    IniFile saved(L"Velmora.ini");
    saved.load();
    EXPECT_TRUE(saved.hasSection(L"size"));
    SingleInstance next(instanceName);
    EXPECT_TRUE(next.claim());
    // The program's handling ended with it.
    struct sigaction action = {};
    ::sigaction(GetParam(), nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, AppTerminationTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A closed terminal hangs the program up, and the shell that ran in it does so again: the second
// hang-up does not end the close that the first asked for, which ends as Exit's.
TEST_F(AppLifecycleTest, ARepeatedHangUpDoesNotEndTheClose) {
    const ScopedSignalAction defaultAction(SIGHUP, SIG_DFL);
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    bool stillTaken = false;
    made.onMainDialog = [&](CHarbrookControllerDlg&) {
        ::raise(SIGHUP);
        struct sigaction action = {};
        ::sigaction(SIGHUP, nullptr, &action);
        // A second hang-up with the default action would end the test's process.
        stillTaken = action.sa_handler != SIG_DFL;
        if (stillTaken) ::raise(SIGHUP);
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(stillTaken);
    ASSERT_TRUE(programSavesEnded());
    IniFile saved(L"Velmora.ini");
    saved.load();
    EXPECT_TRUE(saved.hasSection(L"size"));
}

// A hang-up ignored at start (nohup) stays ignored while the program runs: it does not close it.
TEST_F(AppLifecycleTest, AnIgnoredHangUpStaysIgnored) {
    const ScopedSignalAction ignored(SIGHUP, SIG_IGN);
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    bool closedByHangUp = true;
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        struct sigaction action = {};
        ::sigaction(SIGHUP, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_IGN);
        ::raise(SIGHUP);
        // A request the signal made would wait in the pipe that the loop watches.
        QCoreApplication::processEvents();
        closedByHangUp = dialog.closeRequested();
        dialog.OnCancel();
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(closedByHangUp);
    ASSERT_TRUE(programSavesEnded());
}

TEST_F(AppLifecycleTest, WithoutConMonServiceItRunsAndSaysWhy) {
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    std::wstring status;
    std::wstring firstStatus;
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        // The line under the list says something from the start, before the worker knows.
        firstStatus = dialog.deviceInfoPage().statusText();
        everyTick(dialog, [&](CHarbrookControllerDlg& d) {
            status = d.deviceInfoPage().statusText();
            if (status.find(L"No Dante ConMon service") == std::wstring::npos) return false;
            EXPECT_TRUE(d.bars().isCommandEnabled(kCmdDemoMode));
            // The program runs its venue editing dialogs.
            EXPECT_TRUE(d.bars().isCommandEnabled(kCmdCreateView));
            EXPECT_TRUE(d.bars().isCommandEnabled(kCmdDeleteView));
            saveScreenshot(d, "main_dialog_no_conmon");
            d.OnCancel();
            return true;
        });
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(firstStatus.empty());
    EXPECT_NE(status.find(L"No Dante ConMon service"), std::wstring::npos);
    EXPECT_NE(status.find(L"Demo Mode"), std::wstring::npos);
}

TEST_F(AppLifecycleTest, ASecondInstanceActivatesTheFirstAndEnds) {
    SingleInstance first(instanceName);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    first.setActivationHandler([&] { ++activations; });

    bool dialogMade = false;
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    made.onMainDialog = [&](CHarbrookControllerDlg&) { dialogMade = true; };
    CHarbrookControllerApp second(std::move(made), ini);
    EXPECT_EQ(second.run(), 0);
    EXPECT_TRUE(second.wasSecondInstance());
    EXPECT_FALSE(dialogMade);
    EXPECT_EQ(g_danteApi.load(), nullptr);  // nothing was started
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }, std::chrono::seconds(20)));
}

// One instance per user and display: a start on the running instance's display raises it and
// ends; a start on another display (another session of the same user) runs.
TEST_F(AppLifecycleTest, OneInstancePerDisplay) {
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    std::optional<SingleInstance> first;
    {
        const ScopedEnvironment display("DISPLAY", ":91");
        first.emplace(instanceName);
    }
    ASSERT_TRUE(first->claim());
    int activations = 0;
    first->setActivationHandler([&] { ++activations; });
    struct Case {
        const char* display;
        bool secondInstance;
    };
    const Case cases[] = {{":91.0", true}, {":92", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        const ScopedEnvironment display("DISPLAY", c.display);
        bool dialogMade = false;
        CHarbrookControllerApp::Settings made = settings(unusedPort());
        made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
            dialogMade = true;
            dialog.OnCancel();
        };
        CHarbrookControllerApp app(std::move(made), ini);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.wasSecondInstance(), c.secondInstance);
        EXPECT_EQ(dialogMade, !c.secondInstance);
    }
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }, std::chrono::seconds(20)));
}

// A start while the running program closes waits for it to end, and then runs.
TEST_F(AppLifecycleTest, AStartWhileTheProgramClosesRunsOnceItHasEnded) {
    SingleInstance closing(instanceName);
    ASSERT_TRUE(closing.claim());
    closing.setClosingCheck([] { return true; });
    int activations = 0;
    closing.setActivationHandler([&] { ++activations; });
    // It ends a moment after it was asked (in the starting program's wait).
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [&] { closing.release(); });
    end.start(1000);

    bool dialogMade = false;
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        dialogMade = true;
        dialog.OnCancel();
    };
    CHarbrookControllerApp starting(std::move(made), ini);
    EXPECT_EQ(starting.run(), 0);
    EXPECT_FALSE(starting.wasSecondInstance());
    EXPECT_TRUE(dialogMade);
    EXPECT_EQ(activations, 0);
}

// The program serves its single-instance socket in a private folder of the user's under /tmp,
// whatever its runtime folder, where a second start finds it; when the socket's path fits no socket
// address (a long instance name), it says what failed and ends with 1, not as a second instance.
TEST_F(AppLifecycleTest, ASocketThatCannotBeServedIsNoOtherInstance) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toStdString());
    const QString claimFolders = QStringLiteral("/tmp/velmora-%1-").arg(::getuid());
    struct Case {
        QString name;
        int status;
    };
    const Case cases[] = {{instanceName, 0}, {instanceName + QString(120, QLatin1Char('n')), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        bool dialogMade = false;
        bool secondStartRefused = false;
        CHarbrookControllerApp::Settings made = settings(unusedPort());
        made.instanceName = c.name;
        made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
            dialogMade = true;
            SingleInstance second(c.name);
            const QString folder = QFileInfo(second.serverName()).path();
            EXPECT_TRUE(folder.startsWith(claimFolders)) << folder.toStdString();
            EXPECT_EQ(privateFolderProblem(folder).toStdString(), "");
            secondStartRefused = !second.claim() && second.failure().isEmpty();
            dialog.OnCancel();
        };
        CHarbrookControllerApp app(std::move(made), ini);
        EXPECT_EQ(app.run(), c.status);
        EXPECT_FALSE(app.wasSecondInstance());
        EXPECT_EQ(dialogMade, c.status == 0);
        EXPECT_EQ(secondStartRefused, c.status == 0);
    }
}

// From its close request on, the program says in its window that it is closing and answers a
// start that it is closing (so the start waits for it) instead of coming to the front.
TEST_F(AppLifecycleTest, AClosingProgramSaysSoAndAnswersThatItIsClosing) {
    CHarbrookControllerApp::Settings made = settings(unusedPort());
    const QString server = SingleInstance(instanceName).serverName();
    std::vector<QByteArray> answers;
    std::wstring status;
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        const auto ask = [&] {
            QLocalSocket socket;
            socket.connectToServer(server);
            ASSERT_TRUE(socket.waitForConnected(1000));
            socket.write(kActivateMessage);
            socket.flush();
            ASSERT_TRUE(waitUntil([&] { return socket.bytesAvailable() > 0; }));
            answers.push_back(socket.readAll());
        };
        ask();
        dialog.OnCancel();
        status = dialog.deviceInfoPage().statusText();
        ask();
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(answers, (std::vector<QByteArray>{kActivatedAnswer, kClosingAnswer}));
    EXPECT_NE(status.find(L"closing"), std::wstring::npos);
}

// The whole road: a simulated 611 behind the stand-in ConMon service, its ConMon service
// advertised by the loopback mDNS responder; the program finds it by its own discovery, lists
// it, opens its window on a double click, and the close protocol releases it.
TEST_F(AppLifecycleTest, ASimulatedDeviceIsFoundByDiscoveryAndOpened) {
    SimulatedNetwork network(L"Stage-611");
    auto responder = makeLoopbackResponder();
    ASSERT_TRUE(responder->ok());
    ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder)), kDNSServiceErr_NoError);
    MdnsResponder::Service advert;
    advert.instance = "Stage-611";
    advert.type = "_netaudio-cmc._udp";
    advert.host = "stage-611";
    advert.port = 8800;
    advert.txt = {"id=001dc1fffe000001", "process=0", "mf=Harbrook", "model=611"};
    advert.address = loopbackAddress(9);
    responder->add(advert, false);

    CHarbrookControllerApp::Settings made = settings(network.service.port());
    int step = 0;
    made.onMainDialog = [&](CHarbrookControllerDlg& dialog) {
        everyTick(dialog, [&](CHarbrookControllerDlg& d) {
            if (step == 0 && mdnsQuerierPort() != 0) {
                connectResponder(*responder);
                step = 1;
            }
            ListView list = d.deviceInfoPage().list();
            if (step == 1 && list.rowCount() == 1) {
                EXPECT_EQ(list.text(0, 1), L"Stage-611");
                EXPECT_EQ(list.text(0, 2), L"Model 611 Announcer's Console");
                saveScreenshot(d, "main_dialog_simulated_devices");
                d.deviceInfoPage().openDevice(d.deviceInfoPage().shownList()[0]);
                step = 2;
            }
            if (step == 2 && manager.findDialog(L"Stage-611")) {
                d.OnCancel();
                return true;
            }
            return false;
        });
    };
    CHarbrookControllerApp app(std::move(made), ini);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_TRUE(network.service.count(CONMON_IPC_OPCODE_SUBSCRIBE) > 0);
}

// Runs the program until its main dialog is shown, then closes it.
int runAndClose(CHarbrookControllerApp::Settings made, IniFile& ini, bool* shown) {
    made.onMainDialog = [shown](CHarbrookControllerDlg& dialog) {
        *shown = dialog.isVisible();
        dialog.OnCancel();
    };
    CHarbrookControllerApp app(std::move(made), ini);
    const int status = app.run();
    EXPECT_TRUE(programSavesEnded());
    return status;
}

// A settings file of bytes that are no text is set aside, not replaced unawares: the program
// says so in one line on standard error and saves good settings in a new one.
TEST_F(AppLifecycleTest, ACorruptIniFileIsSetAsideAndReplacedByAGoodOne) {
    std::filesystem::create_directories(folder.iniFolder());
    constexpr char kBytes[] = "[window\n\x01\x02\xff\xfe=\n[size]\nwidth=-\x00\x00garbage";
    const std::string corrupt = std::string(kBytes, sizeof kBytes - 1) + std::string(5000, '[');
    {
        std::ofstream out(folder.iniPath(), std::ios::binary);
        out << corrupt;
    }
    bool shown = false;
    {
        const StderrCapture output;
        setTraceEnabled(false);
        EXPECT_EQ(runAndClose(settings(unusedPort()), ini, &shown), 0);
        // Whatever Qt says beside it, one line names the file.
        std::vector<std::string> named;
        std::istringstream lines(output.text());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Velmora.ini") != std::string::npos) named.push_back(line);
        }
        EXPECT_EQ(named, std::vector<std::string>{
                             "velmora: " + folder.iniPath().string() +
                             ": it holds bytes that are no text; what could be read of it is "
                             "used, and it is set aside as Velmora.ini.unusable-1 before a new "
                             "one is written"});
    }
    EXPECT_TRUE(shown);
    std::ifstream aside(folder.iniFolder() / "Velmora.ini.unusable-1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), corrupt);
    IniFile saved(L"Velmora.ini");
    EXPECT_EQ(saved.load(), "");
    EXPECT_FALSE(saved.getValue(L"size", L"width").empty());
    EXPECT_EQ(saved.getValue(L"window", L"showCmd"), L"1");
}

TEST_F(AppLifecycleTest, AnUnwritableIniFolderDoesNotStopTheProgram) {
    // "Harbrook" is a file: the folders cannot be made, the save fails, the program ends well.
    std::filesystem::create_directories(folder.iniFolder().parent_path().parent_path());
    std::ofstream(folder.iniFolder().parent_path()) << "not a folder";
    bool shown = false;
    EXPECT_EQ(runAndClose(settings(unusedPort()), ini, &shown), 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(std::filesystem::is_directory(folder.iniFolder()));
}

}  // namespace
