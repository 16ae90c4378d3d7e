#include "app/main_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cwctype>
#include <utility>

#include "app/about_dialog.h"
#include "app/device_info_page.h"
#include "app/domain_dialogs.h"
#include "app/interfaces_dialog.h"
#include "app/window_pauses.h"
#include "comm/dante_api.h"
#include "comm/device_requests.h"
#include "comm/vendor_message_ids.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "files/venue_views.h"
#include "res/dialogs/main_dialog_template.h"
#include "res/images/app_bitmaps.h"
#include "settings/trace.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/bitmaps.h"
#include "ui/framework/property_sheet.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/shell.h"
#include "ui/framework/ui_thread.h"
#include "ui/framework/window_rect.h"
#include "ui/helperdialogs/config_load_link.h"
#include "ui/helperdialogs/load_config_dlg.h"
#include "ui/venue/venue_view_dlg.h"
#include "ui/venue/venue_view_menu.h"
#include "worker/dante_services.h"

namespace {

constexpr wchar_t kFilterText[] = L"Filter: ";
constexpr wchar_t kDomainText[] = L"  Domain: ";
constexpr wchar_t kUserText[] = L" Username";
constexpr wchar_t kUnmanaged[] = L"<unmanaged>";
constexpr int kFilterWidth = 150;
constexpr int kDomainWidth = 150;
constexpr wchar_t kOnlineHelpUrl[] = L"https://www.harbrook.example/velmora/help";
constexpr wchar_t kTitleOnlineHelp[] = L"Online Help";
constexpr wchar_t kClosingText[] =
    L"Velmora is closing: it ends as soon as its devices are let go, within a few seconds.";

// Toolbar slots (separators of toolbar 138).
constexpr int kSlotSpace = 1;
constexpr int kSlotFilterLabel = 2;
constexpr int kSlotFilterEdit = 3;
constexpr int kSlotDomainLabel = 4;
constexpr int kSlotDomainCombo = 5;
constexpr int kSlotUserLabel = 6;

// Window-placement show commands as stored in the INI file.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

QWidget* makeToolBarControl(int id, QWidget* parent) {
    switch (id) {
        case kFilterLabel:
        case kDomainLabel:
        case kUserLabel: {
            auto* label = new QLabel(parent);
            label->setAlignment((id == kUserLabel ? Qt::AlignLeft : Qt::AlignRight) |
                                Qt::AlignVCenter);
            return label;
        }
        case kFilterEdit:
            return new QLineEdit(parent);
        case kDomainCombo:
            return new QComboBox(parent);
        default:
            return nullptr;
    }
}

CHarbrookControllerDlg::ControlMaker& controlMaker() {
    static CHarbrookControllerDlg::ControlMaker maker = makeToolBarControl;
    return maker;
}

// A decimal integer from its leading characters (an optional minus and digits); 0 for a
// missing key or a text without digits.
int iniInt(const IniFile& ini, std::wstring_view section, std::wstring_view key) {
    const std::wstring text = ini.getValue(section, key);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative) i = 1;
    long long value = 0;
    for (; i < text.size() && std::iswdigit(static_cast<wint_t>(text[i])) && value < 1'000'000;
         ++i) {
        value = value * 10 + (text[i] - L'0');
    }
    return static_cast<int>(negative ? -value : value);
}

std::wstring decimal(int value) {
    return std::to_wstring(value);
}

}  // namespace

void CHarbrookControllerDlg::setToolBarControlMaker(ControlMaker maker) {
    controlMaker() = maker ? std::move(maker) : makeToolBarControl;
}

CHarbrookControllerDlg::CHarbrookControllerDlg(AppServices services, IniFile& ini)
    : Dialog((registerMainDialogTemplates(), kMainDialog)),
      services_(std::move(services)),
      appMode_(services_.appMode != nullptr ? *services_.appMode : ownMode_),
      ini_(ini) {
    registerAppBitmaps();
    setWindowIcon(QIcon(loadBitmap(kBitmapProgramIcon)));
    page_ = new DeviceInfoPage(*this, services_);
}

CHarbrookControllerDlg::~CHarbrookControllerDlg() {
    detachVenueViewMenu();
}

