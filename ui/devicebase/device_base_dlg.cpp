/*
 * Runs the window of one device: it builds the bars, talks to the device, keeps the link state and
 * closes in an agreed order. Start-up is a chain in which one reply triggers the next request:
 * manufacturer info, version, optionally device info, all settings, then events. Replies may
 * arrive on another thread and are posted to the window, where dispatchVendorMessage continues the
 * chain or handles the error. Slower work is left as flags in exchange_, which the timer step
 * picks up. The closing state stops dispatching, so it is set before anything is torn down.
 */
#include "ui/devicebase/device_base_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "comm/dante_api.h"
#include "comm/device_requests.h"
#include "comm/vendor_message_ids.h"
#include "models/device_option.h"
#include "res/dialogs/device_window_bars.h"
#include "res/images/toolbar_bitmaps.h"
#include "settings/device_info_settings.h"
#include "settings/trace.h"
#include "ui/controls/setting_sent.h"
#include "ui/devicebase/device_status.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/ui_thread.h"
#include "ui/framework/window_rect.h"
#include "ui/helperdialogs/device_factory_dlg.h"
#include "ui/helperdialogs/loading_config_dlg.h"

namespace {

// Shared by all device windows. It is replaced as a whole by setDeviceWindowServices, and members
// such as isDemo read it at the moment of the call.
DeviceWindowServices g_services;

constexpr wchar_t kStatusText[] = L"Status ";
constexpr wchar_t kLoadingCaption[] = L"Device Refresh";
constexpr wchar_t kLoadingStatus[] = L"Loading Configuration...";
constexpr std::uint32_t kCapabilityKeepAlive2 = 0x40;
constexpr std::uint32_t kCapabilityVenueViewMeter = 0x400;

// The loading window of a device refresh only shows itself; it sends nothing, so it needs no
// link of its own.
class NoLoadLink final : public ConfigLoadLink {
public:
    std::optional<bool> checkSubscribed(const DeviceIdentity&) override { return true; }
    bool subscribeDevice(const DeviceIdentity&) override { return true; }
    void unsubscribeDevice(const DeviceIdentity&) override {}
    bool isIdle() override { return true; }
    void refreshDeviceWindow(const std::wstring&) override {}
};

NoLoadLink g_noLoadLink;

// A null widget, or one that is not a DialogCore, gives the empty handle, so a window without a
// parent needs no special case in OnCancel.
WindowHandle handleOf(QWidget* widget) {
    auto* window = dynamic_cast<DialogCore*>(widget);
    return window != nullptr ? window->handle() : WindowHandle{};
}

void centreOn(QWidget& child, const QWidget& on) {
    // A 300 wide child over a 800 wide window at x 100 goes to x 349: the centre is 499, less 150.
    const QRect frame = on.geometry();
    child.move(frame.center() - QPoint(child.width() / 2, child.height() / 2));
}

}  // namespace

void setDeviceWindowServices(const DeviceWindowServices& services) {
    g_services = services;
}

const DeviceWindowServices& deviceWindowServices() {
    return g_services;
}

DeviceBaseDlg::DeviceBaseDlg(int templateId, QWidget* parent)
    : HBBaseDlg(templateId, parent),
      bars_(*this),
      images_(QSize(24, 24)),
      timerId_(takeWindowTimerId()) {
    registerDeviceWindowBars();
    registerToolBarBitmaps();
    registerCommands();
}

DeviceBaseDlg::~DeviceBaseDlg() {
    // Both child windows are ended here, while the members that closing them uses still exist.
    closeLoadingWindow();
    endFactoryWindow();
}

void DeviceBaseDlg::registerCommands() {
    // Menu and toolbar ids that mean the same operation share one member function. A new command
    // needs a row here, and deviceTakesCommand has to accept its id or the handler does nothing.
    const std::pair<int, void (DeviceBaseDlg::*)()> commands[] = {
        {kCmdIdentify, &DeviceBaseDlg::identify},
        {kToolIdentify, &DeviceBaseDlg::identify},
        {kCmdRefresh, &DeviceBaseDlg::refreshCommand},
        {kToolRefresh, &DeviceBaseDlg::refreshCommand},
        {kCmdVersionInfo, &DeviceBaseDlg::showVersionInfo},
        {kCmdCapabilities, &DeviceBaseDlg::showCapabilities},
        {kCmdSaveConfiguration, &DeviceBaseDlg::saveConfiguration},
        {kCmdLoadConfiguration, &DeviceBaseDlg::loadConfiguration},
        {kCmdLoadAudioFiles, &DeviceBaseDlg::loadAudioFiles},
        {kCmdAudioMeter, &DeviceBaseDlg::toggleAudioMeter},
        {kToolAudioMeter, &DeviceBaseDlg::toggleAudioMeter},
        {kCmdFactoryDefaults, &DeviceBaseDlg::loadFactoryDefaults},
        {kCmdSettings, &DeviceBaseDlg::openSettings},
        {kCmdProductInfo, &DeviceBaseDlg::openProductInfo},
        {kCmdFactoryMode, &DeviceBaseDlg::openFactoryMode},
        {kToolWebManagement, &DeviceBaseDlg::manageInWebBrowser},
        {kToolSt2110, &DeviceBaseDlg::openSt2110Interface},
        {kStatusBarId, &DeviceBaseDlg::onStatusBarClicked},
    };
    for (const auto& [id, operation] : commands) {
        // A command the device takes not now does nothing, on whichever path it comes.
        setCommandHandler(id, [this, command = id, run = operation] {
            if (deviceTakesCommand(command)) (this->*run)();
        });
    }
    // These messages only say that something is waiting; the data is not in the message, so the
    // handlers ignore their argument.
    setMessageHandler(kSettingEventsMessage, [this](const WindowMessage&) {
        handleSettingEvents();
        return 0;
    });
    setMessageHandler(kMeterPacketMessage, [this](const WindowMessage&) {
        onMeterPacket();
        return 0;
    });
    setMessageHandler(kMeterLevelsMessage, [this](const WindowMessage&) {
        onMeterLevels();
        return 0;
    });
    setMessageHandler(kStatusBarMessage, [this](const WindowMessage&) {
        updateStatusBar();
        return 0;
    });
}

