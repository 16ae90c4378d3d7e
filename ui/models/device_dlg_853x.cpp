#include "ui/models/device_dlg_853x.h"

#include "res/dialogs/device_853x_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

namespace {

constexpr std::size_t kFirstPtpRow = 3;
constexpr std::size_t kLastPtpRow = 6;

}  // namespace

DeviceDlg853x::DeviceDlg853x(QWidget* parent) : DeviceBaseDlg(registerDevice853xDialog(), parent) {}

void DeviceDlg853x::doDataExchange(DataExchange& exchange) {
    for (std::size_t k = 0; k < status.size(); ++k) {
        status[k].exchange(exchange, k853xStatus[k]);
        status[k].exchangeLabel(exchange, k853xStatusLabels[k],
                                k == 0 ? k853xTimingGroup : IDC_STATIC);
    }
}

bool DeviceDlg853x::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    bindControlArrayType11(this, device, std::span(status), {});
    for (std::size_t k = kFirstPtpRow; k <= kLastPtpRow; ++k) {
        status[k].addBoldValue(kPtpBoldIndex);
    }
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void DeviceDlg853x::onCategoryChanged(SettingsListType category, const SettingsKey& /*key*/) {
    if (category == SettingsListType::Status) {
        refreshControlGroup(std::span(status), *device, category);
    }
    setRefreshPending();
}