bool CHarbrookControllerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    closeRequested_ = false;
    debugPrintf("Init Dialog Startup\n");
    versionText_ = L"Version " + versionNumberText() + L" (64-bit)";

    bars_ = std::make_unique<CommandBars>(*this);
    bars_->loadMenu(kMainMenu);
    showMode();
    checkKindFilter(KindFilter::All);

    sheet_ = new PropertySheet(*this, clientWidget());
    sheet_->addPage(page_);
    auto* clientLayout = new QVBoxLayout(clientWidget());
    clientLayout->setContentsMargins(4, 4, 4, 4);
    clientLayout->addWidget(sheet_);
    sheet_->create();
    sheet_->setActivePage(0);
    attachVenueViewMenu();

    buildToolBar();
    restoreWindowPlacement();
    // The callback only sets a flag it shares, so it may outlive the dialog: it stays set.
    if (services_.dante != nullptr) {
        services_.dante->worker().domainManager().g_ddmNotifyCallback.set(
            [changed = ddmStateChanged_] { *changed = true; });
    }
    watchServiceStatus();
    pollCountdown_ = kKeepAliveTicks;
    setTimer(kHousekeepingTimer, kHousekeepingMs);
    updateStatusLine();
    return true;
}

// The registry shows the current mode's views in the VenueView pop-up; Create View and Delete
// View are offered when their editing dialogs are there.
void CHarbrookControllerDlg::attachVenueViewMenu() {
    venueViewMenu_ = std::make_unique<VenueViewMenuBar>(*bars_, bars_->subMenu(kVenueViewPopup));
    page_->venueViews().attachMenu(venueViewMenu_.get());
    const VenueViewEditors& editors = page_->venueViewEditors();
    bars_->enableCommand(kCmdCreateView, static_cast<bool>(editors.addDevices));
    bars_->enableCommand(kCmdDeleteView, static_cast<bool>(editors.removeViews));
    setMessageHandler(kVenueViewClosingMessage, [this](const WindowMessage& message) {
        const auto* record = reinterpret_cast<const VenueViewRecord*>(message.wParam);
        if (record != nullptr) page_->onVenueViewClosed(record->name);
        return 0;
    });
}

// The registry outlives the window: it must not keep the pop-up.
void CHarbrookControllerDlg::detachVenueViewMenu() {
    if (!venueViewMenu_) return;
    page_->venueViews().attachMenu(nullptr);
    venueViewMenu_.reset();
}

void CHarbrookControllerDlg::deleteVenueViews() {
    VenueViewRegistry& registry = page_->venueViews();
    const VenueViewEditors& editors = page_->venueViewEditors();
    if (registry.list(appMode_.load() == AppMode::Demo).empty() || !editors.removeViews) return;
    editors.removeViews(this);
}

void CHarbrookControllerDlg::buildToolBar() {
    toolBarImages_.add(kBitmapLogin);
    bars_->loadToolBar(kMainToolBar, &toolBarImages_);
    bars_->setToolTip(kCmdLoginButton, L"DDM User Login");
    QToolBar* bar = bars_->toolBar();
    auto make = [&](int id, int slot, int width) -> QWidget* {
        QWidget* control = controlMaker()(id, bar);
        if (control == nullptr) {
            // Left out: the window works without it (and timer 1 still runs).
            debugPrintf("Toolbar control %d could not be made\n", id);
            bars_->setSlot(slot, nullptr, width);
            return nullptr;
        }
        control->setFont(font());
        bars_->setSlot(slot, control, width);
        return control;
    };
    const QFontMetrics metrics(font());
    bars_->setSlot(kSlotSpace, nullptr, 0);
    filterLabel_ = qobject_cast<QLabel*>(
        make(kFilterLabel, kSlotFilterLabel, metrics.horizontalAdvance(toQString(kFilterText))));
    filterEdit_ = qobject_cast<QLineEdit*>(make(kFilterEdit, kSlotFilterEdit, kFilterWidth));
    domainLabel_ = qobject_cast<QLabel*>(make(kDomainLabel, kSlotDomainLabel, 0));
    domainCombo_ = qobject_cast<QComboBox*>(make(kDomainCombo, kSlotDomainCombo, 0));
    userLabel_ = qobject_cast<QLabel*>(make(kUserLabel, kSlotUserLabel, 0));
    if (filterLabel_ != nullptr) filterLabel_->setText(toQString(kFilterText));
    if (filterEdit_ != nullptr) {
        QObject::connect(filterEdit_, &QLineEdit::textEdited, this, [this] { onFilterChange(); });
    }
    if (domainLabel_ != nullptr) domainLabel_->setText(toQString(kDomainText));
    if (domainCombo_ != nullptr) {
        domainCombo_->addItem(toQString(kUnmanaged));
        domainCombo_->setCurrentIndex(0);
        QObject::connect(domainCombo_, &QComboBox::activated, this,
                         [this] { onDomainSelChange(); });
    }
    if (userLabel_ != nullptr) userLabel_->setText(toQString(kUserText));
    setDomainControlsShown(false);
}

