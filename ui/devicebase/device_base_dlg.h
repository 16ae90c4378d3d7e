#pragma once

// DeviceBaseDlg: the base of every per-model device window: a modeless window, one per
// controlled device, made by the window factory from the model's template. It supplies what
// is the same for every model: the Device menu, the toolbar with the "Status " text and the
// link icon, the optional status bar, the 40-ms timer and the steps it drives, the first
// exchange with a new device (manufacturer information, protocol check, version, device
// information, all settings, event notifications), the dispatch of the device's vendor
// messages, the link state (down when the device does not answer, up again once it answers: a
// failed request never ends the window's reads), the loading window, the close protocol, the
// menu and toolbar commands (device_commands.cpp) and the metering (device_metering.cpp). A
// per-model window adds its controls, binds them in its initialisation and refreshes them in
// onCategoryChanged.
//
// Threads. Widgets and the window's flags belong to the user-interface thread. The receive
// path calls onVendorMessage and onCommandDone on the thread that received the message; there
// they only copy the message and post it to the window's handle, and the whole dispatch runs
// on the user-interface thread, in the order the messages arrived (posts from one thread keep
// their order). So the receiving thread never waits for the user-interface thread, never
// touches a window that may be gone, and the window never blocks on the receiving thread
// while that thread waits for it. A request the window queues owns copies of everything it
// carries (DeviceRequest); its reply callback is the window's response callback, which names
// the receiver by device name, never by window.

#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/devicebase/exchange_state.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/devicewindow/window_link.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/image_list.h"

class QLabel;
class LoadingConfigDlg;
class DeviceFactoryDlg;
class ConfigLoadLink;
class ConMonAPI;

// Messages a device window handles (besides WM_USER+10, setting events).
// To the parent: wParam the window's handle (its entry finds it by that, whatever its device
// is called now), lParam the CloseState, text the device's name.
inline constexpr unsigned kDeviceClosedMessage = WM_USER + 1;
inline constexpr unsigned kMeterPacketMessage = WM_USER + 2;   // meter packets wait
inline constexpr unsigned kDeviceStatusMessage = WM_USER + 5;  // to the device list page
inline constexpr unsigned kMeterLevelsMessage = WM_USER + 8;   // a level block waits
inline constexpr unsigned kStatusBarMessage = WM_USER + 13;    // refresh the status bar

// What the device windows need of the program around them; set once at start-up by the
// application (user-interface thread). Every field may stay empty: then the command that needs
// it does without (no demo greying, no configuration send, no "Events" trace switch).
struct DeviceWindowServices {
    bool demoMode = false;               // the program runs its demo devices
    ConfigLoadLink* loadLink = nullptr;  // sends a loaded configuration to a device
    ConMonAPI* conMonLink = nullptr;     // the factory window's trace switches, the progress
                                         // dialog's unsolicited messages
    bool factoryMode = false;            // "Factory.xml" switched factory mode on
};
void setDeviceWindowServices(const DeviceWindowServices& services);
const DeviceWindowServices& deviceWindowServices();

// The ticks of a periodic step of `ms` at the measured tick length (at least one tick).
int stepTicks(int ms, int tickLengthMs);

// Where the discovery lists an HTTP-API device now: the address and port its requests go to,
// its management address, and whether it answered there (reachable).
struct ListedAddress {
    std::wstring ip;
    int port = 0;
    std::wstring management;
    bool reachable = true;
};

class DeviceBaseDlg : public HBBaseDlg {
public:
    DeviceBaseDlg(int templateId, QWidget* parent);
    ~DeviceBaseDlg() override;

    // --- Dialog
    bool OnInitDialog() override;
    // The close protocol.
    void OnCancel() override;
    // Enter does not end a device window (it would only hide it, its page never told).
    void OnOK() override;
    void OnTimer(TimerId id) override;
    // The data exchange, then updateControls(save).
    bool updateData(bool save) override;

