/*
 * Holds one client connection to the Dante configuration manager and uses it to list, read and
 * switch the network interfaces. create connects and waits for options and state, switchInterfaces
 * sends a configuration and waits until it is applied, and exit takes the client down. The waits
 * go through stepUntil, which runs the runtime taken from the root handle until a test on the
 * client holds. handle_cmm_event traces what arrives and leaves a request's result in lastResult_,
 * which switchInterfaces and step read. client_ is null after exit and after a failed create.
 */
#include "worker/conmon_mon_api.h"

#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_trace.h"
#include "dante/runtime/aud_utf16.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

namespace {

constexpr char kProcessName[] = "vendor_controller_cmm";
constexpr char kPrefix[] = "  ";

const char* connectionStateName(std::uint32_t state) {
    switch (state) {
        case CMM_CONNECTION_INITIALISED:
            return "INITIALISED";
        case CMM_CONNECTION_CONNECTING:
            return "CONNECTING";
        case CMM_CONNECTION_CONNECTED:
            return "CONNECTED";
        default:
            return "?";
    }
}

// This test and the three after it are plain functions because stepUntil takes a function pointer.
// They need a client that is not null.
bool isConnectedState(const cmm_client* client) {
    return cmm_client_get_connection_state(client) == CMM_CONNECTION_CONNECTED;
}

// A connection alone is not enough to work with: the options list the interfaces to choose from,
// the state holds the current and pending configuration, and each is announced by its own event
// flag.
bool hasOptionsAndState(const cmm_client* client) {
    return cmm_client_get_options(client) != nullptr && cmm_client_get_state(client) != nullptr;
}

bool requestEnded(const cmm_client* client) {
    return !cmm_client_is_request_active(client);
}

// Reads through the client's state, so it may be used only after create has waited for that state.
bool noPendingConfig(const cmm_client* client) {
    return cmm_state_get_pending_config(cmm_client_get_state(client)) == nullptr;
}

void traceInterface(const cmm_interface* entry) {
    // A list can hold a slot with no interface in it, which has no name or MAC address worth
    // printing.
    if (!cmm_interface_is_set(entry)) {
        debugPrintf("%s  NONE\n", kPrefix);
        return;
    }
    const std::uint8_t* mac = cmm_interface_get_mac(entry);
    debugPrintf("%s  %s(%02x:%02x:%02x:%02x:%02x:%02x)\n", kPrefix,
                toAnsi(cmmNameText(cmm_interface_get_name(entry))).c_str(), mac[0], mac[1], mac[2],
                mac[3], mac[4], mac[5]);
}

void traceList(const cmm_interface_list* list) {
    for (std::uint16_t i = 0; i < cmm_interface_list_get_count(list); ++i)
        traceInterface(cmm_interface_list_get_entry(list, i));
}

void traceProcess(const cmm_process* process) {
    debugPrintf("%s  %s: %d %s\n", kPrefix, cmm_process_get_name(process),
                static_cast<int>(cmm_process_get_id(process)),
                cmm_process_is_locked(process) ? " (locked)" : "");
}

}  // namespace

std::wstring cmmNameText(const char16_t* name) {
    if (name == nullptr) return {};
    // One UTF-16 unit takes at most three bytes in UTF-8, so four per unit leave room for the
    // terminating zero.
    char text[CMM_NAME_SIZE * 4];
    aud_wide_to_multibyte(text, name, sizeof text);
    return fromUtf8(text);
}

std::u16string cmmNameOf(const std::wstring& text) {
    char16_t name[CMM_NAME_SIZE] = {};
    aud_multibyte_to_wide(name, toUtf8(text).c_str(), CMM_NAME_SIZE);
    // The conversion to a string stops at the first zero unit, so the unused rest of the buffer is
    // not part of the name.
    return name;
}

ConMonMonAPI::ConMonMonAPI() : ConMonMonAPI(Settings{}) {}

ConMonMonAPI::ConMonMonAPI(Settings settings) : settings_(settings) {}

ConMonMonAPI::~ConMonMonAPI() {
    // Does nothing when create failed or exit was already called, since client_ is then null.
    exit();
}

bool ConMonMonAPI::isConnected() const {
    return client_ != nullptr && isConnectedState(client_);
}

