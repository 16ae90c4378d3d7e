#pragma once

// The dialogs that change the venue views of the registry and save "VenueViews.xml" after the
// change (modal, one edit each):
// - VenueViewAddDeviceDlg adds devices to a view (create mode: the view's first devices, right
//   after its name was entered), at most 24 per view;
// - VenueViewRemoveDeviceDlg removes devices from a view, giving back the view's use of the
//   device objects of an open view (the device manager's next pass releases unused ones);
// - VenueViewRemoveDlg deletes whole views of the current mode, never an open one.
// The reorder dialog is venue_view_sort_dlg.h.

#include <string>
#include <vector>

#include "files/venue_views.h"
#include "ui/venue/device_list_dlg.h"
#include "ui/venue/name_list_dlg.h"

class HBDeviceManager;

enum class VenueEditMode { Create = 0, Add = 1 };

// Saves both lists of the registry ("VenueViews.xml"); when the write fails, the old file stays
// whole, a message box names the file, and the result is false.
bool saveVenueViews(VenueViewRegistry& registry);

class VenueViewAddDeviceDlg : public DeviceListSelectDlg {
public:
    // Offers the source devices whose model supports venue views. A device added to an open
    // view takes its device object from `devices` (which counts the use).
    VenueViewAddDeviceDlg(std::wstring viewName, VenueEditMode mode, VenueViewRegistry& registry,
                          const std::vector<DeviceIdentity>& source, HBDeviceManager& devices,
                          QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // "Add": the chosen devices in row order until the view holds 24; OK when any was added.
    void OnOK() override;
    // Adds the row's device; OK, or Cancel when the view is full.
    void onDoubleClick() override;

    // False (after the limit message) when the view already holds 24 devices.
    bool checkDeviceLimit();

private:
    bool addOne(const DeviceIdentity& identity);

    std::wstring viewName_;
    VenueEditMode mode_;
    VenueViewRegistry& registry_;
    HBDeviceManager& devices_;
};

class VenueViewRemoveDeviceDlg : public DeviceListSelectDlg {
public:
    // Offers the given identities (the view's devices, by the names their objects have now).
    VenueViewRemoveDeviceDlg(std::wstring viewName, VenueViewRegistry& registry,
                             const std::vector<DeviceIdentity>& devices, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // "Remove": the chosen devices; without a choice the dialog stays open.
    void OnOK() override;
    void onDoubleClick() override;

private:
    void remove(const std::vector<DeviceIdentity>& devices);

    std::wstring viewName_;
    VenueViewRegistry& registry_;
};

class VenueViewRemoveDlg : public NameListBaseDlg {
public:
    explicit VenueViewRemoveDlg(VenueViewRegistry& registry, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // "Remove": the chosen views of the current mode; refused while any of them is open.
    void OnOK() override;

private:
    VenueViewRegistry& registry_;
};