LoadingConfigDlg* DeviceBaseDlg::loadingWindow() const {
    return loadingWindow_;
}

DeviceFactoryDlg* DeviceBaseDlg::factoryWindow() const {
    return factoryWindow_;
}

bool DeviceBaseDlg::isDemo() const {
    return g_services.demoMode;
}

std::uint32_t DeviceBaseDlg::modelOptions() const {
    return device != nullptr ? device->getOptions() : 0;
}

bool DeviceBaseDlg::hasCapability(std::uint32_t bit) const {
    return device != nullptr && (device->capabilities.load() & bit) != 0;
}

// A device without a local list reads as disconnected, so callers need no null test of their own.
int DeviceBaseDlg::linkState() const {
    return device != nullptr && device->localList != nullptr
               ? device->localList->getInt(kLocalLinkState)
               : LinkDisconnected;
}

// --- Initialisation

bool DeviceBaseDlg::startUp() {
    Dialog::OnInitDialog();
    // Without a device the window stays a bare dialog: no bars, no timer and no requests.
    if (device == nullptr) return true;
    // Binding comes before the initialisation below, which looks at whether the meter check box
    // already has a setting id and would otherwise attach it itself.
    bindControls();
    // The qualified name calls this class's version directly, so an override in a derived window
    // does not run here. Derived windows add their part in bindControls and afterStartUp.
    DeviceBaseDlg::OnInitDialog();
    afterStartUp();
    updateData(false);
    return true;
}

bool DeviceBaseDlg::OnInitDialog() {
    notificationsWanted_ = false;
    counter_.start();
    // Matches the clock started just above, so the first timer step measures from here and not
    // from an older reading.
    lastCounterMs_ = 0;
    tickLength_ = kTickMs;
    if (device != nullptr) setWindowTitle(toQString(device->deviceName));
    const QSize client = clientWidget()->size();
    setUpMenu();
    setUpToolBar();
    if (hasModelOption(OptionStatusBar)) setUpStatusBar();
    // The bars take their room above and below the template's controls: the window grows by
    // their heights, and is at least as wide as the toolbar's minimum.
    int height = client.height() + bars_.menuBar()->sizeHint().height() +
                 bars_.toolBar()->sizeHint().height();
    if (bars_.statusBar() != nullptr) height += bars_.statusBar()->sizeHint().height();
    resize(std::max(client.width(), minimumWidth_), height);
    layoutToolbar();
    if (statusBarPresent_) updateStatusBar();
    if (hasModelOption(OptionAudioMeter)) {
        // The switch is sent through the meter check box; a window that shows no such box
        // still has it, bound to the setting without a window.
        if (meterCheckBox_.settingId() == -1 && device != nullptr) {
            meterCheckBox_.attach(this, device, SettingsListType::System, kMeterSwitchId,
                                  ControlState::Enabled);
        }
        readMeterState();
    }
    if (device != nullptr && !device->isVirtual) {
        // A one-time token: checkProtocolVersion takes it and returns without it, so one query
        // leads to one check. An HTTP-API device has no manufacturer query to wait for and is
        // checked at once.
        exchange_.set(ExchangeItem::ManufacturerInfo);
        if (hasModelOption(OptionHttpApi)) {
            checkProtocolVersion();
        } else if (DanteAPI* api = g_danteApi.load()) {
            // The manufacturer query is what verifies the protocol: it bypasses the gate.
            api->queueRequest(
                {GetManufacturerInfoId, identityOf(*device), device, {}, {}, -1, responseCallback});
        }
    }
    // Started last, since a timer step uses the bars, the link and the counters prepared above.
    setTimer(timerId_, kTickMs);
    return true;
}

void DeviceBaseDlg::setUpMenu() {
    bars_.loadMenu(kDeviceWindowMenu);
    const bool demo = isDemo();
    bars_.enableCommand(kCmdIdentify, !demo);
    // These stay greyed until checkProtocolVersion finds the protocol supported and enables them.
    for (const int command : {kCmdRefresh, kCmdVersionInfo, kCmdFactoryDefaults}) {
        bars_.enableCommand(command, false);
    }
    if (hasModelOption(OptionCapabilitiesMenu)) {
        bars_.insertAfter(kCmdVersionInfo, kCmdCapabilities, L"Capabilities");
        bars_.enableCommand(kCmdCapabilities, !demo);
    }
    if (hasModelOption(OptionSettingsMenu)) {
        // The anchor must already be in the menu. Settings goes below Capabilities if that entry
        // was inserted above, else below Version Info.
        const int after =
            hasModelOption(OptionCapabilitiesMenu) ? kCmdCapabilities : kCmdVersionInfo;
        bars_.insertAfter(after, kCmdSettings, L"Settings");
    }
    if (hasModelOption(OptionNoSaveLoad)) {
        bars_.enableCommand(kCmdSaveConfiguration, false);
        bars_.enableCommand(kCmdLoadConfiguration, false);
    }
    if (hasModelOption(OptionAudioFiles)) {
        bars_.insertAfter(kCmdLoadConfiguration, kCmdLoadAudioFiles, L"Load Audio Files");
        bars_.enableCommand(kCmdLoadAudioFiles, false);
    }
    if (g_services.factoryMode) {
        bars_.insertAfter(kCmdFactoryDefaults, kCmdFactoryMode, L"Factory Mode");
    }
    if (hasModelOption(OptionAudioMeter)) {
        QMenu* deviceMenu = bars_.subMenu(1);
        bars_.appendSeparator(deviceMenu);
        bars_.append(deviceMenu, kCmdAudioMeter, L"Audio Meter Enable");
        bars_.action(kCmdAudioMeter)->setCheckable(true);
        bars_.enableCommand(kCmdAudioMeter, !demo);
    }
}