    // --- HBBaseDlg
    void enableNotifications(bool on) override;
    // Keeps the change's request until it ends; the callback tells the window its outcome by
    // the request's number (endSentChange), and hands the reply's outcome (its code, without
    // its body) to the window's response callback. A virtual device's changes are not kept:
    // nothing is sent to it.
    ResponseCallback noteSentChange(HarbrookDevice& device, SentChanges::Change change) override;
    // The open window of `device`, which keeps the changes sent to it (a venue view's too);
    // null when none is open.
    static DeviceBaseDlg* windowOf(const HarbrookDevice& device);
    // Any thread: off the user-interface thread the call is posted to the window.
    void onCommandDone(int requestKind) override;
    void onVendorMessage(HarbrookDevice* device, const HBMsgPacket& packet) override;
    void refreshDevice() override;
    bool onVersionInfo() override;
    void onSettingsRead() override;
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;
    void updateVUMeterInfo(const std::wstring& deviceName,
                           const ChannelStatusInfo& levelBlock) override;
    void showMeterPacket(const MeterInfo& packet) override;
    void animateMeters(int tickMs) override;
    // Scales the window's size by newWidth / baseWidth and newHeight / baseHeight (whole
    // percent), without moving it, then lays out the toolbar.
    void scaleWindow(int baseWidth, int baseHeight, int newWidth, int newHeight) override;
    // -1 keeps a dimension; never narrower than the minimum width.
    void setWindowSize(int width, int height) override;

    // --- Operations of the device window, in slot order
    virtual void requestDeviceInfo2(int itemA, int itemB);
    virtual void requestDeviceInfo(int item);
    virtual void requestAllDeviceInfo();
    // A per-model window refreshes its controls of the category here.
    virtual void onCategoryChanged(SettingsListType category, const SettingsKey& key);
    virtual void updateControls(bool save);
    virtual void openInBrowser(std::wstring_view address, std::wstring_view path);
    virtual void identify();
    virtual void showVersionInfo();
    virtual void showCapabilities();
    virtual void loadFactoryDefaults();
    virtual void saveConfiguration();
    virtual void loadConfiguration();
    virtual void loadAudioFiles();
    virtual void toggleAudioMeter();
    virtual void openDeviceWebPage();
    virtual void openSettings();
    virtual void manageInWebBrowser();
    virtual void openSt2110Interface();
    virtual void openProductInfo();
    virtual void openFactoryMode();
    // Every 500 ms while the half-second hook is on.
    virtual void onHalfSecond();

    // The Refresh command: the device's settings, and an HTTP-API device's information with
    // its addresses, which change when the device moves (a ConMon device's are read once).
    void refreshCommand();
    // The discovery lists the HTTP-API device at `listed` (user-interface thread). Listed
    // unreachable, the window shows its link down (its queued requests end) and asks the device
    // nothing until it is listed reachable again; listed reachable again, or at another address,
    // while its link is down, it reads the device again at once (relink). When its device
    // information names another address, port or management address, it is read again, so the
    // status bar, the capability box and the ST 2110 and web buttons name where the window's
    // requests go.
    void followListedAddress(const ListedAddress& listed);

    // --- Non-virtual
    // Queues a request of `kind` for the device with a copy of `payload` and, when asked, the
    // response callback; nothing unless the device's protocol is verified. True when queued.
    bool sendCommand(int kind, std::vector<std::uint8_t> payload, bool withCallback);
    void checkProtocolVersion();
    void setLinkState(LinkState state);
    int linkState() const;
    void refreshAllCategories();
    void closeLoadingWindow();
    void updateLinkIcon(bool force);
    void layoutToolbar();
    void updateStatusBar();
    // Metering (device_metering.cpp).
    void readMeterState();
    // The meter command: `meterBox` (the window's or a page's switch) stores and sends the
    // switch's other value, as a click on it would; nothing while the device meters not.
    void switchMeter(DialogControl& meterBox);
    void updateMeterStrips();
    void updateStripMeterStates();