// Slot 1, the space in front of the filter, takes what the login button, the filter and (while
// shown) the Domain Manager controls leave of the window's width, less the toolbar's own
// margins and the spacing between its shown items; the slots after it keep their widths, so
// the filter is never pushed out of the toolbar.
void CHarbrookControllerDlg::layoutToolBar(int windowWidth) {
    QToolBar* bar = bars_ ? bars_->toolBar() : nullptr;
    if (bar == nullptr) return;
    const QWidget* login = bar->widgetForAction(bars_->action(kCmdLoginButton));
    int used = login != nullptr ? login->sizeHint().width() : 0;
    for (int slot = kSlotFilterLabel; slot <= kSlotUserLabel; ++slot)
        used += bars_->slotWidth(slot);
    const QList<QAction*> actions = bar->actions();
    const auto shown = std::count_if(actions.begin(), actions.end(),
                                     [](const QAction* action) { return action->isVisible(); });
    const QMargins margins = bar->layout()->contentsMargins();
    used += margins.left() + margins.right() +
            static_cast<int>(std::max<qsizetype>(0, shown - 1)) * bar->layout()->spacing();
    bars_->setSlotWidth(kSlotSpace, std::max(0, windowWidth - used));
    // After a shrink the toolbar has laid out the old, wider space first and hidden what did
    // not fit; a hidden widget does not report its new width, so the toolbar is told here.
    bar->layout()->invalidate();
}

void CHarbrookControllerDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    layoutToolBar(event->size().width());
}

void CHarbrookControllerDlg::onFilterChange() {
    page_->setNameFilter(filterEdit_->text().toStdWString());
    page_->applyFilter();
}

void CHarbrookControllerDlg::checkKindFilter(KindFilter filter) {
    bars_->checkCommand(kCmdShowAllDevices, filter == KindFilter::All);
    bars_->checkCommand(kCmdShowDanteDevices, filter == KindFilter::Dante);
    bars_->checkCommand(kCmdShowSt2110Devices, filter == KindFilter::HttpApi);
}

bool CHarbrookControllerDlg::OnCommand(int id, ControlNotify code) {
    if (code != ControlNotify::Clicked) return Dialog::OnCommand(id, code);
    // While the program closes, nothing opens and nothing new is sent; Exit asks again.
    if (closeRequested_ && id != kCmdAppExit) {
        debugPrintf("Command %d ignored: the program is closing\n", id);
        return true;
    }
    if (id >= kFirstVenueViewCommand && id <= kLastVenueViewCommand) {
        debugPrintf("OnVenueView, ID: %d\n", id);
        page_->openVenueView(id);
        return true;
    }
    auto kindFilter = [this](KindFilter filter) {
        if (page_->kindFilter() == filter) return;
        checkKindFilter(filter);
        page_->setKindFilter(filter);
        page_->applyFilter();
    };
    switch (id) {
        case kCmdAppExit:
            OnCancel();
            return true;
        case kCmdAbout:
        case kCmdAboutSystem:
            showAbout();
            return true;
        case kCmdNormalMode:
            setMode(AppMode::LeavingDemo);
            return true;
        case kCmdDemoMode:
            setMode(AppMode::Demo);
            return true;
        case kCmdGlobalMicKill:
            page_->globalMicKill();
            return true;
        case kCmdAppLoadConfiguration:
            if (services_.dante != nullptr) {
                if (!loadLink_) {
                    // A device loaded while its window is open: the window reads it again.
                    HBDeviceManager* manager = services_.devices;
                    loadLink_ = std::make_unique<ConMonLoadLink>(
                        services_.dante->link(), services_.dante->api(),
                        [manager](const std::wstring& name) {
                            if (manager == nullptr) return;
                            HBBaseDlg::post(manager->findDialog(name),
                                            [](HBBaseDlg& window) { window.refreshDevice(); });
                        });
                }
                runLoadConfiguration(this, page_->shownList(), *loadLink_);
            }
            return true;
        case kCmdShowDanteDevices:
            kindFilter(KindFilter::Dante);
            return true;
        case kCmdShowSt2110Devices:
            kindFilter(KindFilter::HttpApi);
            return true;
        case kCmdShowAllDevices:
            kindFilter(KindFilter::All);
            return true;
        case kCmdRefreshDeviceList:
            page_->reconfirmDevices(L"");
            return true;
        case kCmdDdmUserLogin:
        case kCmdLoginButton:
            if (services_.dante != nullptr) {
                DanteDomainDlg login(domainDialogLinks(), this);
                login.doModal();
            }
            return true;
        case kCmdDanteInterfaces:
            if (services_.dante != nullptr) {
                DanteInterfaceDlg interfaces(services_.dante->worker(), this);
                interfaces.doModal();
            }
            return true;
        case kCmdOnlineHelp:
            openUrlOrShowAddress(this, kOnlineHelpUrl, kTitleOnlineHelp);
            return true;
        case kCmdCreateView:
            page_->createVenueView();
            return true;
        case kCmdDeleteView:
            deleteVenueViews();
            return true;
        default:
            return Dialog::OnCommand(id, code);
    }
}

