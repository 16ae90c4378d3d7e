#pragma once

// The Domain Manager dialogs: DanteDomainDlg (dialog 105, "DDM User Login") logs the user in
// to a Dante Domain Manager and out again; DanteDDMServerDlg (dialog 150, "DDM Server
// Connection"), opened from it, chooses between automatic discovery and a server given by
// name, kept in the INI section "ddm".
//
// The Domain Manager client belongs to the worker: these dialogs call it only with the worker
// paused (and keep it paused while the login dialog is open on a connected Domain Manager, so
// no device traffic flows meanwhile), within the window's time for pauses (window_pauses.h). A
// pause the worker refuses (a long wait of its own, or the turn's time spent) does not hold the
// window: the state shows as read last, a state change is read again on the next tick, a logout
// says it could not be done, and the discovery's start or the hold is tried again on the
// dialog's timer.
//
// A logout only starts on the window thread (the ad-hoc domain selected and the client's logout
// asked for, the worker paused for it); the worker is then let go, its turns carry the logout
// on, and the dialog shows DISCONNECTING until the state it reads has left CONNECTED. A state
// still CONNECTED when the logout's time (kLogoutTimeout of the worker's run time, so that a
// hold of the worker is no time of it; checked on the dialog's timer) has run out says the
// logout could not be done.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "comm/conmon/run_time_wait.h"
#include "dante/domain/dante_domain_handler.h"
#include "ui/framework/dialog.h"
#include "ui/framework/window_timer_ids.h"

class DanteWorker;
class DanteDDMServerDlg;
class IniFile;

// What the dialogs need of the rest of the program.
struct DomainDialogLinks {
    DanteWorker* worker = nullptr;
    IniFile* ini = nullptr;
    // Asks every open device window to close; true when one was open.
    std::function<bool()> closeAllWindows;
    // No message in flight, the request queue empty, no device held.
    std::function<bool()> isIdle;
};

class DanteDomainDlg : public Dialog {
public:
    static constexpr TimerId kTimer = 4;
    static constexpr std::chrono::seconds kLogoutTimeout{10};

    DanteDomainDlg(DomainDialogLinks links, QWidget* parent = nullptr);
    ~DanteDomainDlg() override;

    bool OnInitDialog() override;
    void OnTimer(TimerId id) override;
    void OnDestroy() override;

    void updateStatus();
    void onLogInOut();
    void onServerConnection();
    // The client's state, or the one read last when the worker does not pause now.
    dante_domain_handler_state state();

private:
    // The client's state; none when the worker did not pause for the read.
    std::optional<dante_domain_handler_state> readState();
    void startDiscovery();
    bool loginRuleHolds(dante_domain_handler_state state) const;
    void holdWorker(bool hold);
    void logout();
    // A logout is waiting for the windows to close or for the state to leave CONNECTED.
    bool leaving() const { return logoutPending_ || logoutWait_.has_value(); }
    // After the logout's time: the state read once more, the user told when still CONNECTED.
    void endOverdueLogout();

    DomainDialogLinks links_;
    bool loginAttempted_ = false;
    bool logoutPending_ = false;
    std::optional<RunTimeWait> logoutWait_;  // a logout under way, and its time
    bool workerHeld_ = false;
    bool startRefused_ = false;  // startDiscovery found the worker in a long wait: try again
    dante_domain_handler_state lastState_ = DANTE_DOMAIN_HANDLER_STATE_DISABLED;
    DanteDDMServerDlg* serverDialog_ = nullptr;
};

class DanteDDMServerDlg : public Dialog {
public:
    DanteDDMServerDlg(DomainDialogLinks links, dante_domain_handler_state state,
                      QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnCancel() override;
    void updateFields(dante_domain_handler_state state);
    bool modeChanged = false;

private:
    void onConnectionMode(int mode);
    void onUseThisServer();

    DomainDialogLinks links_;
    dante_domain_handler_state state_;
    int openingMode_ = 0;
    std::wstring openingServer_;
};