    // Layout measures for the per-model windows (pixels): the window width that leaves right
    // of b the margin a has from the window's left edge; the window height that leaves below b
    // the margin a has below the toolbar; a frame height from a's top that ends as far below c
    // as b lies below a's top.
    int toolbarLeft() const;
    int widthToRightOf(const QWidget* a, const QWidget* b) const;
    int heightToBottomOf(const QWidget* a, const QWidget* b) const;
    static int heightBetween(const QWidget* a, const QWidget* b, const QWidget* c);

    // The primary control address ("a.b.c.d" or "a.b.c.d:port"); empty when not set.
    std::wstring primaryControlAddress() const;
    // The management address text; empty when not set.
    std::wstring managementAddressText() const;
    // The model's DeviceOption bits (0 without a device).
    std::uint32_t modelOptions() const;
    bool hasModelOption(std::uint32_t option) const { return (modelOptions() & option) != 0; }
    bool hasCapability(std::uint32_t bit) const;

    CommandBars& bars() { return bars_; }
    const CommandBars& bars() const { return bars_; }
    QLabel* statusText() const { return statusText_; }
    TimerId timerId() const { return timerId_; }
    int tickLength() const { return tickLength_; }
    LoadingConfigDlg* loadingWindow() const;
    DeviceFactoryDlg* factoryWindow() const;

    // --- What the model windows set and read
    // The meter switch (system setting 18), bound by the model, and a second check box some
    // models bind next to it.
    DialogCheckBox& meterCheckBox() { return meterCheckBox_; }
    DialogCheckBox& secondCheckBox() { return secondCheckBox_; }
    // The strips the window meters, in channel order; not owned.
    const std::vector<DialogMicPreStrip*>& strips() const { return strips_; }
    void setStrips(std::vector<DialogMicPreStrip*> strips) { strips_ = std::move(strips); }
    void addStrip(DialogMicPreStrip* strip) { strips_.push_back(strip); }
    // Whether onHalfSecond runs every 500 ms.
    bool halfSecondHook() const { return halfSecondHook_; }
    void setHalfSecondHook(bool on) { halfSecondHook_ = on; }
    // The narrowest the window gets: the toolbar's margins and three buttons.
    int toolbarMinimumWidth() const { return minimumWidth_; }
    int visibleToolButtons() const { return visibleToolButtons_; }
    const ExchangeState& exchangeState() const { return exchange_; }