void CHarbrookControllerDlg::setMode(AppMode mode) {
    const AppMode current = appMode_.load();
    const bool refused = (mode == AppMode::Demo && current != AppMode::Normal) ||
                         (mode == AppMode::LeavingDemo && current != AppMode::Demo);
    if (!refused) {
        appMode_ = mode;
        page_->reloadForMode();
        leavingDemo_ = mode == AppMode::LeavingDemo;
        updateStatusLine();
    }
    // Choosing a mode toggles its menu item; the marks follow the mode in force, also when the
    // choice changed nothing.
    showMode();
}

// The mark on the mode in force (normal mode from the moment it is chosen) and Load
// Configuration only outside demo mode.
void CHarbrookControllerDlg::showMode() {
    const bool demo = appMode_.load() == AppMode::Demo;
    bars_->checkCommand(kCmdDemoMode, demo);
    bars_->checkCommand(kCmdNormalMode, !demo);
    bars_->enableCommand(kCmdAppLoadConfiguration, !demo);
}

void CHarbrookControllerDlg::showAbout() {
    CAboutDlg about(versionText_, L"2026", this);
    about.doModal();
}

void CHarbrookControllerDlg::startPresenceTimer() {
    setTimer(kPresenceTimer, kPresenceMs);
}

bool CHarbrookControllerDlg::isIdle(bool managerThreadToo) const {
    if (services_.dante != nullptr && (services_.dante->link().isMessageInFlight() ||
                                       !services_.dante->api().requestQueue.empty())) {
        return false;
    }
    const HBDeviceManager* manager = services_.devices;
    if (manager == nullptr) return true;
    return manager->deviceCount() == 0 && !(managerThreadToo && manager->isRunning());
}

// Every 15 ticks: a keep-alive for every held device whose notifications are on.
void CHarbrookControllerDlg::sendKeepAlives() {
    HBDeviceManager* manager = services_.devices;
    if (manager == nullptr) return;
    constexpr std::uint32_t kKeepAliveVersion2 = 0x40;
    for (const std::wstring& name : manager->deviceNames()) {
        const std::optional<HBDeviceManager::EntryInfo> entry = manager->findEntry(name);
        // A device without a window is one whose window closed and whose notifications are
        // being turned off: a keep-alive would turn them on again.
        if (!entry || !entry->device || !entry->window) continue;
        HarbrookDevice& device = *entry->device;
        const std::int32_t notifications = device.notificationsEnabled.load();
        if (notifications == 0) continue;
        std::uint8_t value = static_cast<std::uint8_t>(notifications);
        if ((device.capabilities.load() & kKeepAliveVersion2) != 0) {
            value = !entry->dialogShown ? 5 : device.referenceCount.load() > 1 ? 6 : 4;
        }
        const std::uint8_t data[] = {value};
        queueDeviceRequest(EnableEventsId, &device, nullptr, data, -1);
    }
}

