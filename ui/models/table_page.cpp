/*
 * Runs a page's control table for its parent window: binds it at start-up and passes setting
 * changes to it.
 */
#include "ui/models/table_page.h"

#include "ui/devicebase/device_base_dlg.h"

void TablePage::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    DeviceBaseDlg* window = parentDlg();
    // A report that arrives without a parent window or device is dropped.
    if (window == nullptr || window->device == nullptr) return;
    table.refresh(category, key);
    window->setRefreshPending();
}

void TablePage::bindControls() {
    table.bind(parentDlg(), parentDlg()->device, strips);
    bindMore();
}
