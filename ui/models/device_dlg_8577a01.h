#pragma once

// DeviceDlg8577A01: the window of the intercom audio engine 8577A-01 (template 210): the group
// configuration of engine 0, read only (EngineGroups), its frame and the window ending below
// the last group shown.

#include "res/dialogs/device_8577a01_dialog.h"
#include "ui/models/engine_groups.h"
#include "ui/models/table_window.h"

class DeviceDlg8577A01 : public TableWindow {
public:
    explicit DeviceDlg8577A01(QWidget* parent = nullptr);

    EngineGroups groups;

protected:
    void afterStartUp() override;

private:
    void fitToGroups();
};
