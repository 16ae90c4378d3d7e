#pragma once

// The windows of the consoles 619 and 619A: the microphone strip (mic-pre channel 0), the
// stereo line input's gain (mic-pre channel 1, a combo box) and combo groups.
// DeviceDlg619 (template 151) adds the rule by which "Controls (A/B/C)" fixes the sidetone
// level, the level of channels 3 and 4, or neither; DeviceDlg619A (template 223) shows its
// audio sources and destinations, the sidetone source without letting the user change it.

#include "ui/models/combo_group_window.h"

class DeviceDlg619 : public ComboGroupWindow {
public:
    explicit DeviceDlg619(QWidget* parent = nullptr);

private:
    void applyControlsRule();
};

class DeviceDlg619A : public ComboGroupWindow {
public:
    explicit DeviceDlg619A(QWidget* parent = nullptr);

protected:
    void bindMore() override;
};
