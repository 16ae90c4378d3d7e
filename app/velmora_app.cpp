#include "app/velmora_app.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/about_dialog.h"
#include "app/browse_access.h"
#include "app/device_info_page.h"
#include "app/display_check.h"
#include "app/end_on_exit.h"
#include "app/ini_file_store.h"
#include "app/ini_saver.h"
#include "app/main_dialog.h"
#include "app/termination_signals.h"
#include "comm/conmon/run_clock.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "dante/root/dapi_handle.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "platform/text_encoding.h"
#include "platform/trace_sink.h"
#include "settings/trace.h"
#include "ui/framework/single_instance.h"
#include "ui/venue/venue_view_editors.h"
#include "worker/dante_browse.h"

CHarbrookControllerApp::CHarbrookControllerApp(Settings settings, IniFile& ini)
    : settings_(std::move(settings)), ini_(ini) {}

CHarbrookControllerApp::~CHarbrookControllerApp() = default;

namespace {

// How long a start waits for a running program that closes: its close deadline, and the stop
// of its services after it.
constexpr std::chrono::milliseconds kClosingWait(CHarbrookControllerDlg::kCloseDeadlineMs + 2000);

// How often the end of the run looks whether the settings' saves have ended.
constexpr std::chrono::milliseconds kSaveLook(10);

// Turns the window thread's events until every save of the settings has ended, however long the
// disk takes: a save that has begun ends before the process does, and the window thread never
// waits for the disk (it still answers a signal, or a start that asks whether it closes).
void finishSaves() {
    const auto ended = [] { return IniSaver::waitForAllSaves(std::chrono::steady_clock::now()); };
    if (ended()) return;
    debugPrintf("The window has gone; the INI file is still being saved\n");
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (ended()) loop.quit();
    });
    look.start(kSaveLook);
    loop.exec();
}

}  // namespace

int CHarbrookControllerApp::run() {
    SingleInstance instance(settings_.instanceName.isEmpty()
                                ? QString::fromLatin1(kSingleInstanceName)
                                : settings_.instanceName);
    // From before the claim, a close request (SIGTERM, SIGINT, SIGHUP) closes the program as Exit
    // does: one that comes before the main dialog's loop runs closes the dialog once it does, and
    // so does one that came since main put the handling in place (installForProcess), before Qt
    // started. So no close request finds the socket claimed and the request's handling not yet in
    // place.
    CHarbrookControllerDlg* closeTarget = nullptr;  // the main dialog, once its loop runs
    bool closeAsked = false;                        // a request before that
    std::optional<TerminationSignals> terminations;
    terminations.emplace([&closeTarget, &closeAsked] {
        if (closeTarget != nullptr) {
            closeTarget->OnCancel();
        } else {
            closeAsked = true;
        }
    });
    // A start while the running program closes waits for it to end, then runs.
    const QByteArray display = displayName().toLocal8Bit();
    const bool first = instance.claim(kClosingWait, [&display] {
        std::fprintf(stderr,
                     "velmora: the Velmora on display %s is closing; starting once it has ended\n",
                     display.constData());
    });
    if (!first && !instance.failure().isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", instance.failure().toLocal8Bit().constData());
        return 1;
    }
    if (!first) {
        secondInstance_ = true;
        if (instance.runningIsClosing()) {
            std::fprintf(stderr,
                         "velmora: the Velmora on display %s is still closing; try again in a "
                         "moment\n",
                         display.constData());
            return 1;
        }
        std::fprintf(stderr,
                     "velmora: already running on display %s; brought its window to the front\n",
                     display.constData());
        return 0;
    }
    TerminationSignals::socketClaimed(instance.serverName());

    // A settings file that cannot be used as it is is named on standard error, with what is
    // done with it, since the user would otherwise lose its settings unawares.
    if (const std::string notice = ini_.load(); !notice.empty())
        std::fprintf(stderr, "velmora: %s\n", notice.c_str());
    // The device manager, the HTTP-API discovery and its service are the application's; made
    // before the Dante services, so they end after them (the worker's hooks reach them).
    std::optional<HBDeviceManager> ownManager;
    std::optional<DanteDnssd> ownDiscovery;
    std::optional<DnssdAPI> ownHttpApi;
    IniFileStore iniStore(ini_);
    DanteServices::Settings serviceSettings = settings_.services;
    serviceSettings.worker.ini = &iniStore;
    DanteServices services(std::move(serviceSettings));
    DanteWorker& worker = services.worker();
    DanteBrowse browse(worker);
    worker.setBrowseHooks(browse.hooks());
    BrowseAccess browseAccess(worker, browse);
    HBDeviceManager& manager =
        settings_.deviceManager != nullptr ? *settings_.deviceManager : ownManager.emplace();
    DanteDnssd* discovery = settings_.httpApi ? &ownDiscovery.emplace() : nullptr;
    DnssdAPI* httpApi = settings_.httpApi ? &ownHttpApi.emplace(*discovery) : nullptr;
    if (settings_.httpApi) {
        // The discovery's time-outs run on the worker loop's run time: a hold of the worker is
        // no device's silence.
        const auto start = [discovery](dapi_handle* root) {
            const aud_event_loop* loop = aud_env_get_event_loop(dapi_get_env(root));
            discovery->startBrowse([clock = RunClock(loop)] { return clock.now(); });
        };
        worker.setHttpDiscoveryHooks(
            {start, [discovery] { discovery->step(); }, [discovery] { discovery->exit(); }});
        services.api().setHttpApiQueue(httpApi);
        manager.setHttpApiService(httpApi);
    }
    worker.start();

    AppServices appServices;
    appServices.dante = &services;
    appServices.devices = &manager;
    appServices.browseDevices = [&browseAccess] { return browseAccess.devices(); };
    appServices.reconfirmDevices = [&browseAccess](const std::vector<std::wstring>& names,
                                                   bool query) {
        return browseAccess.reconfirm(names, query);
    };
    appServices.managedDomainChosen = [&browseAccess] {
        return browseAccess.managedDomainChosen();
    };
    appServices.httpDiscovery = discovery;
    appServices.httpService = httpApi;

    // The end of the run, in order: the main dialog's (its placement saved), the settings' saves
    // ended, the single-instance socket released, the threads stopped. The run takes each step
    // once in turn; an exit() under the run (Qt's, once the display has gone) takes what is left
    // at once (EndOnExit), before the static objects go.
    CHarbrookControllerDlg* mainDialog = nullptr;  // while it lives
    bool claimReleased = false;
    bool stopped = false;
    // The window is gone and its placement saved: a start waiting for this one runs now. A
    // second SIGTERM or SIGINT waits for the socket's removal.
    const auto releaseClaim = [&] {
        if (std::exchange(claimReleased, true)) return;
        const CloseCriticalSection release;
        TerminationSignals::socketReleased();
        if (release.begun()) instance.release();
    };
    // The device manager's thread calls the ConMon link, the request queue and the HTTP-API
    // service: it ends before they do, whoever made the manager. An open it was serving has
    // been abandoned by the page's detach, or finds no page and abandons itself.
    const auto stop = [&] {
        if (std::exchange(stopped, true)) return;
        manager.stopAndJoin();
        debugPrintf("Stopping the Dante worker\n");
        services.stop();
        if (settings_.httpApi) {
            manager.setHttpApiService(nullptr);
            services.api().setHttpApiQueue(nullptr);
        }
    };
    const EndOnExit endOnExit([&] {
        debugPrintf("The process ends under the run (its display gone?): the run ends now\n");
        if (mainDialog != nullptr) mainDialog->endAtOnce();
        services.link().abandonWaits();
        IniSaver::waitForAllSaves();
        releaseClaim();
        stop();
    });
    {
        CHarbrookControllerDlg dialog(appServices, ini_);
        mainDialog = &dialog;
        DeviceInfoPage& page = dialog.deviceInfoPage();
        page.setVenueViewEditors(venueViewEditDialogs(page.venueViews(), manager));
        instance.setActivationHandler([&dialog] { activateWindow(&dialog); });
        instance.setClosingCheck([&dialog] { return dialog.closeRequested(); });
        closeTarget = &dialog;
        if (closeAsked) {
            QMetaObject::invokeMethod(
                &dialog, [&dialog] { dialog.OnCancel(); }, Qt::QueuedConnection);
        }
        if (settings_.onMainDialog) {
            QMetaObject::invokeMethod(
                &dialog, [&] { settings_.onMainDialog(dialog); }, Qt::QueuedConnection);
        }
        dialog.doModal();
        // From here the process ends: no thread waits for the ConMon service any more (the
        // dialog's loading link and the device manager join threads that may be waiting for a
        // subscription's result).
        services.link().abandonWaits();
        finishSaves();
        releaseClaim();
        terminations.reset();
        mainDialog = nullptr;
    }
    stop();
    return 0;
}

