#pragma once

// The dialogs that edit the venue views, as the main window and the venue-view windows run
// them. Each runs its dialog modally over `parent` and returns true when it ended with OK: the
// registry changed and "VenueViews.xml" was saved. An editor that is not set is not offered:
// the command that would run it is disabled.
//
// What the callers do around them: after an OK of addDevices or removeDevices a venue-view
// window builds its panels again and asks the device manager for a pass (new devices are
// subscribed, devices nobody uses any more released); after reorderDevices it builds its
// panels again. A device added to an open view gets its device object from the editor
// (HBDeviceManager::acquireDevice); a device removed from an open view has its use given back
// by the editor (dropViewReference on the object VenueViewRegistry::removeDevice returns).

#include <functional>
#include <string>
#include <vector>

#include "files/venue_views.h"
#include "settings/device_identity.h"

class HBDeviceManager;
class QWidget;

struct VenueViewEditors {
    // Adds devices chosen among `offered` to the current mode's view of that name; `create`:
    // the view was just named (the device list page's "Create View"), else it exists.
    std::function<bool(QWidget* parent, const std::wstring& viewName, bool create,
                       const std::vector<DeviceIdentity>& offered)>
        addDevices;
    // Removes devices chosen among `inView` (the identities of the view's device objects).
    std::function<bool(QWidget* parent, const std::wstring& viewName,
                       const std::vector<DeviceIdentity>& inView)>
        removeDevices;
    // Reorders the view's devices, starts rows and leaves gaps.
    std::function<bool(QWidget* parent, VenueViewRecord& view)> reorderDevices;
    // Deletes views of the current mode (the main window's "Delete View"; an open view is
    // refused by the dialog).
    std::function<bool(QWidget* parent)> removeViews;
};

// The editors that run the program's editing dialogs (venue_edit_dlgs.h, venue_view_sort_dlg.h)
// on `registry`, taking the devices added to an open view from `devices`.
VenueViewEditors venueViewEditDialogs(VenueViewRegistry& registry, HBDeviceManager& devices);
