#pragma once

// DeviceDlg812: the window of the mic and intercom beltpack 812 (template 255): the main
// microphone's strip (mic-pre channel 0: phantom power, limiter, gain slider, level meter and
// limiter lamp), the headset microphone's strip (channel 1: electret power, gain radio
// buttons), the headset phones' routes and sidetone level, the talk button and the headset
// mic kill. Metering starts off and follows the meter switch of the system list; the limiter
// lamp lights while the limiter is on and metering.

#include "ui/models/combo_group_window.h"

class DeviceDlg812 : public ComboGroupWindow {
public:
    explicit DeviceDlg812(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;

protected:
    void bindMore() override;
};
