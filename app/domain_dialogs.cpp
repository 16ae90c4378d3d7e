/*
 * Runs the Domain Manager login dialog and the server settings dialog it opens, both working on
 * the worker's DomainManagerLink. State reads, discovery, login and logout go through
 * whileWindowPaused, which is passed workerHeld_ because the login dialog may already hold the
 * worker paused; an empty result means the worker did not pause. The login dialog's timer picks up
 * changes noted in ddmChanged, retries refused starts and carries a logout through its stages. The
 * server dialog changes the link at once and sets modeChanged, by which the login dialog knows to
 * start discovery again.
 */
#include "app/domain_dialogs.h"

#include <QFont>
#include <QPushButton>
#include <QRadioButton>

#include "app/window_pauses.h"
#include "files/ini_file.h"
#include "res/dialogs/ddm_dialogs_template.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "worker/dante_worker.h"

namespace {

// The port the server dialog shows while the state gives no server to read one from, such as
// during discovery.
constexpr std::uint16_t kDefaultPort = 8443;

void makeBold(Dialog& dialog, int id) {
    if (QWidget* control = dialog.item(id)) {
        QFont font = control->font();
        font.setWeight(QFont::Bold);
        control->setFont(font);
    }
}

// "server" and 8443 give "server:8443".
std::wstring hostAndPort(const std::wstring& host, unsigned port) {
    return host + L":" + std::to_wstring(port);
}

// Widens byte by byte, so it suits ASCII text only: a multi-byte UTF-8 character would become
// several wide ones.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The states in which the link's server address is worth showing. DISCONNECTED counts, since
// discovery reports a found server by changing to it.
bool connectedOrNear(dante_domain_handler_state state) {
    return state == DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED ||
           state == DANTE_DOMAIN_HANDLER_STATE_CONNECTING ||
           state == DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
}

}  // namespace

// --- DanteDomainDlg ---------------------------------------------------------------------------

DanteDomainDlg::DanteDomainDlg(DomainDialogLinks links, QWidget* parent)
    : Dialog(registerDdmLoginTemplate(), parent), links_(std::move(links)) {}

DanteDomainDlg::~DanteDomainDlg() = default;

bool DanteDomainDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    debugPrintf("\nDanteDomainDlg::OnInitDialog()\n");
    makeBold(*this, kDdmLoginServer);
    // Cleared before the first reads below, so the timer does not take an older change for a new
    // one.
    links_.worker->domainManager().ddmChanged = false;
    loginAttempted_ = false;
    // Filled in before the text handlers are set, so this does not run updateStatus.
    setItemText(kDdmLoginUser, links_.worker->domainManager().userName());
    setCommandHandler(kDdmLoginButton, [this] { onLogInOut(); });
    setCommandHandler(kDdmServerButton, [this] { onServerConnection(); });
    setCommandHandler(kDdmLoginUser, ControlNotify::TextChanged, [this] { updateStatus(); });
    setCommandHandler(kDdmLoginPassword, ControlNotify::TextChanged, [this] { updateStatus(); });
    updateStatus();
    startDiscovery();
    setTimer(kTimer, 1000);
    return true;
}

// Reads the state afresh, or gives nothing when the worker did not pause; lastState_ then keeps
// the last state that was read. Without a client the state is DISABLED.
std::optional<dante_domain_handler_state> DanteDomainDlg::readState() {
    // The client is looked up under the pause too: the worker's stop may free it until then.
    const DomainManagerLink& link = links_.worker->domainManager();
    const std::optional<dante_domain_handler_state> read = whileWindowPaused(
        *links_.worker,
        [&link] {
            const DomainManagerClient* client = link.client();
            return client != nullptr ? client->state() : DANTE_DOMAIN_HANDLER_STATE_DISABLED;
        },
        workerHeld_);
    if (read) lastState_ = *read;
    return read;
}

// For display and button rules, where a slightly old state will do. Code that must know whether
// the read succeeded calls readState instead.
dante_domain_handler_state DanteDomainDlg::state() {
    return readState().value_or(lastState_);
}

bool DanteDomainDlg::loginRuleHolds(dante_domain_handler_state current) const {
    if (itemText(kDdmLoginUser).empty() || itemText(kDdmLoginPassword).empty()) return false;
    if (links_.worker->domainManager().connectionMode() == DomainManagerLink::Manual) {
        // Relies on the order of the library's enumeration: a manual server can be tried from any
        // state before CONNECTING, found by discovery or not.
        return current < DANTE_DOMAIN_HANDLER_STATE_CONNECTING;
    }
    // In automatic mode there must be a discovered server to log in to, which DISCONNECTED stands
    // for.
    return current == DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
}

