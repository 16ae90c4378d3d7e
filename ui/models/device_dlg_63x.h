#pragma once

// DeviceDlg63x: the window of the announcer's consoles 638, 632 and 635 (template 145): one
// microphone strip (phantom power, gain slider with "+" and "–") and the headphone gain range.
// Firmware below 2.2 has no gain range: the window then narrows to the strip, and a refresh
// reads the microphone channel's information instead of every setting.

#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlg63x : public TableWindow {
public:
    explicit DeviceDlg63x(QWidget* parent = nullptr);

    void refreshDevice() override;
    bool onVersionInfo() override;

    DialogMicPreStrip strip;
    DialogRadioGroup gainRange;
    // False once the device reported firmware without the gain range; never true again.
    bool gainRangeShown = false;

protected:
    void bindMore() override;
    void afterStartUp() override;

private:
    void fitWidth();
};
