// Template 151: the window of the console 619.

#include "res/dialogs/device_619_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// A label shows its text as it is: "&" is written once (a Windows label doubles it).
// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k619MicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k619Power, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k619GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k619GainRadios[0], L"60 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k619GainRadios[1], L"54 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k619GainRadios[2], L"48 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k619GainRadios[3], L"42 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k619GainRadios[4], L"36 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k619LineGroup, L"Stereo Line Input", 7, 125, 110, 34, S::None},
    {K::Label, k619LineGainLabel, L"Gain", 16, 142, 26, 8, S::VCenter},
    {K::ComboBox, k619LineGain, L"", 44, 140, 66, 12, S::Group},

    {K::GroupBox, k619HeadphoneGroup, L"Headphone Output", 124, 7, 339, 95, S::None},
    {K::Label, k619HeadphoneLabels[0], L"Routing", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k619Headphone[0], L"", 234, 20, 222, 12, S::Group},
    {K::Label, k619HeadphoneLabels[1], L"Controls (A/B/C)", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k619Headphone[1], L"", 234, 36, 222, 12, S::Group},
    {K::Label, k619HeadphoneLabels[2], L"Sidetone Mode", 131, 54, 100, 8, S::VCenter},
    {K::ComboBox, k619Headphone[2], L"", 234, 52, 222, 12, S::Group},
    {K::Label, k619HeadphoneLabels[3], L"Fixed Sidetone Level", 131, 70, 100, 8, S::VCenter},
    {K::ComboBox, k619Headphone[3], L"", 234, 68, 222, 12, S::Group},
    {K::Label, k619HeadphoneLabels[4], L"Fixed Ch 3 & 4 Level", 131, 86, 100, 8, S::VCenter},
    {K::ComboBox, k619Headphone[4], L"", 234, 84, 222, 12, S::Group},

    {K::GroupBox, k619ButtonGroup, L"Button Operation", 124, 108, 339, 47, S::None},
    {K::Label, k619ButtonLabels[0], L"Main", 131, 123, 100, 8, S::VCenter},
    {K::ComboBox, k619Buttons[0], L"", 234, 121, 222, 12, S::Group},
    {K::Label, k619ButtonLabels[1], L"Talkback", 131, 139, 100, 8, S::VCenter},
    {K::ComboBox, k619Buttons[1], L"", 234, 137, 222, 12, S::Group},

    {K::GroupBox, k619SystemGroup, L"System", 124, 161, 339, 63, S::None},
    {K::Label, IDC_STATIC, L"Operating Mode", 131, 176, 100, 8, S::VCenter},
    {K::ComboBox, k619System[0], L"", 234, 174, 222, 12, S::Group},
    {K::Label, k619SystemLabels[1], L"Button Backlight Intensity", 131, 192, 100, 8, S::VCenter},
    {K::ComboBox, k619System[1], L"", 234, 190, 222, 12, S::Group},
    {K::Label, k619UnderglowLabel, L"Underglow Intensity", 131, 208, 100, 8, S::VCenter},
    {K::ComboBox, k619System[2], L"", 234, 206, 222, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice619Template, L"Dialog", 470, 231, kControls};

}  // namespace

// Passes the one template on and hands back its id, so a caller can register and name the window
// in a single expression. Code that walks k619SystemLabels must skip the -1 entries: row 0's
// caption is an IDC_STATIC label, and row 2's is reached through k619UnderglowLabel instead.
int registerDevice619Dialog() {
    // The size 470 by 231 in kTemplate follows from the System frame: 124 + 339 + 7 across and 161
    // + 63 + 7 down. A further system row needs 16 more units in both the frame and the window.
    // The gain radios run downwards in 6 dB steps, so index i stands for 60 - 6i dB: index 3 is 42
    // dB. Just the first of them carries Group, which marks where the set begins.
    registerDialogTemplate(kTemplate);
    // The id is a constant and says nothing about the outcome of the registration.
    return kDevice619Template;
}
