#pragma once

// DeviceDlgXBeam: the window of the xBeam interface (template 173): sixteen level meters fed by
// the device's meter packets, no settings. Each bar shows its channel's level with the peak
// mark above it; the peaks fall on the window's timer ticks.

#include <array>

#include "res/dialogs/device_xbeam_dialog.h"
#include "ui/controls/vu_meter.h"
#include "ui/models/table_window.h"

class DeviceDlgXBeam : public TableWindow {
public:
    explicit DeviceDlgXBeam(QWidget* parent = nullptr);

    void showMeterPacket(const MeterInfo& packet) override;
    void animateMeters(int tickMs) override;

    std::array<VUMeterCtrl, kXBeamMeterCount> meters;

protected:
    void afterStartUp() override;
};
