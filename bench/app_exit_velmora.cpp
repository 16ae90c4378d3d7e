// The program as its own main runs it, for the exit benchmark's measure of the whole process:
// its ConMon service is the benchmark's stand-in (the port is the first argument). Once the
// main window is shown it opens the window of the stand-in's device "stage-611" and, once that
// window is linked, says "linked" on standard output and waits for a line on standard input
// (the benchmark stops the service meanwhile, or leaves it). Then File > Exit: it says "exit"
// with the steady clock's time of the Exit in nanoseconds (the same clock in every process),
// and the process ends as the program's does. Only the single-instance name is the probe's own,
// and in a quick run the wait for a configuration manager at the start, kept short (there is
// none here) as the benchmarks that run the program's services in their own process keep it.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "bench/probe_instance.h"
#include "bench/ratio_report.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/window_messages.h"

namespace {

bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    const ProbeInstance probe("exit");
    CHarbrookControllerApp::Settings settings;
    settings.instanceName = probe.name();
    settings.services.link.serverPort = static_cast<std::uint16_t>(std::atoi(argv[1]));
    if (quickBenchmarkRun())
        settings.services.worker.configurationManager.connectTimeout =
            std::chrono::milliseconds(50);
    settings.onMainDialog = [&probe](CHarbrookControllerDlg& dialog) {
        const AppServices& services = dialog.services();
        const bool connected = runUntil(
            [&] {
                return services.dante->worker().serviceStatus() ==
                       DanteWorker::ServiceStatus::Connected;
            },
            std::chrono::seconds(20));
        if (!connected) probe.exit(3);
        DeviceIdentity stage{L"Harbrook", L"stage-611", L"stage-611", L"611", L"", false, true};
        dialog.deviceInfoPage().openDevice(stage);
        const bool linked = runUntil(
            [&] {
                const auto* window = dynamic_cast<HBBaseDlg*>(
                    findWindow(services.devices->findDialog(stage.deviceName)));
                return window != nullptr && window->device->notificationsEnabled.load() == 1;
            },
            std::chrono::seconds(20));
        if (!linked) probe.exit(4);
        std::printf("linked\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        const auto exit = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("exit %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(exit).count()));
        std::fflush(stdout);
        dialog.OnCancel();
    };
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app(std::move(settings), iniFile);
    return app.run();
}
