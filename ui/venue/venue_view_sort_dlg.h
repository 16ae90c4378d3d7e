#pragma once

// VenueViewSortDeviceDlg (dialog 228, "Venue Reorder: <view>"): reorders a view's devices,
// starts new rows (the "New Row" check box, at most 4 rows) and leaves gaps with spacer
// entries. It works on a copy of the view's devices in which spacers stand for the empty
// columns of each row; "Okay" stores the copy, without the spacers and with rows and columns
// numbered again, as the view's devices and saves "VenueViews.xml". Nothing changes on Cancel,
// or on "Okay" when nothing was changed (the dialog then ends with Cancel).

#include <vector>

#include "files/venue_views.h"
#include "ui/venue/device_list_dlg.h"

inline constexpr wchar_t kVenueSpacerMarker[] = L"SPACER";

class VenueViewSortDeviceDlg : public DeviceListSortDlg {
public:
    VenueViewSortDeviceDlg(const VenueViewRecord& view, VenueViewRegistry& registry,
                           QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // One row per working entry: "New Row" (never on the first row or a spacer), "Row",
    // "Col", the device's Dante name and product text, or "SPACER" twice.
    void fillList(bool fit) override;
    void onRowClick() override;
    void onItemChanged() override;
    void moveUp() override;
    void moveDown() override;
    void addSpacer() override;
    void deleteSpacer() override;

    const std::vector<VenueViewDevice>& entries() const { return entries_; }
    int rowCount() const { return rows_; }
    bool changed() const { return changed_; }

private:
    // The one selected row; -1 (after the message) when none or several are selected.
    int selectedOne();
    void move(int from, int to);
    void renumber();
    void changedAndRefilled();

    std::wstring viewName_;
    VenueViewRegistry& registry_;
    std::vector<VenueViewDevice> entries_;
    int rows_ = 1;
    int deviceCount_ = 0;
    bool changed_ = false;
    bool filling_ = false;
    bool moving_ = false;
};