    static constexpr int kTickMs = 40;  // the timer's period
    static constexpr int kRelinkMs = WindowLink::kRelinkMs;
    static constexpr int kMeasureTicks = 16;   // ticks per measurement of the tick length
    static constexpr int kMeterSwitchId = 18;  // the meter switch in the system list

protected:
    // The start-up of a device window, in the one order every window needs; a window's
    // OnInitDialog returns it and the window adds its steps through the two hooks: the first
    // exchange binds the template's windows; without a device the window stays empty;
    // bindControls(); the base's initialisation (bars, the first exchange with the device, the
    // timer); afterStartUp(); then the settings into the windows.
    bool startUp();
    // Binds the window's controls to the device and runs its rules the first time (the strips
    // to meter go into `strips`).
    virtual void bindControls() {}
    // What needs the bars in place: the window's layout by the device's lists.
    virtual void afterStartUp() {}

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The message dispatch, on the user-interface thread.
    void dispatchVendorMessage(const HBMsgPacket& packet);
    void commandDone(int requestKind);
    // One 40-ms tick.
    void timerStep();
    void runLoadingWindowStep();
    void runVersionBox();
    void onStatusBarClicked();
    // Metering (device_metering.cpp): a meter message (26 or 34) arrived; any thread.
    void noteMeterMessage(int messageId);
    void onMeterPacket();  // WM_USER+2
    void onMeterLevels();  // WM_USER+8
    void meterWatchdog();  // the 4000-ms step
    // After device information: the meter state by the device's VU-meter capability.
    void applyMeterCapability();
    // An undone change of the meter switch: the menu, the tool and the strips show the switch
    // as the device has it.
    void showMeterSwitchUndone(const SentChanges::Change& change);

private:
    void setUpMenu();
    bool setUpToolBar();
    void setUpStatusBar();
    // An error reply (a request's reply): true when the message was one (then handled). A
    // time-out takes the link down; a refusal takes it down unless the device's events keep it
    // up (a change refused is shown undone by endSentChange).
    bool handleErrorReply(const HBMsgPacket& packet);
    // A change's request ended: the settings it carried show what the device has once no newer
    // request carries them (SentChanges).
    void endSentChange(int request, SentChanges::Outcome outcome);
    void purgeRequests();
    // The device did not answer, refused, or was not asked a request of the window's (purged),
    // or it is listed unreachable: the link shows down, the changes it did not take are shown
    // undone, the window's queued requests end, and from kRelinkMs later the window asks the
    // device again (WindowLink).
    void linkLost();
    // The settings of the changes sent whose requests have not ended get the values the device
    // has as far as the window knows, and the controls show them.
    void undoSentChanges();
    // The controls of the changes undone show the values they got back.
    void showUndone(const std::vector<SentChanges::Change>& undone);
    // While the link is down: asks the device whether it answers (the manufacturer query while
    // its protocol is not verified, else the version read), one ask at a time; an answer goes
    // on through the first exchange's steps.
    void relink();
    // An answer of the first exchange's steps: whether it goes on to the next step. It does
    // during the first exchange and during a relink; an answer while the link is down starts a
    // relink (the link shows connecting), wherever it came from (a relink's read, a refresh,
    // a read of the device information).
    bool bringsLinkUp();
    // Shows the link's state (the icon, the device's local settings 0 and 3, the controls greyed
    // while it is down) when it changed.
    void showLink();
    void afterVersion();
    void afterDeviceInformation();
    void afterAllSettings();
    void afterEventsEnabled();
    void openLoadingWindow();
    void endFactoryWindow();
    int ticksFor(int ms) const;
    void registerCommands();
    // Whether a command that makes the device do something may run now (device_commands.cpp);
    // while it may not, its menu item and tool button are held disabled.
    bool deviceTakesCommand(int command) const;
    void holdDeviceCommands();
    bool isDemo() const;

    ExchangeState exchange_;
    // Whether the window wants the device's events; read on the receiving thread when an
    // EnableEventsId reply arrives.
    std::atomic<bool> notificationsWanted_{false};
    DialogCheckBox meterCheckBox_;
    DialogCheckBox secondCheckBox_;
    std::vector<DialogMicPreStrip*> strips_;
    int minimumWidth_ = 0;
    int visibleToolButtons_ = 6;
    bool statusBarPresent_ = false;
    bool halfSecondHook_ = false;
    CommandBars bars_;
    ImageList images_;
    QLabel* statusText_ = nullptr;
    // The user may close these windows himself: the pointers follow.
    QPointer<LoadingConfigDlg> loadingWindow_;
    QPointer<DeviceFactoryDlg> factoryWindow_;
    // One WM_USER+2 and one WM_USER+8 wait at a time, however fast meters arrive.
    std::atomic<bool> meterPacketPosted_{false};
    std::atomic<bool> meterLevelsPosted_{false};
    const TimerId timerId_;
    // Ticks left to the 200-, 500-, 2000- (loading window), relink and 4000-ms steps.
    int ticks200_ = 5;
    int ticks500_ = 12;
    int ticksLoading_ = 0;
    int ticks4000_ = 0;
    // Whether the window reads its device, and when it asks again while it does not.
    WindowLink link_;
    // The changes sent that the device has not taken yet.
    SentChanges sentChanges_;
    // Whether the discovery last listed the HTTP-API device reachable (followListedAddress): a
    // device listed reachable again is asked at once.
    bool listedReachable_ = true;
    QElapsedTimer counter_;
    qint64 lastCounterMs_ = 0;
    int tickLength_ = kTickMs;
    int measuringCountdown_ = kMeasureTicks;
    int measuredMs_ = 0;
    int buttonWidth_ = 0;
    int toolbarMargin_ = 0;
    int statusTextWidth_ = 0;
};
