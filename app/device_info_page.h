#pragma once

// DeviceInfoPage: the one page of the main window's property sheet (page 108, "Device Info").
// It lists the devices the program can control (from the Dante browse, or the demo devices in
// demo mode), shows the rows that pass the kind filter and the name filter, identifies a
// device on a click in the "ID" column or from its context menu, sends Mic Kill to every shown
// device that takes it, and says under the list why no network device can appear when the
// ConMon service is missing. It loads the venue views at its start, creates and opens them:
// an open view's devices are bound through the device manager (acquireDevice) and given back
// when its window closes.
//
// User-interface thread only.

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app_state.h"
#include "app/device_rows.h"
#include "devices/hb_device_manager.h"
#include "settings/device_identity.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/image_list.h"
#include "ui/framework/list_view.h"
#include "ui/framework/property_page.h"
#include "ui/venue/venue_view_editors.h"

class CHarbrookControllerDlg;
class DeviceMessageRouter;

class DeviceInfoPage : public PropertyPage {
public:
    DeviceInfoPage(CHarbrookControllerDlg& mainDialog, AppServices services);
    ~DeviceInfoPage() override;

    bool OnInitDialog() override;

    // Rebuilds the full list from the browse (normal mode only) and applies the filters. What
    // could not be read now (the worker did not pause in time) keeps its rows and is read again
    // at the main dialog's next tick (refreshPending).
    void refreshDeviceList();
    bool refreshPending() const { return refreshPending_; }
    // Rebuilds after a change of the program's mode (the demo rows in demo mode).
    void reloadForMode();
    // Rebuilds the rows from the full list through the filters.
    void applyFilter();
    void clearList();
    // Asks the browse to confirm the named device again (every listed device when empty),
    // then starts the main dialog's timer 7 (presence update). A reconfirmation the worker did
    // not pause for waits and is tried again on the main dialog's ticks (retryReconfirmations).
    void reconfirmDevices(const std::wstring& name);
    void retryReconfirmations();
    // Asks every open device window to close; true when one was open.
    bool closeAllWindows();
    void globalMicKill();
    // Identify for a shown row.
    void identifyRow(int row);
    // Opens the window of a listed device (the double click). A device to subscribe first is
    // subscribed by the device manager's thread: its window opens, or the failure is shown,
    // when the thread's answer comes (kDeviceOpenedMessage), so the window thread never waits.
    void openDevice(const DeviceIdentity& identity);
    // A device window closed (WM_USER+1 from the window `window`): hides it, or releases its
    // device, found by the window (its name may have changed since). A device whose window
    // turned its notifications off is released once their reply or its time-out has come
    // (checked every kReleaseCheckMs on the page's timer, at most kNotificationsOffWait).
    void onDeviceDialogClosed(WindowHandle window, CloseState closeState);
    // The close protocol's deadline has passed: every queued request is dropped (the message
    // in flight too, whose callback gets its time-out reply) and the devices of closed windows
    // are released without waiting for their notifications any longer.
    void endDeviceTraffic();
    void OnTimer(TimerId id) override;

    // --- Venue views ---------------------------------------------------------------------
    VenueViewRegistry& venueViews() const { return registry_; }
    // The editing dialogs the views offer; set before the page is created (see
    // venue_view_editors.h). Without addDevices no view can be created here.
    void setVenueViewEditors(VenueViewEditors editors) { editors_ = std::move(editors); }
    const VenueViewEditors& venueViewEditors() const { return editors_; }
    // "Create View": asks for a name, runs the add dialog over the shown rows and opens the
    // view when it exists then. Refused with a message when the mode has 20 views.
    void createVenueView();
    // Opens the current mode's view of that menu command (34000 to 34050) unless it is open.
    void openVenueView(int commandId);
    // A venue view closed (WM_USER+3): its devices are given back.
    void onVenueViewClosed(const std::wstring& viewName);
    // The window of an open view of the current mode's name; empty when it is not open.
    WindowHandle venueViewWindow(const std::wstring& viewName) const;
    // Ends the page's part in the device traffic: the receive callbacks, the device manager's
    // seams and the windows known to the router. Before the services end.
    void detach();