bool DeviceBaseDlg::setUpToolBar() {
    // Images 0 to 8; the disabled list differs in image 7, the web page greyed.
    for (const int bitmap :
         {kBitmapRefresh, kBitmapIdentify, kBitmapMeterOn, kBitmapMeterOff, kBitmapLinkDisconnected,
          kBitmapLinkConnected, kBitmapLinkConnecting, kBitmapWebPage, kBitmapWebPageDisabled}) {
        // The order of adding gives an image its index, so a new bitmap belongs at the end unless
        // the image constants move with it.
        images_.add(bitmap);
    }
    images_.setDisabledImage(kImageWebPage, kBitmapWebPageDisabled);
    if (!bars_.loadToolBar(kDeviceWindowToolBar, &images_)) return false;
    const std::pair<int, const wchar_t*> tips[] = {
        {kToolRefresh, L"Refresh"},
        {kToolIdentify, L"Identify"},
        {kToolAudioMeter, L"Audio Meter Enable"},
        {kToolSt2110, L"Open ST 2110 Control Interface"},
        {kToolWebManagement, L"Manage Device in Web Browser"},
    };
    for (const auto& [command, text] : tips) {
        bars_.setToolTip(command, text);
    }
    if (!hasModelOption(OptionAudioMeter)) {
        bars_.showButton(kToolAudioMeter, false);
        // The count feeds layoutToolbar. Hiding a button without lowering it would reserve room
        // for a button that is not there and push the link icon away from the right edge.
        --visibleToolButtons_;
    }
    if (hasModelOption(OptionManagementAddress)) {
        // Greyed at first: at this point no address has been read from the device.
        bars_.enableCommand(kToolWebManagement, false);
    } else {
        bars_.showButton(kToolWebManagement, false);
        --visibleToolButtons_;
    }
    if (hasModelOption(OptionPrimaryAddress)) {
        bars_.enableCommand(kToolSt2110, false);
    } else {
        bars_.showButton(kToolSt2110, false);
        --visibleToolButtons_;
    }
    QToolBar* toolBar = bars_.toolBar();
    toolBar->layout()->activate();
    const int spacing = toolBar->layout()->spacing();
    // Measured from the laid-out toolbar, which is why the layout is activated first. One button's
    // width includes the gap to the next.
    buttonWidth_ = bars_.buttonRect(0).width() + spacing;
    toolbarMargin_ = bars_.buttonRect(0).left();
    // Twice the margin plus three buttons: with margin 4 and button width 30 this is 2 * (4 + 90)
    // = 188.
    minimumWidth_ = 2 * (toolbarMargin_ + 3 * buttonWidth_);
    statusTextWidth_ = textWidth(kStatusText);
    statusText_ = new QLabel(toQString(kStatusText));
    statusText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusText_->setFont(font());
    bars_.setSlot(kToolButtonSpacer, nullptr, 0);
    bars_.setSlot(kToolButtonStatusText, statusText_, statusTextWidth_);
    addItem(kToolStatusText, statusText_);
    bars_.setButtonImage(kToolLink, kImageLinkConnecting);
    if (isDemo()) {
        // A demo window never opens a link; its state is set to failed and relink sends nothing
        // for it.
        link_.fail();
    } else {
        link_.open();
    }
    setLinkState(link_.state());
    // Forced, because the window is not visible yet and setLinkState leaves the icon alone in that
    // case.
    updateLinkIcon(true);
    return true;
}

void DeviceBaseDlg::setUpStatusBar() {
    const int indicators[] = {kPaneLeft, kPanePrimaryAddress, kPaneManagementAddress, kPaneRest};
    bars_.createStatusBar(kStatusBarId, indicators);
    bars_.statusBar()->setFont(font());
    statusBarPresent_ = true;
}

void DeviceBaseDlg::layoutToolbar() {
    if (bars_.toolBar() == nullptr || statusText_ == nullptr) return;
    // Button widths and margins as measured at initialisation; a little slack keeps the link
    // icon out of the toolbar's overflow menu.
    const int fixed = 2 * toolbarMargin_ + buttonWidth_ * visibleToolButtons_ + buttonWidth_ / 2;
    const bool roomy = width() > minimumWidth_;
    const int textWidth = roomy ? statusTextWidth_ : 0;
    const int spacer = std::max(0, std::max(width(), minimumWidth_) - fixed - textWidth);
    bars_.setSlotWidth(kToolButtonSpacer, spacer);
    bars_.setSlotWidth(kToolButtonStatusText, textWidth);
    statusText_->setVisible(roomy);
}

void DeviceBaseDlg::resizeEvent(QResizeEvent* event) {
    HBBaseDlg::resizeEvent(event);
    layoutToolbar();
}

// --- Timer

int stepTicks(int ms, int tickLengthMs) {
    // 200 ms at 40 ms a tick gives 5 ticks, and at 300 ms a tick the result is raised from 0 to 1.
    // The inner limit keeps a tick length of 0 from dividing.
    return std::max(1, ms / std::max(1, tickLengthMs));
}

int DeviceBaseDlg::ticksFor(int ms) const {
    return stepTicks(ms, tickLength_);
}

void DeviceBaseDlg::OnTimer(TimerId id) {
    if (id != timerId_) {
        HBBaseDlg::OnTimer(id);
        return;
    }
    timerStep();
}

