#pragma once

// DomainManagerClient: what the worker's Domain Manager link uses of the Domain Manager client
// (the domain handler of the Dante library): its state, its change records, the server it
// found or is given, login and logout, the domain list and the current domain.
//
// HandlerDomainClient serves it from the root handle's domain handler (discovery, login, the
// channel and the domain list); the handler's change records become DomainManagerChange.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dante/domain/dante_domain.h"
#include "dante/domain/dante_domain_handler.h"
#include "dante/runtime/aud_error.h"

// One change record of the handler.
struct DomainManagerChange {
    bool error = false;  // the record carries an error
    aud_error errorCode = AUD_SUCCESS;
    bool stateChanged = false;
};

class DomainManagerClient {
public:
    using ChangesCallback = std::function<void(const DomainManagerChange&)>;

    virtual ~DomainManagerClient() = default;

    virtual dante_domain_handler_state state() const = 0;
    // Installs the callback of every change record (run on the worker inside DapiStep).
    virtual void setChangesCallback(ChangesCallback callback) = 0;
    // The server found by discovery or given, when the client knows one.
    virtual bool serverAddress(std::string& host, std::uint16_t& port) const = 0;
    // Looks for a Domain Manager on the interface (0: the first one up); the server found is
    // reported with the change to DISCONNECTED.
    virtual aud_error startDiscovery(std::uint32_t interfaceIndex) {
        (void)interfaceIndex;
        return AUD_ERR_NOTSUPPORTED;
    }
    // Gives the client the server to log in to.
    virtual aud_error connectToHost(const std::string& host, std::uint16_t port) = 0;
    virtual aud_error login(const std::string& user, const std::string& password) = 0;
    virtual aud_error logout() = 0;
    // The domains the user may work in; the ad-hoc pseudo-domain first.
    virtual std::vector<dante_domain> domains() const = 0;
    virtual dante_domain currentDomain() const = 0;
    virtual aud_error selectDomain(const std::uint8_t* uuid) = 0;
};

class HandlerDomainClient : public DomainManagerClient {
public:
    explicit HandlerDomainClient(dante_domain_handler* handler) : handler_(handler) {}
    ~HandlerDomainClient() override;
    HandlerDomainClient(const HandlerDomainClient&) = delete;
    HandlerDomainClient& operator=(const HandlerDomainClient&) = delete;

    dante_domain_handler_state state() const override;
    void setChangesCallback(ChangesCallback callback) override;
    bool serverAddress(std::string& host, std::uint16_t& port) const override;
    aud_error startDiscovery(std::uint32_t interfaceIndex) override;
    aud_error connectToHost(const std::string& host, std::uint16_t port) override;
    aud_error login(const std::string& user, const std::string& password) override;
    aud_error logout() override;
    std::vector<dante_domain> domains() const override;
    dante_domain currentDomain() const override;
    aud_error selectDomain(const std::uint8_t* uuid) override;

private:
    static void handleChanges(const dante_domain_handler_changes* changes, void* context);

    dante_domain_handler* handler_;
    ChangesCallback changes_;
};

// The name of an outward state ("DISABLED", "DISCOVERING", "DISCONNECTED", "CONNECTING",
// "CONNECTED"; "UNKNOWN" otherwise).
const char* domainHandlerStateName(dante_domain_handler_state state);
