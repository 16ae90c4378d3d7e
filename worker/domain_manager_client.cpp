#include "worker/domain_manager_client.h"

dante_domain_handler_state HandlerDomainClient::state() const {
    return dante_domain_handler_get_state(handler_);
}

void HandlerDomainClient::setChangesCallback(ChangesCallback) {
    // The handler has no change records to report: it never leaves DISABLED.
}

bool HandlerDomainClient::serverAddress(std::string&, std::uint16_t&) const {
    return false;
}

aud_error HandlerDomainClient::connectToHost(const std::string&, std::uint16_t) {
    return AUD_ERR_NOTSUPPORTED;
}

aud_error HandlerDomainClient::login(const std::string&, const std::string&) {
    return AUD_ERR_NOTSUPPORTED;
}

aud_error HandlerDomainClient::logout() {
    // Never logged in: already where a logout leads.
    return AUD_SUCCESS;
}

std::vector<dante_domain> HandlerDomainClient::domains() const {
    return {dante_domain_handler_get_current_domain(handler_)};
}

dante_domain HandlerDomainClient::currentDomain() const {
    return dante_domain_handler_get_current_domain(handler_);
}

aud_error HandlerDomainClient::selectDomain(const std::uint8_t* uuid) {
    const dante_domain current = currentDomain();
    return dante_domain_uuid_compare(uuid, current.uuid) == 0 ? AUD_SUCCESS : AUD_ERR_NOTFOUND;
}

const char* domainHandlerStateName(dante_domain_handler_state state) {
    switch (state) {
        case DANTE_DOMAIN_HANDLER_STATE_DISABLED:
            return "DISABLED";
        case DANTE_DOMAIN_HANDLER_STATE_DISCOVERING:
            return "DISCOVERING";
        case DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED:
            return "DISCONNECTED";
        case DANTE_DOMAIN_HANDLER_STATE_CONNECTING:
            return "CONNECTING";
        case DANTE_DOMAIN_HANDLER_STATE_CONNECTED:
            return "CONNECTED";
    }
    return "UNKNOWN";
}
