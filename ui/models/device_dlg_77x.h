#pragma once

// DeviceDlg77x: the window of the intercom beltpacks 770A (two channels) and 778A (four)
// (template 144). It sizes its headphone and button sections from the device's lists: a
// two-channel beltpack shows only the left column. It binds the route combos by the headphone
// list's ids, rewrites the 778A's version text from firmware 3.0, shows the 778A's hardware
// revision and hides the system controls that old firmware or old hardware lack.

#include <array>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

class DeviceDlg77x : public TableWindow {
public:
    explicit DeviceDlg77x(QWidget* parent = nullptr);

    bool onVersionInfo() override;
    void onSettingsRead() override;

    DialogMicPreStrip strip;
    std::array<DialogComboBox, 4> routes;   // channels 1 to 4
    DialogComboBox sidetone;                // headphone setting 21
    std::array<DialogComboBox, 4> buttons;  // channels 1 to 4
    std::array<DialogComboBox, 4> system;   // mic kill, call indication, remote inputs 1 and 2

    // The headphone list holds one route per channel and the sidetone level last.
    int routeCount = 0;
    int channelCount = 0;
    // Set once, never cleared: a 778A with firmware below 2.0 (call indication and remote
    // inputs hidden); remote inputs hidden (old firmware, or hardware other than B and D+).
    bool systemReduced = false;
    bool remoteInputsHidden = false;

protected:
    void bindMore() override;
    void afterStartUp() override;

private:
    bool is778A() const;
    void hideSystemRows(std::size_t first);
    void layOut();
};
