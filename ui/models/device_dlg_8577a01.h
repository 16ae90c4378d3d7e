#pragma once

// DeviceDlg8577A01: the window of the intercom audio engine 8577A-01 (template 210): the group
// configuration of engine 0, read only (EngineGroups), its frame and the window ending below
// the last group shown.

#include "res/dialogs/device_8577a01_dialog.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/models/engine_groups.h"

class DeviceDlg8577A01 : public DeviceBaseDlg {
public:
    explicit DeviceDlg8577A01(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;

    EngineGroups groups;

private:
    void fitToGroups();
};
