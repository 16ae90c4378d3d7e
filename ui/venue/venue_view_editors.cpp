/*
 * Binds the four editing dialogs to one registry, so that a caller supplies only a parent and the
 * data to edit; each function builds its dialog on the stack, runs it modally and returns true for
 * IDOK and false for any other end.
 */
#include "ui/venue/venue_view_editors.h"

#include "ui/framework/dialog.h"
#include "ui/venue/venue_edit_dlgs.h"
#include "ui/venue/venue_view_sort_dlg.h"

// The lambdas hold registry and devices by reference, so both must outlive the returned struct and
// its copies.
VenueViewEditors venueViewEditDialogs(VenueViewRegistry& registry, HBDeviceManager& devices) {
    VenueViewEditors editors;
    editors.addDevices = [&registry, &devices](QWidget* parent, const std::wstring& viewName,
                                               bool create,
                                               const std::vector<DeviceIdentity>& offered) {
        VenueViewAddDeviceDlg dialog(viewName, create ? VenueEditMode::Create : VenueEditMode::Add,
                                     registry, offered, devices, parent);
        return dialog.doModal() == IDOK;
    };
    editors.removeDevices = [&registry](QWidget* parent, const std::wstring& viewName,
                                        const std::vector<DeviceIdentity>& inView) {
        VenueViewRemoveDeviceDlg dialog(viewName, registry, inView, parent);
        return dialog.doModal() == IDOK;
    };
    editors.reorderDevices = [&registry](QWidget* parent, VenueViewRecord& view) {
        VenueViewSortDeviceDlg dialog(view, registry, parent);
        return dialog.doModal() == IDOK;
    };
    editors.removeViews = [&registry](QWidget* parent) {
        VenueViewRemoveDlg dialog(registry, parent);
        return dialog.doModal() == IDOK;
    };
    return editors;
}
