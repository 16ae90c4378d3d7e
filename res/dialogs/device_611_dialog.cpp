// Template 194: the window of the announcer's console 611.

#include "res/dialogs/device_611_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k611MicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k611Phantom, L"P48 Phantom", 16, 22, 90, 10, S::Group},
    {K::Label, k611GainLabel, L"Gain", 16, 42, 40, 8, S::None},
    {K::RadioButton, k611GainRadios[0], L"60 dB", 26, 56, 60, 10, S::Group},
    {K::RadioButton, k611GainRadios[1], L"54 dB", 26, 68, 60, 10, S::None},
    {K::RadioButton, k611GainRadios[2], L"48 dB", 26, 80, 60, 10, S::None},
    {K::RadioButton, k611GainRadios[3], L"42 dB", 26, 92, 60, 10, S::None},
    {K::RadioButton, k611GainRadios[4], L"36 dB", 26, 104, 60, 10, S::None},

    {K::GroupBox, k611HeadphoneGroup, L"Headphone Output", 124, 7, 251, 82, S::None},
    {K::Label, k611HeadphoneLabels[0], L"Routing", 131, 22, 86, 8, S::VCenter},
    {K::ComboBox, k611Headphone[0], L"", 220, 20, 148, 12, S::Group},
    {K::Label, k611HeadphoneLabels[1], L"Controls (A/B)", 131, 38, 86, 8, S::VCenter},
    {K::ComboBox, k611Headphone[1], L"", 220, 36, 148, 12, S::Group},
    {K::Label, k611HeadphoneLabels[2], L"Sidetone Mode", 131, 54, 86, 8, S::VCenter},
    {K::ComboBox, k611Headphone[2], L"", 220, 52, 148, 12, S::Group},
    {K::Label, k611HeadphoneLabels[3], L"Fixed Sidetone Level", 131, 70, 86, 8, S::VCenter},
    {K::ComboBox, k611Headphone[3], L"", 220, 68, 148, 12, S::Group},

    {K::GroupBox, k611ButtonGroup, L"Button Operation", 124, 95, 251, 50, S::None},
    {K::Label, k611ButtonLabels[0], L"Main", 131, 110, 86, 8, S::VCenter},
    {K::ComboBox, k611Buttons[0], L"", 220, 108, 148, 12, S::Group},
    {K::Label, k611ButtonLabels[1], L"Talkback", 131, 126, 86, 8, S::VCenter},
    {K::ComboBox, k611Buttons[1], L"", 220, 124, 148, 12, S::Group},

    {K::GroupBox, k611SystemGroup, L"System", 124, 151, 251, 66, S::None},
    {K::Label, k611SystemLabels[0], L"Operating Mode", 131, 166, 86, 8, S::VCenter},
    {K::ComboBox, k611System[0], L"", 220, 164, 148, 12, S::Group},
    {K::Label, k611SystemLabels[1], L"Main Output Source", 131, 182, 86, 8, S::VCenter},
    {K::ComboBox, k611System[1], L"", 220, 180, 148, 12, S::Group},
    {K::Label, k611SystemLabels[2], L"Button Backlight Mode", 131, 198, 86, 8, S::VCenter},
    {K::ComboBox, k611System[2], L"", 220, 196, 148, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice611Template, L"Dialog", 382, 224, kControls};

}  // namespace

// A label and its combo box share an index in the id arrays, and that index is also the row in the
// device's list. Index 1 of the system arrays is "Main Output Source", with combo box 1788 and
// label 1270, so reordering one array means reordering its partner and the captions above. The
// gain radio buttons run from loudest to lowest in steps of 6 dB: index i stands for 60 - 6 * i,
// so index 4 is 36 dB.
int registerDevice611Dialog() {
    // Rows on the right are 16 units apart and a group box is 18 + 16 * rows high: 82, 50 and 66
    // for four, two and three rows. An extra row therefore moves the groups below it and adds 16
    // to the template's height of 224.
    registerDialogTemplate(kTemplate);
    // The same constant gives kTemplate its id, so the result matches what was registered.
    return kDevice611Template;
}
