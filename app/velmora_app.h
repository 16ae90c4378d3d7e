#pragma once

// CHarbrookControllerApp: the life of the process. One instance per user and display runs at a
// time (a second one activates the first, says so on standard error and ends; one started while
// the first closes waits for it to end and runs); the INI file is
// read; the Dante services (the ConMon link, the request side and the worker thread) start; the
// main dialog runs modally, its loop being the program's message loop; after the close
// protocol has ended it, the settings' saves end, the single-instance claim is given up, the
// worker is stopped in order and the services are freed. An exit() under the run (Qt's, once
// the display has gone) runs what is left of that end first (EndOnExit).
//
// The caller makes the QApplication first.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_state.h"
#include "worker/dante_services.h"

class CHarbrookControllerDlg;
class IniFile;

class CHarbrookControllerApp {
public:
    struct Settings {
        DanteServices::Settings services;
        // The single-instance name (tests use their own).
        QString instanceName;
        // The device manager; none: the application makes its own.
        HBDeviceManager* deviceManager = nullptr;
        // The HTTP-API device discovery and service (the program's ones).
        bool httpApi = true;
        // Called once the main dialog is initialised, before its loop runs (tests drive it).
        std::function<void(CHarbrookControllerDlg&)> onMainDialog;
    };

    CHarbrookControllerApp(Settings settings, IniFile& ini);
    ~CHarbrookControllerApp();

    // Runs the whole life; 0, also for a second instance that only activated the first; 1 for
    // one that waited for a closing instance to end in vain, and for one that can serve no
    // single-instance socket (it says why).
    int run();
    bool wasSecondInstance() const { return secondInstance_; }

private:
    Settings settings_;
    IniFile& ini_;
    bool secondInstance_ = false;
};

// The command line, read before the GUI starts, so that it needs no display:
// -h/--help prints the options and -v/--version the version, each ending the program with 0;
// --trace switches the trace on; --check-display ends the program after the display check of a
// start (refuseWithoutDisplay), with its status or 0, so that a caller learns whether a start
// could show its windows before it prepares anything for one; Qt's own options (-platform, -style
// ...) are left to Qt; any other argument is refused with a message on standard error and status 2.
// Returns the exit status when the program must end here, nothing when it runs.
std::optional<int> handleCommandLine(int argc, char** argv);
// Qt would abort without a display: when no platform asked for can start, says so on standard
// error in one line, with what to set, and returns the exit status 1; nothing when one can.
std::optional<int> refuseWithoutDisplay(int argc, char** argv);