// The worker reports every change of the ConMon service's status; when the service is back
// after it was away, the devices whose windows are open are subscribed again (at the next tick).
void CHarbrookControllerDlg::watchServiceStatus() {
    if (services_.dante == nullptr) return;
    // The status line follows each change at once, not at the next tick; the dialog may be gone
    // by the time the call runs on the user-interface thread.
    QPointer<CHarbrookControllerDlg> self(this);
    services_.dante->worker().serviceStatusCallback.set([watch = serviceReturn_,
                                                         self](DanteWorker::ServiceStatus status) {
        if (status == DanteWorker::ServiceStatus::Absent ||
            status == DanteWorker::ServiceStatus::Lost) {
            watch->away = true;
        } else if (status == DanteWorker::ServiceStatus::Connected && watch->away.exchange(false)) {
            watch->back = true;
        }
        postToUi([self] {
            if (self) self->updateStatusLine();
        });
    });
}

std::wstring CHarbrookControllerDlg::serviceStatusText() const {
    if (appMode_.load() != AppMode::Normal || services_.dante == nullptr) return {};
    switch (services_.dante->worker().serviceStatus()) {
        case DanteWorker::ServiceStatus::Starting:
            return L"Connecting to the Dante ConMon service on this computer...";
        case DanteWorker::ServiceStatus::Absent:
            return L"No Dante ConMon service is running on this computer, so no network devices "
                   L"can be listed (Velmora keeps trying to connect). Choose Options > Demo Mode "
                   L"to "
                   L"try the program with virtual devices.";
        case DanteWorker::ServiceStatus::Lost:
            return L"The Dante ConMon service has stopped: network devices cannot be reached until "
                   L"it is back (Velmora connects again by itself).";
        default:
            return {};
    }
}

void CHarbrookControllerDlg::updateStatusLine() {
    // While it closes, the window says so: it may stay for up to the close deadline.
    page_->setStatusText(closeRequested_ ? std::wstring(kClosingText) : serviceStatusText());
}

void CHarbrookControllerDlg::OnTimer(TimerId id) {
    if (id == kPresenceTimer) {
        killTimer(kPresenceTimer);
        if (services_.devices != nullptr) {
            services_.devices->updateDevicePresence(page_->fullList());
            services_.devices->startThread();
        }
        return;
    }
    if (id != kHousekeepingTimer) return;
    // A refresh that could not read everything is made again, though nothing changed since.
    if ((services_.dante != nullptr && services_.dante->worker().browseChanged.exchange(false)) ||
        page_->refreshPending()) {
        page_->refreshDeviceList();
    }
    page_->retryReconfirmations();
    if (serviceReturn_->back.exchange(false) && services_.devices != nullptr) {
        debugPrintf("ConMon service is back: subscribing the devices with open windows again\n");
        services_.devices->resubscribeOpenDevices();
    }
    if (--pollCountdown_ <= 0) {
        sendKeepAlives();
        pollCountdown_ = kKeepAliveTicks;
    }
    if (closeRequested_ && isIdle(true)) {
        endClose();
        return;
    }
    if (leavingDemo_ && isIdle()) {
        appMode_ = AppMode::Normal;
        leavingDemo_ = false;
        page_->refreshDeviceList();
    }
    // The change stays noted until the state has been read.
    if (ddmStateChanged_->exchange(false) && !updateDomainCombo()) *ddmStateChanged_ = true;
    if (domainSwitchPending_ && isIdle()) {
        domainSwitchPending_ = false;
        selectDomain();
    }
    updateStatusLine();
}

void CHarbrookControllerDlg::OnOK() {
    // Enter: the template has no OK button, and the dialog ends only through the close
    // protocol; Enter in the filter has applied the filter already.
}

void CHarbrookControllerDlg::OnCancel() {
    // A signal after the dialog's end (while the program waits for its save) asks nothing more.
    if (isDestroyed()) return;
    const bool again = std::exchange(closeRequested_, true);
    // Asked as the program's end: the windows open no box from now on.
    page_->closeAllWindows();
    // The dialog ends once the device manager holds no device. A close request made again
    // also asks the manager for a pass, which releases whatever nobody uses any more, so a
    // device the first request left behind never keeps the program from ending.
    if (again && services_.devices != nullptr) services_.devices->startThread();
    if (!again) {
        // The placement is saved now: the disk has the close's wait to take the file.
        saveWindowPlacement();
        closeDeadline_ = new QTimer(this);
        closeDeadline_->setSingleShot(true);
        closeDeadline_->setTimerType(Qt::PreciseTimer);
        QObject::connect(closeDeadline_, &QTimer::timeout, this, [this] { closeAtDeadline(); });
        closeDeadline_->start(kCloseDeadlineMs);
    }
    updateStatusLine();
}

