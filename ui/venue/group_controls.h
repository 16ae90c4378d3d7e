#pragma once

// The parts a venue-view panel is built from. Each part makes its windows at run time as
// children of the venue view, at the rectangles of the view's hidden template items (by
// template index, venue_template.h) moved by the panel's origin and, for meter strips and
// status rows, by a column offset. Parts read and write the device's settings only through
// the bound controls. User-interface thread only.
//
// - GrpCtrlGroup: the frame (group box captioned with the device's Dante name), the device
//   label that reports double clicks, and the device-state lamp.
// - GrpCtrlMeter: one meter channel's strip: level meter with scale, gain read-out, caption.
// - GrpCtrlChStatus: one row ("Tx" or "Rx") of channel-status lamps with short names.
// - GrpCtrlButton: the "Activate Main" button.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/venue_panel_layouts.h"
#include "settings/meter_records.h"
#include "ui/controls/control_state.h"
#include "ui/controls/dialog_picture.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/momentary_button.h"
#include "ui/controls/vu_meter.h"
#include "ui/framework/dialog_template.h"

class HBBaseDlg;
class HarbrookDevice;

class GroupControl {
public:
    GroupControl(HarbrookDevice* device, HBBaseDlg* view, int panelIndex, QPoint origin);
    virtual ~GroupControl();
    GroupControl(const GroupControl&) = delete;
    GroupControl& operator=(const GroupControl&) = delete;

    // Horizontal step from one column to the next, and a height.
    void setSpacing(int step, int height);
    void setOrigin(QPoint origin) { origin_ = origin; }
    QPoint origin() const { return origin_; }
    int column() const { return column_; }

    // Makes the part's windows at the column; nothing without a device or a view.
    virtual void create(int column);
    // Moves every window to its template rectangle for the part's column.
    virtual void layout();
    virtual void setState(ControlState state);
    virtual void onSettingChanged(SettingsListType type);
    virtual void commitUserChange();
    // The rectangle of template item `index` of the first list (the group box's for an index
    // beyond the template), moved right by column × step and by the origin.
    virtual QRect templateItemRect(int index, int column) const;

    // Hidden while not active; else enabled or disabled by the enabled flag.
    void setActive(bool active);
    bool isActive() const { return active_; }
    bool isShown() const { return active_; }
    void toggleActive() { setActive(!active_); }
    void setEnabled(bool enabled);
    ControlState state() const { return state_; }

protected:
    // Makes a window of the kind at the template item's rectangle for `column`, registered
    // in the view under `id`, and remembers it for layout.
    QWidget* makeWindow(ControlKind kind, int id, std::wstring_view caption, std::uint32_t style,
                        int index, int column);
    // Remembers a window the part made otherwise, for layout and deletion.
    void remember(int id, int index);
    void applyFlags();

    HarbrookDevice* const device_;
    HBBaseDlg* const view_;
    const int panelIndex_;
    int step_ = 0;
    int height_ = 0;
    int column_ = 0;

private:
    struct Placed {
        int id;
        int index;
    };

    QPoint origin_;
    std::vector<Placed> windows_;
    bool active_ = true;
    bool enabled_ = false;
    ControlState state_ = ControlState::Enabled;
};

class GrpCtrlGroup : public GroupControl {
public:
    using GroupControl::GroupControl;

    void create(int column) override;
    void onSettingChanged(SettingsListType type) override;
    // The group box takes the width (-1 keeps a value); the lamp ends one pixel inside its
    // right edge.
    void setSize(int width, int height);
    void setCaption(std::wstring_view caption);
    void layout() override;

    int labelId() const { return labelId_; }
    QWidget* groupBox() const;
    const DialogPicture& lamp() const { return lamp_; }

private:
    int labelId_ = 0;
    int boxId_ = 0;
    int lampId_ = 0;
    int width_ = -1;
    DialogPicture lamp_;
};

class GrpCtrlMeter : public GroupControl {
public:
    GrpCtrlMeter(HarbrookDevice* device, HBBaseDlg* view, int panelIndex, QPoint origin,
                 int channel);

    void create(int column) override;
    void setState(ControlState state) override;
    void onSettingChanged(SettingsListType type) override;
    // Moves the strip to the visible position `position`.
    void placeMeter(int position);

    int channel() const { return channel_; }
    int editId() const { return editId_; }
    VUMeterCtrl& meter() { return meter_; }
    DialogScrollGain& gain() { return gain_; }
    QWidget* caption() const;

private:
    int channel_;
    int unitId_ = 0;
    int editId_ = 0;
    int captionId_ = 0;
    VUMeterCtrl meter_;
    DialogScrollGain gain_;
};

// What a status row shows: its lamps, where they stand and how they are labelled.
struct ChannelRowInfo {
    int count = 0;
    std::uint16_t mask = 0;
    std::wstring caption;  // "Tx" or "Rx"
    int direction = 0;     // 0 Tx, 1 Rx
    int statusMode = 0;
    const VenueNameSet* names = nullptr;
    int baseIndex = 0;  // template index of the caption; line, lamps and names follow
};

class GrpCtrlChStatus : public GroupControl {
public:
    GrpCtrlChStatus(HarbrookDevice* device, HBBaseDlg* view, int panelIndex, QPoint origin,
                    ChannelRowInfo info);

    void create(int column) override;
    void setState(ControlState state) override;
    QRect templateItemRect(int index, int column) const override;
    // Lays the row out at a column: the strip place after `column` shown meters.
    void layoutChannels(int column);
    // Sets the lamps from a channel-status record: each entry of the row's direction whose
    // channel number is below 10 selects its lamp's colour, crossed when flagged.
    void applyChannelStatus(const ChannelStatusInfo& record);

    const ChannelRowInfo& info() const { return info_; }
    const std::vector<std::unique_ptr<DialogPicture>>& lamps() const { return lamps_; }

private:
    bool usesVerticalColumn() const;
    void fitSeparator();

    ChannelRowInfo info_;
    int captionId_ = 0;
    int lineId_ = 0;
    std::vector<int> nameIds_;
    std::vector<std::unique_ptr<DialogPicture>> lamps_;
};

class GrpCtrlButton : public GroupControl {
public:
    using GroupControl::GroupControl;

    // Makes the "Activate Main" button (id 7051 + panel index), bound to the task list.
    void create(int column) override;
    void setState(ControlState state) override;
    void commitUserChange() override;
    // Hidden for a real device whose capabilities lack the device mask; else greyed while the
    // device takes no change (its window shows its link down); else the rule decides.
    void updateEnableState();
    void applyEnableRule();

    DialogMomentaryButton& button() { return button_; }

private:
    DialogMomentaryButton button_;
    int deviceMask_ = 1;
};
