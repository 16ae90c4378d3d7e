/*
 * Describes two similar windows as data: each spec function fills in a strip, combo groups and a
 * grid, and the shared base class builds the window from it. What remains for each class is to
 * attach the help tips once the controls are bound.
 */
#include "ui/models/device_dlg_8488.h"

#include "res/dialogs/device_8482_dialog.h"
#include "res/dialogs/device_8488_dialog.h"
#include "ui/models/flat_window.h"

namespace {

// Both windows use the same strip layout, a gain radio group with a power check box; only the
// control ids differ.
constexpr int k8488StripLayout = kStripGainRadio | kStripPowerCheck;
constexpr int kInputChannels = 4;  // grid rows: the input-channel lists of channels 0 to 3

ComboWindowSpec spec8488() {
    ComboWindowSpec spec;
    spec.stripFlags = k8488StripLayout;
    spec.stripIds = radioStripIds(k8488Power, k8488GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k8488Headphone, k8488HeadphoneLabels, k8488HeadphoneGroup},
        {SettingsListType::DeviceSpecific, k8488Output, k8488OutputLabels, k8488OutputGroup},
    };
    // Four rows by one column: each row is another channel's list, so k8488Routes supplies one
    // combo box per channel.
    spec.grids = {
        {SettingsListType::InputChannel, kInputChannels, 1, k8488Routes, k8488RouteLabels}};
    return spec;
}

ComboWindowSpec spec8482() {
    ComboWindowSpec spec;
    spec.stripFlags = k8488StripLayout;
    spec.stripIds = radioStripIds(k8482Power, k8482GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k8482Headphone, k8482HeadphoneLabels, k8482HeadphoneGroup},
        {SettingsListType::DeviceSpecific, k8482Output, k8482OutputLabels, k8482OutputGroup},
    };
    // This grid has several columns, so its id table must hold rows times columns entries.
    spec.grids = {{SettingsListType::InputChannel, k8482GridRows, k8482GridColumns, k8482Grid,
                   k8482GridLabels}};
    return spec;
}

}  // namespace

DeviceDlg8488::DeviceDlg8488(QWidget* parent)
    : ComboGroupWindow(registerDevice8488Dialog(), spec8488(), parent) {}

void DeviceDlg8488::bindMore() {
    constexpr HelpTip kHelp[] = {{k8488HelpMark, kMuteLevelHelpText}};
    helpToolTip = setUpHelpTips(*this, kHelp);
}

DeviceDlg8482::DeviceDlg8482(QWidget* parent)
    : ComboGroupWindow(registerDevice8482Dialog(), spec8482(), parent) {}

void DeviceDlg8482::bindMore() {
    // Two marks share one text, as the level values mean the same at both places.
    constexpr HelpTip kHelp[] = {{k8482HelpMarks[0], kMuteLevelHelpText},
                                 {k8482HelpMarks[1], kMuteLevelHelpText}};
    helpToolTip = setUpHelpTips(*this, kHelp);
}
