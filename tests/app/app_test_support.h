// Helpers of the application's tests: a private data folder for the INI file, the services'
// settings against the stand-in ConMon service (or none), a message-box recorder and
// screenshots into the build folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ini_saver.h"
#include "app/main_dialog.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/loopback_udp.h"
#include "peers/mdns/mdns_loopback.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/message_box.h"
#include "ui/framework/qt_text.h"
#include "worker/dante_services.h"

// The program's last INI save may outlive its run, as it may outlive the process: a test that
// reads the file, runs the program again or removes its folder waits for it first.
inline bool programSavesEnded() {
    return IniSaver::waitForAllSaves(std::chrono::steady_clock::now() + std::chrono::seconds(60));
}

// A data folder of the test's own ($XDG_DATA_HOME), removed at the end.
class DataFolder {
public:
    DataFolder() {
        char pattern[] = "/tmp/velmora-app-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~DataFolder() {
        programSavesEnded();
        if (previous_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::permissions(iniFolder(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::filesystem::path iniFolder() const { return path_ / "Harbrook" / "Velmora"; }
    std::filesystem::path iniPath() const { return iniFolder() / "Velmora.ini"; }

private:
    std::filesystem::path path_;
    std::string previous_;
};

// A loopback UDP port nobody serves.
inline std::uint16_t unusedPort() {
    const LoopbackUdp socket = openLoopbackUdp();
    if (socket.socket >= 0) ::close(socket.socket);
    return socket.port;
}

// The multicast DNS querier kept on loopback: its queries go to a port nobody serves, so the
// browse of a test never sends to the network.
inline void keepQuerierOnLoopback() {
    MdnsQuerierSettings settings;
    settings.listen.sin_family = AF_INET;
    settings.destination.sin_family = AF_INET;
    settings.destination.sin_port = htons(unusedPort());
    settings.destination.sin_addr.s_addr = loopbackAddress(1);
    settings.interfaces = {{kLoopbackInterfaceA, loopbackAddress(2)}};
    ASSERT_EQ(mdnsQuerierConfigure(settings), kDNSServiceErr_NoError);
}

// Services that find no configuration manager at once; the ConMon service on `conmonPort`.
inline DanteServices::Settings testServices(std::uint16_t conmonPort) {
    DanteServices::Settings settings;
    settings.link.serverPort = conmonPort;
    settings.worker.configurationManager.serverPort = unusedPort();
    settings.worker.configurationManager.connectTimeout = std::chrono::milliseconds(200);
    settings.worker.configurationManager.stateTimeout = std::chrono::milliseconds(200);
    settings.worker.watchInterfaces = false;
    return settings;
}

// Runs the event loop until `done` holds or the time is up; true when it held.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The window the device manager holds for the device, once it has one (a device the ConMon
// service serves is subscribed on the device manager's thread first); null after `limit`.
inline HBBaseDlg* openedWindow(const HBDeviceManager& manager, const std::wstring& name,
                               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    HBBaseDlg* window = nullptr;
    waitUntil(
        [&] {
            window = dynamic_cast<HBBaseDlg*>(findWindow(manager.findDialog(name)));
            return window != nullptr;
        },
        limit);
    return window;
}

// The longest stop of the event loop while it lives: the gaps between the ticks of a 10-ms
// timer are the times the window thread was held.
class EventLoopGaps {
public:
    using Clock = std::chrono::steady_clock;
    EventLoopGaps() {
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            longest_ = std::max(longest_, now - lastTick_);
            lastTick_ = now;
            ++ticks_;
        });
        ticker_.start(10);
    }
    // The gap still open counts too.
    std::chrono::milliseconds longest() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(longest_, Clock::now() - lastTick_));
    }
    int ticks() const { return ticks_; }

private:
    QTimer ticker_;
    Clock::time_point lastTick_ = Clock::now();
    Clock::duration longest_{};
    int ticks_ = 0;
};

// A user who is away: every box is shown for real (its nested loop runs), and a box or dialog
// other than `mainWindow` that is still open `after` it appeared is answered only then, as the
// user comes back (counted in `lateAnswers`).
class LateUser {
public:
    using Clock = std::chrono::steady_clock;
    LateUser(const QWidget* mainWindow, std::chrono::milliseconds after)
        : mainWindow_(mainWindow), after_(after) {
        previousHook_ = setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            QMessageBox box(QMessageBox::Warning, toQString(request.title), toQString(request.text),
                            QMessageBox::Ok, request.parent);
            box.exec();
            return IDOK;
        });
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* open = modal != mainWindow_ ? qobject_cast<QDialog*>(modal) : nullptr;
            if (open != seen_) {
                seen_ = open;
                seenAt_ = Clock::now();
                if (open != nullptr) opened.push_back(open->windowTitle().toStdWString());
            } else if (open != nullptr && Clock::now() - seenAt_ > after_) {
                ++lateAnswers;
                open->reject();
            }
        });
        watch_.start(50);
    }
    ~LateUser() { setMessageBoxHook(previousHook_); }
    LateUser(const LateUser&) = delete;
    LateUser& operator=(const LateUser&) = delete;

    std::vector<std::wstring> boxes;   // the texts of the boxes shown
    std::vector<std::wstring> opened;  // the titles of the boxes and dialogs that opened
    int lateAnswers = 0;

private:
    const QWidget* mainWindow_;
    std::chrono::milliseconds after_;
    MessageBoxHook previousHook_;
    QTimer watch_;
    QPointer<QDialog> seen_;
    Clock::time_point seenAt_ = Clock::now();
};

// The main window's services: the Dante services, the device manager and the browse rows,
// each optional.
inline AppServices appServices(
    DanteServices* dante, HBDeviceManager* devices = nullptr,
    std::function<std::optional<std::vector<BrowseDeviceInfo>>()> browse = {}) {
    AppServices made;
    made.dante = dante;
    made.devices = devices;
    made.browseDevices = std::move(browse);
    return made;
}

// A main window made by the test (`open`) in normal mode, with its own data folder and device
// manager; its message boxes are recorded (texts and titles) and answered with OK.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook = setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            boxTitles.push_back(request.title);
            return IDOK;
        });
    }
    void TearDown() override {
        if (dialog != nullptr) dialog->destroyWindow();
        QApplication::processEvents();
        setMessageBoxHook(previousHook);
    }

    // `beforeCreate` sets up the window before its controls are made.
    CHarbrookControllerDlg& open(
        AppServices services,
        const std::function<void(CHarbrookControllerDlg&)>& beforeCreate = {}) {
        dialog = new CHarbrookControllerDlg(std::move(services), ini);
        if (beforeCreate) beforeCreate(*dialog);
        EXPECT_TRUE(dialog->create());
        dialog->show();
        return *dialog;
    }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    HBDeviceManager manager;
    CHarbrookControllerDlg* dialog = nullptr;
    std::vector<std::wstring> boxes;
    std::vector<std::wstring> boxTitles;
    MessageBoxHook previousHook;
};

// A stand-in ConMon service serving on its thread, with one simulated device (a 611 unless
// told); `device.reset()` takes the device off the network.
struct SimulatedNetwork {
    explicit SimulatedNetwork(const wchar_t* name, const wchar_t* model = L"611") {
        service.start();
        SimulatedDevice::Config config;
        config.name = name;
        config.model = model;
        device = std::make_unique<SimulatedDevice>(service, config);
    }
    ConMonStandIn service;
    std::unique_ptr<SimulatedDevice> device;
};
