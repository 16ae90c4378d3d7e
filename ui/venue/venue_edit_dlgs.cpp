/*
 * Turns the user's picks in three modal list dialogs into edits of the venue view registry. Each
 * dialog sets its texts and fills offered_ before the base class's OnInitDialog runs. On OK,
 * collectChosen gathers the picks into chosen_, the edits are applied to the registry one by one,
 * and the file is written once at the end. The code passed to endDialog tells the caller whether
 * to rebuild: IDOK after an edit, even when the save failed, IDCANCEL when nothing was added.
 */
#include "ui/venue/venue_edit_dlgs.h"

#include <algorithm>

#include "devices/hb_device_manager.h"
#include "files/venue_view_file.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "settings/harbrook_device.h"
#include "settings/number_format.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"

namespace {

constexpr wchar_t kTextVenueSaveFailed[] = L"The venue views could not be saved to\n";
constexpr wchar_t kTitleVenueViews[] = L"Venue Views";

}  // namespace

// The dialogs here ignore the result, so after a failed write the edit stays in the registry and
// can still reach the file with a later save.
bool saveVenueViews(VenueViewRegistry& registry) {
    VenueViewFile file(registry);
    if (file.save()) return true;
    // The views stay in memory and the old file whole: the user is told instead of nothing.
    messageBox(nullptr, kTextVenueSaveFailed + file.path().wstring(), kTitleVenueViews,
               MessageBoxIcon::Stop);
    return false;
}

// --- VenueViewAddDeviceDlg -----------------------------------------------------------------------

VenueViewAddDeviceDlg::VenueViewAddDeviceDlg(std::wstring viewName, VenueEditMode mode,
                                             VenueViewRegistry& registry,
                                             const std::vector<DeviceIdentity>& source,
                                             HBDeviceManager& devices, QWidget* parent)
    : DeviceListSelectDlg(source, parent),
      viewName_(std::move(viewName)),
      mode_(mode),
      registry_(registry),
      devices_(devices) {}

bool VenueViewAddDeviceDlg::OnInitDialog() {
    debugPrintf("\nVenueViewAddDeviceDlg::OnInitDialog()\n");
    texts.title = (mode_ == VenueEditMode::Create ? L"Venue Create: " : L"Venue Add: ") + viewName_;
    texts.label = L"Select devices to add:";
    texts.ok = L"Add";
    offered_.clear();
    std::copy_if(source_.begin(), source_.end(), std::back_inserter(offered_),
                 [](const DeviceIdentity& device) { return isVenueViewModel(device.modelNumber); });
    return DeviceListSelectDlg::OnInitDialog();
}

// OnOK asks this before its loop and again before each device, because each addition takes a
// place. With 23 devices in the view and three chosen, the first is added, the next check shows
// the message and the loop ends.
bool VenueViewAddDeviceDlg::checkDeviceLimit() {
    if (registry_.hasRoomForDevice(viewName_)) return true;
    messageBox(this, venueDeviceLimitMessage(), kVenueDeviceLimitTitle,
               MessageBoxIcon::Information);
    return false;
}

// Builds the complete registry entry first and hands it over in one call; the result is the
// registry's own answer. When no device object can be had, the entry goes in without channels.
bool VenueViewAddDeviceDlg::addOne(const DeviceIdentity& identity) {
    VenueViewDevice entry;
    entry.identity = identity;
    entry.identity.reachable = true;
    // An open view shows the device at once: it keeps the device object the manager counts.
    // A closed view only needs the model's channels, from an object made for the moment.
    DevicePtr temporary;
    // Points either at the manager's device or into temporary, which is declared outside the
    // branch so that the object still exists when its channels are counted below.
    HarbrookDevice* object = nullptr;
    if (registry_.isViewActive(viewName_)) {
        object = devices_.acquireDevice(identity);
        entry.device = object;
    } else {
        temporary = createDeviceModel(identity);
        object = temporary.get();
    }
    if (object != nullptr) {
        // The stored channel index counts from 0 and the name from 1: two channels give 0 with
        // "Channel 1" and 1 with "Channel 2".
        for (int c = 0; c < object->getMeterChannelCount(); ++c)
            entry.channels.push_back({true, c, formatPrintf(L"Channel %d", {c + 1})});
    }
    return registry_.addDevice(viewName_, entry);
}