void DeviceBaseDlg::timerStep() {
    // The counters stop at 0 and do not go negative. A periodic one is loaded again in its own
    // branch below; ticksLoading_ rests at 0 until a loading window needs it.
    for (int* counter :
         {&ticks200_, &ticks500_, &ticksLoading_, &ticks4000_, &measuringCountdown_}) {
        if (*counter != 0) --*counter;
    }
    const qint64 now = counter_.elapsed();
    // Real elapsed time is summed because timer ticks can come late. The sum gives the average
    // tick length at the end of the measuring period.
    measuredMs_ += static_cast<int>(now - lastCounterMs_);
    lastCounterMs_ = now;
    if (meterOn() != 0) animateMeters(tickLength_);

    if (ticks200_ == 0) {
        ticks200_ = ticksFor(200);
        // Setting events that arrive close together are drawn by one updateData, at most once per
        // 200 ms step.
        if (takeRefreshPending()) updateData(false);
        if (exchange_.take(ExchangeItem::VersionBoxDue) && !programEnding.load()) {
            // Set around the box so that a close request noticed in the meantime waits for the box
            // to end instead of closing the window beneath it.
            exchange_.set(ExchangeItem::VersionBoxShowing);
            runVersionBox();
            exchange_.clear(ExchangeItem::VersionBoxShowing);
        }
        if (closeRequested.load()) {
            // One child is ended per pass, and the request stays set until none is left. With the
            // capabilities box and a loading window both open, the box goes first, the loading
            // window about 200 ms later, and the device window after that.
            if (capabilitiesBox != nullptr) {
                capabilitiesBox->endDialog(IDCANCEL);
            } else if (loadingWindow_ != nullptr) {
                closeLoadingWindow();
            } else if (factoryWindow_ != nullptr) {
                endFactoryWindow();
            } else if (!exchange_.has(ExchangeItem::VersionBoxShowing)) {
                closeRequested.store(false);
                OnCancel();
                // OnCancel may have destroyed the window, so nothing after it in this step may
                // run.
                return;
            }
        }
    }
    if (ticks500_ == 0) {
        ticks500_ = ticksFor(500);
        if (halfSecondHook_) onHalfSecond();
    }
    runLoadingWindowStep();
    // The link keeps its own waiting time and says when the device is to be asked again.
    if (link_.tick(tickLength_)) relink();
    if (ticks4000_ == 0) {
        meterWatchdog();
        ticks4000_ = ticksFor(4000);
    }
    if (measuringCountdown_ == 0) {
        // The average over the period just ended: if it were 10 ticks long and took 450 ms, the
        // new length is 45. Counters already loaded keep their tick count; the new length applies
        // from their next load.
        tickLength_ = std::max(1, measuredMs_ / kMeasureTicks);
        measuringCountdown_ = kMeasureTicks;
        measuredMs_ = 0;
    }
}

void DeviceBaseDlg::runLoadingWindowStep() {
    // One action per step, and opening wins. A close that became due at the same time keeps its
    // flag until a later step, because the second test is not reached. If the window is already
    // shown, a new refresh only restarts its 2000 ms.
    if (exchange_.take(ExchangeItem::LoadingWindowDue)) {
        if (exchange_.has(ExchangeItem::LoadingWindowShown)) {
            ticksLoading_ = ticksFor(2000);
        } else {
            openLoadingWindow();
        }
    } else if (exchange_.take(ExchangeItem::LoadingWindowCloseDue)) {
        closeLoadingWindow();
    } else if (exchange_.has(ExchangeItem::LoadingWindowShown) && ticksLoading_ == 0) {
        closeLoadingWindow();
    }
}

void DeviceBaseDlg::openLoadingWindow() {
    if (loadingWindow_ != nullptr) loadingWindow_->destroyWindow();
    auto* window = new LoadingConfigDlg(g_noLoadLink, this);
    window->mode = LoadingConfigDlg::StatusOnly;
    window->caption = kLoadingCaption;
    window->status = kLoadingStatus;
    window->create();
    window->show();
    centreOn(*window, *this);
    loadingWindow_ = window;
    // The longest the window stays without a reply. The answer to the events request normally
    // closes it earlier through LoadingWindowCloseDue.
    ticksLoading_ = ticksFor(2000);
    exchange_.set(ExchangeItem::LoadingWindowShown);
}

void DeviceBaseDlg::closeLoadingWindow() {
    if (loadingWindow_ == nullptr) return;
    ticksLoading_ = 0;
    // A window that is due is dropped too; otherwise the next timer step would open it again.
    exchange_.clear(ExchangeItem::LoadingWindowDue);
    exchange_.clear(ExchangeItem::LoadingWindowShown);
    exchange_.clear(ExchangeItem::LoadingWindowCloseDue);
    LoadingConfigDlg* window = loadingWindow_;
    // The pointer is cleared before the window is destroyed, so code reached during the
    // destruction finds no loading window and cannot close it a second time.
    loadingWindow_ = nullptr;
    window->destroyWindow();
}

void DeviceBaseDlg::endFactoryWindow() {
    if (factoryWindow_ == nullptr) return;
    DeviceFactoryDlg* window = factoryWindow_;
    factoryWindow_ = nullptr;
    window->destroyWindow();
}

// --- The first exchange and the dispatch

bool DeviceBaseDlg::sendCommand(int kind, std::vector<std::uint8_t> payload, bool withCallback) {
    // The gate for ordinary requests: nothing is queued until the protocol is verified. The
    // manufacturer query and the probes in relink go around it, since they are what opens it.
    if (device == nullptr || !device->protocolSupported.load()) return false;
    return queueDeviceRequest(kind, device, nullptr, payload, -1,
                              withCallback ? responseCallback : DeviceMessageCallback{});
}

void DeviceBaseDlg::purgeRequests() {
    if (DanteAPI* api = g_danteApi.load(); api != nullptr && device != nullptr) {
        // Requests are dropped by device name, so this also ends those for the same device that
        // other code queued.
        api->purgeDeviceRequests(device->deviceName);
    }
}

void DeviceBaseDlg::onCommandDone(int requestKind) {
    // Off the window's thread the call posts itself and returns; the second pass then runs
    // commandDone on the right thread.
    if (!isUiThread()) {
        post([requestKind](HBBaseDlg& window) { window.onCommandDone(requestKind); });
        return;
    }
    commandDone(requestKind);
}

void DeviceBaseDlg::commandDone(int requestKind) {
    if (requestKind == GetManufacturerInfoId) checkProtocolVersion();
}

