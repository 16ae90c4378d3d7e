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

#include <functional>
#include <optional>
#include <string>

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

    DomainDialogLinks links_;
    bool loginAttempted_ = false;
    bool logoutPending_ = false;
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
