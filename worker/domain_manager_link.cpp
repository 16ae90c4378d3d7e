/*
 * Keeps the Domain Manager session for the rest of the program: server and user settings, login
 * and logout, discovery and the current domain. Requests go down to the client, and its change
 * records come back through onDomainManagerChanged, which updates the shared flags and then
 * notifies. initDomainManager has to run first, since it supplies the client and the settings
 * store; either may be null, and requests that need the client then return AUD_ERR_NOTCONN. The
 * mutex guards the stored texts and is not held during client calls or the notification.
 */
#include "worker/domain_manager_link.h"

#include <algorithm>

#include "comm/conmon/link_trace.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/text_compare.h"
#include "settings/trace.h"

namespace {

constexpr wchar_t kSection[] = L"ddm";
constexpr wchar_t kConnectionKey[] = L"connection";
constexpr wchar_t kServerKey[] = L"servername";
constexpr wchar_t kUserKey[] = L"username";

// The limit counts bytes after conversion, not characters, so text with multi-byte characters is
// cut after fewer of them.
std::string ansiField(const std::wstring& text) {
    return std::string(truncateUtf8(toAnsi(text), DomainManagerLink::kTextMaxBytes));
}

bool allBytes(const std::uint8_t* uuid, std::uint8_t value) {
    return std::all_of(uuid, uuid + DANTE_DOMAIN_UUID_SIZE,
                       [value](std::uint8_t byte) { return byte == value; });
}

// A UUID with all bytes 0xFF is the ad-hoc domain and one with all bytes 0 is no domain; neither
// has details worth printing.
void printDomain(const dante_domain& domain) {
    if (allBytes(domain.uuid, 0xFF)) {
        debugPrintf("ADHOC\n");
    } else if (allBytes(domain.uuid, 0)) {
        debugPrintf("NONE\n");
    } else {
        char uuid[DANTE_DOMAIN_UUID_TEXT_SIZE] = {};
        dante_domain_uuid_to_string(domain.uuid, uuid);
        debugPrintf("id=%d name=%s uuid=%s role=\"%s\" access_control=%s clock_subdomain=%s\n",
                    domain.id16, domain.name, uuid, domain.role,
                    dante_domain_access_to_string(domain.access), domain.clock_subdomain);
    }
}

}  // namespace

void DomainManagerLink::initDomainManager(DomainManagerClient* client, IniStore* ini) {
    client_ = client;
    ini_ = ini;
    if (client_ != nullptr) {
        // The callback captures this object, so the link must not be destroyed while the client
        // can still report changes.
        client_->setChangesCallback(
            [this](const DomainManagerChange& change) { onDomainManagerChanged(change); });
    }
    if (ini_ == nullptr || !ini_->hasSection(kSection)) return;
    const std::wstring connection = ini_->getValue(kSection, kConnectionKey);
    // Any text other than "manual", in whatever case, selects Automatic; an empty value leaves the
    // mode as it was.
    if (!connection.empty()) mode_ = equalsIgnoreCase(connection, L"manual") ? Manual : Automatic;
    const std::wstring server = ini_->getValue(kSection, kServerKey);
    const std::wstring user = ini_->getValue(kSection, kUserKey);
    std::lock_guard lock(mutex_);
    if (!server.empty()) manualServer_ = ansiField(server);
    if (!user.empty()) user_ = ansiField(user);
}

void DomainManagerLink::notify() {
    // Set before the callback runs, so a callback that checks the flag sees it.
    ddmChanged = true;
    if (const std::function<void()> callback = g_ddmNotifyCallback.get()) callback();
}

void DomainManagerLink::onDomainManagerChanged(const DomainManagerChange& change) {
    if (change.error) {
        errorFlag = true;
        errorCode = change.errorCode;
        debugPrintf("ddmChanges Error: %d\n", change.errorCode);
    }
    if (change.stateChanged && client_ != nullptr) {
        // The record says only that the state changed, so the new state is asked of the client.
        const dante_domain_handler_state state = client_->state();
        debugPrintf("DDM State Changed: %s\n", domainHandlerStateName(state));
        if (state == DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED) {
            std::string host;
            std::uint16_t port = 0;
            // When the client knows no server, the address and port stored earlier stay.
            if (client_->serverAddress(host, port)) {
                std::lock_guard lock(mutex_);
                serverAddress_ = host.substr(0, kTextMaxBytes);
                serverPort_ = port;
            }
            printDomainSummary();
            discoveryStarted = false;
        } else if (state == DANTE_DOMAIN_HANDLER_STATE_CONNECTED) {
            printDomainSummary();
        }
        // The result is not needed here because notify follows for every record anyway.
        logoutEnded(state);
    }
    notify();
}

aud_error DomainManagerLink::connectDomainManager(const std::wstring& user,
                                                  const std::wstring& password) {
    errorFlag = false;
    errorCode = AUD_SUCCESS;
    // Checked before anything is stored, so an empty user or password leaves the earlier
    // credentials and the settings untouched.
    if (user.empty() || password.empty()) return AUD_ERR_INVALIDDATA;
    logoutUnderway_ = false;  // a new session: an earlier logout's end is no longer awaited
    // Only the user name is written, and only when the section already exists; the password stays
    // in memory.
    if (ini_ != nullptr && ini_->hasSection(kSection)) {
        ini_->setValue(kSection, kUserKey, user);
        ini_->save();
    }
    std::string manualServer;
    std::string userText;
    std::string passwordText;
    {
        // The texts are copied out so that the client is called without the lock:
        // onDomainManagerChanged takes the same mutex when a state change brings a server address.
        std::lock_guard lock(mutex_);
        user_ = ansiField(user);
        password_ = ansiField(password);
        manualServer = manualServer_;
        userText = user_;
        passwordText = password_;
    }
    if (client_ == nullptr) return AUD_ERR_NOTCONN;
    debugPrintf("Connecting to Domain Manager using credentials provided\n");
    // In manual mode the client needs the server before the login; if it refuses the address, no
    // login is tried.
    if (mode_ == Manual) {
        const aud_error result = client_->connectToHost(manualServer, serverPort_);
        if (result != AUD_SUCCESS) {
            debugPrintf("Error setting ddm address: %s\n", errorName(result));
            return result;
        }
    }
    const aud_error result = client_->login(userText, passwordText);
    if (result != AUD_SUCCESS)
        debugPrintf("Error initiating connection to Domain Manager: %s\n", errorName(result));
    return result;
}