void CHarbrookControllerDlg::closeAtDeadline() {
    // Devices that did not answer in time (a silent device, a ConMon service that went away):
    // their requests are dropped and their devices released, and the dialog ends.
    page_->endDeviceTraffic();
    endClose();
}

// The dialog's loop ends only after every loop started inside it: a box or dialog still open
// (one a device window showed while closing, a menu) is dismissed, as if cancelled, so that
// none holds the program past the close.
void CHarbrookControllerDlg::endClose() {
    if (closeDeadline_ != nullptr) closeDeadline_->stop();
    while (QWidget* popup = QApplication::activePopupWidget()) {
        debugPrintf("Closing: a menu is dismissed\n");
        if (!popup->close()) break;
    }
    QWidget* blocked = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (modal == this || modal == blocked || dialog == nullptr) break;
        debugPrintf("Closing: \"%s\" is dismissed\n", modal->windowTitle().toUtf8().constData());
        dialog->reject();
        // A dialog that refuses its cancel ends all the same.
        if (dialog->isVisible()) dialog->done(IDCANCEL);
        blocked = modal;
    }
    endDialog(IDCANCEL);
}

void CHarbrookControllerDlg::OnDestroy() {
    detachVenueViewMenu();
    page_->detach();
    // Saved again only when the placement changed since the close request; the window thread
    // never waits for the disk: the program's end waits for every save (IniSaver).
    saveWindowPlacement();
    Dialog::OnDestroy();
}

void CHarbrookControllerDlg::endAtOnce() {
    if (isDestroyed()) return;
    closeRequested_ = true;
    page_->endDeviceTraffic();
    destroyWindow();
}

void CHarbrookControllerDlg::saveWindowPlacement() {
    const WindowRect rect = windowRect(this);
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int showCmd = isMaximized()   ? kShowMaximized
                        : isMinimized() ? kShowMinimized
                                        : kShowNormal;
    ini_.addSection(L"window");
    ini_.setValue(L"window", L"showCmd", decimal(showCmd));
    ini_.setValue(L"window", L"posLeft", decimal(normal.left()));
    ini_.setValue(L"window", L"posTop", decimal(normal.top()));
    ini_.setValue(L"window", L"posRight", decimal(normal.left() + normal.width()));
    ini_.setValue(L"window", L"posBottom", decimal(normal.top() + normal.height()));
    ini_.addSection(L"size");
    ini_.setValue(L"size", L"width", decimal(rect.width()));
    ini_.setValue(L"size", L"height", decimal(rect.height()));
    ini_.setValue(L"size", L"posX", decimal(rect.left));
    ini_.setValue(L"size", L"posY", decimal(rect.top));
    ini_.setValue(L"size", L"posX2", decimal(rect.right));
    ini_.setValue(L"size", L"posY2", decimal(rect.bottom));
    std::string text = ini_.write();
    if (text == savedIni_) return;  // saved already (at the close request)
    savedIni_ = std::move(text);
    iniSaver_.save(ini_);
}

void CHarbrookControllerDlg::restoreWindowPlacement() {
    if (!ini_.hasSection(L"size") || !ini_.hasSection(L"window")) return;
    const QRect normal(
        QPoint(iniInt(ini_, L"window", L"posLeft"), iniInt(ini_, L"window", L"posTop")),
        QPoint(iniInt(ini_, L"window", L"posRight") - 1,
               iniInt(ini_, L"window", L"posBottom") - 1));
    const int showCmd = iniInt(ini_, L"window", L"showCmd");
    // A rectangle without room (a damaged file) keeps the template's placement.
    const QSize minimum = minimumSizeHint();
    auto usable = [&](const QRect& r) {
        return r.width() >= minimum.width() / 2 && r.height() >= minimum.height() / 2;
    };
    if (usable(normal)) setGeometry(normal);
    if (showCmd == kShowMaximized) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const QRect saved(iniInt(ini_, L"size", L"posX"), iniInt(ini_, L"size", L"posY"),
                      iniInt(ini_, L"size", L"width"), iniInt(ini_, L"size", L"height"));
    if (showCmd == kShowNormal && saved != normal && usable(saved)) setGeometry(saved);
}

