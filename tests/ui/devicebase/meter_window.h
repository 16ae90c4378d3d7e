// A device window with one metered strip (mic-pre channel 0: source combo, gain slider, level
// meter) and the meter switch as a check box, for the metering tests and the benchmark of many
// metering windows. Template 9600.
#pragma once

#include <cstdint>

#include "comm/vendor_message_ids.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/template_registry.h"

namespace devicewindowtest {

// A device's capability bits for a VU meter with four-byte entries.
inline constexpr std::uint32_t kVuMeterCapabilities = 0x10 | 0x20;

inline constexpr int kMeterTemplate = 9600;
inline constexpr int kMeterGroup = 9601;
inline constexpr int kMeterBar = 9602;
inline constexpr int kMeterSwitch = 9603;
inline constexpr int kMeterSource = 9604;
inline constexpr int kMeterGain = 9605;

inline int registerMeterTemplate() {
    using K = ControlKind;
    namespace S = ControlStyle;
    // clang-format off
    static constexpr ControlTemplate kControls[] = {
        {K::GroupBox, kMeterGroup, L"Microphone", 7, 7, 100, 150, S::None},
        {K::ComboBox, kMeterSource, L"", 14, 20, 86, 12, S::Group},
        {K::Slider, kMeterGain, L"", 20, 40, 20, 100, S::Vertical},
        {K::Custom, kMeterBar, L"", 60, 40, 12, 100, S::None},
        {K::CheckBox, kMeterSwitch, L"Meter", 14, 144, 60, 10, S::Group},
    };
    // clang-format on
    static constexpr DialogTemplate kTemplate{kMeterTemplate, L"Meter", 114, 164, kControls};
    registerDialogTemplate(kTemplate);
    return kMeterTemplate;
}

class MeterWindow : public DeviceBaseDlg {
public:
    explicit MeterWindow(QWidget* parent) : DeviceBaseDlg(registerMeterTemplate(), parent) {
        setCommandHandler(kMeterSwitch, [this] {
            meterCheckBox().commitUserChange();
            updateMeterStrips();
        });
    }

    void doDataExchange(DataExchange& exchange) override {
        MicPreStripIds ids;
        ids.source = kMeterSource;
        ids.gain = kMeterGain;
        ids.meter = kMeterBar;
        strip.exchange(exchange, ids);
        meterCheckBox().exchange(exchange, kMeterSwitch);
    }

    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (device == nullptr) return true;
        strip.attach(this, device,
                     dynamic_cast<HBMicPreChanSettings*>(device->micPreLists[0].get()), 0,
                     kStripGainSlider);
        setStrips({&strip});
        meterCheckBox().attach(this, device, SettingsListType::System, kMeterSwitchId,
                               ControlState::Enabled);
        DeviceBaseDlg::OnInitDialog();
        updateData(false);
        return true;
    }

    DialogMicPreStrip strip;
};

}  // namespace devicewindowtest
