#include "ui/models/device_dlg_8488.h"

#include "res/dialogs/device_8488_dialog.h"
#include "ui/models/flat_window.h"

namespace {

ComboWindowSpec spec8488() {
    ComboWindowSpec spec;
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k8488Power, k8488GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k8488Headphone, k8488HeadphoneLabels, k8488HeadphoneGroup},
        {SettingsListType::DeviceSpecific, k8488Output, k8488OutputLabels, k8488OutputGroup},
    };
    spec.grids = {{SettingsListType::InputChannel, 4, 1, k8488Routes, k8488RouteLabels}};
    return spec;
}

}  // namespace

DeviceDlg8488::DeviceDlg8488(QWidget* parent)
    : ComboGroupWindow(registerDevice8488Dialog(), spec8488(), parent) {}

void DeviceDlg8488::bindMore() {
    constexpr HelpTip kHelp[] = {{k8488HelpMark, kMuteLevelHelpText}};
    helpToolTip = setUpHelpTips(*this, kHelp);
}
