/*
 * Describes the window to the inherited table in the constructor: one strip without metering and
 * one group holding the two tally combo boxes.
 */
#include "ui/models/device_dlg_tarnvik.h"

#include "res/dialogs/device_tarnvik_dialog.h"

namespace {

constexpr int kTarnvikStripLayout = kStripGainSlider | kStripPowerCheck;

MicPreStripIds stripTarnvikIds() {
    MicPreStripIds ids;
    // Power is the only switch with an id, matching the single switch flag in kTarnvikStripLayout.
    ids.switches[DialogMicPreStrip::Power] = kTarnvikPhantom;
    ids.gain = kTarnvikGainSlider;
    ids.gainText = kTarnvikGainText;
    ids.gainUp = kTarnvikGainUp;
    ids.gainDown = kTarnvikGainDown;
    return ids;
}

}  // namespace

DeviceDlgTarnvik::DeviceDlgTarnvik(QWidget* parent)
    : TableWindow(registerDeviceTarnvikDialog(), parent) {
    table.strip(strip, stripTarnvikIds(), kTarnvikStripLayout, {.metered = false});
    table.group(std::span(tally), SettingsListType::System, kTarnvikTally, kTarnvikTallyLabels,
                kTarnvikTallyGroup);
}