void DeviceBaseDlg::checkProtocolVersion() {
    // Taking the token makes repeated calls harmless: only the first after a query gets further.
    if (device == nullptr || !exchange_.take(ExchangeItem::ManufacturerInfo)) return;
    if (!device->protocolSupported.load() && device->getManufacturerVersion().text.empty()) {
        // The query was not answered (its time-out): no refusal. The link shows down, and the
        // device is asked again.
        linkLost();
        return;
    }
    if (device->protocolSupported.load()) {
        for (const int command : {kCmdRefresh, kCmdVersionInfo, kCmdFactoryDefaults}) {
            bars_.enableCommand(command, true);
        }
        // The start of the reply chain: afterVersion continues it.
        sendCommand(GetVersionId, {}, true);
        return;
    }
    // The gate in sendCommand stays shut and the commands stay greyed; the versions go to the
    // trace only.
    debugPrintf("\n!! Harbrook message protocol not supported. Minimum version not met. !!\n");
    debugPrintLine(L"Minimum Version: " + device->getMinProtocolVersion().text);
    debugPrintLine(L"Device Version: " + device->getManufacturerVersion().text);
}

void DeviceBaseDlg::onVendorMessage(HarbrookDevice* from, const HBMsgPacket& packet) {
    if (isUiThread()) {
        // On the window's own thread the packet is handled at once, without a detour through the
        // message queue.
        dispatchVendorMessage(packet);
        return;
    }
    const int id = packet.messageId();
    if (id == SendVuMeterId || id == SendVenueViewMeterId) {
        // Meters are the busy traffic: counted and announced here, drawn by the window.
        noteMeterMessage(id);
        return;
    }
    if (id == EnableEventsId && packet.isResponse() && from != nullptr) {
        // The device list page waits for this flag while a closing window ends the device's
        // notifications, so it is written here and not left to the window's thread.
        from->notificationsEnabled.store(
            packet.responseCode() == 0 && notificationsWanted_.load() ? 1 : 0);
    }
    // The packet is copied because the caller's reference need not outlive this call. The window's
    // own device is used when the post runs, and dispatchVendorMessage tests it for null.
    post([copy = packet](HBBaseDlg& window) { window.onVendorMessage(window.device, copy); });
}

bool DeviceBaseDlg::handleErrorReply(const HBMsgPacket& packet) {
    // False means the caller may use the packet: it is a good reply, or a message that is not a
    // response. True means the error has been dealt with and the caller should stop.
    if (!packet.isResponse() || packet.responseCode() == ResponseOk) return false;
    if (packet.responseCode() == ResponseTimeout) {
        // No answer, or the request was never sent: the device is not heard.
        linkLost();
        return true;
    }
    // The device refused (a change it refused is shown undone by endSentChange). While its
    // events keep the link up a refusal says it is there; else the link goes down and is asked
    // again.
    if (device->notificationsEnabled.load() == 0) linkLost();
    return true;
}

void DeviceBaseDlg::linkLost() {
    // The state first: the purge ends the queued requests at once, and their time-outs come
    // back here.
    link_.fail();
    showLink();
    undoSentChanges();
    purgeRequests();
}

void DeviceBaseDlg::undoSentChanges() {
    // The device is used without a test here, so callers have checked it before they come this
    // far.
    showUndone(sentChanges_.undoAll(*device));
}

void DeviceBaseDlg::showUndone(const std::vector<SentChanges::Change>& undone) {
    if (undone.empty()) return;
    // Each change refreshes its own category and its venue views, while the controls are redrawn
    // once after the loop.
    for (const SentChanges::Change& change : undone) {
        onSettingChanged(change.type, change.key);
        showMeterSwitchUndone(change);
        // Open venue views follow, as after a change sent.
        notifySettingSent(*device, change.type);
    }
    updateData(false);
}

DeviceBaseDlg::ResponseCallback DeviceBaseDlg::noteSentChange(HarbrookDevice& changed,
                                                              SentChanges::Change change) {
    // An empty callback means the change is not tracked: it belongs to another device, the device
    // is virtual, or there is nobody to report to.
    if (&changed != device || changed.isVirtual || !responseCallback) return {};
    const int request = sentChanges_.add(changed, change);
    // The window hears how the request ended by its number. Only the outcome goes on through the
    // response callback, as a reply without a body: a reply's values are not taken for the
    // device's report (the reply to an older change may come after a newer change was made; the
    // device's own reports say what it has). A request a newer one replaced got no reply.
    return [callback = responseCallback, window = handle(), request](
               const std::wstring& name, int kind, const HBMsgPacket& reply) {
        // A message that is not a response carries no verdict and counts as taken.
        const int code = reply.isResponse() ? reply.responseCode() : ResponseOk;
        const SentChanges::Outcome outcome = reply.superseded()   ? SentChanges::Outcome::Superseded
                                             : code == ResponseOk ? SentChanges::Outcome::Taken
                                                                  : SentChanges::Outcome::NotTaken;
        HBBaseDlg::post(window, [request, outcome](HBBaseDlg& owner) {
            static_cast<DeviceBaseDlg&>(owner).endSentChange(request, outcome);
        });
        // The window has been told, but nothing goes to the response callback: the newer request
        // will report for both.
        if (reply.superseded()) return;
        HBMsgPacket ended;
        ended.makeResponse(kind, code);
        callback(name, kind, ended);
    };
}

DeviceBaseDlg* DeviceBaseDlg::windowOf(const HarbrookDevice& device) {
    // Searches the open top-level windows and gives null when the device has none that is still
    // usable. Qt's widget list belongs to the GUI thread, so this must be called there.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<DeviceBaseDlg*>(widget);
        if (window != nullptr && window->device == &device && !window->isDestroyed() &&
            window->closeState.load() != CloseStateClosing) {
            return window;
        }
    }
    return nullptr;
}

void DeviceBaseDlg::endSentChange(int request, SentChanges::Outcome outcome) {
    // A closing window no longer touches the device's values or its controls.
    if (device == nullptr || closeState.load() == CloseStateClosing) return;
    showUndone(sentChanges_.ended(*device, request, outcome));
}