// Redraws the login dialog from the current state, and also ends it once a login made here has
// reached CONNECTED. Callers should therefore do nothing after it that needs the dialog open.
void DanteDomainDlg::updateStatus() {
    DomainManagerLink& link = links_.worker->domainManager();
    const dante_domain_handler_state current = state();
    if (link.connectionMode() == DomainManagerLink::Manual) {
        setItemText(kDdmLoginServer, hostAndPort(link.manualServerName(), link.serverPort()));
    } else if (connectedOrNear(current)) {
        setItemText(kDdmLoginServer, hostAndPort(wide(link.serverAddress()), link.serverPort()));
    } else {
        setItemText(kDdmLoginServer, L"Unknown");
    }
    // Having left CONNECTED means the logout is done, so its time limit no longer applies.
    if (current != DANTE_DOMAIN_HANDLER_STATE_CONNECTED) logoutWait_.reset();
    if (current == DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
        // Tells a login made in this dialog from a connection that was already there, which gets
        // the Log Out form below.
        if (loginAttempted_) {
            endDialog(IDOK);  // a successful login ends the dialog
            return;
        }
        setItemText(kDdmLoginStatus, leaving() ? std::wstring(L"DISCONNECTING")
                                               : wide(domainHandlerStateName(current)));
        enableItem(kDdmLoginUser, false);
        enableItem(kDdmLoginPassword, false);
        setItemText(kDdmLoginButton, L"Log Out");
        enableItem(kDdmLoginButton, !leaving());
        enableItem(kDdmServerButton, false);
        return;
    }
    setItemText(kDdmLoginStatus, wide(domainHandlerStateName(current)));
    enableItem(kDdmLoginUser, true);
    enableItem(kDdmLoginPassword, true);
    setItemText(kDdmLoginButton, L"Log In");
    enableItem(kDdmServerButton, true);
    enableItem(kDdmLoginButton, loginRuleHolds(current));
}

// Keeps pauses and resumes paired: asking for the present condition does nothing. A pause can
// fail, and workerHeld_ then stays false, so callers that need the hold must check it afterwards.
void DanteDomainDlg::holdWorker(bool hold) {
    if (hold == workerHeld_) return;
    if (hold) {
        workerHeld_ = pauseForWindow(*links_.worker);
    } else {
        links_.worker->resume();
        workerHeld_ = false;
    }
}

void DanteDomainDlg::logout() {
    DomainManagerLink& link = links_.worker->domainManager();
    // Only the request is made with the worker out of the library; when it did not pause in
    // time (a long turn of its own) nothing is done and the user is told. The worker, let go,
    // carries the logout on; the timer reads where it led.
    const std::optional<aud_error> started = whileWindowPaused(
        *links_.worker,
        [&link] {
            // Both calls share one pause, so the worker gets no turn between them.
            link.setCurrentDomain(0);
            return link.disconnectDomainManager();
        },
        workerHeld_);
    // Let go whether or not the request was made, and before the message box, so the worker is not
    // held while the user reads it.
    holdWorker(false);
    if (!started) {
        messageBox(this, kTextLogoutNotDone, kTitleWarning, MessageBoxIcon::Exclamation);
        return;
    }
    // The wait ends in updateStatus when the state leaves CONNECTED, or in endOverdueLogout when
    // it expires first.
    if (*started == AUD_SUCCESS) logoutWait_.emplace(links_.worker->resultWait(kLogoutTimeout));
}

// Judges an expired logout by a fresh state, since it may have succeeded without the dialog having
// noticed. The user is warned only if the connection still stands.
void DanteDomainDlg::endOverdueLogout() {
    const std::optional<dante_domain_handler_state> current = readState();
    if (!current) return;  // read again on the next tick
    logoutWait_.reset();
    updateStatus();
    if (*current == DANTE_DOMAIN_HANDLER_STATE_CONNECTED)
        messageBox(this, kTextLogoutNotDone, kTitleWarning, MessageBoxIcon::Exclamation);
}

