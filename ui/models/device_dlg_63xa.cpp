/*
 * Binds one window to the settings of several console models and shortens it where a model has
 * fewer. The constructor fills the table with the strip, the combo groups and the radio groups;
 * bindMore adds the help tip, and afterStartUp adjusts the lower boxes by the device's setting
 * count.
 */
#include "ui/models/device_dlg_63xa.h"

#include "res/dialogs/device_63xa_dialog.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace {

// There is no filter flag here, so strip63xAIds names only the power switch. A further switch
// needs both its flag and its id.
constexpr int k63xAStripLayout = kStripGainSlider | kStripPowerCheck;
constexpr std::size_t kRouting = 0;
constexpr std::size_t kSidetone = 1;
constexpr std::size_t kLastRelayRow = 3;  // "Relay Ouput 2": the lower boxes end below it

MicPreStripIds strip63xAIds() {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k63xAPhantom;
    ids.gain = k63xAGainSlider;
    ids.gainText = k63xAGainText;
    ids.gainUp = k63xAGainUp;
    ids.gainDown = k63xAGainDown;
    return ids;
}

}  // namespace

DeviceDlg63xA::DeviceDlg63xA(QWidget* parent) : TableWindow(registerDevice63xADialog(), parent) {
    constexpr SettingsListType kHeadphone = SettingsListType::Headphone;
    table.strip(strip, strip63xAIds(), k63xAStripLayout);
    table.group(std::span(headphone), kHeadphone, k63xAHeadphone, k63xAHeadphoneLabels,
                k63xAHeadphoneGroup);
    table.radios(gainRange, kHeadphone, kGainRangeSettingId, k63xAGainRange, IDC_STATIC,
                 k63xAGainRangeGroup);
    table.radios(minimumLevel, kHeadphone, kMinimumLevelSettingId, k63xAMinimumLevel, IDC_STATIC,
                 k63xAMinimumLevelGroup);
    table.group(std::span(buttons), SettingsListType::Buttons, k63xAButtons, k63xAButtonLabels,
                k63xAButtonGroup);
    table.group(std::span(system), SettingsListType::System, k63xASystem, k63xASystemLabels,
                k63xASystemGroup);
    // The rule is tied to the routing combo because routing decides about the sidetone box, not
    // the reverse.
    table.rule(kHeadphone,
               [this] { applyRoutingSidetoneRule(headphone[kRouting], headphone[kSidetone]); },
               {k63xAHeadphone[kRouting]});
}

void DeviceDlg63xA::bindMore() {
    constexpr HelpTip kHelp[] = {{k63xAHelpMark, kRoutingModesHelpText}};
    helpToolTip = setUpHelpTips(*this, kHelp);
}

// Without the fifth system setting both lower boxes end below "Relay Ouput 2".
void DeviceDlg63xA::afterStartUp() {
    // Five or more settings leave the layout alone; with four, both boxes end below system[3]. The
    // cast keeps the comparison signed.
    if (device->getSettingCount(SettingsListType::System, {}) >= static_cast<int>(system.size())) {
        return;
    }
    endBoxesBelow(*this, {&system[0], &buttons[0]}, item(k63xASystemLabels[0]),
                  item(k63xASystem[kLastRelayRow]));
}
