// The program as its own main starts it, ended once its main window is shown and its first
// frame painted, without the program's own end (ProbeInstance::exit): the start-up benchmark's
// measured process. Only the single-instance name is the probe's own.

#include <QApplication>

#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "bench/probe_instance.h"
#include "files/ini_file.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    const ProbeInstance probe("startup");
    CHarbrookControllerApp::Settings settings;
    settings.instanceName = probe.name();
    settings.onMainDialog = [&probe](CHarbrookControllerDlg& dialog) {
        QApplication::processEvents();
        probe.exit(dialog.isVisible() ? 0 : 1);
    };
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app(std::move(settings), iniFile);
    return app.run();
}