// Pressing Add without a choice closes the dialog as cancelled, unlike the remove dialogs, which
// stay open.
void VenueViewAddDeviceDlg::OnOK() {
    if (!collectChosen() || !checkDeviceLimit()) {
        endDialog(IDCANCEL);
        return;
    }
    bool added = false;
    for (const DeviceIdentity& device : chosen_) {
        // The registry refuses a 21st view: then nothing more can be added.
        if (!checkDeviceLimit() || !addOne(device)) break;
        added = true;
    }
    // One write covers the whole batch. A stop in the middle keeps the devices added before it, so
    // the result is still IDOK.
    if (added) saveVenueViews(registry_);
    endDialog(added ? IDOK : IDCANCEL);
}

void VenueViewAddDeviceDlg::onDoubleClick() {
    const DeviceIdentity* device = shownAt(list().lastClick().row);
    // A double click that hits no device row leaves the dialog open.
    if (device == nullptr) return;
    if (!checkDeviceLimit()) {
        endDialog(IDCANCEL);
        return;
    }
    const DeviceIdentity chosen = *device;
    const bool added = addOne(chosen);
    if (added) saveVenueViews(registry_);
    endDialog(added ? IDOK : IDCANCEL);
}

// --- VenueViewRemoveDeviceDlg ------------------------------------------------------------------

VenueViewRemoveDeviceDlg::VenueViewRemoveDeviceDlg(std::wstring viewName,
                                                   VenueViewRegistry& registry,
                                                   const std::vector<DeviceIdentity>& devices,
                                                   QWidget* parent)
    : DeviceListSelectDlg(devices, parent), viewName_(std::move(viewName)), registry_(registry) {}

bool VenueViewRemoveDeviceDlg::OnInitDialog() {
    debugPrintf("\nVenueViewRemoveDeviceDlg::OnInitDialog()\n");
    texts.title = L"Venue Remove: " + viewName_;
    texts.label = L"Select devices to remove:";
    texts.ok = L"Remove";
    // Unlike the add dialog, this one does not filter by model: whatever is in the view can be
    // taken out.
    offered_ = source_;
    return DeviceListSelectDlg::OnInitDialog();
}

// Shared by the button and the double click. What removeDevice returns goes straight to
// dropViewReference; without that step the device would still count as used by the view.
void VenueViewRemoveDeviceDlg::remove(const std::vector<DeviceIdentity>& devices) {
    for (const DeviceIdentity& device : devices)
        dropViewReference(registry_.removeDevice(viewName_, device));
    saveVenueViews(registry_);
    endDialog(IDOK);
}

void VenueViewRemoveDeviceDlg::OnOK() {
    if (collectChosen()) remove(chosen_);
}

void VenueViewRemoveDeviceDlg::onDoubleClick() {
    // The braces copy the identity into a list of one that lives until remove returns.
    if (const DeviceIdentity* device = shownAt(list().lastClick().row)) remove({*device});
}

// --- VenueViewRemoveDlg --------------------------------------------------------------------------

VenueViewRemoveDlg::VenueViewRemoveDlg(VenueViewRegistry& registry, QWidget* parent)
    : NameListBaseDlg(parent), registry_(registry) {}

bool VenueViewRemoveDlg::OnInitDialog() {
    debugPrintf("VenueViewRemoveDlg::OnInitDialog()\n");
    title = L"VenueView Remove";
    okText = L"Remove";
    labelText = L"Select venues to remove:";
    offered_.clear();
    for (const VenueViewRecord& view : registry_.currentList())
        offered_.push_back(view.name);
    return NameListBaseDlg::OnInitDialog();
}

void VenueViewRemoveDlg::OnOK() {
    if (!collectChosen()) return;
    // One open view refuses the whole batch: with A closed and B open, neither is removed, and the
    // dialog stays open so the choice can be changed.
    const bool anyOpen = std::any_of(chosen_.begin(), chosen_.end(), [this](const auto& name) {
        return registry_.isViewActive(name);
    });
    if (anyOpen) {
        messageBox(this, kTextCloseActiveView, kTitleViewActive, MessageBoxIcon::Information);
        return;
    }
    for (const std::wstring& name : chosen_) {
        // Each name is looked up again in the list of the current mode, so one that is no longer
        // there is skipped.
        if (registry_.findView(name, registry_.demoMode()) != nullptr)
            registry_.removeView(name, registry_.demoMode());
    }
    saveVenueViews(registry_);
    endDialog(IDOK);
}
