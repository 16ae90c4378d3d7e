/*
 * Edits the order of a view's devices in entries_, where list row i shows entry i and spacers are
 * entries like the devices. The constructor turns empty columns into spacers; each edit changes
 * entries_ and goes through changedAndRefilled, which numbers the entries and fills the list
 * again. OnOK turns the spacers back into empty columns and stores the devices in the registry.
 * rows_ is kept beside the entries and must follow each change of a newRow flag. filling_ and
 * moving_ keep onItemChanged from taking the code's own list changes for the user's.
 */
#include "ui/venue/venue_view_sort_dlg.h"

#include <algorithm>

#include "settings/harbrook_device.h"
#include "settings/number_format.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/venue/venue_edit_dlgs.h"

namespace {

// Columns of dialog 228.
constexpr int kRowColumn = 1;
constexpr int kColColumn = 2;

bool isSpacer(const VenueViewDevice& entry) {
    return entry.marker == kVenueSpacerMarker;
}

// Places an entry behind the previous one (row and next column so far), or at the start of
// the next row when it starts one.
void place(VenueViewDevice& entry, int& row, int& column) {
    // row is the current row and column the next free one in it; both carry over to the next call.
    // Starting from 1 and 1, the entries A, B, C (newRow) and D get row/column 1/1, 1/2, 2/1 and
    // 2/2.
    if (entry.newRow) {
        entry.row = static_cast<std::uint8_t>(++row);
        entry.column = 1;
        column = 2;
    } else {
        entry.row = static_cast<std::uint8_t>(row);
        entry.column = static_cast<std::uint8_t>(column++);
    }
}

// Static, so the reference given to the base class stays valid for as long as it is held.
const std::vector<DeviceIdentity>& noSource() {
    static const std::vector<DeviceIdentity> none;
    return none;
}

}  // namespace

VenueViewSortDeviceDlg::VenueViewSortDeviceDlg(const VenueViewRecord& view,
                                               VenueViewRegistry& registry, QWidget* parent)
    : DeviceListSortDlg(noSource(), parent), viewName_(view.name), registry_(registry) {
    // Spacers fill the empty columns before each device of its row (also before the first
    // device of the first row); a device that starts a row starts counting at its column.
    VenueViewDevice spacer;
    spacer.marker = kVenueSpacerMarker;
    spacer.row = 1;
    spacer.column = 1;
    int expected = 1;
    for (const VenueViewDevice& device : view.devices) {
        if (device.newRow) {
            spacer.row = device.row;
            expected = device.column;
            spacer.column = device.column;
            ++rows_;
        }
        // With expected at 1, a device at column 3 gets spacers at columns 1 and 2 in front of it,
        // and expected then becomes 4.
        while (expected < device.column) {
            entries_.push_back(spacer);
            expected = ++spacer.column;
        }
        entries_.push_back(device);
        expected = ++spacer.column;
        ++deviceCount_;
    }
}

bool VenueViewSortDeviceDlg::OnInitDialog() {
    debugPrintf("\nVenueViewSortDeviceDlg::OnInitDialog()\n");
    texts.title = L"Venue Reorder: " + viewName_;
    texts.label = L"Select Devices to Move Up/Down, Check to Start New Row. " +
                  formatPrintf(L"(%d Devices)", {deviceCount_});
    texts.ok = L"Okay";
    texts.buttons = {L"Move Up", L"Move Down", L"Add Spacer", L"Delete Spacer"};
    return DeviceListSortDlg::OnInitDialog();
}

void VenueViewSortDeviceDlg::fillList(bool fit) {
    ListView view = list();
    if (view.widget() == nullptr) return;
    filling_ = true;
    view.clear();
    shown_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        VenueViewDevice& entry = entries_[i];
        const int row = static_cast<int>(i);
        // The first entry cannot start a new row, so a flag brought here by a move or a deleted
        // spacer is dropped and rows_ lowered with it.
        if (row == 0 && entry.newRow) {
            entry.newRow = false;
            rows_ = std::max(0, rows_ - 1);
        }
        DeviceIdentity shown = entry.identity;
        if (isSpacer(entry)) {
            shown.deviceName = shown.productName = kVenueSpacerMarker;
        } else if (entry.device != nullptr) {
            shown.deviceName = entry.device->getDanteName();
        }
        insertRow(row, shown);
        if (row == 0 || isSpacer(entry)) {
            view.removeCheckBox(row);
        } else {
            view.setChecked(row, entry.newRow);
        }
        view.setText(row, kRowColumn, formatPrintf(L"%d", {entry.row}));
        view.setText(row, kColColumn, formatPrintf(L"%d", {entry.column}));
    }
    if (fit) fitColumns();
    update();
    filling_ = false;
}

void VenueViewSortDeviceDlg::onRowClick() {
    const int row = list().lastClick().row;
    if (row >= 0 && row < std::ssize(entries_) &&
        !isSpacer(entries_[static_cast<std::size_t>(row)]))
        DeviceListSortDlg::onRowClick();
}

