/*
 * Keeps the two view lists and the items of the VenueView menu in step. A view is made by the
 * first device added to it; addDevice places the device and, in the current mode, has addMenuItem
 * give the view an item. removeView and rebuildMenu take items out again, using the record's
 * commandId, where 0 means no item. menuItems_ counts the items so that the separator comes with
 * the first one and goes with the last. Until attachMenu supplies a menu, views are kept without
 * items.
 */
#include "files/venue_views.h"

#include <algorithm>

#include "settings/harbrook_device.h"
#include "settings/number_format.h"

std::wstring venueDeviceLimitMessage() {
    return formatPrintf(L"A maximum of %d devices is allowed.", {kMaxVenueViewDevices});
}

std::wstring venueRowLimitMessage() {
    return formatPrintf(L"A maximum of %d rows is allowed.", {kMaxVenueViewRows});
}

void dropViewReference(HarbrookDevice* device) {
    if (device == nullptr) return;
    // A failed exchange reloads count, so the test against 0 is repeated on the current value.
    // With a count of 1 and two threads dropping at once, one stores 0 and the other then reads 0
    // and stops; a plain decrement would reach -1.
    std::int32_t count = device->referenceCount.load();
    while (count > 0 && !device->referenceCount.compare_exchange_weak(count, count - 1)) {
    }
}

VenueViewRegistry& VenueViewRegistry::instance() {
    static VenueViewRegistry registry;
    return registry;
}

// Names match exactly, including case. The pointer stays good while other views come and go, but
// not after this view is removed.
VenueViewRecord* VenueViewRegistry::findView(std::wstring_view name, bool demo) {
    auto& views = list(demo);
    const auto found = std::find_if(views.begin(), views.end(),
                                    [&](const VenueViewRecord& view) { return view.name == name; });
    return found == views.end() ? nullptr : &*found;
}

bool VenueViewRegistry::isViewActive(std::wstring_view name) const {
    const auto& views = list(demoMode_);
    return std::any_of(views.begin(), views.end(),
                       [&](const VenueViewRecord& view) { return view.name == name && view.open; });
}

// A name without a view counts as having room, since addDevice would make the view. addDevice does
// not check the device limit itself, so a caller that must keep to it asks here first.
bool VenueViewRegistry::hasRoomForDevice(std::wstring_view name) const {
    const auto& views = list(demoMode_);
    const auto found = std::find_if(views.begin(), views.end(),
                                    [&](const VenueViewRecord& view) { return view.name == name; });
    return found == views.end() || std::ssize(found->devices) < kMaxVenueViewDevices;
}

bool VenueViewRegistry::addDevice(std::wstring_view viewName, const VenueViewDevice& device) {
    const bool demo = device.identity.isVirtual;
    VenueViewRecord* view = findView(viewName, demo);
    if (view == nullptr) {
        auto& views = list(demo);
        if (std::ssize(views) >= kMaxVenueViews) return false;
        views.push_back(VenueViewRecord{std::wstring(viewName), 0, false, {}});
        // The record must be in the list before this call, because addMenuItem looks it up by
        // name. A view of the other mode gets its item when rebuildMenu switches to that mode.
        if (demo == demoMode_) addMenuItem(viewName);
        view = findView(viewName, demo);
    }
    VenueViewDevice placed = device;
    // A device that brings a row keeps its row and column untouched. Otherwise it follows the last
    // device in list order: behind row 2, column 3 it gets row 2, column 4, or row 3, column 1
    // when newRow is set.
    if (placed.row == 0) {
        if (view->devices.empty()) {
            placed.row = 1;
            placed.column = 1;
        } else {
            placed.row = view->devices.back().row;
            placed.column = static_cast<std::uint8_t>(view->devices.back().column + 1);
        }
        if (placed.newRow) {
            placed.row = static_cast<std::uint8_t>(placed.row + 1);
            placed.column = 1;
        }
    }
    view->devices.push_back(std::move(placed));
    return true;
}

// Entries with a marker are passed over even if their name matches. The devices left behind keep
// their rows and columns; nothing closes the gap.
HarbrookDevice* VenueViewRegistry::removeDevice(std::wstring_view viewName,
                                                const DeviceIdentity& identity) {
    VenueViewRecord* view = findView(viewName, identity.isVirtual);
    if (view == nullptr) return nullptr;
    auto& devices = view->devices;
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const auto& device) {
        return device.marker.empty() && device.identity.defaultName == identity.defaultName;
    });
    if (found == devices.end()) return nullptr;
    // Copied out first, because erase() invalidates the iterator.
    HarbrookDevice* object = found->device;
    devices.erase(found);
    return object;
}

// The menu item goes first, as its commandId is lost with the record. The reference counts of the
// view's devices are not changed here.
void VenueViewRegistry::removeView(std::wstring_view name, bool demo) {
    VenueViewRecord* view = findView(name, demo);
    if (view == nullptr) return;
    if (menu_ != nullptr && demo == demoMode_ && view->commandId != 0) {
        menu_->removeItem(view->commandId);
        if (--menuItems_ == 0) menu_->removeAt(kSeparatorPosition);
    }
    std::erase_if(list(demo), [&](const VenueViewRecord& record) { return record.name == name; });
}

// Counts from 0, so the menu passed in must not hold view items yet; a menu attached earlier is
// not cleared. Null detaches, after which addMenuItem does nothing.
void VenueViewRegistry::attachMenu(VenueViewMenu* menu) {
    menu_ = menu;
    menuItems_ = 0;
    for (const auto& view : currentList())
        addMenuItem(view.name);
}

// The lowest command id no view of the current mode holds, so that ids stay inside the range
// the main dialog routes however often views are made and removed.
int VenueViewRegistry::freeCommandId() const {
    // Both ends of the range count, which gives 51 ids for the at most 20 views that addDevice
    // allows per list. If 34000 and 34002 are taken, the result is 34001.
    const auto& views = list(demoMode_);
    for (int id = kFirstVenueViewCommand; id <= kLastVenueViewCommand; ++id) {
        if (std::none_of(views.begin(), views.end(),
                         [id](const VenueViewRecord& view) { return view.commandId == id; }))
            return id;
    }
    return 0;
}

void VenueViewRegistry::addMenuItem(std::wstring_view name) {
    VenueViewRecord* view = findView(name, demoMode_);
    if (menu_ == nullptr || view == nullptr) return;
    if (menuItems_ == 0) menu_->appendSeparator();
    // Clearing the old id first lets the view get it back. Otherwise, attaching a menu again with
    // 34000 and 34001 in use would move the first view to 34002.
    view->commandId = 0;
    view->commandId = freeCommandId();
    ++menuItems_;
    menu_->appendItem(view->commandId, view->name);
}

// The old items must go while demoMode_ still names the old list, and the mode must change before
// the new ones are added, because addMenuItem searches the current list. Setting menuItems_ to 0
// makes the first new item bring its separator again.
void VenueViewRegistry::rebuildMenu(bool toDemo) {
    for (auto& view : list(demoMode_)) {
        if (menu_ != nullptr && view.commandId != 0) menu_->removeItem(view.commandId);
        view.commandId = 0;
    }
    if (menu_ != nullptr && menuItems_ > 0) menu_->removeAt(kSeparatorPosition);
    menuItems_ = 0;
    demoMode_ = toDemo;
    for (const auto& view : list(demoMode_))
        addMenuItem(view.name);
}
