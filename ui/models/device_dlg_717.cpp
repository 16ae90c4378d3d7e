/*
 * Describes one strip and three setting groups in a specification that ComboGroupWindow receives
 * at construction; the window adds no behaviour of its own.
 */
#include "ui/models/device_dlg_717.h"

#include "res/dialogs/device_717_dialog.h"

namespace {

ComboWindowSpec spec717() {
    ComboWindowSpec spec;
    // The flags and ids must agree: power and gain radios in both.
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k717Power, k717GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k717Headphone, k717HeadphoneLabels, k717HeadphoneGroup},
        {SettingsListType::Buttons, k717Buttons, k717ButtonLabels, k717ButtonGroup},
        {SettingsListType::System, k717System, k717SystemLabels, k717SystemGroup},
    };
    return spec;
}

}  // namespace

DeviceDlg717::DeviceDlg717(QWidget* parent)
    : ComboGroupWindow(registerDevice717Dialog(), spec717(), parent) {}
