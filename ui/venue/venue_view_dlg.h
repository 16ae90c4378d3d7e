#pragma once

// The venue-view window: one panel per device of a venue view (the first 24 with a device
// object), laid out in rows, with live level meters, channel-status lamps, gain read-outs and
// device-state lamps, on dialog 214 with menu 135. Modeless; it deletes itself after it is
// destroyed.
//
// Threads: onVendorMessage may run on the thread that received a device message; it only
// posts the work to the window, so every panel is touched on the user-interface thread. The
// posted work names the device by its Dante name and reaches it through the view's own panels,
// so a device object released meanwhile (one the view does not show) is never touched.

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "files/venue_views.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/command_bars.h"
#include "ui/venue/device_panel.h"
#include "ui/venue/venue_view_editors.h"

// Sent to the owner (the main dialog) before the window closes: wParam the VenueViewRecord,
// lParam the close state before closing.
inline constexpr unsigned kVenueViewClosingMessage = WM_USER + 3;
// Sent to the device list page: show or raise the window of the device named in the text.
inline constexpr unsigned kShowDeviceWindowMessage = WM_USER + 9;

inline constexpr int kMaxVenuePanels = 24;

class VenueViewBaseDlg : public HBBaseDlg {
public:
    VenueViewBaseDlg(VenueViewRecord& record, QWidget* parent);
    ~VenueViewBaseDlg() override;

    // A device's link state or settings changed (the device list page's notices).
    virtual void statusChanged(HarbrookDevice* device, int kind);
    virtual void settingChanged(HarbrookDevice* device, SettingsListType type,
                                const SettingsKey& key);
    // The Venue menu: runs the editor and, on OK, builds the panels again.
    virtual void addDevices();
    virtual void removeDevices();
    virtual void reorderDevices();
    virtual void clearPanels();
    virtual void buildPanels(bool centre);

    void onVendorMessage(HarbrookDevice* device, const HBMsgPacket& packet) override;
    // A panel's change is kept by the device's window, which shows it undone when the device
    // does not take it; the panels follow through the page's notice of the settings sent.
    ResponseCallback noteSentChange(HarbrookDevice& device, SentChanges::Change change) override;
    void OnTimer(TimerId id) override;
    void OnCancel() override;
    void OnOK() override {}

    VenueViewRecord& record() const { return record_; }
    const std::vector<std::unique_ptr<DeviceCtrlGrpMXXX>>& panels() const { return panels_; }
    int tickLength() const { return tickMs_; }

    // Where the window's notices go: its owner (the main dialog) and the device list page.
    WindowHandle ownerWindow;
    WindowHandle devicePage;
    // Set by the device list page before the window is created: the editing dialogs (an
    // editor not set leaves its Venue menu item disabled), the devices the add dialog offers
    // (the page's shown rows), and the device manager's pass after the devices changed.
    VenueViewEditors editors;
    std::function<std::vector<DeviceIdentity>()> shownDevices;
    std::function<void()> devicesChanged;

protected:
    // The panels of the devices whose object has that Dante name.
    template <class Work>
    void forEachPanelOf(const std::wstring& deviceName, Work work);
    // The panel's button was pressed or released (commands 7051 to 7083).
    void onPanelButton(int command);
    // Starts the 40-ms timer that plays the meters and runs the 200-ms refresh step.
    void startTicking();
    // Runs on the user-interface thread for a message onVendorMessage took.
    void handleVendorMessage(const std::wstring& deviceName, int messageId);
    // After an editor's OK: the panels again, and the data into them.
    void rebuildAfterEdit(bool devicesChanged);

    VenueViewRecord& record_;
    std::vector<std::unique_ptr<DeviceCtrlGrpMXXX>> panels_;
    CommandBars bars_;

private:
    TimerId timerId_;
    QElapsedTimer counter_;
    qint64 lastTickMs_ = 0;
    int tickMs_ = 40;
    int refreshCountdown_ = 5;
    int measuringCountdown_ = 16;
    qint64 measuredMs_ = 0;
    // Devices whose newest levels wait for the window (one post per device at a time).
    std::mutex levelsMutex_;
    std::set<std::wstring> levelsWaiting_;
};

class VenueViewDlg : public VenueViewBaseDlg {
public:
    VenueViewDlg(VenueViewRecord& record, QWidget* parent);

    bool OnInitDialog() override;
    void doDataExchange(DataExchange& exchange) override;
    void buildPanels(bool centre) override;
    // Moves the existing panels after a visibility change and sizes the window to them.
    void relayoutPanels();
    void updateVUMeterInfo(const std::wstring& deviceName,
                           const ChannelStatusInfo& levelBlock) override;
    void animateMeters(int tickMs) override;

    // The size the panels need (the window's outer size).
    QSize panelsSize() const { return panelsSize_; }

    // One entry of a panel's channel menu: a meter channel, then "Channel Status".
    struct ChannelMenuEntry {
        int command;
        std::wstring text;
        bool checked;
    };
    // The channel menu of the panel with that index; empty for a device with one meter
    // channel or fewer (no menu).
    std::vector<ChannelMenuEntry> channelMenu(int panelIndex) const;
    // Shows the panel's channel menu at a screen position (right click on its device label).
    void onContextMenu(int panelIndex, QPoint screenPos);
    // A command (34051 on) of the panel's channel menu: shows or hides that meter, or both
    // status rows, stores it in the view and saves the views.
    void onChannelMenu(int panelIndex, int command);

    // Saves "VenueViews.xml" after a change of the view (tests replace it).
    std::function<void()> saveViews;

private:
    // Walks the panels as they are laid out: origins by row and column; returns the size.
    QSize placePanels(bool build);
    void onDeviceButton(int labelId);

    DeviceCtrlGrpMXXX* panelOf(int panelIndex) const;

    QSize panelsSize_;
};
