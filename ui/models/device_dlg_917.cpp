#include "ui/models/device_dlg_917.h"

#include "res/dialogs/device_917_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

DeviceDlg917::DeviceDlg917(QWidget* parent) : DeviceBaseDlg(registerDevice917Dialog(), parent) {
    commitOnNotify(*this, std::span(specific), k917Combos, ControlNotify::SelectionChanged);
}

void DeviceDlg917::doDataExchange(DataExchange& exchange) {
    exchangeControlGroup(exchange, specific, k917Combos, k917Labels, k917InputGroup);
}

bool DeviceDlg917::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArray(this, device, std::span(specific), SettingsListType::DeviceSpecific, {});
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg917::onCategoryChanged(SettingsListType category, const SettingsKey& /*key*/) {
    if (category == SettingsListType::DeviceSpecific) {
        for (DialogComboBox& control : specific) {
            control.refreshFromSetting();
        }
    }
    setRefreshPending();
}
