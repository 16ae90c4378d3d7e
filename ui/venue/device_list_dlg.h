#pragma once

// The device list dialogs: modal pickers with a list of devices ("ID" with the identify eye,
// "Device Name", "Product Type") that a subclass fills from the devices its owner gives, sets
// the texts of and gives OK its action.
//
// - DeviceListBaseDlg (dialog 217): the offered devices, those of them the filter shows (row i
//   is shown device i), a click on a row's "ID" cell makes that device identify itself, the
//   optional filter bar (ListToolbar) narrows the rows to Dante names that contain its text.
// - DeviceListSelectDlg: several rows at once, "Select All", "Deselect All", and OK collecting
//   the devices of the selected rows (chosen), or explaining why there are none.
// - DeviceListBtn6BaseDlg (dialog 228): five columns ("New Row", "Row", "Col", "Device Name",
//   "Product Type") and four buttons for reordering ("Move Up", "Move Down", "Add Spacer",
//   "Delete Spacer") whose actions are the subclass's; DeviceListSortDlg adds the check boxes.
//
// User-interface thread only; the identify request goes to the worker's queue.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "settings/device_identity.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"
#include "ui/framework/list_view.h"
#include "ui/venue/list_toolbar.h"

// Texts a subclass sets; an empty text keeps the template's.
struct ListDialogTexts {
    std::wstring title;
    std::wstring label;   // 1885
    std::wstring ok;      // 1
    std::wstring cancel;  // 2
    // The template's own buttons: "Select All" and "Deselect All" (dialog 217), or "Move Up",
    // "Move Down", "Add Spacer" and "Delete Spacer" (dialog 228).
    std::vector<std::wstring> buttons;
};

// A list column: its title and what its cells show.
enum class ListColumn { Identify, NewRow, Row, Column, DeviceName, ProductType };

class DeviceListBaseDlg : public Dialog {
public:
    DeviceListBaseDlg(const std::vector<DeviceIdentity>& source, QWidget* parent);

    bool OnInitDialog() override;
    void OnCancel() override;

    // Refills the rows from the offered devices that pass the filter; `fit` also sizes each
    // column narrower than its minimum to its title.
    virtual void fillList(bool fit);
    virtual void insertRow(int row, const DeviceIdentity& identity);
    // A click on the list: the device of a row clicked in its first column identifies itself.
    virtual void onRowClick();
    virtual void selectAll() {}
    virtual void deselectAll() {}
    virtual void onDoubleClick() {}
    virtual void onItemChanged() {}

    ListView list() const;
    const std::vector<DeviceIdentity>& offered() const { return offered_; }
    const std::vector<DeviceIdentity>& shown() const { return shown_; }
    const std::vector<DeviceIdentity>& chosen() const { return chosen_; }
    const std::wstring& filter() const { return filter_; }
    ListToolbar* toolbar() const { return toolbar_.get(); }

    ListDialogTexts texts;

protected:
    DeviceListBaseDlg(int templateId, std::span<const ListColumn> columns,
                      std::span<const int> buttonIds, const std::vector<DeviceIdentity>& source,
                      QWidget* parent);

    // The dialog's own initialisation: texts, the list's styles and columns.
    void prepareList();
    void fitColumns();
    // The shown device of a row; null outside the rows.
    const DeviceIdentity* shownAt(int row) const;

    std::vector<DeviceIdentity> source_;  // a copy: owners pass what they just made
    std::vector<DeviceIdentity> offered_;
    std::vector<DeviceIdentity> shown_;
    std::vector<DeviceIdentity> chosen_;
    std::wstring filter_;
    bool filterBox_ = false;
    bool checkBoxes_ = false;

private:
    std::span<const ListColumn> columns_;
    std::span<const int> buttonIds_;
    std::vector<int> minimumWidths_;
    ImageList images_;
    std::unique_ptr<ListToolbar> toolbar_;
};

class DeviceListSelectDlg : public DeviceListBaseDlg {
public:
    DeviceListSelectDlg(const std::vector<DeviceIdentity>& source, QWidget* parent);

    // Collects the devices of the selected rows into chosen; ending the dialog is the
    // subclass's.
    void OnOK() override;
    void selectAll() override;
    void deselectAll() override;

protected:
    // Collects chosen; without a selected row shows why ("No devices in list." when nothing
    // is offered) and returns false.
    bool collectChosen();
};

class DeviceListBtn6BaseDlg : public DeviceListBaseDlg {
public:
    DeviceListBtn6BaseDlg(const std::vector<DeviceIdentity>& source, QWidget* parent);

    virtual void moveUp() {}
    virtual void moveDown() {}
    virtual void addSpacer() {}
    virtual void deleteSpacer() {}
};

// The list has check boxes (column "New Row"); no filter bar.
class DeviceListSortDlg : public DeviceListBtn6BaseDlg {
public:
    DeviceListSortDlg(const std::vector<DeviceIdentity>& source, QWidget* parent);
};
