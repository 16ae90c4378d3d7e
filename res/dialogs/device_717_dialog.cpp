// Template 197: the window of the intercom station 717.

#include "res/dialogs/device_717_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k717MicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k717Power, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k717GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k717GainRadios[0], L"60 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k717GainRadios[1], L"54 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k717GainRadios[2], L"48 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k717GainRadios[3], L"42 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k717GainRadios[4], L"36 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k717HeadphoneGroup, L"Headphone Output", 124, 7, 251, 83, S::None},
    {K::Label, k717HeadphoneLabels[0], L"Channel 1 Input Routes to", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k717Headphone[0], L"", 234, 20, 134, 12, S::Group},
    {K::Label, k717HeadphoneLabels[1], L"Channel 2 Input Routes to", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k717Headphone[1], L"", 234, 36, 134, 12, S::Group},
    {K::GroupBox, IDC_STATIC, L"Sidetone", 131, 52, 237, 30, S::None},
    {K::Label, k717HeadphoneLabels[2], L"Level", 138, 65, 93, 8, S::VCenter},
    {K::ComboBox, k717Headphone[2], L"", 234, 63, 127, 12, S::Group},

    {K::GroupBox, k717ButtonGroup, L"Button Operation", 124, 96, 251, 47, S::None},
    {K::Label, k717ButtonLabels[0], L"Channel 1", 131, 111, 100, 8, S::VCenter},
    {K::ComboBox, k717Buttons[0], L"", 234, 109, 134, 12, S::Group},
    {K::Label, k717ButtonLabels[1], L"Channel 2", 131, 127, 100, 8, S::VCenter},
    {K::ComboBox, k717Buttons[1], L"", 234, 125, 134, 12, S::Group},

    {K::GroupBox, k717SystemGroup, L"System", 124, 149, 251, 79, S::None},
    {K::Label, k717SystemLabels[0], L"Mic Kill", 131, 164, 100, 8, S::VCenter},
    {K::ComboBox, k717System[0], L"", 234, 162, 134, 12, S::Group},
    {K::Label, k717SystemLabels[1], L"LED Intensity", 131, 180, 100, 8, S::VCenter},
    {K::ComboBox, k717System[1], L"", 234, 178, 134, 12, S::Group},
    {K::Label, k717SystemLabels[2], L"LED Action", 131, 196, 100, 8, S::VCenter},
    {K::ComboBox, k717System[2], L"", 234, 194, 134, 12, S::Group},
    {K::Label, k717SystemLabels[3], L"Call Indication", 131, 212, 100, 8, S::VCenter},
    {K::ComboBox, k717System[3], L"", 234, 210, 134, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice717Template, L"DD", 382, 235, kControls};

}  // namespace

// Must run before a window is created from template 197. The size 382 by 235 follows from the
// group boxes: the right column ends at 124 + 251 = 375 and "System" ends at 149 + 79 = 228, each
// plus a margin of 7. The order of entries in kControls matters as well: of the five gain radio
// buttons only "60 dB" carries S::Group, so the four after it belong to its group, and a control
// with S::Group placed between them would split the choice in two.
int registerDevice717Dialog() {
    // The template and its control array are constants with static storage, so they exist for the
    // whole run and whatever refers to them stays valid after this call returns.
    registerDialogTemplate(kTemplate);
    // The id is returned on a repeated call too, so a caller can register the template and name it
    // in a single expression.
    return kDevice717Template;
}