DomainDialogLinks CHarbrookControllerDlg::domainDialogLinks() {
    DomainDialogLinks links;
    links.worker = services_.dante != nullptr ? &services_.dante->worker() : nullptr;
    links.ini = &ini_;
    links.closeAllWindows = [this] { return page_->closeAllWindows(); };
    links.isIdle = [this] { return isIdle(); };
    return links;
}

static bool isUnmanaged(const dante_domain& domain) {
    const auto all = [&domain](std::uint8_t value) {
        return std::all_of(std::begin(domain.uuid), std::end(domain.uuid),
                           [value](std::uint8_t byte) { return byte == value; });
    };
    return all(0x00) || all(0xFF);
}

void CHarbrookControllerDlg::setDomainControlsShown(bool shown) {
    ddmControlsShown_ = shown;
    const QFontMetrics metrics(font());
    for (int slot : {kSlotDomainLabel, kSlotDomainCombo, kSlotUserLabel})
        bars_->showSlot(slot, shown);
    bars_->setSlotWidth(kSlotDomainLabel,
                        shown ? metrics.horizontalAdvance(toQString(kDomainText)) : 0);
    bars_->setSlotWidth(kSlotDomainCombo, shown ? kDomainWidth : 0);
    bars_->setSlotWidth(kSlotUserLabel, shown && userLabel_ != nullptr
                                            ? metrics.horizontalAdvance(userLabel_->text()) + 8
                                            : 0);
    layoutToolBar(width());
}

bool CHarbrookControllerDlg::updateDomainCombo() {
    if (services_.dante == nullptr) return true;
    DanteWorker& worker = services_.dante->worker();
    struct Snapshot {
        dante_domain_handler_state state = DANTE_DOMAIN_HANDLER_STATE_DISABLED;
        std::vector<dante_domain> domains;
        std::size_t current = 0;
    };
    DomainManagerLink& link = worker.domainManager();
    const std::optional<Snapshot> read = whileWindowPaused(worker, [&link] {
        Snapshot made;
        if (DomainManagerClient* client = link.client()) {
            made.state = client->state();
            if (made.state == DANTE_DOMAIN_HANDLER_STATE_CONNECTED)
                made.domains = client->domains();
            made.current = link.getCurrentDomainIndex();
        }
        return made;
    });
    if (!read) return false;
    const Snapshot& now = *read;
    if (now.state == lastDdmState_) return true;
    lastDdmState_ = now.state;
    if (domainCombo_ == nullptr) return true;
    if (now.state == DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
        domainCombo_->clear();
        for (const dante_domain& domain : now.domains) {
            domainCombo_->addItem(isUnmanaged(domain) ? toQString(kUnmanaged)
                                                      : QString::fromUtf8(domain.name));
        }
        domainCombo_->setCurrentIndex(static_cast<int>(now.current));
        if (userLabel_ != nullptr)
            userLabel_->setText(QStringLiteral(" ") + toQString(worker.domainManager().userName()));
        setDomainControlsShown(true);
    } else if (now.state == DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED) {
        page_->clearList();
        page_->refreshDeviceList();
        domainCombo_->clear();
        domainCombo_->addItem(toQString(kUnmanaged));
        domainCombo_->setCurrentIndex(0);
        setDomainControlsShown(false);
    }
    return true;
}

void CHarbrookControllerDlg::onDomainSelChange() {
    if (closeRequested_) return;  // the program is closing: no domain is chosen any more
    page_->clearList();
    if (page_->closeAllWindows()) {
        domainSwitchPending_ = true;
        return;
    }
    selectDomain();
}

void CHarbrookControllerDlg::selectDomain() {
    if (services_.dante == nullptr || domainCombo_ == nullptr) return;
    const int index = domainCombo_->currentIndex();
    if (index >= 0) {
        DanteWorker& worker = services_.dante->worker();
        DomainManagerLink& link = worker.domainManager();
        const bool selected = whileWindowPaused(worker, [&link, index] {
                                  return link.setCurrentDomain(static_cast<std::size_t>(index));
                              }).has_value();
        if (!selected) {
            // The worker is in a long wait of its own: the choice is made on a later tick.
            domainSwitchPending_ = true;
            return;
        }
    }
    page_->refreshDeviceList();
}
