#pragma once

// DeviceDlgXBeam: the window of the xBeam interface (template 173): sixteen level meters fed by
// the device's meter packets, no settings. Each bar shows its channel's level with the peak
// mark above it; the peaks fall on the window's timer ticks.

#include <array>

#include "res/dialogs/device_xbeam_dialog.h"
#include "ui/controls/vu_meter.h"
#include "ui/devicewindow/device_base_dlg.h"

class DeviceDlgXBeam : public DeviceBaseDlg {
public:
    explicit DeviceDlgXBeam(QWidget* parent = nullptr);

    void doDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    void showMeterPacket(const MeterInfo& packet) override;
    void animateMeters(int tickMs) override;

    std::array<VUMeterCtrl, kXBeamMeterCount> meters;
};
