#pragma once

// DeviceDlg619: the window of the console 619 (template 151): the microphone strip (mic-pre
// channel 0), the stereo line input's gain (mic-pre channel 1), the headphone, button and
// system groups, and the rule by which "Controls (A/B/C)" fixes the sidetone level, the level
// of channels 3 and 4, or neither.

#include "ui/models/combo_group_window.h"

class DeviceDlg619 : public ComboGroupWindow {
public:
    explicit DeviceDlg619(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;

    DialogMicPreStrip lineStrip;  // mic-pre channel 1, its gain as a combo box

protected:
    void bindMore() override;

private:
    void applyControlsRule();
};
