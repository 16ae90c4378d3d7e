// Velmora: the program's entry point.

#include <QApplication>
#include <cstdio>
#include <string>

#include "app/display_check.h"
#include "app/velmora_app.h"
#include "files/ini_file.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = handleCommandLine(argc, argv)) return *status;
    // Qt would abort without a display: say what is missing instead.
    if (const std::string problem = checkDisplay(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "velmora: %s\n", problem.c_str());
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app({}, iniFile);
    return app.run();
}
