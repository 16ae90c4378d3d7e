#pragma once

// A venue-view panel: one device's frame, a meter strip per meter channel, the Tx and Rx
// status rows its model's layout asks for and, for some models, the "Activate Main" button;
// all children of the venue view. User-interface thread only.

#include <QPoint>
#include <memory>
#include <vector>

#include "models/venue_panel_layouts.h"
#include "settings/setting_record.h"
#include "ui/venue/group_controls.h"

class HBBaseDlg;
class HarbrookDevice;

// Where a panel stands in its view: the view record's new-row flag, row and column.
struct PanelPlacement {
    bool newRow = false;
    int row = 0;
    int column = 0;
};

class DeviceBaseCtrlGrp {
public:
    DeviceBaseCtrlGrp(HarbrookDevice* device, HBBaseDlg* view);
    virtual ~DeviceBaseCtrlGrp();
    DeviceBaseCtrlGrp(const DeviceBaseCtrlGrp&) = delete;
    DeviceBaseCtrlGrp& operator=(const DeviceBaseCtrlGrp&) = delete;

    virtual void create(int index, QPoint origin, PanelPlacement placement) = 0;
    // Moves the panel to a new origin; false when it is unchanged.
    virtual bool reposition(QPoint origin) = 0;

    // A device's settings changed: gains on the meter lists, the button's rule on the button
    // list, the button's value on the task list, the state lamp and the device state on the
    // local list; then a refresh is pending.
    void onSettingChanged(SettingsListType type);
    // The button greyed while the device takes no change; then reads vv_device_status; unless
    // forced, nothing more when it is unchanged. Captions the frame with the Dante name and
    // enables meters and status rows exactly while connected (1).
    void updateDeviceState(bool force);
    // Gives the shown meters their positions, lays the status rows out behind them and
    // recomputes the width.
    void renumberMeters();
    void updateWidth();
    int countShownMeters() const;

    HarbrookDevice* device() const { return device_; }
    const VenuePanelLayout& layout() const { return *layout_; }
    GrpCtrlGroup* frame() const { return frame_.get(); }
    GrpCtrlChStatus* txRow() const { return tx_.get(); }
    GrpCtrlChStatus* rxRow() const { return rx_.get(); }
    GrpCtrlButton* button() const { return button_.get(); }
    const std::vector<std::unique_ptr<GrpCtrlMeter>>& meters() const { return meters_; }
    // The row that says whether the status rows are shown: Tx, or Rx without a Tx row.
    GrpCtrlChStatus* statusRow() const { return tx_ ? tx_.get() : rx_.get(); }
    int index() const { return index_; }
    QPoint origin() const { return origin_; }
    PanelPlacement placement() const { return placement_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int deviceStatus() const { return deviceStatus_; }

protected:
    int readDeviceStatus() const;

    HarbrookDevice* const device_;
    HBBaseDlg* const view_;
    const VenuePanelLayout* layout_;
    std::unique_ptr<GrpCtrlGroup> frame_;
    std::unique_ptr<GrpCtrlChStatus> tx_;
    std::unique_ptr<GrpCtrlChStatus> rx_;
    std::vector<std::unique_ptr<GrpCtrlMeter>> meters_;
    std::unique_ptr<GrpCtrlButton> button_;
    int index_ = 0;
    QPoint origin_;
    PanelPlacement placement_;
    int width_;
    int height_;
    int deviceStatus_;
};

class DeviceCtrlGrpMXXX : public DeviceBaseCtrlGrp {
public:
    using DeviceBaseCtrlGrp::DeviceBaseCtrlGrp;

    void create(int index, QPoint origin, PanelPlacement placement) override;
    bool reposition(QPoint origin) override;
};