void VenueViewSortDeviceDlg::onItemChanged() {
    if (filling_ || moving_) return;
    ListView view = list();
    // The notice does not say which row changed, so the check boxes are compared with their
    // entries to find it.
    for (int row = 0; row < view.rowCount() && row < std::ssize(entries_); ++row) {
        VenueViewDevice& entry = entries_[static_cast<std::size_t>(row)];
        const bool checked = view.isChecked(row);
        if (row == 0 || isSpacer(entry)) {
            if (checked) view.removeCheckBox(row);
            continue;
        }
        if (checked == entry.newRow) continue;
        // newRow is still false at this point, so refusing only has to clear the check box.
        // Unchecking is possible at the limit too.
        if (checked && rows_ >= kMaxVenueViewRows) {
            messageBox(this, venueRowLimitMessage(), kVenueRowLimitTitle,
                       MessageBoxIcon::Information);
            view.setChecked(row, false);
            continue;
        }
        entry.newRow = checked;
        rows_ += checked ? 1 : -1;
        // The refill replaces the rows this loop is walking, so the loop ends after the first
        // change.
        changedAndRefilled();
        return;
    }
}

int VenueViewSortDeviceDlg::selectedOne() {
    const ListView view = list();
    std::vector<int> selected;
    for (int row = 0; row < view.rowCount(); ++row) {
        if (view.isSelected(row)) selected.push_back(row);
    }
    if (selected.size() == 1) return selected.front();
    if (selected.empty()) {
        messageBox(this, entries_.empty() ? kTextNoDevicesInList : kTextSelectOneDevice,
                   kTitleNothingSelected, MessageBoxIcon::Information);
    } else {
        messageBox(this, kTextOnlyOneDevice, kTitleSelection, MessageBoxIcon::Information);
    }
    return -1;
}

void VenueViewSortDeviceDlg::renumber() {
    int row = 1;
    int column = 1;
    for (VenueViewDevice& entry : entries_)
        place(entry, row, column);
}

void VenueViewSortDeviceDlg::changedAndRefilled() {
    changed_ = true;
    renumber();
    fillList(false);
}

void VenueViewSortDeviceDlg::move(int from, int to) {
    // moving_ has to cover the select call as well, because fillList has already cleared filling_
    // by then. The swap takes whole entries, so newRow travels with its device.
    moving_ = true;
    std::swap(entries_[static_cast<std::size_t>(from)], entries_[static_cast<std::size_t>(to)]);
    changedAndRefilled();
    list().select(to);
    moving_ = false;
}

void VenueViewSortDeviceDlg::moveUp() {
    const int row = selectedOne();
    // Stops both at the first row and at the -1 of selectedOne.
    if (row > 0) move(row, row - 1);
}

void VenueViewSortDeviceDlg::moveDown() {
    const int row = selectedOne();
    if (row >= 0 && row + 1 < std::ssize(entries_)) move(row, row + 1);
}

void VenueViewSortDeviceDlg::addSpacer() {
    const int row = selectedOne();
    if (row < 0 || entries_.size() <= 1) return;
    // Behind the selected row; before it when it is the last.
    const int at = row + 1 < std::ssize(entries_) ? row + 1 : row;
    const VenueViewDevice& there = entries_[static_cast<std::size_t>(at)];
    VenueViewDevice spacer;
    spacer.marker = kVenueSpacerMarker;
    // Provisional values: changedAndRefilled numbers the spacer together with the other entries.
    spacer.row = there.row;
    spacer.column = static_cast<std::uint8_t>(there.column + 1);
    entries_.insert(entries_.begin() + at, spacer);
    changedAndRefilled();
}

void VenueViewSortDeviceDlg::deleteSpacer() {
    const int row = selectedOne();
    if (row < 0) return;
    if (!isSpacer(entries_[static_cast<std::size_t>(row)])) {
        messageBox(this, kTextSelectSpacer, kTitleSelection, MessageBoxIcon::Information);
        return;
    }
    // rows_ needs no change here. If a device that starts a row becomes the first entry, fillList
    // corrects the count.
    entries_.erase(entries_.begin() + row);
    changedAndRefilled();
}

void VenueViewSortDeviceDlg::OnOK() {
    if (!changed_) {
        endDialog(IDCANCEL);
        return;
    }
    // Spacers leave their columns empty; the first device of the view always starts at row 1,
    // column 1.
    std::vector<VenueViewDevice> devices = entries_;
    int column = 1;
    int row = 1;
    // The index stays put after an erase, because the next entry moves into its place. For A,
    // spacer, B, the device A takes column 1, the spacer moves the next column from 2 to 3, and B
    // gets column 3. A spacer directly before a row start leaves no gap, as place begins again at
    // column 1.
    for (std::size_t i = 0; i < devices.size();) {
        VenueViewDevice& entry = devices[i];
        if (isSpacer(entry)) {
            devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(i));
            ++column;
            if (i == 0 && !devices.empty()) {
                devices.front().newRow = false;
                devices.front().row = 1;
                devices.front().column = 1;
                column = row = 1;
            }
            continue;
        }
        place(entry, row, column);
        ++i;
    }
    // The constructor kept only the name, so the view is looked up again by name and current mode.
    if (VenueViewRecord* view = registry_.findView(viewName_, registry_.demoMode()))
        view->devices = std::move(devices);
    saveVenueViews(registry_);
    endDialog(IDOK);
}
