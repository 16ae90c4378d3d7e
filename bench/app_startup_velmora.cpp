// The program as its own main starts it, ended once its main window is shown and its first
// frame painted: the start-up benchmark's measured process. Only the single-instance name is
// the probe's own, so that a running program or another probe does not stop it.

#include <unistd.h>

#include <QApplication>
#include <cstdlib>

#include "app/main_dialog.h"
#include "app/velmora_app.h"
#include "files/ini_file.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    CHarbrookControllerApp::Settings settings;
    settings.instanceName = QStringLiteral("velmora-startup-probe-%1").arg(getpid());
    settings.onMainDialog = [](CHarbrookControllerDlg& dialog) {
        QApplication::processEvents();
        std::_Exit(dialog.isVisible() ? 0 : 1);
    };
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app(std::move(settings), iniFile);
    return app.run();
}
