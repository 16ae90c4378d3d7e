/*
 * Hands each request to whileWindowPaused as a callable, so that the library is used only during
 * the worker's pause. An empty optional means that the callable did not run; reconfirm() reduces
 * this to a bool, while the other two pass it on.
 */
#include "app/browse_access.h"

#include <algorithm>
#include <optional>

#include "app/window_pauses.h"
#include "dante/browse/db_browse.h"
#include "dante/runtime/aud_error.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"
#include "worker/dante_browse.h"
#include "worker/dante_worker.h"

// Without a browse the result is an empty list, not none: the device list page drops its browse
// rows for the former and keeps them for the latter.
std::optional<std::vector<BrowseDeviceInfo>> BrowseAccess::devices() {
    return whileWindowPaused(worker_, [this] {
        db_browse* browse = browse_.browse();
        return browse != nullptr ? browseDevicesOf(db_browse_get_tree(browse))
                                 : std::vector<BrowseDeviceInfo>{};
    });
}

bool BrowseAccess::reconfirm(const std::vector<std::wstring>& names, bool query) {
    // The 0 returned by the callable is only a placeholder. The result is true once the callable
    // ran, even if there was no browse, a name was not in the tree or a reconfirmation failed, so
    // the page does not retry those.
    return whileWindowPaused(
               worker_,
               [&] {
                   db_browse* browse = browse_.browse();
                   if (browse == nullptr) return 0;
                   if (query) db_browse_send_mdns_query(browse, 0);
                   const db_browse_tree* tree = db_browse_get_tree(browse);
                   for (const std::wstring& name : names) {
                       const std::string ansi = toAnsi(name);
                       const db_browse_device* device =
                           db_browse_tree_find_device(tree, ansi.c_str());
                       if (device == nullptr) continue;
                       const aud_error error = db_browse_device_reconfirm(browse, device, 0, false);
                       if (error != AUD_SUCCESS) {
                           aud_errbuf text;
                           debugPrintf("Error reconfirming device: %s: %s\n", ansi.c_str(),
                                       aud_error_to_string(error, text));
                       } else if (names.size() == 1) {
                           debugPrintf("Reconfirming device '%s'\n", ansi.c_str());
                       }
                   }
                   return 0;
               })
        .has_value();
}

// The page tells three answers apart: true leaves the HTTP-API rows out, false lists them afresh,
// and none keeps the present ones.
std::optional<bool> BrowseAccess::managedDomainChosen() {
    const auto chosen = [this] {
        const DomainManagerClient* client = worker_.domainManager().client();
        if (client == nullptr || client->state() != DANTE_DOMAIN_HANDLER_STATE_CONNECTED)
            return false;
        const dante_domain current = client->currentDomain();
        const auto all = [&current](std::uint8_t value) {
            return std::all_of(std::begin(current.uuid), std::end(current.uuid),
                               [value](std::uint8_t byte) { return byte == value; });
        };
        // A uuid made up entirely of 0x00 or entirely of 0xFF counts as no domain; one differing
        // byte, such as fifteen 0x00 and a 0x01, makes it a chosen one.
        return !all(0x00) && !all(0xFF);
    };
    return whileWindowPaused(worker_, chosen);
}
