#pragma once

// CHarbrookControllerDlg: the program's main window (dialog 102, "Velmora", menu 129). It
// holds the device list page in a property sheet, a toolbar with the login button, the
// device-name filter and (while logged in to a Domain Manager) the domain selector and user
// name, runs the one-second housekeeping timer 1 and the one-shot presence timer 7, switches
// between normal and demo mode, keeps its placement in the INI store, and ends only through the
// close protocol: a close request asks every device window to close, and timer 1 ends the
// dialog on the first tick at which no device traffic is left. Its VenueView pop-up creates
// and deletes venue views and opens one per item (commands 34000 to 34050); a venue view tells
// it when it closes (WM_USER+3).
//
// Enter never ends it (the template has no OK button; Enter would otherwise end the dialog
// outside the close protocol), and a toolbar control that cannot be made is traced and left
// out, so timer 1 always runs and the window can always close.

#include <atomic>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/domain_dialogs.h"
#include "app/ini_saver.h"
#include "dante/domain/dante_domain_handler.h"
#include "settings/device_identity.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"
#include "ui/framework/window_timer_ids.h"

class ConMonLoadLink;
class DeviceInfoPage;
class IniFile;
class PropertySheet;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class VenueViewMenuBar;

class CHarbrookControllerDlg : public Dialog {
public:
    static constexpr TimerId kHousekeepingTimer = 1;
    static constexpr TimerId kPresenceTimer = 7;
    static constexpr int kHousekeepingMs = 1000;
    static constexpr int kPresenceMs = 5000;
    static constexpr int kKeepAliveTicks = 15;
    // The dialog ends at most this long after the first close request, whatever the network
    // does: what devices answered by then went in order, the rest is dropped.
    static constexpr int kCloseDeadlineMs = 3000;

    CHarbrookControllerDlg(AppServices services, IniFile& ini);
    ~CHarbrookControllerDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    // The process ends under the dialog's loop (Qt's exit() once the display has gone): what the
    // close's deadline and the dialog's end do, at once and without the loop. The device traffic
    // is dropped, the devices of closed windows are released, the page detaches and the
    // placement is saved (off the window thread: the caller waits for the save). Nothing once
    // the dialog has ended.
    void endAtOnce();
    void OnTimer(TimerId id) override;
    bool OnCommand(int id, ControlNotify code) override;

    void startPresenceTimer();

    // No message in flight, the request queue empty, no device held (and, with
    // managerThreadToo, the device manager's thread not running).
    bool isIdle(bool managerThreadToo = false) const;
    bool closeRequested() const { return closeRequested_; }
    const std::wstring& versionText() const { return versionText_; }
    // Why no network device can be listed, or empty.
    std::wstring serviceStatusText() const;

    const AppServices& services() const { return services_; }
    AppMode appMode() const { return appMode_.load(); }
    DeviceInfoPage& deviceInfoPage() { return *page_; }
    CommandBars& bars() { return *bars_; }
    QLineEdit* filterEdit() const { return filterEdit_; }

    // Builds one toolbar control; tests replace it to make one fail.
    using ControlMaker = std::function<QWidget*(int id, QWidget* parent)>;
    static void setToolBarControlMaker(ControlMaker maker);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    void layoutToolBar(int windowWidth);
    void setMode(AppMode mode);
    void showMode();
    void checkKindFilter(KindFilter filter);
    void onFilterChange();
    // Writes the placement into the INI store and, when the store changed since the last
    // save, saves it (IniSaver).
    void saveWindowPlacement();
    void restoreWindowPlacement();
    void showAbout();
    void updateStatusLine();
    void sendKeepAlives();
    void watchServiceStatus();
    DomainDialogLinks domainDialogLinks();
    // Shows the Domain Manager's state; false when it could not be read now.
    bool updateDomainCombo();
    void setDomainControlsShown(bool shown);
    void onDomainSelChange();
    void selectDomain();
    void attachVenueViewMenu();
    void detachVenueViewMenu();
    void deleteVenueViews();
    // The close request's deadline: what did not answer is dropped and the dialog ends.
    void closeAtDeadline();
    // Ends the dialog with every box or dialog still open above it.
    void endClose();

    AppServices services_;
    std::atomic<AppMode> ownMode_{AppMode::Normal};
    std::atomic<AppMode>& appMode_;  // the services' mode, else ownMode_
    IniFile& ini_;
    std::wstring versionText_;
    bool closeRequested_ = false;
    QTimer* closeDeadline_ = nullptr;  // one shot, precise: started by the first close request
    IniSaver iniSaver_;
    std::string savedIni_;  // the text of the store as last handed to the saver
    bool leavingDemo_ = false;
    bool domainSwitchPending_ = false;
    bool ddmControlsShown_ = false;
    dante_domain_handler_state lastDdmState_ = DANTE_DOMAIN_HANDLER_STATE_DISABLED;
    int pollCountdown_ = kKeepAliveTicks;
    // Set on the worker when the ConMon service is back after it was away; read by the timer.
    // Shared with the worker's callback, which may outlive the dialog.
    struct ServiceReturn {
        std::atomic<bool> away{false};
        std::atomic<bool> back{false};
    };
    std::shared_ptr<ServiceReturn> serviceReturn_ = std::make_shared<ServiceReturn>();
    // Set by the Domain Manager link on the worker; consumed by timer 1. Shared likewise.
    std::shared_ptr<std::atomic<bool>> ddmStateChanged_ =
        std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<CommandBars> bars_;
    ImageList toolBarImages_{QSize(24, 24)};
    QLabel* filterLabel_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QLabel* domainLabel_ = nullptr;
    QComboBox* domainCombo_ = nullptr;
    QLabel* userLabel_ = nullptr;
    PropertySheet* sheet_ = nullptr;
    DeviceInfoPage* page_ = nullptr;
    // The VenueView pop-up as the venue-view registry's menu, from OnInitDialog to OnDestroy.
    std::unique_ptr<VenueViewMenuBar> venueViewMenu_;
    // File > Load Configuration's link, made at its first use. It lives as long as the dialog,
    // so that a subscription a cancelled load left under way ends on the link's own thread.
    std::unique_ptr<ConMonLoadLink> loadLink_;
};
