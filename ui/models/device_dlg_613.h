#pragma once

// DeviceDlg613: the window of the announcer's consoles 613, 618, 612 and 615 (template 134):
// one microphone strip (phantom power and filter as check boxes, gain as four radio buttons),
// the headphone controls bound by setting id (routing mode, sidetone, gain range, minimum
// level), the button and system groups. Beyond the plain 613 the members have a routing-modes
// help mark and a sidetone that the routing mode can take away. Older firmware narrows the
// options of "Mic On/Off", "Remote Control Input 1" and "Button Backlight Intensity"; the
// lower boxes shrink to the rows a model has.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class ToolTip;

class DeviceDlg613 : public TableWindow {
public:
    explicit DeviceDlg613(QWidget* parent = nullptr);

    bool onVersionInfo() override;
    void onSettingsRead() override;

    DialogMicPreStrip strip;
    DialogComboBox routing;
    DialogComboBox sidetone;
    std::array<DialogComboBox, 4> buttons;  // mic on/off, talkback 1 to 3
    std::array<DialogComboBox, 4> system;   // operating mode, remote inputs 1 and 2, backlight
    DialogRadioGroup gainRange;
    DialogRadioGroup minimumLevel;
    ToolTip* helpToolTip = nullptr;  // owned by the window; models other than 613

protected:
    void bindMore() override;
    // The button and system boxes end below the last row the model has of either list.
    void afterStartUp() override;

private:
    bool isPlain613() const;
    void applySidetoneRule();
};
