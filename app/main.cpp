// Velmora: the program's entry point.

#include <QApplication>
#include <string_view>

#include "app/velmora_app.h"
#include "files/ini_file.h"
#include "platform/trace_sink.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        applyTraceOption(std::string_view(argv[i]));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    CHarbrookControllerApp app({}, g_iniFile);
    return app.run();
}