void DeviceBaseDlg::relink() {
    if (device == nullptr || device->isVirtual || isDemo()) {
        // Tells the link that no question went out, so it does not wait for an answer.
        link_.askNotSent();
        return;
    }
    // A probe: it goes once, and only when no other request waits, so asking a silent device
    // holds the others' requests for one reply wait at most. The manufacturer query while the
    // device's protocol is not verified, else the version read. A probe that cannot be queued
    // is ended at once: its time-out takes the link down again (linkLost), and the next ask
    // comes kRelinkMs later.
    const bool verified = device->protocolSupported.load();
    // The token has to be set again before the query, or checkProtocolVersion would ignore the
    // answer and the device would stay unverified.
    if (!verified) exchange_.set(ExchangeItem::ManufacturerInfo);
    if (!queueDeviceProbe(verified ? GetVersionId : GetManufacturerInfoId, device,
                          responseCallback)) {
        link_.askNotSent();
    }
}

void DeviceBaseDlg::dispatchVendorMessage(const HBMsgPacket& packet) {
    if (device == nullptr || closeState.load() == CloseStateClosing) return;
    // A probe a newer one replaced: the newer one's outcome tells.
    if (packet.superseded()) return;
    const int id = packet.messageId();
    switch (id) {
        case GetVersionId:
            if (handleErrorReply(packet)) return;
            // The same reply serves two purposes. If the version box asked, the reply only marks
            // the box as due and the start-up chain is left alone; otherwise it moves the chain
            // on.
            if (exchange_.take(ExchangeItem::VersionBoxReply)) {
                exchange_.set(ExchangeItem::VersionBoxDue);
            } else {
                afterVersion();
            }
            return;
        case GetChannelInfoId:
        case SetChannelInfoId:
            handleErrorReply(packet);
            return;
        case EnableEventsId:
            if (packet.responseCode() != ResponseOk) {
                device->notificationsEnabled.store(0);
                linkLost();
            } else {
                afterEventsEnabled();
            }
            // Done for a refusal as well as for success, so the loading window does not wait out
            // its time. The timer step does the closing.
            exchange_.set(ExchangeItem::LoadingWindowCloseDue);
            return;
        case GetAllDeviceSettingsId:
        case SetAllDeviceSettingsId:
            if (handleErrorReply(packet)) return;
            // A settings message that is not a response was not asked for by this window, so the
            // loading window is requested here; for a refresh, refreshDevice has already done it.
            if (id == SetAllDeviceSettingsId && !packet.isResponse() &&
                hasModelOption(OptionProgressDialog)) {
                exchange_.set(ExchangeItem::LoadingWindowDue);
            }
            afterAllSettings();
            return;
        case GetDeviceInfoId:
            if (handleErrorReply(packet)) return;
            // The first waiting purpose takes the reply: the version box, then the web page, which
            // needs the address, and with neither the start-up chain.
            if (exchange_.take(ExchangeItem::VersionBoxReply)) {
                exchange_.set(ExchangeItem::VersionBoxDue);
            } else if (exchange_.take(ExchangeItem::WebPageAddress)) {
                openDeviceWebPage();
            } else {
                afterDeviceInformation();
            }
            return;
        case SendVuMeterId:
        case SendVenueViewMeterId:
            noteMeterMessage(id);
            return;
        case SetDeviceInfoId:
            onSettingsRead();
            return;
        default:
            // A change the device did not take, or a request it did not answer.
            handleErrorReply(packet);
            return;
    }
}

bool DeviceBaseDlg::bringsLinkUp() {
    // The argument is true as long as events have not been asked for, that is, while the chain is
    // still under way. The result tells the caller whether to send the next request.
    const bool goesOn = link_.answer(!notificationsWanted_.load());
    showLink();
    return goesOn;
}

void DeviceBaseDlg::showLink() {
    // Skipped when nothing changed, as setLinkState also enables controls, updates commands and
    // reports the device state.
    if (linkState() != link_.state()) setLinkState(link_.state());
}

void DeviceBaseDlg::afterVersion() {
    const bool goesOn = bringsLinkUp();
    // onVersionInfo runs whatever goesOn says. If it sent a question, the refresh waits for that
    // reply in afterDeviceInformation; if not, the refresh starts here.
    if (!onVersionInfo() && goesOn) refreshDevice();
}

void DeviceBaseDlg::afterDeviceInformation() {
    const bool goesOn = bringsLinkUp();
    onSettingsRead();
    if (goesOn) refreshDevice();
}

void DeviceBaseDlg::afterAllSettings() {
    // An HTTP-API device's link is up here (enableNotifications); a ConMon device's once it
    // answers the events request.
    if (bringsLinkUp()) enableNotifications(true);
}

void DeviceBaseDlg::afterEventsEnabled() {
    const bool wanted = notificationsWanted_.load();
    device->notificationsEnabled.store(wanted ? 1 : 0);
    // This was the answer to switching events off, which must not show the link as connected.
    if (!wanted) return;
    link_.connect();
    setLinkState(LinkConnected);
}

void DeviceBaseDlg::enableNotifications(bool on) {
    // Stored before the request goes out, because the reply is read against it in onVendorMessage
    // and afterEventsEnabled.
    notificationsWanted_.store(on);
    if (hasModelOption(OptionHttpApi)) {
        link_.connect();
        setLinkState(LinkConnected);
        return;
    }
    // Bit 0 switches events and bit 1 is added for devices with the keep-alive capability: on
    // gives 3 with it and 1 without, off gives 2 and 0.
    const int keepAlive2 = hasCapability(kCapabilityKeepAlive2) ? 2 : 0;
    sendCommand(EnableEventsId, {static_cast<std::uint8_t>((on ? 1 : 0) + keepAlive2)}, true);
}

void DeviceBaseDlg::refreshDevice() {
    // Marked before sending, so the timer step can open the window while the reply is awaited.
    exchange_.set(ExchangeItem::LoadingWindowDue, hasModelOption(OptionProgressDialog));
    sendCommand(GetAllDeviceSettingsId, {}, true);
}

