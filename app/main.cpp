// Velmora: the program's entry point.

#include <QApplication>

#include "app/termination_signals.h"
#include "app/velmora_app.h"
#include "comm/httpapi/http_api_transport.h"
#include "files/ini_file.h"
#include "platform/descriptor_limit.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = handleCommandLine(argc, argv)) return *status;
    // From here on SIGTERM, SIGINT and SIGHUP close the program as Exit does, once its window
    // runs: the handling is in place before the display's check and Qt's start, which take a
    // while. The answers to --help, --version and --check-display keep the signals' own actions,
    // so that a script that waits for one of them is interrupted with it.
    TerminationSignals::installForProcess();
    if (const std::optional<int> status = refuseWithoutDisplay(argc, argv)) return *status;
    // Each HTTP-API device polled keeps a connection, a descriptor, open: room for the most the
    // transport keeps, and as many again for the rest, where the hard limit allows.
    raiseOpenDescriptorLimit(2 * HttpApiTransport::kMostKeptConnections);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Harbrook"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    IniFile iniFile(kProgramIniFileName);
    CHarbrookControllerApp app({}, iniFile);
    return app.run();
}