aud_error ConMonMonAPI::stepUntil(bool (*done)(const cmm_client*),
                                  std::chrono::milliseconds timeout) {
    // Stepping ends early when abandon_ is set and returns true. DapiStepUntil reports success for
    // that too, so done is asked once more: success without done becomes AUD_ERR_INTERRUPTED, and
    // errors pass through unchanged.
    const aud_error result = DapiStepUntil(
        runtime_, [this, done] { return done(client_) || (abandon_ && abandon_()); }, timeout);
    return result == AUD_SUCCESS && !done(client_) ? AUD_ERR_INTERRUPTED : result;
}

aud_error ConMonMonAPI::create(dapi_handle* root) {
    // Releases the client of an earlier create, whose pointer would otherwise be overwritten and
    // lost.
    exit();
    runtime_ = dapi_get_runtime(root);
    debugPrintf("Creating the ConMonMonAPI\n");
    client_ = cmm_client_new(root);
    if (client_ == nullptr) {
        debugPrintf("Error creating client: NO_MEMORY\n");
        return AUD_ERR_NOMEMORY;
    }
    // From here each step runs only while result is AUD_SUCCESS, so the first error skips the rest
    // and reaches the shared clean-up at the end.
    aud_error result = cmm_client_set_server_port(client_, settings_.serverPort);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error setting client's server port: %s\n", errorName(result));
    } else {
        debugPrintf("Initialising ConMonMonAPI\n");
        result = cmm_client_init(client_, kProcessName);
        if (result != AUD_SUCCESS)
            debugPrintf("Error initialising client: %s\n", errorName(result));
    }
    if (result == AUD_SUCCESS) {
        // The context is set before the callback and the connect, because handle_cmm_event finds
        // this object through it.
        cmm_client_set_context(client_, this);
        cmm_client_set_event_callback(client_, handle_cmm_event);
        debugPrintf("ConMonMonAPI Connecting...\n");
        result = cmm_client_connect(client_);
        if (result != AUD_SUCCESS) debugPrintf("Error connecting client: %s\n", errorName(result));
    }
    if (result == AUD_SUCCESS) {
        debugPrintf("\n");
        debugPrintf("Waiting for connection...\n");
        result = stepUntil(isConnectedState, settings_.connectTimeout);
    }
    if (result == AUD_SUCCESS) {
        debugPrintf("Connected, waiting for options and state...\n");
        // Options and state come after the connection and have their own time limit. Once this
        // wait succeeds, the other methods can count on both being there.
        result = stepUntil(hasOptionsAndState, settings_.stateTimeout);
    }
    if (result != AUD_SUCCESS) {
        // The program runs on without a configuration manager.
        debugPrintf("No configuration manager (%s): running without Dante interface selection\n",
                    errorName(result));
        // Any failure after the client was made ends here. With client_ null, isConnected returns
        // false, interfaceNames gives an empty list and switchInterfaces returns AUD_ERR_NOTCONN.
        debugPrintf("Disconnecting...\n");
        cmm_client_disconnect(client_);
        cmm_client_close(client_);
        cmm_client_delete(client_);
        client_ = nullptr;
        return result;
    }
    debugPrintf("Acquired options and state\n");
    debugPrintf("\n");
    return AUD_SUCCESS;
}

void ConMonMonAPI::exit() {
    if (client_ == nullptr) return;
    debugPrintf("ConMonMonAPI::exit Disconnecting...\n");
    cmm_client_disconnect(client_);
    cmm_client_close(client_);
    cmm_client_delete(client_);
    // Cleared so that a second call, or the destructor after it, does not delete the client again.
    client_ = nullptr;
}

aud_error ConMonMonAPI::step() {
    const aud_error result = DapiStep(runtime_);
    // When stepping itself went well, the caller gets the result of the last request. A failed
    // request therefore keeps showing in later steps until another request ends or
    // switchInterfaces resets lastResult_.
    return result != AUD_SUCCESS ? result : lastResult_;
}

aud_error ConMonMonAPI::setInterfaces(const std::wstring& primary, const std::wstring& secondary) {
    debugPrintf("\nConMonMonAPI::setInterfaces\n");
    debugPrintf("Primary Name: %s\n", toAnsi(primary).c_str());
    debugPrintf("Secondary Name: %s\n", toAnsi(secondary).c_str());
    return switchInterfaces(primary, secondary);
}

