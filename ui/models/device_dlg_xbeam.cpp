#include "ui/models/device_dlg_xbeam.h"

#include "res/dialogs/device_window_bars.h"
#include "ui/devicewindow/meter_state.h"
#include "ui/framework/data_exchange.h"

DeviceDlgXBeam::DeviceDlgXBeam(QWidget* parent) : TableWindow(registerDeviceXBeamDialog(), parent) {
    table.unit({[this](DataExchange& exchange) {
                    for (std::size_t k = 0; k < meters.size(); ++k) {
                        meters[k].exchange(exchange, kXBeamMeters[k]);
                    }
                },
                [this](HBBaseDlg* owner, HarbrookDevice* device) {
                    for (VUMeterCtrl& meter : meters) {
                        meter.attachUnbound(owner, device, ControlState::Enabled);
                    }
                },
                {}});
}

// The window is its meters and the device has no meter switch to read: metering is on.
void DeviceDlgXBeam::afterStartUp() {
    setMeterOn(1);
    meterState.store(MeterStateOn);
    bars().checkCommand(kCmdAudioMeter, true);
    bars().setButtonImage(kToolAudioMeter, kImageMeterOn);
}

// Channels past the sixteenth are not shown; bars of channels the packet lacks stay as they are.
void DeviceDlgXBeam::showMeterPacket(const MeterInfo& packet) {
    const int count = std::min<int>(packet.count, kXBeamMeterCount);
    for (int i = 0; i < count; ++i) {
        meters[static_cast<std::size_t>(i)].showLevel(packet.level[i], packet.peak[i], 0);
    }
}

void DeviceDlgXBeam::animateMeters(int tickMs) {
    for (VUMeterCtrl& meter : meters) {
        if (VUMeterProgressCtrl* bar = meter.bar()) {
            bar->decayPeak(tickMs);
            bar->update();
        }
    }
}
