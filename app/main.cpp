// Velmora: the program's entry point.

#include <QApplication>

#include "app/velmora_app.h"
#include "files/ini_file.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = handleCommandLine(argc, argv)) return *status;
    if (const std::optional<int> status = refuseWithoutDisplay(argc, argv)) return *status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app({}, iniFile);
    return app.run();
}
