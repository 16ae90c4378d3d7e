#pragma once

// DeviceDlg8574: the window of the intercom audio engines 8574 and 8574A (template 159): the
// channels per group and the functions of groups A to D, of which only as many are enabled as
// the channels per group allow. Changing the channels per group asks first, because it resets
// the channel labels. Old 8574 firmware (below 2.0) has no group functions but "Auto Mix": the
// window then shows the reduced layout. The capability box shows the two switches of the list
// that have no place in the window.

#include <array>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/models/table_window.h"

class DeviceDlg8574 : public TableWindow {
public:
    explicit DeviceDlg8574(QWidget* parent = nullptr);

    bool onVersionInfo() override;
    void showCapabilities() override;

    enum Layout { LayoutNone = 0, LayoutReduced = 1, LayoutFull = 2 };

    // Channels per group, auto mix, group A to D functions (device-specific rows 0 to 5).
    std::array<DialogComboBox, 6> system;
    std::array<DialogCheckBox, 2> switches;  // rows 6 and 7, shown in the capability box

    int groupLayout() const { return groupLayout_; }

private:
    void afterStartUp() override;
    void confirmChannelGroups();
    void applyGroupRule();
    void layout(int mode);

    int groupLayout_ = LayoutNone;
};