aud_error ConMonMonAPI::switchInterfaces(const std::wstring& primary,
                                         const std::wstring& secondary) {
    debugPrintf("\n");
    debugPrintf("Switching to interfaces \"%s\",\"%s\"...\n",
                primary.empty() ? "-" : toAnsi(primary).c_str(),
                secondary.empty() ? "-" : toAnsi(secondary).c_str());
    if (!isConnected() || cmm_client_get_options(client_) == nullptr) {
        debugPrintf("No configuration manager: the interfaces cannot be switched\n");
        return AUD_ERR_NOTCONN;
    }
    const cmm_interface_list* options = cmm_client_get_options(client_);
    cmm_interface_list* config = cmm_client_get_edit_config(client_);
    // The edit configuration belongs to the client and may still hold entries of an earlier call.
    // An early return below leaves it partly filled but not sent, and the next call starts by
    // clearing it.
    cmm_config_clear(config);
    const auto addNamed = [&](const std::wstring& name) {
        // The name only serves to find the entry among the options; the configuration takes the
        // interface by its MAC address. A name not in the options ends the switch before anything
        // is sent.
        const std::u16string wide = cmmNameOf(name);
        const cmm_interface* entry = cmm_interface_list_find_by_name(options, wide.c_str());
        if (entry == nullptr) {
            debugPrintf("Unknown interface \"%s\"!\n", toAnsi(name).c_str());
            return AUD_ERR_INVALIDDATA;
        }
        return cmm_config_add_interface(config, options, cmm_interface_get_mac(entry));
    };
    // The primary interface is added first and the secondary second, so an empty primary needs a
    // "none" entry to hold the first place.
    aud_error result = primary.empty() ? cmm_config_add_none(config) : addNamed(primary);
    if (result != AUD_SUCCESS) return result;
    // With two networks, primary eth0 and an empty secondary give eth0, none. With one network the
    // same call gives eth0 alone, and naming a secondary there is refused with
    // AUD_ERR_INVALIDDATA.
    const bool redundant = cmm_info_get_max_networks(cmm_client_get_info(client_)) >= 2;
    if (!secondary.empty()) {
        if (!redundant) {
            debugPrintf("Eror: cannot configure secondary interface a non-redundant system!\n");
            return AUD_ERR_INVALIDDATA;
        }
        result = addNamed(secondary);
        if (result != AUD_SUCCESS) return result;
    } else if (redundant) {
        cmm_config_add_none(config);
    }

    cmm_set_config_request request{};
    request.flags = CMM_SET_CONFIG_FLAG_CONFIG;
    // Copies the edited list into the request, marked by the flag above as the part to apply.
    request.config = *config;
    // Reset before sending, so that the failure of an earlier request is not taken for the result
    // of this one.
    lastResult_ = AUD_SUCCESS;
    result = cmm_client_set_system_config(client_, &request);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error sending config: %s\n", errorName(result));
        return result;
    }
    // Success here only means that the request is no longer active. Whether the manager accepted
    // it is in lastResult_, which handle_cmm_event set from the event.
    result = stepUntil(requestEnded, settings_.requestTimeout);
    if (result == AUD_SUCCESS) result = lastResult_;
    if (result != AUD_SUCCESS) {
        debugPrintf("Error activating request: %s\n", errorName(result));
        return result;
    }
    // An accepted configuration may be in force at once or stay pending for a while, and only the
    // second case needs another wait.
    if (noPendingConfig(client_)) {
        debugPrintf("Action complete, no pending changes\n");
        return AUD_SUCCESS;
    }
    debugPrintf("Action complete, waiting for pending configuration to be applied..\n");
    // This wait gets the full requestTimeout again, so the whole call can take about twice that
    // time. On an error the accepted configuration is not withdrawn and may still be applied
    // later.
    result = stepUntil(noPendingConfig, settings_.requestTimeout);
    if (result != AUD_SUCCESS) {
        debugPrintf("Error waiting for pending configuration: %s\n", errorName(result));
        return result;
    }
    debugPrintf("Action complete, configuration has been applied!\n");
    return AUD_SUCCESS;
}

