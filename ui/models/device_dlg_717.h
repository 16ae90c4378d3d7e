#pragma once

// DeviceDlg717: the window of the intercom station 717 (template 197): one microphone strip
// (electret power, gain as five radio buttons) and the headphone, button and system groups.

#include "ui/models/combo_group_window.h"

class DeviceDlg717 : public ComboGroupWindow {
public:
    explicit DeviceDlg717(QWidget* parent = nullptr);
};
