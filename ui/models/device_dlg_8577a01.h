#pragma once

// DeviceDlg8577A01: the window of the intercom audio engine 8577A-01 (template 210): the group
// configuration of engine 0, read only: the channels per group and, for each group in use, its
// letter, label and operating mode. A group in an IFB or switch mode is labelled by its first
// channel ("IFB1-%d", "SW1-%d").

#include <array>

#include "res/dialogs/device_8577a01_dialog.h"
#include "ui/controls/dialog_text_boxes.h"
#include "ui/devicewindow/device_base_dlg.h"

class DeviceDlg8577A01 : public DeviceBaseDlg {
public:
    explicit DeviceDlg8577A01(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;

    // The label a group of operating mode `mode` and setting 1 `value` shows; empty: the list's
    // own text.
    static std::wstring derivedLabel(int mode, int value);

    std::array<DialogStatusBox, 1> channelsPerGroup;
    std::array<DialogStatusBox, k8577GroupCount> letters;
    std::array<DialogStatusBox, k8577GroupCount> labels;
    std::array<DialogStatusBox, k8577GroupCount> modes;

    int groupsInUse() const;

private:
    void applyGroups();
};
