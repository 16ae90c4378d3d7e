/*
 * Builds two pages from one class that differ in template, engine number and group letters, and
 * adds them to the sheet in engine order. A page drops the other engine's setting changes before
 * its table sees them.
 */
#include "ui/models/device_dlg_8577a02.h"

#include "res/dialogs/device_8577a01_dialog.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/models/sheet_window.h"

// The comma expression registers the templates before the base page is constructed with one of
// them.
DevicePage8577A02Engine::DevicePage8577A02Engine(int templateId, int engine, const wchar_t* letters)
    : TablePage((registerDevice8577A02Dialogs(), templateId)), groups(engine, letters) {
    table.unit(groups.unit());
}

void DevicePage8577A02Engine::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    if (key.engine == groups.engine()) TablePage::onSettingChanged(category, key);
}

DevicePage8577A02AE1::DevicePage8577A02AE1()
    : DevicePage8577A02Engine(kDevice8577A02Engine1Template, 0, L"ABCDEFGH") {}

DevicePage8577A02AE2::DevicePage8577A02AE2()
    : DevicePage8577A02Engine(kDevice8577A02Engine2Template, 1, L"JKLMNPQR") {}

DeviceDlg8577A02::DeviceDlg8577A02(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      engine1(new DevicePage8577A02AE1),
      engine2(new DevicePage8577A02AE2) {
    addPage(engine1);
    addPage(engine2);
}

bool DeviceDlg8577A02::OnInitDialog() {
    Dialog::OnInitDialog();
    // Without a device the sheet is not finished, yet the result is still true.
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}
