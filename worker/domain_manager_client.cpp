/*
 * Adapts the C interface of the domain handler to DomainManagerClient. Calls go straight to the
 * handler with text passed as C strings, while change records come back through a static function
 * that finds its object in the context pointer. The handler is borrowed, not released here, and
 * has to outlive this object because the destructor still calls it.
 */
#include "worker/domain_manager_client.h"

void HandlerDomainClient::handleChanges(const dante_domain_handler_changes* changes,
                                        void* context) {
    auto* self = static_cast<HandlerDomainClient*>(context);
    // An empty std::function would throw when called, here in the middle of a C callback.
    if (!self->changes_) return;
    const uint32_t flags = dante_domain_handler_changes_get_flags(changes);
    DomainManagerChange change;
    change.error = (flags & DANTE_DOMAIN_HANDLER_CHANGE_ERROR) != 0;
    // The error code is read only when the record is flagged with an error. One record can carry
    // both an error and a state change.
    change.errorCode = change.error ? dante_domain_handler_changes_get_error(changes) : AUD_SUCCESS;
    change.stateChanged = (flags & DANTE_DOMAIN_HANDLER_CHANGE_STATE) != 0;
    self->changes_(change);
}

HandlerDomainClient::~HandlerDomainClient() {
    // The handler lives on and would otherwise keep calling with a pointer to the destroyed
    // object.
    dante_domain_handler_set_changes_callback(handler_, nullptr, nullptr);
}

dante_domain_handler_state HandlerDomainClient::state() const {
    return dante_domain_handler_get_state(handler_);
}

void HandlerDomainClient::setChangesCallback(ChangesCallback callback) {
    // Stored before registration, so the first record already finds it.
    changes_ = std::move(callback);
    dante_domain_handler_set_changes_callback(handler_, handleChanges, this);
}

bool HandlerDomainClient::serverAddress(std::string& host, std::uint16_t& port) const {
    const char* text = nullptr;
    std::uint16_t found = 0;
    // A missing text counts as no server; host and port are written only on success.
    if (dante_domain_handler_get_server_address(handler_, &text, &found) != AUD_SUCCESS ||
        text == nullptr) {
        return false;
    }
    host = text;
    port = found;
    return true;
}

aud_error HandlerDomainClient::startDiscovery(std::uint32_t interfaceIndex) {
    return dante_domain_handler_start_discovery(handler_, interfaceIndex);
}

aud_error HandlerDomainClient::connectToHost(const std::string& host, std::uint16_t port) {
    return dante_domain_handler_connect_to_host(handler_, host.c_str(), port);
}

aud_error HandlerDomainClient::login(const std::string& user, const std::string& password) {
    return dante_domain_handler_login(handler_, user.c_str(), password.c_str());
}

aud_error HandlerDomainClient::logout() {
    switch (state()) {
        case DANTE_DOMAIN_HANDLER_STATE_DISABLED:
        case DANTE_DOMAIN_HANDLER_STATE_DISCOVERING:
        case DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED:
            return AUD_SUCCESS;  // no session: already where a logout leads
        default:
            return dante_domain_handler_logout(handler_);
    }
}

// Copies the list in the handler's index order; DomainManagerLink::setCurrentDomain uses these
// positions.
std::vector<dante_domain> HandlerDomainClient::domains() const {
    std::vector<dante_domain> list;
    const std::size_t count = dante_domain_handler_get_domain_count(handler_);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(dante_domain_handler_get_domain_by_index(handler_, i));
    return list;
}

dante_domain HandlerDomainClient::currentDomain() const {
    return dante_domain_handler_get_current_domain(handler_);
}

aud_error HandlerDomainClient::selectDomain(const std::uint8_t* uuid) {
    return dante_domain_handler_select_domain(handler_, uuid);
}

const char* domainHandlerStateName(dante_domain_handler_state state) {
    const char* name = dante_domain_handler_state_to_string(state);
    return name[0] == '?' ? "UNKNOWN" : name;
}
