#pragma once

// What the main window asks of the worker's browse and Domain Manager client: the browse
// tree's devices, a fresh mDNS query with reconfirmations, and whether a managed domain is
// chosen. The library is the worker's: each call pauses the worker (within the window's turn,
// window_pauses.h), works, and lets it go on. When the worker does not pause in time the
// library is not touched: devices() gives none, reconfirm() false (the caller tries again) and
// managedDomainChosen() none.

#include <optional>
#include <string>
#include <vector>

#include "app/device_rows.h"

class DanteBrowse;
class DanteWorker;

class BrowseAccess {
public:
    BrowseAccess(DanteWorker& worker, DanteBrowse& browse) : worker_(worker), browse_(browse) {}

    std::optional<std::vector<BrowseDeviceInfo>> devices();
    // A reconfirmation of each named device the tree knows (errors traced, and the success
    // of a single one), after the one-shot mDNS query when `query`; false when nothing was
    // done (the worker did not pause in time).
    bool reconfirm(const std::vector<std::wstring>& names, bool query);
    // Logged in to a Domain Manager with a managed domain chosen.
    std::optional<bool> managedDomainChosen();

private:
    DanteWorker& worker_;
    DanteBrowse& browse_;
};
