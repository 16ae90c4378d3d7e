#include "ui/models/device_dlg_8425.h"

#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/models/flat_window.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr double kSensitivityMinimum = 0.1;
constexpr double kSensitivityMaximum = 99.9;

HarbrookDevice* deviceOf(const DeviceBasePage& page) {
    return page.parentDlg() != nullptr ? page.parentDlg()->device : nullptr;
}

}  // namespace

// --- DevicePage8425Mic --------------------------------------------------------------------

DevicePage8425Mic::DevicePage8425Mic()
    : DeviceBasePage((registerDevice8425Dialogs(), kDevice8425MicTemplate)) {
    commitOnNotify(*this, std::span(combos), std::span(&k8425MicCombos[0][0], combos.size()),
                   ControlNotify::SelectionChanged);
    for (DialogDecimalBox& box : sensitivity) {
        box.minimum = kSensitivityMinimum;
        box.maximum = kSensitivityMaximum;
        box.decimals = 1;
    }
    // Every accepted keystroke is stored and sent.
    commitOnNotify(*this, std::span(sensitivity), k8425Sensitivity, ControlNotify::TextChanged);
}

void DevicePage8425Mic::doDataExchange(DataExchange& exchange) {
    for (std::size_t m = 0; m < k8425Microphones; ++m) {
        for (std::size_t j = 0; j < 2; ++j) {
            DialogComboBox& control = combos[2 * m + j];
            control.exchange(exchange, k8425MicCombos[m][j]);
            control.exchangeLabel(exchange, k8425MicComboLabels[m][j],
                                  j == 0 ? k8425MicGroups[m] : IDC_STATIC);
        }
        sensitivity[m].exchange(exchange, k8425Sensitivity[m]);
        sensitivity[m].exchangeLabel(exchange, k8425SensitivityLabels[m]);
        for (std::size_t k = 0; k < status[m].size(); ++k) {
            status[m][k].exchange(exchange, k8425MicStatus[m][k]);
            status[m][k].exchangeLabel(exchange, k8425MicStatusLabels[m][k]);
        }
    }
}

bool DevicePage8425Mic::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    DeviceBaseDlg* window = parentDlg();
    bindControlGrid(window, device, std::span(combos), SettingsListType::TedsMic, k8425Microphones,
                    2);
    for (int m = 0; m < k8425Microphones; ++m) {
        const auto mic = static_cast<std::size_t>(m);
        bindControlArray(window, device, std::span(status[mic]), SettingsListType::TedsMic,
                         {-1, -1, m}, kFirstStatusRow);
    }
    // Past the list's end (a list of two settings) the box is hidden.
    for (int m = 0; m < k8425Microphones; ++m) {
        bindControlArray(window, device, std::span(&sensitivity[static_cast<std::size_t>(m)], 1),
                         SettingsListType::TedsMic, {-1, -1, m}, kSensitivityRow);
    }
    updateData(false);
    return true;
}

void DevicePage8425Mic::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    if (deviceOf(*this) == nullptr) return;
    if (category == SettingsListType::TedsMic && key.channel >= 0 &&
        key.channel < k8425Microphones) {
        const auto m = static_cast<std::size_t>(key.channel);
        combos[2 * m].refreshFromSetting();
        combos[2 * m + 1].refreshFromSetting();
        for (DialogStatusBox& box : status[m]) {
            box.refreshFromSetting();
        }
        sensitivity[m].refreshFromSetting();
    }
    parentDlg()->setRefreshPending();
}

// --- DevicePage8425Teds -------------------------------------------------------------------

DevicePage8425Teds::DevicePage8425Teds(int microphone)
    : DeviceBasePage(
          (registerDevice8425Dialogs(), kDevice8425TedsTemplates[microphone == 0 ? 0 : 1])),
      microphone_(microphone == 0 ? 0 : 1) {}

void DevicePage8425Teds::doDataExchange(DataExchange& exchange) {
    const auto m = static_cast<std::size_t>(microphone_);
    for (std::size_t row = 0; row < values.size(); ++row) {
        values[row].exchange(exchange, k8425TedsBoxes[m][row]);
        values[row].exchangeLabel(exchange, k8425TedsLabelBase + static_cast<int>(row));
    }
}

bool DevicePage8425Teds::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return true;
    const SettingsKey key{-1, -1, microphone_};
    bindControlArray(parentDlg(), device, std::span(values), SettingsListType::TedsInfo, key);
    for (DialogStatusBox& box : values) {
        // A box the list lacks stays hidden: the rule would show it.
        if (box.state() == ControlState::Hidden) continue;
        box.enableRule = {SettingsListType::TedsMic, key, kTedsReadSetting, 1, 1,
                          ControlState::Enabled,     0};
        box.applyEnableRule();
    }
    updateData(false);
    return true;
}

bool DevicePage8425Teds::OnSetActive() {
    afterSettingChanged();
    return DeviceBasePage::OnSetActive();
}

void DevicePage8425Teds::onSettingChanged(SettingsListType category, const SettingsKey&) {
    HarbrookDevice* device = deviceOf(*this);
    if (device == nullptr) return;
    if (category == SettingsListType::TedsInfo) {
        refreshControlGroup(std::span(values), *device, category, {-1, -1, microphone_});
    }
    parentDlg()->setRefreshPending();
}

void DevicePage8425Teds::afterSettingChanged() {
    for (DialogStatusBox& box : values) {
        box.applyEnableRule();
    }
}

// --- DeviceDlg8425 ------------------------------------------------------------------------

DeviceDlg8425::DeviceDlg8425(QWidget* parent)
    : DeviceBaseSheetDlg(registerDeviceSheetFrameDialog(), parent),
      mic(new DevicePage8425Mic),
      teds1(new DevicePage8425Teds1),
      teds2(new DevicePage8425Teds2) {
    addPage(mic);
    addPage(teds1);
    addPage(teds2);
}

bool DeviceDlg8425::OnInitDialog() {
    Dialog::OnInitDialog();
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}
