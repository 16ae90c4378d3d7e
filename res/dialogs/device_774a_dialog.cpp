// Template 152: the window of the intercom beltpack 774A.

#include "res/dialogs/device_774a_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k774AMicGroup, L"Microphone Input", 7, 7, 110, 100, S::None},
    {K::CheckBox, k774APower, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k774AGainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k774AGainRadios[0], L"48 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k774AGainRadios[1], L"42 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k774AGainRadios[2], L"33 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k774AGainRadios[3], L"22 dB", 26, 90, 60, 10, S::None},

    {K::GroupBox, IDC_STATIC, L"Sidetone", 124, 7, 251, 31, S::None},
    {K::Label, k774AHeadphoneLabels[0], L"Level", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k774AHeadphone[0], L"", 234, 20, 134, 12, S::Group},

    {K::GroupBox, k774AButtonGroup, L"Button Operation", 124, 44, 251, 47, S::None},
    {K::Label, k774AButtonLabels[0], L"Channel 1", 131, 59, 100, 8, S::VCenter},
    {K::ComboBox, k774AButtons[0], L"", 234, 57, 134, 12, S::Group},
    {K::Label, k774AButtonLabels[1], L"Channel 2", 131, 75, 100, 8, S::VCenter},
    {K::ComboBox, k774AButtons[1], L"", 234, 73, 134, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"System", 124, 97, 251, 31, S::None},
    {K::Label, k774AMicKillLabel, L"Mic Kill", 131, 112, 100, 8, S::VCenter},
    {K::ComboBox, k774ASystem[0], L"", 234, 110, 134, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice774ATemplate, L"Dialog", 382, 135, kControls};

}  // namespace

// Call it before creating a window from template 152. The "Sidetone" and "System" boxes both carry
// IDC_STATIC, so neither can be looked up by id; code that has to hide or rename one would first
// need an id of its own for it. The gain choice has four radio buttons, grouped by the S::Group on
// "48 dB", and index 0 is the highest gain.
int registerDevice774ADialog() {
    // The size 382 by 135 comes from the right column, 124 + 251 + 7 and 97 + 31 + 7; the
    // microphone box ends higher up, at 107.
    registerDialogTemplate(kTemplate);
    return kDevice774ATemplate;
}