namespace {

constexpr char kUsage[] =
    "Usage: velmora [OPTION]...\n"
    "Finds, configures and watches Harbrook's networked audio devices on Dante networks.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "      --trace    write the developer's trace to standard error (as VELMORA_TRACE=1 does)\n"
    "      --check-display\n"
    "                 check that a display can be reached, as a start does, and exit without\n"
    "                 starting: 0, or 1 saying what is missing\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse ...) are passed to Qt.\n";

// The options every Qt program takes (QGuiApplication, QApplication and the X11 platform), with
// one dash or two, and "name=value" for those with a value.
struct QtOption {
    std::string_view name;
    bool takesValue;
};

// clang-format off
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qmljsdebugger", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};
// clang-format on

const QtOption* findQtOption(std::string_view argument) {
    if (!argument.starts_with('-')) return nullptr;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    argument = argument.substr(0, argument.find('='));
    for (const QtOption& option : kQtOptions) {
        if (option.name == argument) return &option;
    }
    return nullptr;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "velmora: %s\nTry 'velmora --help' for more information.\n", why.c_str());
    return 2;
}

}  // namespace

std::optional<int> refuseWithoutDisplay(int argc, char** argv) {
    const std::string problem = checkDisplay(argc, argv);
    if (problem.empty()) return std::nullopt;
    std::fprintf(stderr, "velmora: %s\n", problem.c_str());
    return 1;
}

std::optional<int> handleCommandLine(int argc, char** argv) {
    bool trace = false;
    bool displayCheckOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "-h" || argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("Velmora %s\n", toUtf8(versionNumberText()).c_str());
            return 0;
        }
        if (argument == "--trace") {
            trace = true;
        } else if (argument == "--check-display") {
            displayCheckOnly = true;
        } else if (const QtOption* option = findQtOption(argument)) {
            if (!option->takesValue || argument.find('=') != std::string_view::npos) continue;
            if (++i >= argc) return refuse("option '" + std::string(argument) + "' needs a value");
        } else if (argument.starts_with('-')) {
            return refuse("unrecognized option '" + std::string(argument) + "'");
        } else {
            return refuse("unexpected argument '" + std::string(argument) + "'");
        }
    }
    if (trace) applyTraceOption("--trace");
    if (displayCheckOnly) return refuseWithoutDisplay(argc, argv).value_or(0);
    return std::nullopt;
}