// Serves both meanings of the one button, choosing by the state at the click and not by its label.
// If neither logout nor login applies, only the display is refreshed.
void DanteDomainDlg::onLogInOut() {
    DomainManagerLink& link = links_.worker->domainManager();
    const dante_domain_handler_state current = state();
    if (current == DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
        setItemText(kDdmLoginStatus, L"DISCONNECTING");
        // The state can still be CONNECTED at the updateStatus below, which would otherwise take
        // it for a successful login and end the dialog.
        loginAttempted_ = false;
        // An index of 0, also used when the worker did not pause, skips closing the windows and
        // goes straight to the logout.
        const std::size_t domain =
            whileWindowPaused(
                *links_.worker, [&link] { return link.getCurrentDomainIndex(); }, workerHeld_)
                .value_or(0);
        if (domain != 0 && links_.closeAllWindows && links_.closeAllWindows()) {
            // The windows close first; the timer logs out once the program is idle.
            logoutPending_ = true;
            holdWorker(false);
        } else {
            logout();
        }
    } else if (loginRuleHolds(current)) {
        setItemText(kDdmLoginStatus, L"CONNECTING");
        // Set before connecting, because the outcome arrives later: the timer then reads CONNECTED
        // as success and AUD_ERR_POLICY as a rejected login.
        loginAttempted_ = true;
        const std::wstring user = itemText(kDdmLoginUser);
        const std::wstring password = itemText(kDdmLoginPassword);
        // A worker that did not pause counts as a timeout, so it is logged like a failed connect.
        // Of these immediate errors only a refused connection is shown to the user.
        const aud_error result =
            whileWindowPaused(
                *links_.worker, [&] { return link.connectDomainManager(user, password); },
                workerHeld_)
                .value_or(AUD_ERR_TIMEDOUT);
        if (result != AUD_SUCCESS) {
            debugPrintf("Error connecting to ddm: %s\n", aud_error_get_name(result));
            if (result == AUD_ERR_CONNREFUSED) {
                messageBox(this, kTextCheckDdmServer, kTitleLoginError,
                           MessageBoxIcon::Exclamation);
            }
        }
    }
    updateStatus();
}

void DanteDomainDlg::OnTimer(TimerId id) {
    if (id != kTimer) return;
    DomainManagerLink& link = links_.worker->domainManager();
    std::optional<dante_domain_handler_state> changed;
    // Takes and clears the note in one step, so a change noted by the worker in between is not
    // lost.
    if (link.ddmChanged.exchange(false)) {
        changed = readState();
        // The change stays noted until the state it brought has been read.
        if (!changed) link.ddmChanged = true;
    }
    if (changed) {
        const dante_domain_handler_state current = *changed;
        if (serverDialog_ != nullptr) serverDialog_->updateFields(current);
        if (loginAttempted_ && link.errorFlag && link.errorCode == AUD_ERR_POLICY) {
            // Cleared before the box opens, so one failed login is reported once.
            loginAttempted_ = false;
            messageBox(this, kTextCheckUsernamePassword, kTitleLoginError,
                       MessageBoxIcon::Exclamation);
        }
        // A logout under way needs the worker's turns.
        if (current == DANTE_DOMAIN_HANDLER_STATE_CONNECTED && !loginAttempted_ && !leaving()) {
            holdWorker(true);
            // A failed hold is retried on later ticks through startDiscovery, which holds the
            // worker again if the state is still CONNECTED.
            startRefused_ = !workerHeld_;
        }
        updateStatus();
    } else if (serverDialog_ != nullptr && serverDialog_->modeChanged) {
        // Reached while the server dialog is open. If a state change took this tick, modeChanged
        // stays set and is handled on a later one.
        startDiscovery();
        serverDialog_->modeChanged = false;
    } else if (startRefused_ && !leaving()) {
        startDiscovery();
    }
    // Checked on each tick, whatever the branches above did. Without an isIdle callback the
    // program counts as idle.
    if (logoutPending_ && (!links_.isIdle || links_.isIdle())) {
        logoutPending_ = false;
        logout();
        updateStatus();
    } else if (logoutWait_ && logoutWait_->expired()) {
        endOverdueLogout();
    }
}

// Automatic mode looks for a Domain Manager (the server found comes with the change to
// DISCONNECTED); a connected Domain Manager keeps the worker paused while the dialog is open.
// When the worker did not pause for it, the timer tries again.
void DanteDomainDlg::startDiscovery() {
    DomainManagerLink& link = links_.worker->domainManager();
    const std::optional<dante_domain_handler_state> current = readState();
    startRefused_ = !current.has_value();
    if (startRefused_) return;
    if (current == DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
        holdWorker(true);
        startRefused_ = !workerHeld_;
        return;
    }
    if (link.connectionMode() == DomainManagerLink::Automatic) {
        debugPrintf("Discovering Domain Manager\n");
        const std::optional<aud_error> result = whileWindowPaused(
            *links_.worker, [&link] { return link.startDiscovery(0); }, workerHeld_);
        // Only a worker that did not pause leads to another try; an error from the library is
        // logged and not retried.
        startRefused_ = !result.has_value();
        if (result && *result != AUD_SUCCESS)
            debugPrintf("Error starting ddm discovery: %s\n", aud_error_get_name(*result));
    }
    updateStatus();
}

void DanteDomainDlg::onServerConnection() {
    DanteDDMServerDlg server(links_, state(), this);
    serverDialog_ = &server;
    const int result = server.doModal();
    // The pointer must not outlive the local dialog, as the timer uses it whenever it is not null.
    serverDialog_ = nullptr;
    // Cancel can put the old mode back just as the dialog closes, after the timer has lost its
    // pointer to it, so discovery is started here.
    if (result == IDCANCEL && server.modeChanged) startDiscovery();
    updateStatus();
}