bool DeviceBaseDlg::onVersionInfo() {
    // True means a question was sent and its reply carries the chain on. Asking for everything
    // includes the capabilities, so the second test is not needed then.
    if (hasModelOption(OptionAskAllDeviceInfo)) {
        requestAllDeviceInfo();
        return true;
    }
    if (hasModelOption(OptionAskCapabilities)) {
        requestDeviceInfo(DeviceInfoCapabilities);
        return true;
    }
    return false;
}

void DeviceBaseDlg::requestDeviceInfo2(int itemA, int itemB) {
    // The payload is a count followed by the items: items 5 and 9 go out as 2, 5, 9.
    // requestDeviceInfo sends a count of 1, and requestAllDeviceInfo a count of 0 with no items.
    sendCommand(GetDeviceInfoId,
                {2, static_cast<std::uint8_t>(itemA), static_cast<std::uint8_t>(itemB)}, true);
}

void DeviceBaseDlg::requestDeviceInfo(int item) {
    sendCommand(GetDeviceInfoId, {1, static_cast<std::uint8_t>(item)}, true);
}

void DeviceBaseDlg::requestAllDeviceInfo() {
    sendCommand(GetDeviceInfoId, {0}, true);
}

// --- Link state

void DeviceBaseDlg::setLinkState(LinkState state) {
    if (device == nullptr) return;
    // The state is stored first, since linkTakesChanges is then asked about the same device and
    // updateLinkIcon reads the state back from it.
    setDeviceLinkState(*device, state);
    // While the device does not answer its controls and commands take no change: they show it
    // greyed.
    clientWidget()->setEnabled(linkTakesChanges(*device));
    holdDeviceCommands();
    if (state == LinkConnected) {
        // A connected device is reported as 1 with the venue view meter capability and as 3
        // without it; in other link states the state value itself is passed on.
        setDeviceState(*device, hasCapability(kCapabilityVenueViewMeter) ? 1 : 3);
    } else {
        setDeviceState(*device, state);
    }
    if (isVisible()) updateLinkIcon(false);
}

void DeviceBaseDlg::updateLinkIcon(bool force) {
    if (!isVisible() && !force) return;
    static constexpr std::pair<int, const wchar_t*> kIcons[] = {
        {kImageLinkDisconnected, L"Disconnected"},
        {kImageLinkConnected, L"Connected"},
        {kImageLinkConnecting, L"Connecting"},
    };
    const int state = linkState();
    // The state indexes the table above, whose rows must follow the order of the state values 0 to
    // 2. Anything else leaves the old icon.
    if (state < 0 || state > 2) return;
    bars_.setButtonImage(kToolLink, kIcons[state].first);
    bars_.setToolTip(kToolLink, kIcons[state].second);
}

// --- Setting events

bool DeviceBaseDlg::updateData(bool save) {
    const bool ok = HBBaseDlg::updateData(save);
    // The derived window's hook runs after the base exchange, so it sees the controls already
    // updated. The result is that of the exchange alone.
    updateControls(save);
    return ok;
}

void DeviceBaseDlg::updateControls(bool) {}

void DeviceBaseDlg::onCategoryChanged(SettingsListType, const SettingsKey&) {}

void DeviceBaseDlg::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    switch (category) {
        // These categories exist several times per device, so the key is passed on to say which
        // one changed. The others exist once and get an empty key, whatever the caller gave.
        case SettingsListType::MicPre:
        case SettingsListType::InputChannel:
        case SettingsListType::OutputBus:
        case SettingsListType::AudioEngine:
        case SettingsListType::EngineGroup:
        case SettingsListType::EngineChannel:
        case SettingsListType::TedsMic:
        case SettingsListType::TedsInfo:
            onCategoryChanged(category, key);
            return;
        case SettingsListType::NoList:
            return;
        default:
            onCategoryChanged(category, {});
            return;
    }
}

void DeviceBaseDlg::refreshAllCategories() {
    if (device == nullptr) return;
    // Relies on DeviceInfo being the last category: one added after it would not be refreshed.
    for (int c = 0; c <= static_cast<int>(SettingsListType::DeviceInfo); ++c) {
        const auto category = static_cast<SettingsListType>(c);
        switch (category) {
            case SettingsListType::MicPre:
            case SettingsListType::InputChannel:
            case SettingsListType::TedsMic:
            case SettingsListType::TedsInfo:
                for (int i = 0; i < device->getListCount(category, {}); ++i) {
                    // A key is engine, group, channel, and -1 marks a part that does not apply.
                    onSettingChanged(category, {-1, -1, i});
                }
                break;
            case SettingsListType::OutputBus:
                for (const SettingsListPtr& bus : device->outputBusLists) {
                    // The channel comes from the list itself, since its position in the vector
                    // need not be its channel number.
                    onSettingChanged(category, {-1, -1, bus->getListChannel()});
                }
                break;
            case SettingsListType::AudioEngine:
                for (int e = 0; e < static_cast<int>(device->engines.size()); ++e) {
                    onSettingChanged(category, {e, -1, -1});
                }
                break;
            case SettingsListType::EngineGroup:
                for (int e = 0; e < static_cast<int>(device->engines.size()); ++e) {
                    // With 2 engines of 3 groups this makes six calls, from {0, 0, -1} to {1, 2,
                    // -1}. The count is asked per engine, so engines may differ in size.
                    const int groups = device->getListCount(category, {e, 0, -1});
                    for (int g = 0; g < groups; ++g) {
                        onSettingChanged(category, {e, g, -1});
                    }
                }
                break;
            case SettingsListType::EngineChannel:
                for (int e = 0; e < static_cast<int>(device->engines.size()); ++e) {
                    const int channels = device->getListCount(category, {e, -1, 0});
                    for (int ch = 0; ch < channels; ++ch) {
                        onSettingChanged(category, {e, -1, ch});
                    }
                }
                break;
            default:
                onSettingChanged(category, {});
                break;
        }
    }
}

void DeviceBaseDlg::showEvent(QShowEvent* event) {
    HBBaseDlg::showEvent(event);
    // Icon changes are skipped while the window is hidden, so the icon is brought up to date here,
    // and the controls with it.
    updateLinkIcon(true);
    refreshAllCategories();
}

// --- Close protocol

