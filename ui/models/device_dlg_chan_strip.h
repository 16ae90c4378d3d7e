#pragma once

// DeviceDlgChanStrip: the window of the mic/line interfaces 8422, 8558 and KX-9 (template 131,
// "Device View"): up to eight microphone-preamp strips side by side, each with phantom power,
// high-pass filter and a gain slider with its text and step buttons; no meters. Strips past
// the device's channel count stay hidden and the window ends at the last one shown. A device
// that speaks only the legacy channel messages is refreshed channel by channel.

#include <array>

#include "res/dialogs/device_view_dialog.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlgChanStrip : public TableWindow {
public:
    explicit DeviceDlgChanStrip(QWidget* parent = nullptr);

    void refreshDevice() override;

    static constexpr int kStripLayout = kStripGainSlider | kStripPowerCheck | kStripFilterCheck;

    std::array<DialogMicPreStrip, k8StripCount> strips8;

    // The number of strips bound to the device's channels (at most eight).
    int attachedStrips() const { return attached_; }

private:
    void afterStartUp() override;

    int attached_ = 0;
};
