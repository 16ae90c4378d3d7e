#pragma once

// DialogMicPreStrip: the controls of one microphone-preamp channel, bound to the channel's
// mic-pre list (type MicPre, key {-1, -1, channel}): the input-source choice (part 0), the
// power, high-pass filter, attenuation and limiter switches of the current source (parts 1 to
// 4), the source-enable choice (part 5), the gain (part 6) and the channel's level meter.
//
// Several settings exist once per input source; the strip binds its current-source controls
// to the setting of the source the device has selected and rebinds them when the source
// changes. The layout flags choose each part's control kind:
//
//   0x1 gain as a slider with the gain text and step buttons, 0x2 as a combo box, 0x4 as
//   radio buttons; 0x10 / 0x20 power as a check box / combo box; 0x100 / 0x200 high-pass
//   filter; 0x1000 / 0x2000 attenuation; 0x10000 / 0x20000 limiter.
//
// The window gives the strip its template controls through exchange() in its data exchange,
// calls attach from its initialisation, refresh when the channel's mic-pre list changed, and
// forwards the gain slider's scroll notifications (onSliderScroll) and its "+" and "-" gain
// buttons (gainStepUp, gainStepDown). Controls the template lacks are bound but never shown.

#include <array>
#include <optional>
#include <string>

#include "settings/mic_pre_settings.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/vu_meter.h"
#include "ui/framework/dialog_ids.h"

inline constexpr int kStripGainSlider = 0x1;
inline constexpr int kStripGainCombo = 0x2;
inline constexpr int kStripGainRadio = 0x4;
inline constexpr int kStripPowerCheck = 0x10;
inline constexpr int kStripPowerCombo = 0x20;
inline constexpr int kStripFilterCheck = 0x100;
inline constexpr int kStripFilterCombo = 0x200;
inline constexpr int kStripAttenuationCheck = 0x1000;
inline constexpr int kStripAttenuationCombo = 0x2000;
inline constexpr int kStripLimiterCheck = 0x10000;
inline constexpr int kStripLimiterCombo = 0x20000;
inline constexpr int kStripDefaultLayout = 0x11111;

inline constexpr int kSourceSettingId = 0;
inline constexpr int kSourceEnableSettingId = 37;

// The window's control ids of one strip; IDC_STATIC where the template has no such control.
struct MicPreStripIds {
    int source = IDC_STATIC;
    int sourceEnable = IDC_STATIC;
    // The current-source switch controls: power, filter, attenuation, limiter (a check box or
    // a combo box, by the layout flags).
    std::array<int, 4> switches{IDC_STATIC, IDC_STATIC, IDC_STATIC, IDC_STATIC};
    // The per-source switch controls of each switch, by source value 0 to 7.
    std::array<std::array<int, 8>, 4> perSource{};
    int gain = IDC_STATIC;  // the gain combo box or slider
    std::array<int, 10> gainRadios{IDC_STATIC, IDC_STATIC, IDC_STATIC, IDC_STATIC, IDC_STATIC,
                                   IDC_STATIC, IDC_STATIC, IDC_STATIC, IDC_STATIC, IDC_STATIC};
    int gainText = IDC_STATIC;
    int gainUp = IDC_STATIC;
    int gainDown = IDC_STATIC;
    int sliderMaximum = IDC_STATIC;
    int sliderCentre = IDC_STATIC;
    int sliderMinimum = IDC_STATIC;
    int meter = IDC_STATIC;
    int lamp = IDC_STATIC;
    int lampLabel = IDC_STATIC;

    MicPreStripIds() {
        for (auto& ids : perSource)
            ids.fill(IDC_STATIC);
    }
};

class DialogMicPreStrip {
public:
    DialogMicPreStrip() = default;
    virtual ~DialogMicPreStrip() = default;
    DialogMicPreStrip(const DialogMicPreStrip&) = delete;
    DialogMicPreStrip& operator=(const DialogMicPreStrip&) = delete;

    // The strip's part of the window's data exchange (with the layout flags given at
    // attach; before attach the default layout).
    void exchange(DataExchange& exchange, const MicPreStripIds& ids);

    void attach(HBBaseDlg* owner, HarbrookDevice* device, HBMicPreChanSettings* list, int channel,
                int layoutFlags);
    void refresh();
    void onModeChanged(bool notify);
    // Hides the gain, switch and meter controls of a channel the device does not have.
    void applyLayout(HBBaseDlg* owner, int channel, int layoutFlags);
    virtual void onSliderScroll(int code, int position);
    void gainStepUp();
    void gainStepDown();
    // The gain of the current source as the list formats it ("%d dB").
    std::wstring gainText() const;
    // A gain value of the current source so formatted.
    std::wstring gainText(int gain) const;

    // --- Parts ---------------------------------------------------------------------------------
    enum Switch { Power = 0, Filter = 1, Attenuation = 2, Limiter = 3 };
    struct SwitchControls {
        std::array<DialogCheckBox, 8> perSourceChecks;
        std::array<DialogComboBox, 8> perSourceCombos;
        DialogCheckBox check;
        DialogComboBox combo;
    };

    DialogComboBox sourceCombo;
    DialogComboBox sourceEnableCombo;
    std::array<SwitchControls, 4> switches;
    VUMeterCtrl meter;
    DialogComboBox gainCombo;
    DialogRadioGroup gainRadio;
    DialogSlider gainSlider;
    DialogScrollGain scrollGain;

    int channel() const { return channel_; }
    int layoutFlags() const { return flags_; }
    int lastSource() const { return lastSource_; }
    bool changePending() const { return draggedIndex_.has_value(); }

private:
    void bindPart(int part, bool skipPerSource);
    // The setting of a switch for a source value (kMicPreCurrentSource: the current one).
    int switchId(int which, int source) const;
    int gainId() const;
    bool hasSetting(int id) const;
    ControlState presentState(int id) const;
    bool switchUsesCombo(int which) const;
    // The gain control chosen by the flags; null for none.
    DialogControl* gainControl();
    void setUpSlider();
    void placeSlider();
    // The gain control stores and sends the gain option `index`, with the value the device has
    // as the one it replaces; the strip then shows the list's gain.
    void commitGain(int index);
    // The gain one option up (1) or down (-1), when there is one.
    void stepGain(int step);

    HBMicPreChanSettings* list_ = nullptr;
    HBBaseDlg* owner_ = nullptr;
    HarbrookDevice* device_ = nullptr;
    int channel_ = -1;
    int flags_ = kStripDefaultLayout;
    int lastSource_ = 8;
    // The gain option a drag of the slider shows; the list keeps the device's until it ends.
    std::optional<int> draggedIndex_;
};
