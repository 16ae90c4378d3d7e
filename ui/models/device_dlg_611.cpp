/*
 * States one strip, three groups bound by row and one rule to the table, which then does the
 * binding, refreshing and committing for this window.
 */
#include "ui/models/device_dlg_611.h"

#include "res/dialogs/device_611_dialog.h"
#include "ui/models/flat_window.h"

namespace {

constexpr std::size_t kControls = 1;       // position of "Controls (A/B)" in its group
constexpr std::size_t kSidetoneLevel = 3;  // position of "Fixed Sidetone Level"

}  // namespace

DeviceDlg611::DeviceDlg611(QWidget* parent) : TableWindow(registerDevice611Dialog(), parent) {
    table.strip(strip, radioStripIds(k611Phantom, k611GainRadios),
                kStripGainRadio | kStripPowerCheck);
    table.group(std::span(headphone), SettingsListType::Headphone, k611Headphone,
                k611HeadphoneLabels, k611HeadphoneGroup);
    table.group(std::span(buttons), SettingsListType::Buttons, k611Buttons, k611ButtonLabels,
                k611ButtonGroup);
    table.group(std::span(system), SettingsListType::System, k611System, k611SystemLabels,
                k611SystemGroup);
    // kControls picks both the box the rule reads and the id whose commit triggers it, so
    // k611Headphone must keep the order of `headphone`. A refresh of the Headphone list reaches
    // the rule through its category instead.
    table.rule(SettingsListType::Headphone,
               [this] { applyFixedSidetoneRule(headphone[kControls], headphone[kSidetoneLevel]); },
               {k611Headphone[kControls]});
}
