#pragma once

// The windows of the headset interfaces, each a microphone strip, combo groups, a grid over the
// input-channel lists and help marks that say what the level values mean:
// DeviceDlg8488 (template 188): the input routes of channels 1 to 4 (row 0 of each
// input-channel list), the sidetone level, the microphone output's states and levels.
// DeviceDlg8482 (template 227): per Dante input and analog line input its headphone route and
// level, the line outputs' route and level or the input level (rows 0 to 3 of each list), the
// sidetone and overall levels, the Dante outputs.

#include "ui/models/combo_group_window.h"

class ToolTip;

class DeviceDlg8488 : public ComboGroupWindow {
public:
    explicit DeviceDlg8488(QWidget* parent = nullptr);

    ToolTip* helpToolTip = nullptr;  // owned by the window

protected:
    void bindMore() override;
};

class DeviceDlg8482 : public ComboGroupWindow {
public:
    explicit DeviceDlg8482(QWidget* parent = nullptr);

    ToolTip* helpToolTip = nullptr;  // owned by the window

protected:
    void bindMore() override;
};
