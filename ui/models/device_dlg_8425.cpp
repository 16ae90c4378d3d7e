/*
 * Binds tables of controls to the device's setting lists and shows them as a sheet of three pages.
 * The microphone number, 0 or 1, is the list number in every settings key here. The data sheet
 * pages take their values from one list and their greying from another, so the enable rule is set
 * at binding and run again on activation and after setting changes.
 */
#include "ui/models/device_dlg_8425.h"

#include "res/dialogs/device_sheet_frame_dialog.h"
#include "ui/controls/control_binding.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/models/flat_window.h"
#include "ui/models/sheet_window.h"

namespace {

constexpr double kSensitivityMinimum = 0.1;
constexpr double kSensitivityMaximum = 99.9;

// The TEDS pages' labels, row by row.
constexpr std::array<int, k8425TedsRows> kTedsLabels = [] {
    std::array<int, k8425TedsRows> labels{};
    for (int row = 0; row < k8425TedsRows; ++row) {
        // The label ids must be consecutive in row order: row 3 gets k8425TedsLabelBase + 3.
        labels[static_cast<std::size_t>(row)] = k8425TedsLabelBase + row;
    }
    return labels;
}();

}  // namespace

// --- DevicePage8425Mic --------------------------------------------------------------------

DevicePage8425Mic::DevicePage8425Mic()
    : TablePage((registerDevice8425Dialogs(), kDevice8425MicTemplate)) {
    for (DialogDecimalBox& box : sensitivity) {
        box.minimum = kSensitivityMinimum;
        box.maximum = kSensitivityMaximum;
        box.decimals = 1;
    }
    // Microphone m's controls show its TEDS-mic list m; every accepted keystroke of the
    // sensitivity is stored and sent, and past the list's end (a list of two settings) the box
    // is hidden.
    for (std::size_t m = 0; m < k8425Microphones; ++m) {
        const SettingsKey key{-1, -1, static_cast<int>(m)};
        // The two combo boxes of a microphone lie side by side in one array, so microphone 1 takes
        // elements 2 and 3.
        table.group(std::span(combos).subspan(2 * m, 2), SettingsListType::TedsMic,
                    k8425MicCombos[m], k8425MicComboLabels[m], k8425MicGroups[m], {.key = key});
        // The one-element spans pass a single box of the per-microphone arrays as a group, and
        // firstRow makes it start at list row 2 instead of 0.
        table.group(std::span(sensitivity).subspan(m, 1), SettingsListType::TedsMic,
                    std::span(&k8425Sensitivity[m], 1), std::span(&k8425SensitivityLabels[m], 1),
                    IDC_STATIC, {.key = key, .firstRow = kSensitivityRow});
        table.group(std::span(status[m]), SettingsListType::TedsMic, k8425MicStatus[m],
                    k8425MicStatusLabels[m], IDC_STATIC, {.key = key, .firstRow = kFirstStatusRow});
    }
}

// --- DevicePage8425Teds -------------------------------------------------------------------

DevicePage8425Teds::DevicePage8425Teds(int microphone)
    : TablePage((registerDevice8425Dialogs(), kDevice8425TedsTemplates[microphone == 0 ? 0 : 1])),
      microphone_(microphone == 0 ? 0 : 1) {
    table.group(std::span(values), SettingsListType::TedsInfo,
                k8425TedsBoxes[static_cast<std::size_t>(microphone_)], kTedsLabels, IDC_STATIC,
                {.key = {-1, -1, microphone_}});
}

void DevicePage8425Teds::bindMore() {
    const SettingsKey key{-1, -1, microphone_};
    for (DialogStatusBox& box : values) {
        // A box the list lacks stays hidden: the rule would show it.
        if (box.state() == ControlState::Hidden) continue;
        // The rule reads the TEDS-mic list under this page's own microphone key, not the
        // TEDS-information list that fills the box.
        box.enableRule = {SettingsListType::TedsMic, key, kTedsReadSetting, 1, 1,
                          ControlState::Enabled,     0};
        // Run at once, so that the box has the right state before any setting changes.
        box.applyEnableRule();
    }
}

bool DevicePage8425Teds::OnSetActive() {
    // Brings the greying up to date before the base class activates the page.
    afterSettingChanged();
    return TablePage::OnSetActive();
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
    // Without a device the window stays unfinished, but initialisation still reports success.
    if (device == nullptr) return true;
    finishSheetWindow(*this);
    return true;
}