void DeviceBaseDlg::OnCancel() {
    // Messages sent below can lead back here; the second call must not run the closing again.
    if (closeState.load() == CloseStateClosing) return;
    const WindowHandle parent = handleOf(parentWidget());
    const std::wstring name = device != nullptr ? device->deviceName : std::wstring();
    if (device != nullptr && device->referenceCount.load() >= 2 &&
        closeState.load() != CloseStateConnectionLost) {
        // The device stays in use (a venue view): the window only hides.
        if (meterOn() != 0) toggleAudioMeter();
        // The parent gets the in-use state and the window is not destroyed. The close state stays
        // as it was, so a later close starts afresh.
        sendMessage(parent, {kDeviceClosedMessage, handle().id, CloseStateInUse, name});
        return;
    }
    // One atomic step sets the closing state and keeps the earlier one, which decides below
    // between a lost device and an ordinary close. From here on replies are no longer dispatched.
    const CloseState entryState = closeState.exchange(CloseStateClosing);
    setLinkState(LinkDisconnected);
    killTimer(timerId_);
    // Must come before enableNotifications(false) below, or the purge would drop that request too.
    purgeRequests();
    setMeterOn(0);
    if (device != nullptr && entryState == CloseStateConnectionLost) {
        // A lost device cannot confirm anything, so the flags and the meter switch are reset
        // locally instead of by request.
        notificationsWanted_.store(false);
        setLinkState(LinkDisconnected);
        device->notificationsEnabled.store(0);
        if (device->systemList != nullptr && device->systemList->hasSetting(kMeterSwitchId)) {
            device->systemList->setInt(kMeterSwitchId, 0);
        }
        if (programEnding.load()) {
            debugPrintf("%ls: the device was lost while the program closes; no box\n",
                        name.c_str());
        } else if (isVisible()) {
            messageBox(this, kTextDeviceConnectionFailure,
                       kTitleWarningDevicePrefix + name + kTitleWarningDeviceSuffix,
                       MessageBoxIcon::Exclamation);
        }
    } else if (device != nullptr && device->notificationsEnabled.load() != 0) {
        // The window no longer dispatches replies, so onVendorMessage records the outcome of this
        // request in the device on arrival.
        enableNotifications(false);
    }
    // Sent while the window still exists, as the message carries its handle.
    sendMessage(parent, {kDeviceClosedMessage, handle().id, entryState, name});
    HBBaseDlg::OnCancel();
    destroyWindow();
}

// Deliberately without effect: the base class's handling of OK does not run, so OK does not end
// the window.
void DeviceBaseDlg::OnOK() {}

// --- Layout

void DeviceBaseDlg::scaleWindow(int baseWidth, int baseHeight, int newWidth, int newHeight) {
    const WindowRect r = windowRect(this);
    debugPrintf("DeviceBaseDlg::GetWindowRect: Bottom: %d, Top: %d, Right: %d, Left: %d\n",
                r.bottom, r.top, r.right, r.left);
    int w = r.width();
    int h = r.height();
    debugPrintf("DeviceBaseDlg: Width: %d, Height: %d\n", w, h);
    // Scales in whole percents of the base size: a width of 820 with base 800 is 102 percent, the
    // half being cut off, and a new width of 1000 gives 1020. A base of 0, or an unchanged size,
    // leaves the dimension alone.
    if (newWidth != baseWidth && baseWidth != 0) w = newWidth * (w * 100 / baseWidth) / 100;
    if (newHeight != baseHeight && baseHeight != 0) h = newHeight * (h * 100 / baseHeight) / 100;
    debugPrintf("New DeviceBaseDlg Width: %d, Height: %d\n", w, h);
    resize(w, h);
    layoutToolbar();
}

void DeviceBaseDlg::setWindowSize(int width, int height) {
    // -1 keeps the present dimension. The width is held to the toolbar's minimum; the height has
    // no lower limit here.
    const int w = width == -1 ? this->width() : std::max(width, minimumWidth_);
    const int h = height == -1 ? this->height() : height;
    resize(w, h);
    if (width != -1) layoutToolbar();
}

int DeviceBaseDlg::toolbarLeft() const {
    return bars_.toolBar() != nullptr ? windowRect(bars_.toolBar()).left - windowRect(this).left
                                      : 0;
}

int DeviceBaseDlg::widthToRightOf(const QWidget* a, const QWidget* b) const {
    // The window width that leaves to the right of b the margin a has on the left. With the window
    // at 100, a at 110 and b ending at 400 this is 400 + 110 - 200 = 310, which is 300 to b's edge
    // and 10 of margin.
    return windowRect(b).right + windowRect(a).left - 2 * windowRect(this).left;
}

int DeviceBaseDlg::heightToBottomOf(const QWidget* a, const QWidget* b) const {
    // The window height that leaves below b the margin a has below the toolbar (the status
    // bar, when there is one, below that).
    const int toolbarBottom =
        bars_.toolBar() != nullptr ? windowRect(bars_.toolBar()).bottom : windowRect(this).top;
    const int statusBar = bars_.statusBar() != nullptr ? bars_.statusBar()->height() : 0;
    // With the window top at 50, the toolbar ending at 100, a at 110, b ending at 300 and a status
    // bar of 20 the result is 300 + 110 - 100 - 50 + 20 = 280: 250 down to b, 10 of margin, 20 for
    // the bar.
    return windowRect(b).bottom + windowRect(a).top - toolbarBottom - windowRect(this).top +
           statusBar;
}

int DeviceBaseDlg::heightBetween(const QWidget* a, const QWidget* b, const QWidget* c) {
    // The height from a's top to c's bottom plus the gap between the tops of a and b: for tops 100
    // and 110 and a bottom of 300 it is 200 + 10 = 210.
    return windowRect(c).bottom + windowRect(b).top - 2 * windowRect(a).top;
}

// Empty by default; a derived window that overrides it must also set halfSecondHook_, or the timer
// step does not call it.
void DeviceBaseDlg::onHalfSecond() {}

void DeviceBaseDlg::openSettings() {}
