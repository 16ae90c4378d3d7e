#pragma once

// DeviceDlg81x: the window of the on-air beltpack 814 (template 146): the microphone strip
// (phantom power, high-pass filter, gain radio buttons), the headphone routing, controls,
// sidetone mode and fixed sidetone level, the talkback button and the main output source.
// "Fixed Sidetone Level" is greyed while "Controls (A/B)" leaves the level to the
// potentiometer. The beltpack does not meter: its meter stays hidden and the gain buttons sit
// in the middle of the strip. Firmware below 2.0 has the older talkback options; from 2.4 the
// beltpack reports its capabilities before its settings are read.

#include "ui/models/combo_group_window.h"

class DeviceDlg81x : public ComboGroupWindow {
public:
    explicit DeviceDlg81x(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    bool onVersionInfo() override;
    void onSettingsRead() override;

protected:
    void bindMore() override;
    void afterStartUp() override;

private:
    void applySidetoneRule();
};
