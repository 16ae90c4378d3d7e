#pragma once

// DeviceDlg85xx: the window of the mic/line interfaces 8553 and 8613A (template 174, "Device
// View"): up to eight microphone-preamp strips with phantom power, high-pass filter, mute, a
// gain slider and a level meter each. Meters and mute boxes stay hidden until the settings read
// after the connection shows the device can meter (capability 0x10) or mute (0x1); then the
// slider moves to the right half of its frame, beside the meter.

#include <array>

#include "res/dialogs/device_85xx_dialog.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlg85xx : public TableWindow {
public:
    explicit DeviceDlg85xx(QWidget* parent = nullptr);

    bool onVersionInfo() override;
    void onSettingsRead() override;

    static constexpr int kStripLayout =
        kStripGainSlider | kStripPowerCheck | kStripFilterCheck | kStripAttenuationCheck;
    static constexpr std::uint32_t kCapabilityMute = 0x1;
    static constexpr std::uint32_t kCapabilityLevelMeter = 0x10;

    std::array<DialogMicPreStrip, k8StripCount> strips8;

    int attachedStrips() const { return attached_; }

private:
    void bindMore() override;
    void afterStartUp() override;
    // Shows or hides the meters (and their scale) and places each slider beside its meter or in
    // the middle of its frame; the window's meter state follows.
    void layoutMeters(bool capable);

    int attached_ = 0;
    bool metersShown_ = false;
};