std::wstring ConMonMonAPI::getInterfaceName(int which) const {
    if (client_ == nullptr || which < 0) return {};
    // Reads the configuration in force, not the pending one. Position 0 is the primary interface
    // and 1 the secondary, in the order switchInterfaces adds them; a position without an entry
    // gives an empty name.
    const cmm_interface_list* current = cmm_state_get_current_config(cmm_client_get_state(client_));
    const cmm_interface* entry =
        cmm_interface_list_get_entry(current, static_cast<std::uint16_t>(which));
    return entry != nullptr ? cmmNameText(cmm_interface_get_name(entry)) : std::wstring();
}

std::vector<std::wstring> ConMonMonAPI::interfaceNames() const {
    std::vector<std::wstring> names;
    if (client_ == nullptr) return names;
    const cmm_interface_list* options = cmm_client_get_options(client_);
    for (std::uint16_t i = 0; i < cmm_interface_list_get_count(options); ++i) {
        const cmm_interface* entry = cmm_interface_list_get_entry(options, i);
        // Empty slots are left out, so a position in the result need not match the position in the
        // options. The order stays the manager's.
        if (cmm_interface_is_set(entry))
            names.push_back(cmmNameText(cmm_interface_get_name(entry)));
    }
    return names;
}

void ConMonMonAPI::handle_cmm_event(cmm_client* client, const cmm_event* event) {
    // A static callback has no object of its own, so it takes the one create stored as the
    // client's context.
    auto* self = static_cast<ConMonMonAPI*>(cmm_client_get_context(client));
    debugPrintf("  Got an event, flags=0x%08x\n", event->flags);
    // The flags are separate bits and one event can carry several, so each is tested on its own
    // and not as alternatives.
    if ((event->flags & CMM_EVENT_CONNECTION) != 0) {
        const std::uint32_t state = cmm_client_get_connection_state(client);
        debugPrintf("  Client connection state is now %s\n", connectionStateName(state));
        // The manager's version and network count are read only in the connected state.
        if (state == CMM_CONNECTION_CONNECTED) {
            const cmm_info* info = cmm_client_get_info(client);
            cmm_version version{};
            cmm_info_get_version(info, &version);
            debugPrintf("  Info is:\n");
            debugPrintf("%sVersion: %u.%u.%u\n", kPrefix, version.major, version.minor,
                        version.build);
            debugPrintf("%sMax Dante Networks: %u\n", kPrefix, cmm_info_get_max_networks(info));
        }
    }
    if ((event->flags & CMM_EVENT_OPTIONS) != 0) {
        debugPrintf("  Options have changed, now:\n");
        debugPrintf("%sInterfaces:\n", kPrefix);
        traceList(cmm_client_get_options(client));
    }
    if ((event->flags & CMM_EVENT_STATE) != 0) {
        const cmm_state* state = cmm_client_get_state(client);
        const std::uint16_t status = cmm_state_get_system_status(state);
        debugPrintf("  State has changed, now:\n");
        debugPrintf("%sSystem status: %s (%04x)\n", kPrefix, cmm_system_status_to_string(status),
                    status);
        const char* deviceName = cmm_state_get_device_name(state);
        debugPrintf("%sDante device name: %s\n", kPrefix, deviceName != nullptr ? deviceName : "");
        debugPrintf("%sCurrent config:\n", kPrefix);
        traceList(cmm_state_get_current_config(state));
        debugPrintf("%sPending config:\n", kPrefix);
        traceList(cmm_state_get_pending_config(state));
        debugPrintf("%sProcesses:\n", kPrefix);
        for (std::uint16_t i = 0; i < cmm_state_get_process_count(state); ++i)
            traceProcess(cmm_state_get_process(state, i));
    }
    if ((event->flags & CMM_EVENT_PROCESS_LOCK) != 0) {
        debugPrintf("  Process has changed, now:\n");
        traceProcess(cmm_client_get_process(client));
    }
    if ((event->flags & CMM_EVENT_REQUEST_DONE) != 0) {
        // The one place where an event changes this object; the other branches only trace. The
        // result must be stored for failures as well as successes, because switchInterfaces has no
        // other way to learn of a refusal.
        if (self != nullptr) self->lastResult_ = event->result;
        if (event->result != AUD_SUCCESS) {
            debugPrintf("  Request failed: %s\n", errorName(event->result));
        } else {
            debugPrintf("  Request completed\n");
        }
    }
}
