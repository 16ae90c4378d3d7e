// Template 261: the window of the headset beltpack 8519.

#include "res/dialogs/device_8519_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8519MicGroup, L"Headset Mic Input", 7, 7, 110, 100, S::None},
    {K::CheckBox, k8519Power, L"Mic Power", 16, 22, 90, 10, S::Group},
    {K::Label, k8519GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k8519GainRadios[0], L"48 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k8519GainRadios[1], L"42 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k8519GainRadios[2], L"30 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k8519GainRadios[3], L"22 dB", 26, 90, 60, 10, S::None},

    {K::GroupBox, k8519HeadphoneGroup, L"Sidetone", 124, 7, 251, 31, S::None},
    {K::Label, k8519HeadphoneLabels[0], L"Level", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k8519Headphone[0], L"", 234, 20, 134, 12, S::Group},

    {K::GroupBox, k8519ButtonGroup, L"Button Operation", 124, 44, 251, 47, S::None},
    {K::Label, k8519ButtonLabels[0], L"Channel 1", 131, 59, 100, 8, S::VCenter},
    {K::ComboBox, k8519Buttons[0], L"", 234, 57, 134, 12, S::Group},
    {K::Label, k8519ButtonLabels[1], L"Channel 2", 131, 75, 100, 8, S::VCenter},
    {K::ComboBox, k8519Buttons[1], L"", 234, 73, 134, 12, S::Group},

    {K::GroupBox, k8519SystemGroup, L"System", 124, 97, 251, 47, S::None},
    {K::Label, k8519SystemLabels[0], L"Mic Kill", 131, 112, 100, 8, S::VCenter},
    {K::ComboBox, k8519System[0], L"", 234, 110, 134, 12, S::Group},
    {K::CheckBox, k8519AuxPower, L"Aux Power", 131, 128, 100, 10, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8519Template, L"Dialog", 382, 151, kControls};

}  // namespace

// The right-hand column is that of the 8515 without its two channel route rows. At 16 units a row
// the first box shrinks from 63 to 31, the boxes below move up by 32, and the height falls from
// 183 to 151, which is 97 + 47 for the end of the System box plus a margin of 7.
int registerDevice8519Dialog() {
    // Many control ids here, such as 1001 for the power box and 1081 for the sidetone list, also
    // occur in the 8515 template. An id therefore names a control only together with its window;
    // the template ids 261 and 262 keep the two layouts apart.
    registerDialogTemplate(kTemplate);
    return kDevice8519Template;
}
