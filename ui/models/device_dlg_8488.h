#pragma once

// DeviceDlg8488: the window of the headset interface 8488 (template 188): the microphone
// strip, the input routes of channels 1 to 4 (row 0 of each input-channel list), the sidetone
// level, the microphone output's states and levels, and a help mark that says what the level
// values mean.

#include "ui/models/combo_group_window.h"

class ToolTip;

class DeviceDlg8488 : public ComboGroupWindow {
public:
    explicit DeviceDlg8488(QWidget* parent = nullptr);

    ToolTip* helpToolTip = nullptr;  // owned by the window

protected:
    void bindMore() override;
};
