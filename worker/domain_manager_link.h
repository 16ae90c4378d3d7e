#pragma once

// DomainManagerLink: the program's side of the Dante Domain Manager connection: the connection
// mode and server the user chose (INI section "ddm"), the credentials of the last login, the
// server found by discovery, the last error, and login, logout and domain selection through the
// Domain Manager client. It records every change for the Domain Manager dialogs (ddmChanged)
// and tells the main dialog through its g_ddmNotifyCallback.
//
// Threads: the change records arrive on the worker; login, logout and domain selection are
// called by the dialogs on the user-interface thread while the worker is paused, and only
// start what the worker's turns then carry on. The flags the dialogs poll are atomic; the
// texts are guarded by one lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "comm/callback_slot.h"
#include "settings/ini_store.h"
#include "worker/domain_manager_client.h"

class DomainManagerLink {
public:
    enum ConnectionMode : int { Automatic = 0, Manual = 1 };

    static constexpr std::uint16_t kDefaultServerPort = 8443;
    static constexpr std::size_t kTextMaxBytes = 99;

    // Keeps the client and installs the changes callback; reads "connection", "servername" and
    // "username" of the INI section "ddm" when the store has it (store may be none).
    void initDomainManager(DomainManagerClient* client, IniStore* ini);

    // Login: INVALIDDATA for an empty name or password (nothing is sent); else stores the user
    // name in the INI section "ddm", gives the client the manual server in manual mode, and
    // starts the login. 0 or the client's error.
    aud_error connectDomainManager(const std::wstring& user, const std::wstring& password);
    // Discovery of the server in automatic mode (the login dialog): clears the error, sets
    // discoveryStarted and starts the client's discovery on the interface (0: the first one
    // up). 0 or the client's error (discoveryStarted then stays clear).
    aud_error startDiscovery(std::uint32_t interfaceIndex);
    // Starts the logout (0 or the client's error) and returns at once: the state change to
    // DISCONNECTED (or DISABLED) is noted, traced and told (ddmChanged, the notify callback)
    // where it is seen, at once or from the worker's change records.
    aud_error disconnectDomainManager();
    // Selects the domain at that position of the client's list (0 or a client error).
    aud_error setCurrentDomain(std::size_t position);
    // The position of the current domain in the list; 0 unless CONNECTED.
    std::size_t getCurrentDomainIndex() const;
    void setDomainManagerServer(const std::wstring& server);

    // The handler's changes callback (on the worker).
    void onDomainManagerChanged(const DomainManagerChange& change);

    // The trace "Domain Handler Summary:" of the state, the current and every listed domain.
    void printDomainSummary() const;

    ConnectionMode connectionMode() const { return mode_; }
    void setConnectionMode(ConnectionMode mode) { mode_ = mode; }
    // The client the link talks to (its calls belong on the worker, or with the worker paused).
    DomainManagerClient* client() const { return client_; }
    std::wstring manualServerName() const;
    std::wstring userName() const;
    std::string serverAddress() const;
    std::uint16_t serverPort() const { return serverPort_; }

    // Called after every change record and where a logout's end is seen (set by the main
    // dialog).
    CallbackSlot<std::function<void()>> g_ddmNotifyCallback;

    // Polled and cleared by the dialogs.
    std::atomic<bool> ddmChanged{false};
    std::atomic<bool> discoveryStarted{false};
    std::atomic<bool> errorFlag{false};
    std::atomic<aud_error> errorCode{AUD_SUCCESS};

private:
    void notify();
    // A logout under way has reached the client's logged-out state: traced once.
    bool logoutEnded(dante_domain_handler_state state);

    DomainManagerClient* client_ = nullptr;
    IniStore* ini_ = nullptr;
    std::atomic<ConnectionMode> mode_{Automatic};
    mutable std::mutex mutex_;
    std::string manualServer_;  // ANSI, at most 99 bytes
    std::string serverAddress_;
    std::atomic<std::uint16_t> serverPort_{kDefaultServerPort};
    std::atomic<bool> logoutUnderway_{false};
    std::string user_;
    std::string password_;  // only in memory
};
