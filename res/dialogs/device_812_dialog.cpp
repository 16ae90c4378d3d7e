// Template 255: the window of the mic and intercom beltpack 812.

#include "res/dialogs/device_812_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k812MainMicGroup, L"Main Mic Input", 7, 7, 130, 151, S::None},
    {K::CheckBox, k812Phantom, L"P48 Phantom", 16, 22, 100, 10, S::Group},
    {K::CheckBox, k812Limiter, L"Limiter", 16, 36, 70, 10, S::Group},
    {K::Slider, k812GainSlider, L"", 24, 56, 20, 72, S::Vertical | S::Group},
    {K::Edit, k812GainText, L"", 16, 136, 40, 12, S::ReadOnly},
    {K::PushButton, k812GainUp, L"+", 60, 136, 16, 12, S::None},
    {K::PushButton, k812GainDown, L"\u2013", 78, 136, 16, 12, S::None},
    {K::Label, k812MeterUnit, L"dBFS", 96, 44, 24, 8, S::None},
    {K::Custom, k812Meter, L"", 102, 56, 12, 72, S::None},
    {K::Label, k812MeterScale[0], L" 0", 116, 56, 16, 8, S::None},
    {K::Label, k812MeterScale[1], L"-20", 116, 82, 16, 8, S::None},
    {K::Label, k812MeterScale[2], L"-60", 116, 120, 16, 8, S::None},
    {K::Custom, k812LimiterLamp, L"", 100, 136, 16, 12, S::None},
    {K::Label, k812LimiterLampLabel, L"LIM", 118, 138, 16, 8, S::None},

    {K::GroupBox, k812HeadsetMicGroup, L"Headset Mic Input", 144, 7, 100, 151, S::None},
    {K::CheckBox, k812ElectretPower, L"Electret Power", 153, 22, 86, 10, S::Group},
    {K::Label, k812GainLabel, L"Gain", 153, 40, 40, 8, S::None},
    {K::RadioButton, k812GainRadios[0], L"60 dB", 163, 54, 60, 10, S::Group},
    {K::RadioButton, k812GainRadios[1], L"54 dB", 163, 66, 60, 10, S::None},
    {K::RadioButton, k812GainRadios[2], L"48 dB", 163, 78, 60, 10, S::None},
    {K::RadioButton, k812GainRadios[3], L"42 dB", 163, 90, 60, 10, S::None},
    {K::RadioButton, k812GainRadios[4], L"36 dB", 163, 102, 60, 10, S::None},

    {K::GroupBox, k812HeadphoneGroup, L"Headset Phones Output", 251, 7, 250, 79, S::None},
    {K::Label, k812HeadphoneLabels[0], L"Main Mic Input Routes to", 258, 22, 110, 8, S::VCenter},
    {K::ComboBox, k812Headphone[0], L"", 371, 20, 122, 12, S::Group},
    {K::Label, k812HeadphoneLabels[1], L"Channel A Input Routes to", 258, 38, 110, 8, S::VCenter},
    {K::ComboBox, k812Headphone[1], L"", 371, 36, 122, 12, S::Group},
    {K::Label, k812HeadphoneLabels[2], L"Channel B Input Routes to", 258, 54, 110, 8, S::VCenter},
    {K::ComboBox, k812Headphone[2], L"", 371, 52, 122, 12, S::Group},
    {K::Label, k812HeadphoneLabels[3], L"Sidetone Level", 258, 70, 110, 8, S::VCenter},
    {K::ComboBox, k812Headphone[3], L"", 371, 68, 122, 12, S::Group},

    {K::GroupBox, k812ButtonGroup, L"Button Operation", 251, 92, 250, 30, S::None},
    {K::Label, k812ButtonLabels[0], L"Talk", 258, 107, 110, 8, S::VCenter},
    {K::ComboBox, k812Buttons[0], L"", 371, 105, 122, 12, S::Group},

    {K::GroupBox, k812SystemGroup, L"System", 251, 128, 250, 30, S::None},
    {K::Label, k812SystemLabels[0], L"Headset Mic Kill", 258, 143, 110, 8, S::VCenter},
    {K::ComboBox, k812System[0], L"", 371, 141, 122, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice812Template, L"Dialog", 508, 165, kControls};

}  // namespace

// Registers template 255, which holds two microphone strips. The main one sets its gain with a
// slider and step buttons, the headset one with five radio buttons. Ids are unique only within a
// template: 1093 is the System frame here but the button frame in template 144, and 1152 is a
// label here but a combo box in template 143. An id therefore means something only together with
// its window.
int registerDevice812Dialog() {
    // Both columns end at the same height: the microphone frames at 7 + 151 = 158 and the System
    // frame at 128 + 30 = 158, so a margin of 7 gives 165. The width is 251 + 250 + 7 = 508. The
    // gain slider and the level meter both start at 56 and are 72 high; moving or resizing one
    // alone breaks that alignment, and the scale labels beside the meter have to move with it.
    registerDialogTemplate(kTemplate);
    // Returns 255, the id stored in kTemplate, whether or not this call was the one that added the
    // template.
    return kDevice812Template;
}