// The timer goes first, so no tick can pause the worker again after it is let go. Without the
// release the worker would stay paused after the dialog is gone.
void DanteDomainDlg::OnDestroy() {
    killTimer(kTimer);
    holdWorker(false);
    Dialog::OnDestroy();
}

// --- DanteDDMServerDlg ------------------------------------------------------------------------

DanteDDMServerDlg::DanteDDMServerDlg(DomainDialogLinks links, dante_domain_handler_state state,
                                     QWidget* parent)
    : Dialog(registerDdmServerTemplate(), parent), links_(std::move(links)), state_(state) {}

bool DanteDDMServerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    debugPrintf("\nDanteDDMServerDlg::OnInitDialog()\n");
    makeBold(*this, kDdmDiscoveryStatus);
    DomainManagerLink& link = links_.worker->domainManager();
    // Kept for OnCancel, because changes in this dialog reach the link at once.
    openingMode_ = link.connectionMode();
    openingServer_ = link.manualServerName();
    if (auto* radio = qobject_cast<QRadioButton*>(
            item(openingMode_ == 0 ? kDdmAutoRadio : kDdmManualRadio))) {
        radio->setChecked(true);
    }
    // Set after the radio button is checked, so opening the dialog does not count as a mode
    // change.
    setCommandHandler(kDdmAutoRadio, [this] { onConnectionMode(0); });
    setCommandHandler(kDdmManualRadio, [this] { onConnectionMode(1); });
    setCommandHandler(kDdmUseThisServer, [this] { onUseThisServer(); });
    updateFields(state_);
    return true;
}

// Called by the login dialog when the state changes and by this dialog after a mode change; state_
// keeps the state for the latter, which brings none of its own.
void DanteDDMServerDlg::updateFields(dante_domain_handler_state state) {
    state_ = state;
    DomainManagerLink& link = links_.worker->domainManager();
    std::uint16_t port = kDefaultPort;
    if (state == DANTE_DOMAIN_HANDLER_STATE_DISCOVERING) {
        setItemText(kDdmDiscoveryStatus, L"Discovering..");
    } else if (connectedOrNear(state)) {
        port = link.serverPort();
        setItemText(kDdmDiscoveryStatus, hostAndPort(wide(link.serverAddress()), port));
    } else {
        setItemText(kDdmDiscoveryStatus, L"Unknown");
    }
    setItemText(kDdmPortText, std::to_wstring(port));
    setItemText(kDdmServerEdit, link.manualServerName());
    const bool manual = link.connectionMode() == DomainManagerLink::Manual;
    // The server and port controls belong to manual mode; automatic mode shows the discovery
    // status instead.
    for (int id : {kDdmServerEdit, kDdmServerLabel, kDdmPortLabel, kDdmPortText})
        enableItem(id, manual);
    showItem(kDdmDiscoveryStatus, !manual);
}

// The radio handlers pass 0 for automatic and 1 for manual, which must match the values of
// ConnectionMode because the number is cast unchecked.
void DanteDDMServerDlg::onConnectionMode(int mode) {
    links_.worker->domainManager().setConnectionMode(
        static_cast<DomainManagerLink::ConnectionMode>(mode));
    modeChanged = true;
    updateFields(state_);
}

void DanteDDMServerDlg::onUseThisServer() {
    DomainManagerLink& link = links_.worker->domainManager();
    const bool manual = link.connectionMode() == DomainManagerLink::Manual;
    // Taken into the link before saving, so the file gets the new name. In automatic mode the edit
    // field is ignored and the link's existing manual name is saved again.
    if (manual) link.setDomainManagerServer(itemText(kDdmServerEdit));
    if (links_.ini != nullptr) {
        links_.ini->addSection(L"ddm");
        links_.ini->setValue(L"ddm", L"connection", manual ? L"manual" : L"auto");
        links_.ini->setValue(L"ddm", L"servername", link.manualServerName());
        // A failed save is only logged: the link keeps the new settings and the dialog still ends
        // with IDOK.
        if (!links_.ini->save()) debugPrintf("Failed to save the INI file\n");
    }
    endDialog(IDOK);
}

// Undoes what the dialog changed in the link, touching only what differs from the opening values.
// Putting the mode back sets modeChanged too, so the login dialog starts discovery for the
// restored mode.
void DanteDDMServerDlg::OnCancel() {
    DomainManagerLink& link = links_.worker->domainManager();
    if (link.connectionMode() != openingMode_) {
        link.setConnectionMode(static_cast<DomainManagerLink::ConnectionMode>(openingMode_));
        modeChanged = true;
    }
    if (link.manualServerName() != openingServer_) link.setDomainManagerServer(openingServer_);
    endDialog(IDCANCEL);
}