aud_error DomainManagerLink::startDiscovery(std::uint32_t interfaceIndex) {
    errorFlag = false;
    errorCode = AUD_SUCCESS;
    if (client_ == nullptr) return AUD_ERR_NOTCONN;
    const aud_error result = client_->startDiscovery(interfaceIndex);
    // Stays true until a change to DISCONNECTED clears it; a refused start leaves it false.
    discoveryStarted = result == AUD_SUCCESS;
    return result;
}

aud_error DomainManagerLink::disconnectDomainManager() {
    if (client_ == nullptr) return AUD_ERR_NOTCONN;
    const aud_error result = client_->logout();
    if (result != AUD_SUCCESS) {
        debugPrintf("Error Disconnecting from Domain Manager: %s\n", errorName(result));
        return result;
    }
    // Set only after the client accepted the logout, and before the check below, which reports an
    // end only while this flag is set.
    logoutUnderway_ = true;
    // A client that leaves the session at once does not report its own change.
    if (logoutEnded(client_->state())) notify();
    return AUD_SUCCESS;
}

bool DomainManagerLink::logoutEnded(dante_domain_handler_state state) {
    // A handler without a Domain Manager (DISABLED) is where a logout leads as well.
    if (state != DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED &&
        state != DANTE_DOMAIN_HANDLER_STATE_DISABLED) {
        return false;
    }
    // The exchange lets just one caller report the end, even if disconnectDomainManager and a
    // change record both see the final state.
    if (!logoutUnderway_.exchange(false)) return false;
    debugPrintf("Disconnected from Domain Manager\n");
    return true;
}

aud_error DomainManagerLink::setCurrentDomain(std::size_t position) {
    if (client_ == nullptr) return AUD_ERR_NOTCONN;
    const std::vector<dante_domain> list = client_->domains();
    // A position past the end gives an empty domain with id16 0. With three domains, position 5
    // therefore takes the same path as an entry whose id16 is 0: nothing is selected, the current
    // domain is only traced, and the result is AUD_SUCCESS.
    const dante_domain domain = position < list.size() ? list[position] : dante_domain{};
    if (domain.id16 != 0) {
        debugPrintf("Setting current domain to %s\n", domain.name);
        const aud_error result = client_->selectDomain(domain.uuid);
        if (result != AUD_SUCCESS) {
            debugPrintf("Error setting current domain: %s\n", errorName(result));
            return result;
        }
        return AUD_SUCCESS;
    }
    const dante_domain current = client_->currentDomain();
    if (current.name[0] != '\0') {
        debugPrintf("WARNING: Current domain set to %s\n\n", current.name);
    } else if (allBytes(current.uuid, 0xFF)) {
        debugPrintf("WARNING: Current domain set to ADHOC\n\n");
    }
    return AUD_SUCCESS;
}

// The position matches the list that setCurrentDomain indexes. 0 is also the answer without a
// client, without a connection or without a match, so it does not prove that the first domain is
// current.
std::size_t DomainManagerLink::getCurrentDomainIndex() const {
    if (client_ == nullptr || client_->state() != DANTE_DOMAIN_HANDLER_STATE_CONNECTED) return 0;
    const std::vector<dante_domain> list = client_->domains();
    const dante_domain current = client_->currentDomain();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id16 == current.id16) return i;
    }
    return 0;
}

// Only stores the name: it reaches the client at the next connectDomainManager in manual mode and
// is not written to the settings.
void DomainManagerLink::setDomainManagerServer(const std::wstring& server) {
    std::lock_guard lock(mutex_);
    manualServer_ = ansiField(server);
}

std::wstring DomainManagerLink::manualServerName() const {
    std::lock_guard lock(mutex_);
    return fromUtf8(manualServer_);
}

std::wstring DomainManagerLink::userName() const {
    std::lock_guard lock(mutex_);
    return fromUtf8(user_);
}

// The address last reported with a change to DISCONNECTED; login and logout do not clear it.
std::string DomainManagerLink::serverAddress() const {
    std::lock_guard lock(mutex_);
    return serverAddress_;
}

// Takes no lock, as it prints only what the client returns and none of the guarded texts.
void DomainManagerLink::printDomainSummary() const {
    if (client_ == nullptr) return;
    debugPrintf("Domain Handler Summary:\n");
    debugPrintf("  State: %s\n", domainHandlerStateName(client_->state()));
    debugPrintf("Current domain: \n");
    printDomain(client_->currentDomain());
    const std::vector<dante_domain> list = client_->domains();
    debugPrintf("  Available domains: %d\n", static_cast<int>(list.size()));
    for (const dante_domain& domain : list) {
        debugPrintf("\n");
        printDomain(domain);
    }
    debugPrintf("\n");
}
