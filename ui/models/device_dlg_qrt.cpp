/*
 * The constructor registers the dialog and then describes its controls to the inherited table: one
 * gain-slider strip, four one-row combo-box groups and a radio group, each tied to a member of the
 * window.
 */
#include "ui/models/device_dlg_qrt.h"

#include "res/dialogs/device_qrt_dialog.h"

namespace {

MicPreStripIds stripQrtIds() {
    MicPreStripIds ids;
    ids.gain = kQrtGainSlider;
    ids.gainText = kQrtGainText;
    ids.gainUp = kQrtGainUp;
    ids.gainDown = kQrtGainDown;
    return ids;
}

}  // namespace

DeviceDlgQRT::DeviceDlgQRT(QWidget* parent) : TableWindow(registerDeviceQrtDialog(), parent) {
    constexpr SettingsListType kHeadphone = SettingsListType::Headphone;
    table.strip(strip, stripQrtIds(), kStripGainSlider, {.metered = false});
    // Ids and labels are single constants here, so a span of length 1 over the address replaces an
    // array.
    table.group(std::span(headphone), kHeadphone, std::span(&kQrtSidetoneLevel, 1),
                std::span(&kQrtSidetoneLevelLabel, 1), kQrtHeadphoneGroup);
    // Shares the headphone list with the sidetone level but is addressed by setting id.
    table.radios(gainRange, kHeadphone, kGainRangeId, kQrtGainRange, IDC_STATIC,
                 kQrtGainRangeGroup);
    table.group(std::span(buttons), SettingsListType::Buttons, std::span(&kQrtSidebar, 1),
                std::span(&kQrtSidebarLabel, 1), kQrtButtonGroup);
    table.group(std::span(system), SettingsListType::System, std::span(&kQrtLedIntensity, 1),
                std::span(&kQrtLedIntensityLabel, 1), kQrtSystemGroup);
    table.group(std::span(specific), SettingsListType::DeviceSpecific,
                std::span(&kQrtAutoSubscribe, 1), std::span(&kQrtAutoSubscribeLabel, 1));
}