    void setNameFilter(std::wstring filter) { nameFilter_ = std::move(filter); }
    void setKindFilter(KindFilter filter) { kindFilter_ = filter; }
    KindFilter kindFilter() const { return kindFilter_; }
    // The status line under the list (empty: hidden).
    void setStatusText(const std::wstring& text);
    std::wstring statusText() const;

    const std::vector<DeviceIdentity>& fullList() const { return fullList_; }
    const std::vector<DeviceIdentity>& shownList() const { return shownList_; }
    ListView list() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

    static constexpr TimerId kReleaseTimer = 1;
    static constexpr int kReleaseCheckMs = 20;
    // Above three sends of 7 s.
    static constexpr std::chrono::seconds kNotificationsOffWait{25};

private:
    static constexpr int kColumns = 3;
    using RowWidths = std::array<int, kColumns>;

    void showRows(std::vector<DeviceIdentity> rows);
    void insertRow(int row, const DeviceIdentity& identity);
    void updateRow(int row, const DeviceIdentity& identity);
    RowWidths measureRow(const DeviceIdentity& identity, const std::wstring& product);
    void countWidths(const RowWidths& widths, bool add);
    void autosizeColumns();
    void onClick();
    void onDoubleClick();
    void onContextMenu(QPoint screenPos);
    void layoutControls();
    void attach();
    void onSelectDeviceRow(const std::wstring& name);
    void onDeviceOpened(const std::wstring& name, OpenOutcome outcome);
    // The open windows of HTTP-API devices are told where the discovery lists their devices
    // now, so that a window whose device moved reads its addresses again.
    void followListedAddresses();
    void loadVenueViews();
    // Releases the devices of closed windows whose notifications are off or whose wait is
    // over; all of them when `now`.
    void releaseClosedDevices(bool now);
    // Every open venue view, by its window (a view that is gone is skipped).
    template <class Work>
    void forEachOpenView(Work work);

    CHarbrookControllerDlg& mainDialog_;
    AppServices services_;
    ImageList imageList_{QSize(24, 24)};
    std::vector<DeviceIdentity> fullList_;
    std::vector<DeviceIdentity> shownList_;
    std::wstring nameFilter_;
    KindFilter kindFilter_ = KindFilter::All;
    int minColumnWidths_[kColumns] = {0, 0, 0};
    // The measured cell widths of each shown row (row i: shownList_[i]) and the widest per
    // column, so that a change measures only the texts that changed.
    std::vector<RowWidths> rowWidths_;
    ListColumnWidths columnWidths_{kColumns};
    std::unordered_map<std::wstring, int> productWidths_;  // few distinct texts: measured once
    bool ready_ = false;
    bool rowsCurrent_ = false;     // the rows show the full list through the filters
    bool refreshPending_ = false;  // the last refresh could not read everything
    // Reconfirmations not done yet: every listed device, and single ones by name.
    bool reconfirmAllPending_ = false;
    std::vector<std::wstring> reconfirmPending_;
    std::shared_ptr<DeviceMessageRouter> router_;
    HBBaseDlg::ResponseCallback responseCallback_;
    VenueViewRegistry& registry_;
    VenueViewEditors editors_;
    std::atomic<bool> factoryMode_{false};  // set by "Factory.xml", handed to the device windows
    // A list-changed notice from the HTTP-API discovery is posted and not yet handled (shared
    // with the discovery's callback, which may outlive the page).
    std::shared_ptr<std::atomic<bool>> listChangePending_ =
        std::make_shared<std::atomic<bool>>(false);
    struct OpenView {
        WindowHandle window;
        VenueViewRecord* record;  // in the registry, which keeps it in place
        HBBaseDlg* view;          // only to tell the router which view to forget
    };
    std::map<std::wstring, OpenView> openViews_;  // by view name
    // Devices whose windows closed, held until their notifications are off.
    struct ClosingDevice {
        std::shared_ptr<HarbrookDevice> device;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<ClosingDevice> closing_;
};
