#pragma once

// DeviceDlg8577A02: the sheet window of the intercom audio engine 8577A-02, which runs two audio
// engines: one read-only page per engine, "Audio Engine 1" (template 211, groups A to H) and
// "Audio Engine 2" (template 212, groups J to R), made with the window. A page takes no notice
// of the other engine's changes.

#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/engine_groups.h"
#include "ui/models/table_page.h"

// The group configuration of one engine on a page.
class DevicePage8577A02Engine : public TablePage {
public:
    DevicePage8577A02Engine(int templateId, int engine, const wchar_t* letters);

    // Only a change of the page's own engine.
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;

    EngineGroups groups;
};

class DevicePage8577A02AE1 : public DevicePage8577A02Engine {
public:
    DevicePage8577A02AE1();
};

class DevicePage8577A02AE2 : public DevicePage8577A02Engine {
public:
    DevicePage8577A02AE2();
};

class DeviceDlg8577A02 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg8577A02(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage8577A02AE1* engine1;
    DevicePage8577A02AE2* engine2;
};
